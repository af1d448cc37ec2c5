// SPDX-License-Identifier: GPL-3.0-or-later
// Round trips through the sample-media writer and the hard-disk file library.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "kel_test/test_support.h"
#include "merrowfen/merrowfen.h"
#include "recmedia/disk_writer.h"
#include "recmedia/media_plan.h"
#include "recstream/recstream.h"
#include "wincompat/drives.h"

namespace {

using namespace std::chrono_literals;

// Tests that leave outDir empty all write their medium into this one folder, so each MakeMedium
// call writes over the medium of the test before.
std::string Root() { return kel_test::ProgramFolder().toStdString() + "/medium"; }

// A file that cannot be opened gives an empty vector, because the stream's iterator range is then
// empty.
std::vector<uint8_t> Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Fills in the default folder and forces fast writing. A failed write is reported with the
// writer's error text through a non-fatal EXPECT, so the test goes on with whatever info was
// filled.
recmedia::MediumInfo MakeMedium(recmedia::MediaSpec spec = {}) {
    if (spec.outDir.empty()) spec.outDir = Root();
    spec.fast = true;
    recmedia::MediumInfo info;
    std::string error;
    EXPECT_TRUE(recmedia::WriteMedium(spec, &info, &error)) << error;
    return info;
}

// Collects the found-file callbacks of one HD_FILE_FindData.
struct FoundCollector {
    // Every field is guarded by m, because the callbacks arrive on the library's thread, and
    // FindAll checks that this thread is not the caller's.
    std::mutex m;
    std::condition_variable cv;
    std::vector<FoundDataRecord> records;
    bool ended = false;
    int endCalls = 0;
    std::thread::id thread;

    // Each found record is copied. The end record only sets ended and counts itself, so endCalls
    // shows whether the end was delivered more than once. The calling thread is kept for FindAll's
    // thread check.
    static void Callback(int, const FoundDataRecord* r, void* user) {
        auto* self = static_cast<FoundCollector*>(user);
        std::lock_guard<std::mutex> lock(self->m);
        self->thread = std::this_thread::get_id();
        if (r->endOfSearch) {
            self->ended = true;
            ++self->endCalls;
        } else {
            self->records.push_back(*r);
        }
        self->cv.notify_all();
    }
    // Returns true once the end has arrived, or false after 30 seconds without it.
    bool Wait() {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, 30s, [&] { return ended; });
    }
};

// Starts a search, waits for its end, then closes it. A handle below 0 means the search was
// refused: ok becomes false, the result is empty, and no wait happens. On success it checks for
// exactly one end callback, delivered off the calling thread.
std::vector<FoundDataRecord> FindAll(const std::string& disk, int64_t start, int64_t end, int channel = -1,
                                     bool* ok = nullptr) {
    FoundCollector c;
    FindDataCondition cond{};
    // diskPath borrows the buffer of disk, which outlives the search because the search is closed
    // before FindAll returns.
    cond.diskPath = disk.c_str();
    // The default of -1 takes every channel: without a channel the tests find all three channels'
    // recordings of a day.
    cond.channel = channel;
    cond.start = recmedia::ToHdTime(start);
    cond.end = recmedia::ToHdTime(end);
    cond.callback = &FoundCollector::Callback;
    cond.user = &c;
    // The condition's size goes in with it; BadArgumentsAreRefused shows that a size of 100 is
    // refused.
    const int h = HD_FILE_FindData(0, &cond, sizeof cond);
    if (ok) *ok = h >= 0;
    if (h < 0) return {};
    EXPECT_TRUE(c.Wait());
    EXPECT_EQ(HD_FILE_FindDataClose(h), 1);
    EXPECT_EQ(c.endCalls, 1);
    EXPECT_NE(c.thread, std::this_thread::get_id());
    return c.records;
}

// Collects the callbacks of one stream. With `holdAt` set, that call (the
// first is 1) waits inside the callback until Release(); with `pauseAt`, that
// call pauses its own stream before it returns. A call that comes while
// `mayDeliver` is false counts as early.
struct StreamCollector {
    // One callback's type, with a copy of its bytes made inside the callback.
    struct Block {
        int type;
        std::vector<uint8_t> bytes;
    };
    std::mutex m;
    std::condition_variable cv;
    std::vector<Block> blocks;
    bool ended = false;
    // Call numbers come from an atomic increment taken before the lock, so each call gets a
    // distinct number in the order it arrived.
    std::atomic<int> calls{0};
    std::atomic<int> inside{0};     // calls running now
    std::atomic<int> returned{0};   // calls that have returned
    int holdAt = 0;
    bool held = false;
    bool released = false;
    int pauseAt = 0;
    std::atomic<bool> mayDeliver{true};
    std::atomic<int> early{0};

    // The end arrives as a stream-type call with null data and length -1, and every other call is
    // stored as a block. At holdAt the call marks held, wakes WaitHeld, then waits with m released
    // until Release. While it waits, the test can stop or pause the stream from outside with a
    // callback running.
    static void Callback(int handle, int type, unsigned char* data, int length, void* user) {
        auto* self = static_cast<StreamCollector*>(user);
        ++self->inside;
        const int call = ++self->calls;
        // A call made while the test has cleared mayDeliver counts as early; the pause test
        // expects none.
        if (!self->mayDeliver) ++self->early;
        {
            std::unique_lock<std::mutex> lock(self->m);
            if (type == HD_DATA_STREAM && !data && length == -1)
                self->ended = true;
            else
                self->blocks.push_back(Block{type, std::vector<uint8_t>(data, data + length)});
            // cv.wait releases m while it waits, so Release and the Wait methods can still take
            // the lock during the hold.
            if (call == self->holdAt) {
                self->held = true;
                self->cv.notify_all();
                self->cv.wait(lock, [&] { return self->released; });
            }
            self->cv.notify_all();
        }
        // The pause is made after m is dropped, from the stream's own thread, so the library sees
        // a callback pausing its own stream.
        if (call == self->pauseAt) {
            EXPECT_EQ(HD_FILE_GetStreamPause(handle, 1), 1);
        }
        // inside drops before returned rises, so a waiter that sees returned reach n also sees
        // that call outside the callback.
        --self->inside;
        ++self->returned;
        // returned is changed outside m, and the lock is taken before the notify. A waiter that
        // has just found returned too small is therefore already inside wait and cannot miss this
        // wakeup.
        std::lock_guard<std::mutex> lock(self->m);
        self->cv.notify_all();
    }
    // This and the other waits give up after 30 seconds, so a stream that hangs fails the test
    // instead of blocking it.
    bool WaitHeld() {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, 30s, [&] { return held; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m);
        released = true;
        cv.notify_all();
    }
    bool WaitReturned(int n) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, 30s, [&] { return returned >= n; });
    }
    // The data blocks (after the header) joined.
    std::vector<uint8_t> Data() {
        std::lock_guard<std::mutex> lock(m);
        std::vector<uint8_t> out;
        for (const Block& b : blocks)
            if (b.type == HD_DATA_STREAM) out.insert(out.end(), b.bytes.begin(), b.bytes.end());
        return out;
    }
    bool WaitEnd() {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, 30s, [&] { return ended; });
    }
    bool WaitBlocks(size_t n) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, 30s, [&] { return blocks.size() >= n; });
    }
};

