// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' seam in a program that loads the player library only later, as
// a plug-in would: the program's slot is there before the library, the
// library fills it as it loads, and the seam's calls then reach that
// library's ports. Before any library filled it, a call stops the program
// instead of doing nothing.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kel_test/test_support.h"
#include "recording_fixture.h"
#include "test_seam.h"
#include "vintrel/test_hooks.h"
#include "vintrel/vintrel.h"

extern "C" VintrelTestSeam vintrel_test_seam;

namespace {

// Whether the player library is in the process (without loading it).
bool PlayerLoaded() {
    void* lib = dlopen(VINTREL_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (lib) dlclose(lib);
    return lib != nullptr;
}

template <typename F>
F Find(void* lib, const char* name) {
    return reinterpret_cast<F>(dlsym(lib, name));
}

}  // namespace

// Run in a process of their own (threadsafe style: the child starts the
// program again for this test alone), where no library was ever loaded.
TEST(VintrelTestSeamDeathTest, CallsStopWhileNoLibraryFilledTheSlot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* message = "no player library has filled the slot";
    EXPECT_DEATH(vintrel::UseManualClock(1000), message);
    EXPECT_DEATH(vintrel::AdvanceManualClock(40), message);
    EXPECT_DEATH(vintrel::WaitsUntilTold(0), message);
    EXPECT_DEATH(vintrel::KeptPictureBytes(0), message);
}

TEST(VintrelTestSeam, LibraryLoadedLaterFillsTheSlotAndItsPortsAnswer) {
    ASSERT_FALSE(PlayerLoaded()) << "the program must not link the player library";
    EXPECT_EQ(vintrel_test_seam.size, 0u);

    void* lib = dlopen(VINTREL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    ASSERT_EQ(vintrel_test_seam.size, sizeof(VintrelTestSeam));
    // The seam is the program's, not the library's.
    EXPECT_EQ(dlsym(lib, "_ZN7vintrel14UseManualClockEl"), nullptr);
    auto getPort = Find<OSTRUM_BOOL (*)(int*)>(lib, "Ostrum_GetPort");
    auto freePort = Find<OSTRUM_BOOL (*)(int)>(lib, "Ostrum_FreePort");
    auto openStream = Find<OSTRUM_BOOL (*)(int, const void*, uint32_t, uint32_t)>(lib, "Ostrum_OpenStream");
    auto play = Find<OSTRUM_BOOL (*)(int, OSTRUM_HWND)>(lib, "Ostrum_Play");
    ASSERT_TRUE(getPort && freePort && openStream && play);

    const std::string path = (kel_test::ProgramFolder() + "/seam.rec").toStdString();
    ASSERT_TRUE(vintrel_test::WriteRecording(path, vintrel_test::RecordingSpec{}));
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> header((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(header.size(), 40u);

    const vintrel::ScopedManualClock manual(1000000);
    int port = -1;
    ASSERT_TRUE(getPort(&port));
    EXPECT_FALSE(vintrel::WaitsUntilTold(port));   // nothing runs on it yet
    ASSERT_TRUE(openStream(port, header.data(), 40, 2 * 1024 * 1024));
    ASSERT_TRUE(play(port, nullptr));
    // Playing with nothing to decode, both threads of the loaded library's
    // port come to rest until a call or data wakes them; the manual clock
    // moves and they settle again.
    EXPECT_TRUE(kel_test::WaitUntil([&] { return vintrel::WaitsUntilTold(port); }));
    vintrel::AdvanceManualClock(40);
    EXPECT_TRUE(kel_test::WaitUntil([&] { return vintrel::WaitsUntilTold(port); }));
    EXPECT_EQ(vintrel::KeptPictureBytes(port), 0u);
    EXPECT_FALSE(vintrel::WaitsUntilTold(-1));
    EXPECT_TRUE(freePort(port));
    EXPECT_FALSE(vintrel::WaitsUntilTold(port));
}
