// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' seam: the slot the player library fills as it loads, and the
// calls of vintrel/test_hooks.h through it.
#include "vintrel/test_hooks.h"

#include <cstdio>
#include <cstdlib>

#include "test_seam.h"

// Zeroed until the library fills it. The test program exports it (the seam
// library's link option), so that the library finds it however it is
// loaded: as the program starts or later.
extern "C" {
VintrelTestSeam vintrel_test_seam = {};
}

namespace vintrel {
namespace {

// The filled slot. A call before any player library filled it would do
// nothing, and a test would then wait on a clock nobody turns: it stops here
// instead.
const VintrelTestSeam& Seam() {
    if (vintrel_test_seam.size != sizeof(VintrelTestSeam)) {
        std::fprintf(stderr, "vintrel test seam: no player library has filled the slot "
                             "(the library is not loaded, or was built from other sources)\n");
        std::abort();
    }
    return vintrel_test_seam;
}

}  // namespace

void UseManualClock(int64_t ms) { Seam().useManualClock(ms); }
void AdvanceManualClock(int64_t ms) { Seam().advanceManualClock(ms); }
void UseRealClock() { Seam().useRealClock(); }
size_t KeptPictureBytes(int port) { return Seam().keptPictureBytes(port); }
void SetDecodeCost(int port, int64_t ms, int64_t keyMs) { Seam().setDecodeCost(port, ms, keyMs); }
void HoldDecoder(int port, bool hold) { Seam().holdDecoder(port, hold); }
bool WaitsUntilTold(int port) { return Seam().waitsUntilTold(port); }
void HoldShowing(int port, bool hold) { Seam().holdShowing(port, hold); }

}  // namespace vintrel