// Pack times of stream data that follows a header.
std::vector<uint32_t> PackTimes(const recstream::StreamHeader& h, const std::vector<uint8_t>& data) {
    recstream::PacketScanner scanner(h.startTime, false);
    scanner.Feed(data.data(), data.size());
    scanner.Finish();
    std::vector<uint32_t> times;
    recstream::Packet p;
    while (scanner.Next(&p))
        if (p.kind == recstream::kPacketPack) times.push_back(p.time);
    return times;
}

// Three channels, two days, three 10-second recordings a channel a day. A day-two search gives 3 ×
// 3 = 9 in non-decreasing start order; a channel filter gives 3; a two-second span inside one
// recording gives that one; a day with nothing still ends.
TEST(Merrowfen, FindsOneDayByChannelInStartOrder) {
    recmedia::MediaSpec spec;
    spec.channels = 3;
    spec.days = 2;
    spec.perDay = 3;
    spec.seconds = 10;
    const recmedia::MediumInfo info = MakeMedium(spec);
    const int64_t day2 = info.firstDay + 86400;

    const std::vector<FoundDataRecord> all = FindAll(Root(), day2, day2 + 86399);
    ASSERT_EQ(all.size(), 9u);
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LE(recmedia::FromHdTime(all[i - 1].start), recmedia::FromHdTime(all[i].start));
    for (const FoundDataRecord& r : all) {
        EXPECT_GE(recmedia::FromHdTime(r.start), day2);
        // A 10-second recording has end − start = 9, the end being its last second.
        EXPECT_EQ(recmedia::FromHdTime(r.end) - recmedia::FromHdTime(r.start), 9);
        EXPECT_GT(r.fileSize, 40u);
    }

    const std::vector<FoundDataRecord> ch2 = FindAll(Root(), day2, day2 + 86399, 2);
    ASSERT_EQ(ch2.size(), 3u);
    for (const FoundDataRecord& r : ch2) EXPECT_EQ(r.channel, 2u);

    // A span inside one recording finds just it.
    const uint32_t s = info.recordings[0].start;
    const std::vector<FoundDataRecord> one = FindAll(Root(), s + 3, s + 4, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(recmedia::FromHdTime(one[0].start), s);
    // An empty day still ends the search.
    EXPECT_TRUE(FindAll(Root(), info.firstDay + 5 * 86400, info.firstDay + 6 * 86400 - 1).empty());
}

// The recording runs from 23:59:00 on the first day to 00:00:59 on the next, and a search of the
// second day alone still finds it, with its real start on the day before.
TEST(Merrowfen, FindsRecordingThatStartedTheDayBefore) {
    recmedia::MediaSpec spec;
    spec.channels = 1;
    spec.perDay = 1;
    spec.seconds = 120;
    spec.firstSecond = 86400 - 60;  // 23:59:00 to 00:00:59
    const recmedia::MediumInfo info = MakeMedium(spec);
    const std::vector<FoundDataRecord> found = FindAll(Root(), info.firstDay + 86400, info.firstDay + 2 * 86400 - 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(recmedia::FromHdTime(found[0].start), info.recordings[0].start);
}

// A drive table maps letter F and physical drive 3 to the medium. Each spelling of the disk,
// including the folder itself, finds all 2 × 2 recordings, and the file names it returns open as
// they stand.
TEST(Merrowfen, LetterAndPhysicalDrivePathsThroughTheDriveTable) {
    recmedia::MediaSpec spec;
    spec.channels = 2;
    spec.perDay = 2;
    spec.seconds = 5;
    spec.driveTable = kel_test::ProgramFolder().toStdString() + "/drives.txt";
    spec.letter = 'F';
    spec.physicalDrive = 3;
    const recmedia::MediumInfo info = MakeMedium(spec);
    kel_test::ScopedEnv env("KEL_DRIVES", spec.driveTable);
    // KEL_DRIVES is set before the reload so the table is read from the new file.
    wincompat::ReloadDriveTable();
    for (const std::string& disk : std::vector<std::string>{"F:\\", "F:", "\\\\.\\PHYSICALDRIVE3", Root()}) {
        const std::vector<FoundDataRecord> found = FindAll(disk, info.firstDay, info.firstDay + 86399);
        ASSERT_EQ(found.size(), 4u) << disk;
        // The names open as they are.
        StreamCollector c;
        const int h = HD_FILE_GetStreamByFile(found[0].fileName, HD_MODE_ENGINE, 0, &StreamCollector::Callback, &c);
        ASSERT_GE(h, 0) << found[0].fileName;
        EXPECT_TRUE(c.WaitEnd());
        EXPECT_EQ(HD_FILE_Stop(h), 1);
    }
    // rfind with position 0 is a prefix test: searched by letter, the names start with the letter
    // path.
    EXPECT_EQ(std::string(FindAll("F:\\", info.firstDay, info.firstDay + 86399)[0].fileName).rfind("F:\\record\\", 0), 0u);
    bool ok = true;
    // G: is not in the table, so the search is refused with HD_ERR_DIR, and G: has no disk version
    // (-1).
    FindAll("G:\\", info.firstDay, info.firstDay + 86399, -1, &ok);  // a letter the table lacks
    EXPECT_FALSE(ok);
    EXPECT_EQ(HD_FILE_GetLastError(), HD_ERR_DIR);
    EXPECT_EQ(HD_GetDiskVersion("F:"), 1);
    EXPECT_EQ(HD_GetDiskVersion("G:"), -1);
}

// The pull listing walks channel 2's two 30-second recordings until FindNextFile returns 0 with
// HD_ERR_NO_FILE. The second record's bytes hold its start and end as terminated time texts at
// offsets 100 and 116: 08:00:30 and 08:00:59. After the close, FindNextFile fails with
// HD_ERR_ORDER.
TEST(Merrowfen, PullListingGivesTimeTexts) {
    recmedia::MediaSpec spec;
    spec.channels = 2;
    spec.perDay = 2;
    spec.seconds = 30;
    const recmedia::MediumInfo info = MakeMedium(spec);
    const HD_FILE_TIME s = recmedia::ToHdTime(info.firstDay), e = recmedia::ToHdTime(info.firstDay + 86399);
    const int h = HD_FILE_FindFile(Root().c_str(), 2, HD_FILE_TYPE_ALL, &s, &e);
    ASSERT_GE(h, 0);
    HD_FIND_FILE_RECORD r;
    std::vector<HD_FIND_FILE_RECORD> got;
    while (HD_FILE_FindNextFile(h, &r)) got.push_back(r);
    EXPECT_EQ(HD_FILE_GetLastError(), HD_ERR_NO_FILE);
    EXPECT_EQ(HD_FILE_FindClose(h), 1);
    ASSERT_EQ(got.size(), 2u);
    // The record is read as raw bytes so that the check pins the byte positions of the two texts.
    const auto* bytes = reinterpret_cast<const char*>(&got[1]);
    EXPECT_EQ(std::string(bytes + 100), recmedia::Text14(info.firstDay + 8 * 3600 + 30));
    EXPECT_EQ(std::string(bytes + 116), recmedia::Text14(info.firstDay + 8 * 3600 + 59));
    EXPECT_EQ(HD_FILE_FindNextFile(h, &r), 0);  // closed
    EXPECT_EQ(HD_FILE_GetLastError(), HD_ERR_ORDER);
}

// A whole-file stream gives a 40-byte header block equal to the file's first 40 bytes. Data blocks
// of at most 8192 bytes follow, which join into the rest of the file, and then the end. After the
// end the position is HD_POS_END and pos equals len, the file size less 40.
TEST(Merrowfen, StreamByFileDeliversHeaderDataThenEnd) {
    recmedia::MediaSpec spec;
    spec.channels = 1;
    spec.perDay = 1;
    spec.seconds = 40;
    const recmedia::MediumInfo info = MakeMedium(spec);
    const std::string path = Root() + "/" + info.recordings[0].relPath;
    const std::vector<uint8_t> file = Slurp(path);

    StreamCollector c;
    const int h = HD_FILE_GetStreamByFile(path.c_str(), HD_MODE_ENGINE, 0, &StreamCollector::Callback, &c);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(c.WaitEnd());
    EXPECT_EQ(HD_FILE_GetPos(h), HD_POS_END);
    uint32_t pos = 0, len = 0;
    EXPECT_EQ(HD_FILE_GetFileLength(h, &pos, &len), 0);
    EXPECT_EQ(pos, len);
    EXPECT_EQ(len, file.size() - 40);
    // A 40-second recording reports 40 as its total time.
    EXPECT_EQ(HD_FILE_GetTotalTime(h), 40);
    EXPECT_EQ(HD_FILE_Stop(h), 1);
    EXPECT_EQ(HD_FILE_GetPos(h), HD_POS_ERROR);  // the handle is gone

    ASSERT_GE(c.blocks.size(), 2u);
    EXPECT_EQ(c.blocks[0].type, HD_DATA_HEADER);
    ASSERT_EQ(c.blocks[0].bytes.size(), 40u);
    EXPECT_TRUE(std::equal(c.blocks[0].bytes.begin(), c.blocks[0].bytes.end(), file.begin()));
    std::vector<uint8_t> data;
    for (size_t i = 1; i < c.blocks.size(); ++i) {
        EXPECT_EQ(c.blocks[i].type, HD_DATA_STREAM);
        EXPECT_LE(c.blocks[i].bytes.size(), 8192u);
        data.insert(data.end(), c.blocks[i].bytes.begin(), c.blocks[i].bytes.end());
    }
    EXPECT_TRUE(data == std::vector<uint8_t>(file.begin() + 40, file.end()));
}

// A recording the page cache does not hold is read past it, one it holds in
// part is read from it as far as it goes: the stream's bytes are the file's
// either way, and a save of a medium not read before leaves the cache alone.
TEST(Merrowfen, StreamReadsPastTheCacheWhatTheCacheDoesNotHold) {
    // The fake recording of 500 seconds, with packs of 5003 and 2001 bytes, is over 5 MiB long.
    const std::string folder = Root() + "/cold";
    ASSERT_TRUE(recmedia::MakeFolders(folder));
    const std::string path = folder + "/long.dat";
    recmedia::FakeRecording fake;
    fake.start = 1710460800;
    fake.seconds = 500;
    fake.keyBytes = 5003;   // packs across every block and page boundary
    fake.packBytes = 2001;
    fake.extraPacks = 4;
    std::string error;
    ASSERT_TRUE(recmedia::WriteFakeRecording(path, fake, nullptr, &error)) << error;
    const std::vector<uint8_t> file = Slurp(path);
    ASSERT_GT(file.size(), size_t(5) << 20);

    // Out of the cache, then its first 1.5 MiB read back into it (as a
    // playback of its start would), and nothing ahead of them.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fdatasync(fd), 0);
    ASSERT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    std::vector<uint8_t> head(1536 * 1024);
    ASSERT_EQ(::pread(fd, head.data(), head.size(), 0), ssize_t(head.size()));

    StreamCollector c;
    const int h = HD_FILE_GetStreamByFile(path.c_str(), HD_MODE_ENGINE, 0, &StreamCollector::Callback, &c);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(c.WaitEnd());
    EXPECT_EQ(HD_FILE_Stop(h), 1);
    // Whichever way each part was read, the stream's bytes must be the file's bytes past the
    // header.
    EXPECT_TRUE(c.Data() == std::vector<uint8_t>(file.begin() + 40, file.end()));

    // If the file system refuses O_DIRECT, the cache check below cannot hold, so the test skips,
    // closing fd first.
    const int direct = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT);
    if (direct < 0) {
        ::close(fd);
        GTEST_SKIP() << "the test folder's file system reads only through the cache";
    }
    ::close(direct);
    // What the stream read past its first 3 MiB stayed out of the cache.
    const size_t from = size_t(3) << 20;
    // mincore fills one byte per page, and its low bit marks a page held in memory. The count
    // rounds up: a 5,300,000-byte file with 4096-byte pages needs 1294 entries.
    void* map = ::mmap(nullptr, file.size(), PROT_READ, MAP_SHARED, fd, 0);
    ASSERT_NE(map, MAP_FAILED);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((file.size() + page - 1) / page);
    ASSERT_EQ(::mincore(map, file.size(), pages.data()), 0);
    ::munmap(map, file.size());
    ::close(fd);
    size_t cached = 0, total = 0;
    // total counts the pages checked from the 3 MiB page on; fewer than a quarter of them may be
    // in the cache.
    for (size_t i = from / page; i < pages.size(); ++i, ++total) cached += pages[i] & 1;
    EXPECT_LT(cached, total / 4) << cached << " of " << total << " pages";
}

TEST(Merrowfen, StreamByTimeSpansFilesAndCutsAtTheSpan) {
    recmedia::MediaSpec spec;
    spec.channels = 2;
    spec.perDay = 3;
    spec.seconds = 20;
    const recmedia::MediumInfo info = MakeMedium(spec);
    // Channel 2's three 20-second recordings are back to back, so the span t0+12 to t0+27 covers
    // the tail of the first and the head of the second.
    const uint32_t t0 = info.firstDay + 8 * 3600;  // channel 2: [t0, t0+19], [t0+20, t0+39], [t0+40, t0+59]
    const HD_FILE_TIME s = recmedia::ToHdTime(t0 + 12), e = recmedia::ToHdTime(t0 + 27);
    const std::string root = Root();
    // The path list ends at the first null, and the remaining six entries are zero.
    const char* paths[8] = {root.c_str(), nullptr};
    StreamCollector c;
    const int h = HD_FILE_GetStreamByTime(paths, &s, &e, 2, HD_MODE_COPY, &StreamCollector::Callback, &c);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(c.WaitEnd());
    EXPECT_EQ(HD_FILE_GetPos(h), HD_POS_END);
    HD_FILE_TIME rs{}, re{};
    // The play range reported is the span asked for, not the bounds of the files.
    EXPECT_EQ(HD_FILE_GetPlayTimeRange(h, &rs, &re), 0);
    EXPECT_EQ(recmedia::FromHdTime(rs), t0 + 12);
    EXPECT_EQ(recmedia::FromHdTime(re), t0 + 27);
    EXPECT_EQ(HD_FILE_Stop(h), 1);

    // Two files: header, data, header, data.
    std::vector<recstream::StreamHeader> headers;
    std::vector<std::vector<uint8_t>> data;
    // A header block starts a new file's data, and the following stream blocks join to it, so each
    // file's packs can be read with its own start time.
    for (const auto& b : c.blocks) {
        if (b.type == HD_DATA_HEADER) {
            recstream::StreamHeader hd;
            ASSERT_TRUE(recstream::ParseHeader(b.bytes.data(), b.bytes.size(), &hd));
            headers.push_back(hd);
            data.emplace_back();
        } else {
            ASSERT_FALSE(data.empty()) << "data before the first header";
            data.back().insert(data.back().end(), b.bytes.begin(), b.bytes.end());
        }
    }
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].channel, 2);
    const std::vector<uint32_t> first = PackTimes(headers[0], data[0]);
    const std::vector<uint32_t> second = PackTimes(headers[1], data[1]);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // The first file is cut to start at the span's first second, and the second file ends at its
    // last second.
    EXPECT_EQ(first.front(), t0 + 12);
    EXPECT_EQ(first.back(), t0 + 19);
    EXPECT_EQ(second.front(), t0 + 20);
    EXPECT_EQ(second.back(), t0 + 27);

    // No recording in the span.
    const HD_FILE_TIME ns = recmedia::ToHdTime(t0 - 100), ne = recmedia::ToHdTime(t0 - 50);
    // Nothing before t0 is recorded, so the call is refused with HD_ERR_NO_FILE, and c gets no
    // callback.
    EXPECT_LT(HD_FILE_GetStreamByTime(paths, &ns, &ne, 2, HD_MODE_COPY, &StreamCollector::Callback, &c), 0);
    EXPECT_EQ(HD_FILE_GetLastError(), HD_ERR_NO_FILE);
}

