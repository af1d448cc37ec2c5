// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The slot through which the tests turn the library: a plain table of
// function pointers, the C object `vintrel_test_seam`. The tests' seam
// library (testing/) defines it, zeroed, in the test program and exports it
// from there; the library only refers to it, weakly, and fills it as it
// loads when the program has one (api.cpp). A program without the
// seam has no slot, and the library exports its C interface and nothing
// else. Both sides are built from this header, in one tree.
#include <cstddef>
#include <cstdint>

extern "C" {

struct VintrelTestSeam {
    // sizeof(VintrelTestSeam) once the library has filled the slot, 0 before.
    size_t size;
    void (*useManualClock)(int64_t ms);
    void (*advanceManualClock)(int64_t ms);
    void (*useRealClock)();
    size_t (*keptPictureBytes)(int port);
    void (*setDecodeCost)(int port, int64_t ms, int64_t keyMs);
    void (*holdDecoder)(int port, bool hold);
    bool (*waitsUntilTold)(int port);
    void (*holdShowing)(int port, bool hold);
};

}  // extern "C"
