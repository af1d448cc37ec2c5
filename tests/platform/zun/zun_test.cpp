// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>

#include "kel_test/test_support.h"
#include "zun/zun.h"

namespace {

// Each call adds 1000 to the shared atomic, so two threads running it must leave exactly 2000, and
// a lost increment would show in the total.
void* CountTo(void* arg) {
    auto* n = static_cast<std::atomic<int>*>(arg);
    for (int i = 0; i < 1000; ++i) ++*n;
    return nullptr;
}

// Sets the flag to 1 and then leaves through ZUN_Thread_Exit, so a flag still at 1 after the wait
// shows that the code after the exit never ran.
void* ExitEarly(void* arg) {
    *static_cast<int*>(arg) = 1;
    ZUN_Thread_Exit(nullptr);
    *static_cast<int*>(arg) = 2;  // never reached
    return nullptr;
}

TEST(ZunThread, CreateWaitAndExit) {
    std::atomic<int> n{0};
    // One thread is made with four explicit zero arguments and one with the defaults, and both
    // must behave the same.
    ZUN_THREAD a = ZUN_Thread_Create(CountTo, &n, 0, 0, 0, 0);
    ZUN_THREAD b = ZUN_Thread_Create(CountTo, &n);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(ZUN_Thread_Wait(a), 0);
    EXPECT_EQ(ZUN_Thread_Wait(b), 0);
    EXPECT_EQ(n.load(), 2000);

    int state = 0;
    ZUN_THREAD c = ZUN_Thread_Create(ExitEarly, &state);
    ASSERT_NE(c, 0);
    EXPECT_EQ(ZUN_Thread_Wait(c), 0);
    EXPECT_EQ(state, 1);
    // A zero handle, which is what Create is asserted not to return, is refused with -1.
    EXPECT_EQ(ZUN_Thread_Wait(0), -1);
    EXPECT_NE(ZUN_Thread_GetSelfId(), 0u);
}

// Background work weighs less than the threads beside it, which keep their
// own weight.
TEST(ZunThread, BackgroundLowersOnlyTheCallingThread) {
    // The self id is passed to getpriority as a process id, so the nice value read belongs to the
    // id that ZUN_Thread_GetSelfId gives for the calling thread.
    const int before = getpriority(PRIO_PROCESS, static_cast<id_t>(ZUN_Thread_GetSelfId()));
    // Starts outside the nice range of -20 to 19, so a value that was never read would stand out.
    int inThread = -100;
    bool lowered = false;
    std::thread worker([&] {
        lowered = ZUN_Thread_Background();
        inThread = getpriority(PRIO_PROCESS, static_cast<id_t>(ZUN_Thread_GetSelfId()));
    });
    worker.join();
    EXPECT_TRUE(lowered);
    // (A program started at the lowest weight stays there.)
    if (before < 19) {
        EXPECT_GT(inThread, before);
    }
    // The main thread must keep the nice value it had before the worker lowered its own.
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(ZUN_Thread_GetSelfId())), before);
}

TEST(ZunSem, CountsAndTimesOut) {
    // With a count of 2, the zero timed wait and the plain wait take both units, so the next timed
    // wait returns 1 for a timeout until a post gives one back.
    ZUN_SEM s = ZUN_SemCreate(2);
    ASSERT_NE(s, -1);
    EXPECT_EQ(ZUN_SemTimedWait(s, 0), 0);
    EXPECT_EQ(ZUN_SemWait(s), 0);
    EXPECT_EQ(ZUN_SemTimedWait(s, 20), 1);
    EXPECT_EQ(ZUN_SemPost(s), 0);
    EXPECT_EQ(ZUN_SemTimedWait(s, 20), 0);
    EXPECT_EQ(ZUN_SemDestroy(s), 0);
    // A destroyed handle is refused, never used.
    EXPECT_EQ(ZUN_SemPost(s), -1);
    EXPECT_EQ(ZUN_SemWait(s), -1);
    EXPECT_EQ(ZUN_SemDestroy(s), -1);
    // A negative starting count is refused.
    EXPECT_EQ(ZUN_SemCreate(-1), -1);
}