TEST(Merrowfen, SeekByTimeLandsOnThatSecondsFirstPack) {
    recmedia::MediaSpec spec;
    spec.channels = 1;
    spec.perDay = 1;
    spec.seconds = 30;
    const recmedia::MediumInfo info = MakeMedium(spec);
    const std::string path = Root() + "/" + info.recordings[0].relPath;
    const uint32_t t0 = info.recordings[0].start;

    // Without a callback nothing is delivered, so the seek comes first.
    StreamCollector c;
    // A handle opened without a callback delivers nothing yet, so it can be sought before any data
    // flows; setting the callback starts delivery.
    const int h = HD_FILE_GetStreamByFile(path.c_str(), HD_MODE_PLAY, 0, nullptr, &c);
    ASSERT_GE(h, 0);
    EXPECT_EQ(HD_FILE_GetPos(h), 0);
    const HD_FILE_TIME at = recmedia::ToHdTime(t0 + 17);
    EXPECT_EQ(HD_FILE_SetPosByTime(h, &at), 1);
    const HD_FILE_TIME outside = recmedia::ToHdTime(t0 + 300);
    // t0+300 is past this 30-second recording, so the seek is refused with HD_ERR_SEEK. The
    // delivered packs below start at t0+17, which shows the position stayed where the first seek
    // put it.
    EXPECT_EQ(HD_FILE_SetPosByTime(h, &outside), 0);
    EXPECT_EQ(HD_FILE_GetLastError(), HD_ERR_SEEK);
    EXPECT_EQ(HD_FILE_SetGetStreamCallBack(h, &StreamCollector::Callback), 1);
    ASSERT_TRUE(c.WaitEnd());
    std::vector<uint8_t> data;
    ASSERT_EQ(c.blocks.at(0).type, HD_DATA_HEADER);
    for (size_t i = 1; i < c.blocks.size(); ++i) data.insert(data.end(), c.blocks[i].bytes.begin(), c.blocks[i].bytes.end());
    recstream::StreamHeader hd;
    ASSERT_TRUE(recstream::ParseHeader(c.blocks[0].bytes.data(), 40, &hd));
    const std::vector<uint32_t> times = PackTimes(hd, data);
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.front(), t0 + 17);
    EXPECT_EQ(times.back(), t0 + 29);
    // The data starts exactly on a pack start.
    EXPECT_EQ(recstream::FindPackStart(data.data(), data.size()), 0u);

    // After the end a seek back delivers again.
    const size_t before = c.blocks.size();
    {
        // ended is written by the callback thread under m, so it is reset under m too.
        std::lock_guard<std::mutex> lock(c.m);
        c.ended = false;
    }
    const HD_FILE_TIME back = recmedia::ToHdTime(t0 + 28);
    // Seeking after the end starts delivery again: new blocks arrive, then another end, and the
    // position is again HD_POS_END.
    EXPECT_EQ(HD_FILE_SetPosByTime(h, &back), 1);
    ASSERT_TRUE(c.WaitEnd());
    EXPECT_GT(c.blocks.size(), before);
    EXPECT_EQ(HD_FILE_GetPos(h), HD_POS_END);
    EXPECT_EQ(HD_FILE_Stop(h), 1);
}

