// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A medium that takes its time, for downloader tests and benchmarks: reads of
// more than a stream header from a file in a folder named "slow_read", by
// another thread than the one that holds them (a stream's reader), wait while
// they are held. The program is linked with -Wl,--wrap=fopen,--wrap=fread,
// --wrap=fclose.
namespace kel_test {

// Holds the slow reads while it lives (or until Release).
class SlowReads {
public:
    SlowReads() { Set(true); }
    ~SlowReads() { Release(); }
    SlowReads(const SlowReads&) = delete;
    SlowReads& operator=(const SlowReads&) = delete;
    void Release() { Set(false); }
    // Whether a read waits now.
    static bool SomeoneWaits();

private:
    static void Set(bool held);
};

}  // namespace kel_test