TEST(ZunEvent, ManualAndAutoReset) {
    // m starts unset and stays set once set; a starts set and clears itself on a successful wait,
    // which returns 0, while a timeout returns 1.
    ZUN_EVENT m = ZUN_EventCreate(true, false);
    ZUN_EVENT a = ZUN_EventCreate(false, true);
    EXPECT_EQ(ZUN_EventWait(m, 10), 1);
    ZUN_EventSet(m);
    EXPECT_EQ(ZUN_EventWait(m, 10), 0);
    EXPECT_EQ(ZUN_EventWait(m, 10), 0);  // stays set
    ZUN_EventReset(m);
    EXPECT_EQ(ZUN_EventWait(m, 10), 1);
    EXPECT_EQ(ZUN_EventWait(a, 10), 0);
    EXPECT_EQ(ZUN_EventWait(a, 10), 1);  // reset by the wait
    ZUN_EventDestroy(m);
    ZUN_EventDestroy(a);
}

TEST(ZunMutex, RecursiveGuard) {
    ZUN_Mutex m;
    {
        ZUN_Guard g1(m);
        ZUN_Guard g2(m);  // recursive
        // A second Release on the same guard must not unlock again.
        g2.Release();
        g2.Release();     // only once
    }
    EXPECT_TRUE(m.TryLock());
    m.Unlock();
}

TEST(ZunFiles, WriteReadDeleteAndDirs) {
    std::string dir = kel_test::ProgramFolder().toStdString() + "/d";
    EXPECT_EQ(ZUN_MakeDir(dir.c_str()), 0);
    EXPECT_EQ(ZUN_MakeDir(dir.c_str()), 0);  // existing is fine
    // A folder of this machine is made as it is named: a backslash is part
    // of the name, not a separator.
    const std::string root = kel_test::ProgramFolder().toStdString();
    const std::string odd = root + "/a\\b";
    EXPECT_EQ(ZUN_MakeDir(odd.c_str()), 0);
    struct stat st {};
    EXPECT_TRUE(::stat(odd.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    // No folder named "a" may exist, which shows the backslash was not split as a path separator.
    EXPECT_NE(::stat((root + "/a").c_str(), &st), 0);
    std::string file = dir + "/f.bin";
    ZUN_FILE f = ZUN_OpenFile(file.c_str(), ZUN_FILE_WRITE);
    ASSERT_NE(f, 0);
    EXPECT_EQ(ZUN_WriteFile(f, "hello", 5), 5);
    EXPECT_EQ(ZUN_CloseFile(f), 0);
    f = ZUN_OpenFile(file.c_str(), ZUN_FILE_READ);
    ASSERT_NE(f, 0);
    EXPECT_EQ(ZUN_FileSize(f), 5);
    char buf[8] = {};
    EXPECT_EQ(ZUN_ReadFile(f, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "hello");
    // The seek returns the new offset, here 1, and the next two reads take the bytes "el".
    EXPECT_EQ(ZUN_SeekFile(f, 1, 0), 1);
    EXPECT_EQ(ZUN_ReadFile(f, buf, 2), 2);
    ZUN_CloseFile(f);
    EXPECT_EQ(ZUN_OpenFile(dir.c_str(), ZUN_FILE_READ), 0);  // a folder is not a file

    std::set<std::string> names;
    ZUN_DIR d = ZUN_OpenDir(dir.c_str());
    ASSERT_NE(d, 0);
    char name[260];
    while (ZUN_FindFileInDir(d, name, sizeof name) == 0) names.insert(name);
    ZUN_CloseDir(d);
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "f.bin"}));

    EXPECT_EQ(ZUN_DeleteFile(file.c_str()), 0);
    EXPECT_EQ(ZUN_DeleteFile(file.c_str()), -1);
    EXPECT_EQ(ZUN_OpenDir((dir + "/missing").c_str()), 0);
}

}  // namespace