TEST(Merrowfen, ReversePlayDeliversKeyFrameGroupsNewestFirst) {
    recmedia::MediaSpec spec;
    spec.channels = 1;
    spec.perDay = 1;
    spec.seconds = 10;
    const recmedia::MediumInfo info = MakeMedium(spec);
    const std::string path = Root() + "/" + info.recordings[0].relPath;
    const uint32_t t0 = info.recordings[0].start;
    StreamCollector c;
    const int h = HD_FILE_GetStreamByFile(path.c_str(), HD_MODE_PLAY, 0, nullptr, &c);
    ASSERT_GE(h, 0);
    const HD_FILE_TIME t = recmedia::ToHdTime(t0 + 5);
    // The position is given as separate date and time fields taken from t0+5.
    ASSERT_EQ(HD_FILE_SetStreamReversePlay(h, 1, t.year, t.month, t.day, t.hour, t.minute, t.second, 1), 1);
    HD_FILE_SetGetStreamCallBack(h, &StreamCollector::Callback);
    ASSERT_TRUE(c.WaitEnd());
    HD_FILE_Stop(h);
    std::vector<uint8_t> data;
    for (size_t i = 1; i < c.blocks.size(); ++i) data.insert(data.end(), c.blocks[i].bytes.begin(), c.blocks[i].bytes.end());
    recstream::StreamHeader hd;
    ASSERT_TRUE(recstream::ParseHeader(c.blocks.at(0).bytes.data(), 40, &hd));
    const std::vector<uint32_t> times = PackTimes(hd, data);
    // One key frame a second: the groups of t0+5, t0+4, ... t0, two packs each.
    std::vector<uint32_t> expected;
    for (int s = 5; s >= 0; --s) expected.insert(expected.end(), 2, t0 + uint32_t(s));
    EXPECT_EQ(times, expected);
}

// Threads of this process (the stream threads among them).
int ThreadCount() {
    // The line reads "Threads:" and then the count; substr(8) drops the label, and stoi skips the
    // whitespace before the number. It returns -1 if no such line is found.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

// Reads the file as bytes, giving an empty vector when it cannot be opened.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Polls every millisecond. done is tested before the deadline, so a condition met just in time
// still passes; after 30 seconds it returns false.
bool WaitUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(Merrowfen, StopReturnsOnlyWhenNoCallbackCanFollow) {
    recmedia::MediaSpec spec;
    spec.channels = 1;
    spec.perDay = 1;
    spec.seconds = 60;
    const recmedia::MediumInfo info = MakeMedium(spec);
    const std::string path = Root() + "/" + info.recordings[0].relPath;
    StreamCollector c;
    // The third call is held: the header is call 1 and one data block is call 2.
    c.holdAt = 3;   // the header and one block are through; the next one waits in the callback
    const int h = HD_FILE_GetStreamByFile(path.c_str(), HD_MODE_ENGINE, 0, &StreamCollector::Callback, &c);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(c.WaitHeld());

    std::atomic<bool> stopped{false};
    int insideAtReturn = -1, callsAtReturn = -1;
    // Stop runs on its own thread, because it is expected to block while the held callback is
    // still inside.
    std::thread stopper([&] {
        EXPECT_EQ(HD_FILE_Stop(h), 1);
        // Read at once after Stop returns: inside at 0 shows the held callback had finished, and
        // calls at 3 shows no later call started.
        insideAtReturn = c.inside;
        callsAtReturn = c.calls;
        stopped = true;
    });
    // The stop is under way once the handle has left the table; it waits for
    // the callback still running.
    ASSERT_TRUE(WaitUntil([&] { return HD_FILE_GetPos(h) == HD_POS_ERROR; }));
    EXPECT_FALSE(stopped);
    c.Release();
    stopper.join();
    EXPECT_EQ(insideAtReturn, 0);
    EXPECT_EQ(callsAtReturn, 3);   // the held block was the last one
    EXPECT_EQ(c.calls, 3);
    EXPECT_FALSE(c.ended);
    // A second Stop on the same handle fails with HD_ERR_ORDER.
    EXPECT_EQ(HD_FILE_Stop(h), 0);
    EXPECT_EQ(HD_FILE_GetLastError(), HD_ERR_ORDER);
}

TEST(Merrowfen, PauseHoldsDeliveryAndStopFromTheCallbackWorks) {
    recmedia::MediaSpec spec;
    spec.channels = 1;
    spec.perDay = 1;
    spec.seconds = 60;
    const recmedia::MediumInfo info = MakeMedium(spec);
    const std::string path = Root() + "/" + info.recordings[0].relPath;
    const std::vector<uint8_t> file = ReadAll(path);
    ASSERT_GT(file.size(), 40u);

    // Paused before a callback is there: setting one delivers nothing until
    // the stream resumes. Paused from its own callback: nothing follows that
    // call until the stream resumes. Nothing is lost or repeated either way.
    StreamCollector c;
    // The fourth call is both held and made to pause its own stream before it returns.
    c.holdAt = 4;
    c.pauseAt = 4;
    const int h = HD_FILE_GetStreamByFile(path.c_str(), HD_MODE_ENGINE, 0, nullptr, &c);
    ASSERT_GE(h, 0);
    EXPECT_EQ(HD_FILE_GetStreamPause(h, 1), 1);
    // The stream is paused, so the callback set while mayDeliver is false must not be called.
    // mayDeliver goes back to true only just before the resume.
    c.mayDeliver = false;
    EXPECT_EQ(HD_FILE_SetGetStreamCallBack(h, &StreamCollector::Callback), 1);
    c.mayDeliver = true;
    EXPECT_EQ(HD_FILE_GetStreamPause(h, 0), 1);
    ASSERT_TRUE(c.WaitHeld());
    // Cleared before Release, so any call that follows the held one before the resume counts as
    // early.
    c.mayDeliver = false;   // the held call pauses the stream before it returns
    c.Release();
    // After the fourth call has returned, exactly four calls have been made, so the pause from
    // inside the callback held back the fifth.
    ASSERT_TRUE(c.WaitReturned(4));
    EXPECT_EQ(c.calls, 4);
    c.mayDeliver = true;
    EXPECT_EQ(HD_FILE_GetStreamPause(h, 0), 1);
    EXPECT_TRUE(c.WaitEnd());
    EXPECT_EQ(c.early, 0);
    // After the resume the data joins into the whole file past the header, so no block was lost or
    // repeated across either pause.
    EXPECT_EQ(c.Data(), std::vector<uint8_t>(file.begin() + 40, file.end()));
    EXPECT_EQ(HD_FILE_Stop(h), 1);

    // A callback that stops its own stream ends it without a deadlock; its
    // thread ends after that callback, which is the last one.
    struct SelfStop {
        std::atomic<int> handle{-1};
        std::atomic<int> calls{0};
        std::atomic<int> stopResult{-1};
        static void Callback(int handle, int, unsigned char*, int, void* user) {
            auto* self = static_cast<SelfStop*>(user);
            if (++self->calls == 3) self->stopResult = HD_FILE_Stop(handle);
        }
    } self;
    // Threads are counted before the stream starts. Coming back to the same count later shows the
    // stream's thread has ended, provided no other thread started meanwhile.
    const int threads = ThreadCount();
    ASSERT_GT(threads, 0);
    const int h2 = HD_FILE_GetStreamByFile(path.c_str(), HD_MODE_ENGINE, 0, nullptr, &self);
    ASSERT_GE(h2, 0);
    HD_FILE_SetGetStreamCallBack(h2, &SelfStop::Callback);
    ASSERT_TRUE(WaitUntil([&] { return self.stopResult != -1; }));
    EXPECT_EQ(self.stopResult, 1);
    ASSERT_TRUE(WaitUntil([&] { return ThreadCount() == threads; }));   // the stream's thread has ended
    // No call came after the one that stopped the stream.
    EXPECT_EQ(self.calls, 3);
}

TEST(Merrowfen, LogsFoundByTimeAndType) {
    recmedia::MediaSpec spec;
    spec.channels = 2;
    spec.days = 2;
    const recmedia::MediumInfo info = MakeMedium(spec);
    ASSERT_FALSE(info.logs.empty());
    // The span is the whole second day, from its first second to its last.
    const int64_t s = info.firstDay + 86400, e = info.firstDay + 2 * 86400 - 1;
    const HD_FILE_TIME hs = recmedia::ToHdTime(s), he = recmedia::ToHdTime(e);
    size_t expected = 0;
    for (const HD_LOG_RECORD& r : info.logs) {
        const std::string t(r.time);
        // The time texts are compared as strings, the same order the loop below checks the found
        // logs in.
        if (r.majorType == 3 && t >= recmedia::Text14(s) && t <= recmedia::Text14(e)) ++expected;
    }
    ASSERT_GT(expected, 0u);
    // The filter search for type 3 must give only type-3 logs inside the span, in non-decreasing
    // time order, and end with HD_ERR_NO_MORE_LOG.
    const int h = HD_FILE_FindLog(Root().c_str(), HD_LOG_KIND_FILTER, 3, 0, &hs, &he);
    ASSERT_GE(h, 0);
    HD_LOG_RECORD r;
    size_t n = 0;
    std::string last;
    while (HD_FILE_FindNextLog(h, &r)) {
        ++n;
        EXPECT_EQ(r.majorType, 3u);
        EXPECT_GE(std::string(r.time), last);
        last = r.time;
    }
    EXPECT_EQ(HD_FILE_GetLastError(), HD_ERR_NO_MORE_LOG);
    EXPECT_EQ(n, expected);
    EXPECT_EQ(HD_FILE_FindLogClose(h), 1);

    // Searching all kinds with null times returns every log on the medium.
    const int all = HD_FILE_FindLog(Root().c_str(), HD_LOG_KIND_ALL, 0, 0, nullptr, nullptr);
    ASSERT_GE(all, 0);
    n = 0;
    while (HD_FILE_FindNextLog(all, &r)) ++n;
    EXPECT_EQ(n, info.logs.size());
    HD_FILE_FindLogClose(all);
}

TEST(Merrowfen, EventRecordsFoundByChannelAndTime) {
    recmedia::MediaSpec spec;
    spec.channels = 3;
    spec.perDay = 6;
    spec.seconds = 30;
    const recmedia::MediumInfo info = MakeMedium(spec);
    struct Collector {
        std::mutex m;
        std::condition_variable cv;
        std::vector<std::pair<ExtraInfoRecord, std::vector<uint8_t>>> records;
        bool ended = false;
        // The end arrives as HD_EXTRA_END with no record to copy. Every other record is copied
        // together with its data bytes, while the callback still has them.
        static void Callback(int, int type, const ExtraInfoRecord* r, void* user) {
            auto* self = static_cast<Collector*>(user);
            std::lock_guard<std::mutex> lock(self->m);
            if (type == HD_EXTRA_END) self->ended = true;
            else self->records.emplace_back(*r, std::vector<uint8_t>(r->data, r->data + r->dataLength));
            self->cv.notify_all();
        }
    } c;
    ExtraInfoCondition cond{};
    // Copying at most size − 1 bytes leaves the last byte zero from cond{}, so each path stays
    // terminated.
    std::strncpy(cond.diskPaths[0], Root().c_str(), HD_EXTRA_PATH_SIZE - 1);
    // The second disk does not exist; the count check below shows it neither stops the search nor
    // adds records.
    std::strncpy(cond.diskPaths[1], "/nonexistent/disk", HD_EXTRA_PATH_SIZE - 1);
    cond.diskCount = 2;
    cond.channel = 2;
    cond.start = recmedia::ToHdTime(info.firstDay);
    cond.end = recmedia::ToHdTime(info.firstDay + 86399);
    cond.user = &c;
    cond.callback = &Collector::Callback;
    const int h = HD_FILE_StartFindExtraInfo(&cond);
    ASSERT_GE(h, 0);
    {
        std::unique_lock<std::mutex> lock(c.m);
        ASSERT_TRUE(c.cv.wait_for(lock, 30s, [&] { return c.ended; }));
    }
    EXPECT_EQ(HD_FILE_StopFindExtraInfo(h), 1);
    size_t expected = 0;
    for (const auto& e : info.events) expected += e.channel == 2;
    ASSERT_GT(expected, 0u);
    EXPECT_EQ(c.records.size(), expected);
    for (const auto& rec : c.records) {
        EXPECT_EQ(rec.first.minorType, HD_EXTRA_MINOR_NORMAL);
        uint32_t start = 0, end = 0;
        // memcpy reads the two 4-byte values without an alignment requirement, in host byte order.
        std::memcpy(&start, rec.second.data(), 4);
        std::memcpy(&end, rec.second.data() + 4, 4);
        EXPECT_LE(start, end);
        if (rec.first.majorType == HD_EXTRA_MAJOR_DRIVER_BEHAVIOR) {
            EXPECT_EQ(rec.second.size(), 40u);
        }
        else EXPECT_EQ(rec.second.size(), 16u);
    }
    ExtraInfoCondition none = cond;
    none.diskCount = 0;
    // A condition that names no disk is refused.
    EXPECT_LT(HD_FILE_StartFindExtraInfo(&none), 0);
}

// Damaged media: every case ends its search normally (or fails to start) and
// never crashes or hangs.
TEST(Merrowfen, DamagedMediaTable) {
    // Each case names a damage, whether the search must start, and how many recordings it must
    // find. Intact, that is 2 channels × 2 recordings = 4.
    struct Case {
        const char* name;
        std::function<void(const std::string& root, const recmedia::MediumInfo&)> damage;
        bool starts;
        size_t found;
    };
    auto indexPath = [](const std::string& root, const recmedia::MediumInfo& info) {
        // The index lives in the folder of the day number firstDay / 86400.
        return root + "/record/" + recmedia::DayFolder(info.firstDay / 86400) + "/index.qri";
    };
    // Overwrites bytes in place at offset without changing the file's length, and fails the case
    // if the patch would run past its end.
    auto patchIndex = [indexPath](const std::string& root, const recmedia::MediumInfo& info, size_t offset,
                                  std::vector<uint8_t> bytes) {
        std::vector<uint8_t> idx = Slurp(indexPath(root, info));
        ASSERT_LE(offset + bytes.size(), idx.size());
        std::copy(bytes.begin(), bytes.end(), idx.begin() + long(offset));
        std::ofstream(indexPath(root, info), std::ios::binary).write(reinterpret_cast<const char*>(idx.data()), long(idx.size()));
    };
    const std::vector<Case> cases = {
        {"intact", [](const std::string&, const recmedia::MediumInfo&) {}, true, 4},
        {"no marker", [](const std::string& r, const recmedia::MediumInfo&) { std::remove((r + "/QORWS").c_str()); }, false, 0},
        {"marker is a folder", [](const std::string& r, const recmedia::MediumInfo&) {
             std::remove((r + "/QORWS").c_str());
             recmedia::MakeFolders(r + "/QORWS");
         }, false, 0},
        {"zero-byte index", [indexPath](const std::string& r, const recmedia::MediumInfo& i) {
             std::ofstream(indexPath(r, i), std::ios::trunc);
         }, true, 0},
        {"short index", [indexPath](const std::string& r, const recmedia::MediumInfo& i) {
             std::vector<uint8_t> b = Slurp(indexPath(r, i));
             std::ofstream(indexPath(r, i), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), long(b.size() - 10));
         }, true, 0},
        {"wrong magic", [patchIndex](const std::string& r, const recmedia::MediumInfo& i) { patchIndex(r, i, 0, {'X'}); }, true, 0},
        {"huge count", [patchIndex](const std::string& r, const recmedia::MediumInfo& i) { patchIndex(r, i, 8, {0xff, 0xff, 0xff, 0x7f}); }, true, 0},
        {"corrupt entry", [patchIndex](const std::string& r, const recmedia::MediumInfo& i) { patchIndex(r, i, 40, {0x55}); }, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes to its own folder, named by its position in the table: "zero-byte
        // index" is at position 3.
        const std::string root = kel_test::ProgramFolder().toStdString() + "/" + std::to_string(&c - cases.data());
        recmedia::MediaSpec spec;
        spec.outDir = root;
        spec.channels = 2;
        spec.perDay = 2;
        spec.seconds = 5;
        const recmedia::MediumInfo info = MakeMedium(spec);
        c.damage(root, info);
        bool ok = false;
        // A missing or wrong QORWS marker makes the search fail to start. Damage to the index lets
        // it start but find nothing.
        const std::vector<FoundDataRecord> found = FindAll(root, info.firstDay, info.firstDay + 86399, -1, &ok);
        EXPECT_EQ(ok, c.starts);
        EXPECT_EQ(found.size(), c.found);
    }
}

// The day indexes of a search are read one after the other into one room:
// a damaged day in between gives nothing, the days around it all of theirs.
TEST(Merrowfen, DamagedDayBetweenIntactDays) {
    // Each damage is applied to the middle day's index only: one byte at offset 40 flipped, the
    // last 10 bytes cut off, or everything past 32 bytes cut off.
    const std::vector<std::pair<const char*, std::function<void(std::vector<uint8_t>*)>>> damages = {
        {"corrupt entry", [](std::vector<uint8_t>* b) { (*b)[40] ^= 0x55; }},
        {"short", [](std::vector<uint8_t>* b) { b->resize(b->size() - 10); }},
        {"header only", [](std::vector<uint8_t>* b) { b->resize(32); }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.first);
        const std::string root = kel_test::ProgramFolder().toStdString() + "/" + std::to_string(&damage - damages.data());
        recmedia::MediaSpec spec;
        spec.outDir = root;
        spec.channels = 2;
        spec.perDay = 3;
        spec.seconds = 5;
        spec.days = 3;
        const recmedia::MediumInfo info = MakeMedium(spec);
        // The middle day is the day number after firstDay's.
        const std::string middle = root + "/record/" + recmedia::DayFolder(info.firstDay / 86400 + 1) + "/index.qri";
        std::vector<uint8_t> bytes = Slurp(middle);
        damage.second(&bytes);
        std::ofstream(middle, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        const std::vector<FoundDataRecord> found = FindAll(root, info.firstDay, info.firstDay + 3 * 86400 - 1);
        // Named by day folder and file: "<day>/<name>".
        std::vector<std::string> names, expected;
        for (const FoundDataRecord& r : found) {
            std::string name = r.fileName;
            std::replace(name.begin(), name.end(), '\\', '/');
            // Backslashes become slashes first, so names come out in the "<day>/<name>" form
            // whichever separator the library used.
            names.push_back(name.substr(name.rfind("record/") + 7));
        }
        for (const auto& p : info.recordings)
            if (p.start / 86400 != info.firstDay / 86400 + 1) expected.push_back(p.relPath.substr(p.relPath.find('/') + 1));
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        // 2 intact days × 2 channels × 3 recordings = 12.
        EXPECT_EQ(expected.size(), 2u * 2 * 3) << "two intact days of two channels";
    }
}

TEST(Merrowfen, IndexEntriesThatCannotBeTrustedAreSkipped) {
    recmedia::MediaSpec spec;
    spec.channels = 1;
    // No recordings are written, so the only index entries are the hand-made ones below.
    spec.perDay = 0;
    const recmedia::MediumInfo info = MakeMedium(spec);
    const int64_t day = info.firstDay / 86400;
    auto entry = [&](uint32_t start, uint32_t end, const char* name) {
        merrowfen_disk::DayIndexEntry e{};
        e.start = start;
        e.end = end;
        e.size = 1000;
        e.channel = 1;
        e.fileType = HD_FILE_TYPE_NORMAL;
        std::strncpy(e.name, name, sizeof e.name - 1);
        return e;
    };
    const uint32_t t = info.firstDay + 3600;
    std::string error;
    // Only good.qrv is sound. The others end before they start, climb out of the folder, have an
    // empty name, or lie two days past the day whose index holds them.
    ASSERT_TRUE(recmedia::WriteDayIndex(Root(), day,
                                        {entry(t, t + 9, "good.qrv"), entry(t + 20, t + 10, "backwards.qrv"),
                                         entry(t + 30, t + 40, "../escape.qrv"), entry(t + 50, t + 60, ""),
                                         entry(t + 86400 * 2, t + 86400 * 2 + 5, "other-day.qrv")},
                                        &error))
        << error;
    // The span reaches past t + 2 days, so the other-day entry is inside the searched times and is
    // dropped for another reason.
    const std::vector<FoundDataRecord> found = FindAll(Root(), info.firstDay, info.firstDay + 3 * 86400);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(std::string(found[0].fileName).find("good.qrv"), std::string::npos);
}

TEST(Merrowfen, DamagedRecordingsDoNotOpenOrEndEarly) {
    recmedia::MediaSpec spec;
    spec.channels = 1;
    spec.perDay = 3;
    spec.seconds = 20;
    const recmedia::MediumInfo info = MakeMedium(spec);
    const std::string a = Root() + "/" + info.recordings[0].relPath;
    const std::string b = Root() + "/" + info.recordings[1].relPath;
    const std::string c3 = Root() + "/" + info.recordings[2].relPath;
    // A zeroed file, a file cut in half, and a file with its first byte changed.
    std::ofstream(a, std::ios::trunc);  // zero bytes
    std::vector<uint8_t> bytes = Slurp(b);
    std::ofstream(b, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size() / 2));
    bytes = Slurp(c3);
    bytes[0] = 'X';  // wrong magic
    std::ofstream(c3, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));

    StreamCollector c;
    EXPECT_LT(HD_FILE_GetStreamByFile(a.c_str(), HD_MODE_ENGINE, 0, &StreamCollector::Callback, &c), 0);
    EXPECT_LT(HD_FILE_GetStreamByFile(c3.c_str(), HD_MODE_ENGINE, 0, &StreamCollector::Callback, &c), 0);
    // Only the failure of the changed-magic file is checked here, as HD_ERR_STREAM_HEADER.
    EXPECT_EQ(HD_FILE_GetLastError(), HD_ERR_STREAM_HEADER);
    EXPECT_LT(HD_FILE_GetStreamByFile((Root() + "/missing.qrv").c_str(), HD_MODE_ENGINE, 0, &StreamCollector::Callback, &c), 0);
    EXPECT_EQ(HD_FILE_GetLastError(), HD_ERR_OPEN_FILE);
    // The half-length file still opens, and its stream runs to HD_POS_END without stopping early.
    const int h = HD_FILE_GetStreamByFile(b.c_str(), HD_MODE_ENGINE, 0, &StreamCollector::Callback, &c);
    ASSERT_GE(h, 0);
    EXPECT_TRUE(c.WaitEnd());
    EXPECT_EQ(HD_FILE_GetPos(h), HD_POS_END);
    HD_FILE_Stop(h);

    // By time over all three: only the cut-short one is streamed.
    const std::string root = Root();
    const char* paths[] = {root.c_str(), nullptr};
    const HD_FILE_TIME s = recmedia::ToHdTime(info.recordings[0].start), e = recmedia::ToHdTime(info.recordings[2].end);
    StreamCollector c2;
    const int h2 = HD_FILE_GetStreamByTime(paths, &s, &e, 1, HD_MODE_ENGINE, &StreamCollector::Callback, &c2);
    ASSERT_GE(h2, 0);
    EXPECT_TRUE(c2.WaitEnd());
    size_t headers = 0;
    for (const auto& blk : c2.blocks) headers += blk.type == HD_DATA_HEADER;
    // One header means only the cut-short file was streamed; the two that do not open were passed
    // over.
    EXPECT_EQ(headers, 1u);
    HD_FILE_Stop(h2);
}

TEST(Merrowfen, BadArgumentsAreRefused) {
    FindDataCondition cond{};
    EXPECT_LT(HD_FILE_FindData(0, nullptr, sizeof cond), 0);
    EXPECT_EQ(HD_FILE_GetLastError(), HD_ERR_PARAM);
    cond.diskPath = "/tmp";
    cond.callback = &FoundCollector::Callback;
    // Month 13 is refused before any disk is looked at.
    cond.start = HD_FILE_TIME{2024, 13, 1, 0, 0, 0};
    cond.end = HD_FILE_TIME{2024, 3, 1, 0, 0, 0};
    EXPECT_LT(HD_FILE_FindData(0, &cond, sizeof cond), 0);
    cond.start = HD_FILE_TIME{2024, 3, 2, 0, 0, 0};
    EXPECT_LT(HD_FILE_FindData(0, &cond, sizeof cond), 0);  // end before start
    // A condition size other than sizeof(FindDataCondition) is refused.
    EXPECT_LT(HD_FILE_FindData(0, &cond, 100), 0);
    // A handle never handed out fails in every call: pause returns 0, and the position is
    // HD_POS_ERROR.
    EXPECT_EQ(HD_FILE_GetStreamPause(12345678, 1), 0);
    EXPECT_EQ(HD_FILE_GetPos(12345678), HD_POS_ERROR);
    EXPECT_LT(HD_FILE_GetStreamByFile(nullptr, 8, 0, nullptr, nullptr), 0);
    EXPECT_EQ(HD_FILE_FindDataClose(-5), 0);
}

}  // namespace
