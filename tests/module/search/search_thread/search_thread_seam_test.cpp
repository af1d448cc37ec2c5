// SPDX-License-Identifier: GPL-3.0-or-later
// The record search against a hard-disk file library and a picture copy
// replaced at link time (--wrap): chosen records, blocked searches, and the
// calls the search makes.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "search/FoundFilesSummary.h"
#include "search/SearchThread.h"
#include "kel_test/test_support.h"
#include "pellomir/Pellomir.h"
#include "signal_counter.h"
#include "ziraz/ziraz.h"

namespace {

// Each call of the wrapped find is logged with the disk path and a full copy of the condition.
// Tests can then check which disks were searched, in what order and over which range.
struct FindCall {
    std::string disk;
    FindDataCondition cond;
};

// The strings and times are copied because the test reads them after the wrapped call has
// returned.
struct CopyCall {
    std::string drives;
    DVR_FILE_TIME start;
    DVR_FILE_TIME end;
    int channel;
    int type;
    std::string folder;
};

// One mutex guards all fake state. The wrapped calls run on the search thread while the test reads
// and writes the same state from its own thread.
std::mutex g_mutex;
std::condition_variable g_cv;
// The key must match the condition's diskPath exactly. A disk with no entry gets an empty list
// through operator[], so only the end record is delivered for it.
std::map<std::string, std::vector<FoundDataRecord>> g_plan;  // records per disk
std::vector<FindCall> g_finds;
std::vector<CopyCall> g_copies;
std::string g_blockDisk;  // the search of this disk waits for g_release
// The fake sets this when it reaches the blocked disk, so the test knows the search is in progress
// before it acts.
bool g_inBlock = false;
bool g_release = false;

// Runs in SetUp, in TearDown and between cases, so plans, call logs and blocking from one run
// never leak into the next.
void ResetFakes() {
    std::lock_guard<std::mutex> g(g_mutex);
    g_plan.clear();
    g_finds.clear();
    g_copies.clear();
    g_blockDisk.clear();
    g_inBlock = g_release = false;
}

// Gives up after 60 seconds and returns false, so a search that never reaches the blocked disk
// fails an ASSERT instead of hanging the test.
bool WaitInBlock() {
    std::unique_lock<std::mutex> lock(g_mutex);
    return g_cv.wait_for(lock, std::chrono::seconds(60), [] { return g_inBlock; });
}

// The flag is set under the lock before notifying, so the fake waiting in wait_for cannot miss it.
// Without this call the fake still continues, but only after its 60-second timeout.
void Release() {
    std::lock_guard<std::mutex> g(g_mutex);
    g_release = true;
    g_cv.notify_all();
}

FoundDataRecord Rec(const char* name, uint32_t channel, HD_FILE_TIME start, HD_FILE_TIME end, uint32_t code = 0) {
    FoundDataRecord r;
    // Zeroing first leaves every field the test does not set at 0. The name is copied for at most
    // the field's size, so a name that fills the field gets no terminator.
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.fileName, name, strnlen(name, sizeof r.fileName));
    r.start = start;
    r.end = end;
    // The size encodes the channel so records can be told apart; for example, channel 3 gives
    // 1003.
    r.fileSize = 1000 + channel;
    r.recordType = code;
    r.channel = channel;
    r.fileType = HD_FILE_TYPE_NORMAL;
    return r;
}

// Every test date falls in March 2024; only the day and clock time vary.
HD_FILE_TIME At(int day, int hour, int minute, int second) { return HD_FILE_TIME{2024, 3, day, hour, minute, second}; }

time_t Utc(int day, int hour, int minute, int second) {
    // The expected epoch seconds read HD_FILE_TIME as UTC. For example, Utc(1, 8, 0, 0) is
    // 2024-03-01 08:00:00 UTC.
    QDateTime t(QDate(2024, 3, day), QTime(hour, minute, second), Qt::UTC);
    return static_cast<time_t>(t.toSecsSinceEpoch());
}

}  // namespace

extern "C" {

// Delivers the planned records of the disk on the caller's thread, then the
// end record.
int __wrap_HD_FILE_FindData(int, const FindDataCondition* cond, int size) {
    // The fake fails with -1 unless the caller passes exactly sizeof(FindDataCondition).
    if (size != static_cast<int>(sizeof(FindDataCondition))) return -1;
    std::vector<FoundDataRecord> records;
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        // The call is logged before any blocking, so a test that stops the search can still see
        // the blocked disk in g_finds.
        g_finds.push_back(FindCall{cond->diskPath, *cond});
        records = g_plan[cond->diskPath];
        // wait_for releases the mutex while it waits, which lets Release take the lock and set
        // g_release.
        if (g_blockDisk == cond->diskPath) {
            g_inBlock = true;
            g_cv.notify_all();
            g_cv.wait_for(lock, std::chrono::seconds(60), [] { return g_release; });
        }
    }
    // Records go to the callback only after the lock is dropped, so a callback that reaches
    // another fake taking g_mutex cannot deadlock.
    for (const FoundDataRecord& r : records) cond->callback(0, &r, cond->user);
    FoundDataRecord end;
    std::memset(&end, 0, sizeof end);
    // The search treats a record with endOfSearch set as the last one; all its other fields stay
    // zero.
    end.endOfSearch = 1;
    cond->callback(0, &end, cond->user);
    return 300;
}

int __wrap_HD_FILE_FindDataClose(int) { return 1; }

int32_t __wrap_DVR_FILE_CopyPicFileByTime(const char* drives, const DVR_FILE_TIME* start, const DVR_FILE_TIME* end,
                                          int32_t channel, int32_t type, const char* folder) {
    std::lock_guard<std::mutex> g(g_mutex);
    // The copy is logged only; no files are written, and the fake reports 0 each time.
    g_copies.push_back(CopyCall{drives, *start, *end, channel, type, folder});
    return 0;
}

}  // extern "C"

namespace {

// After getResults the test owns the groups and their files. This destructor deletes each file and
// then its group, so a leak from the search shows up separately.
struct Results {
    QVector<ChannelFiles*> records;
    ~Results() {
        for (ChannelFiles* r : records) {
            for (APT_QMR::CSingleFile* f : r->SingleFileList) delete f;
            delete r;
        }
    }
};

class SearchThreadSeams : public ::testing::Test {
protected:
    void SetUp() override { ResetFakes(); }
    void TearDown() override { ResetFakes(); }

    // The signal is counted only during this run. The result is true only if the thread ends
    // within 120 seconds and signalled exactly once. Results are fetched even when the count is
    // wrong, so they are still freed.
    bool Run(const QStringList& disks, std::vector<time_t> times, Results* out) {
        search_test::SignalCounter ended(&thread, &SearchThread::signalSendWriteOver);
        thread.startSearch(disks, times);
        if (!thread.wait(120000)) return false;
        const bool once = ended.count() == 1;
        thread.getResults(out->records);
        return once;
    }

    // One SearchThread serves every Run within a test, so settings such as span search and picture
    // copy persist from one run to the next.
    SearchThread thread;
};

// Compares the whole time structure in one step, with no field-by-field code.
bool SameTime(const HD_FILE_TIME& a, const HD_FILE_TIME& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameTime(const DVR_FILE_TIME& a, const DVR_FILE_TIME& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST_F(SearchThreadSeams, GroupsRecordsPerChannelAndKeepsTheirFields) {
    const std::string diskA = "A:\\recorder";
    const std::string diskB = "B:\\recorder";
    // The name is 101 bytes with no terminator, one more than the record's name field holds, so
    // the stored name is cut to 100 bytes.
    char longName[101];
    std::memset(longName, 'n', sizeof longName);
    {
        std::lock_guard<std::mutex> g(g_mutex);
        g_plan[diskA] = {
            Rec("a3-late", 3, At(1, 10, 0, 0), At(1, 10, 5, 0)),
            Rec("a3-early", 3, At(1, 8, 0, 0), At(1, 8, 5, 0)),
            Rec("a70", 70, At(1, 9, 0, 0), At(1, 9, 5, 0)),
            Rec("backwards", 1, At(1, 10, 0, 0), At(1, 9, 59, 59)),
            Rec("instant", 1, At(1, 11, 0, 0), At(1, 11, 0, 0)),
            Rec("plain6", 2, At(1, 12, 0, 0), At(1, 12, 1, 0), 6),
            Rec("coded", 2, At(1, 13, 0, 0), At(1, 13, 1, 0), 1301),
            Rec(longName, 4, At(2, 1, 0, 0), At(2, 1, 1, 0)),  // fills the name field without a terminator
        };
        g_plan[diskB] = {Rec("b3", 3, At(1, 9, 0, 0), At(1, 9, 30, 0))};
    }
    Results results;
    // The times are day 1 15:00, day 3 01:00 and day 2 06:00. The search range runs from the first
    // value's day to the last value's day, days 1 to 2, so the middle value, though later, is
    // ignored.
    ASSERT_TRUE(Run({QString::fromStdString(diskB), QString::fromStdString(diskA)},
                    {Utc(1, 15, 0, 0), Utc(3, 1, 0, 0), Utc(2, 6, 0, 0)}, &results));

    // One whole-day condition per disk, in list order.
    ASSERT_EQ(g_finds.size(), 2u);
    EXPECT_EQ(g_finds[0].disk, diskB);
    EXPECT_EQ(g_finds[1].disk, diskA);
    for (const FindCall& c : g_finds) {
        // Channel -1 asks for every channel in one call per disk.
        EXPECT_EQ(c.cond.channel, -1);
        EXPECT_EQ(c.cond.reserved0, 0);
        EXPECT_TRUE(SameTime(c.cond.start, At(1, 0, 0, 0)));
        EXPECT_TRUE(SameTime(c.cond.end, At(2, 23, 59, 59)));
    }

    // Channel 70 produces no group, so the records come back as exactly channels 1 to 4, in
    // ascending order.
    ASSERT_EQ(results.records.size(), 4);
    std::vector<int> channels;
    for (ChannelFiles* r : results.records) channels.push_back(r->ChannelInfo.GetChannelNumber());
    EXPECT_EQ(channels, (std::vector<int>{1, 2, 3, 4}));

    const auto& ch1 = results.records[0]->SingleFileList;
    ASSERT_EQ(ch1.size(), 1u);  // the backwards record is dropped
    EXPECT_EQ(ch1[0]->FileName, "instant");
    // A record whose end equals its start is kept; only an end before the start is dropped.
    EXPECT_EQ(ch1[0]->StartTime, ch1[0]->EndTime);

    const auto& ch2 = results.records[1]->SingleFileList;
    ASSERT_EQ(ch2.size(), 2u);
    // Code 6 is at most 9, so it goes straight into SubType with no enforce mode or sub-file type.
    // Catalogued code 1301 gets category 2, EnforceMode 1 and its own code.
    EXPECT_EQ(ch2[0]->SubType, 6);
    EXPECT_EQ(ch2[0]->EnforceMode, 0u);
    EXPECT_EQ(ch2[0]->SubFileType, 0);
    EXPECT_EQ(ch2[1]->SubType, 2);
    EXPECT_EQ(ch2[1]->EnforceMode, 1u);
    EXPECT_EQ(ch2[1]->SubFileType, 1301);

    const auto& ch3 = results.records[2]->SingleFileList;
    ASSERT_EQ(ch3.size(), 3u);
    // Channel 3 merges both disks by start time (08:00, 09:00, 10:00), regardless of disk order or
    // delivery order. Each file keeps the disk it came from.
    EXPECT_EQ(ch3[0]->FileName, "a3-early");
    EXPECT_EQ(ch3[1]->FileName, "b3");
    EXPECT_EQ(ch3[1]->DiskName, diskB);
    EXPECT_EQ(ch3[2]->FileName, "a3-late");
    EXPECT_EQ(ch3[2]->DiskName, diskA);
    EXPECT_EQ(ch3[0]->StartTime, static_cast<uint32_t>(Utc(1, 8, 0, 0)));
    EXPECT_EQ(ch3[0]->EndTime, static_cast<uint32_t>(Utc(1, 8, 5, 0)));
    // Without span search, SearchEndTime stays 0.
    EXPECT_EQ(ch3[0]->SearchEndTime, 0u);
    EXPECT_EQ(ch3[0]->FileSize, 1003u);
    EXPECT_EQ(ch3[0]->FileType, HD_FILE_TYPE_NORMAL);

    EXPECT_EQ(results.records[3]->SingleFileList.at(0)->FileName, std::string(100, 'n'));
    // Picture copy is off unless setCopyPictures(true) is called, so no copies are made.
    EXPECT_TRUE(g_copies.empty());
}

TEST_F(SearchThreadSeams, StopSkipsTheDisksNotYetSearched) {
    {
        std::lock_guard<std::mutex> g(g_mutex);
        g_plan["disk-1"] = {Rec("one", 1, At(1, 8, 0, 0), At(1, 8, 1, 0))};
        g_plan["disk-2"] = {Rec("two", 1, At(1, 9, 0, 0), At(1, 9, 1, 0))};
        g_plan["disk-3"] = {Rec("three", 1, At(1, 10, 0, 0), At(1, 10, 1, 0))};
        g_blockDisk = "disk-2";
    }
    search_test::SignalCounter ended(&thread, &SearchThread::signalSendWriteOver);
    // Both times are the same day, so each disk gets a single-day condition.
    thread.startSearch({"disk-1", "disk-2", "disk-3"}, {Utc(1, 0, 0, 0), Utc(1, 0, 0, 0)});
    // stopSearch must arrive while the find for disk-2 is in progress. Otherwise the test would
    // not show which disks are skipped.
    ASSERT_TRUE(WaitInBlock());
    thread.stopSearch();
    // A second start while the search runs changes nothing.
    thread.startSearch({"disk-9"}, {Utc(5, 0, 0, 0), Utc(5, 0, 0, 0)});
    Release();
    ASSERT_TRUE(thread.wait(120000));
    // The end signal still comes exactly once after a stop.
    EXPECT_EQ(ended.count(), 1);
    Results results;
    thread.getResults(results.records);
    ASSERT_EQ(results.records.size(), 1);
    std::vector<std::string> names;
    for (auto* f : results.records[0]->SingleFileList) names.push_back(f->FileName);
    // Disk-2's records, delivered after the stop, are still kept. Disk-3 is never searched, and
    // disk-9 from the second start never appears in g_finds.
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
    ASSERT_EQ(g_finds.size(), 2u);
    EXPECT_EQ(g_finds[1].disk, "disk-2");
}

TEST_F(SearchThreadSeams, EdgeInputsStillEndWithTheSignal) {
    const QString tooLong = "L:\\" + QString(300, 'x');
    {
        std::lock_guard<std::mutex> g(g_mutex);
        g_plan["disk-ok"] = {Rec("ok", 1, At(1, 8, 0, 0), At(1, 8, 1, 0))};
    }
    Results none;
    // g_finds accumulates across the three runs here. The empty time list and the empty disk list
    // add no calls, so exactly one call, for disk-ok, is expected at the end.
    ASSERT_TRUE(Run({"disk-ok"}, {}, &none));  // no range: nothing searched
    EXPECT_TRUE(none.records.isEmpty());
    EXPECT_TRUE(g_finds.empty());

    Results empty;
    ASSERT_TRUE(Run({}, {Utc(1, 0, 0, 0), Utc(1, 0, 0, 0)}, &empty));
    EXPECT_TRUE(empty.records.isEmpty());

    Results skipped;  // a path longer than the condition holds is left out
    // The 303-character path does not fit the condition's diskPath. It is skipped, and the next
    // disk is still searched.
    ASSERT_TRUE(Run({tooLong, "disk-ok"}, {Utc(1, 0, 0, 0), Utc(1, 0, 0, 0)}, &skipped));
    ASSERT_EQ(g_finds.size(), 1u);
    EXPECT_EQ(g_finds[0].disk, "disk-ok");
    EXPECT_EQ(skipped.records.size(), 1);
}

TEST_F(SearchThreadSeams, SpanSearchKeepsWhatMeetsTheSpanCutToIt) {
    // The span runs from the first to the last of the times: 08:00:30 to
    // 08:10:00 of day 1, searched on that whole day.
    struct Case {
        const char* name;
        HD_FILE_TIME start, end;
        bool kept;
        time_t keptStart, keptEnd;
    };
    // Records are kept if they touch the span and are clipped to it. "before" ends at 08:00:29,
    // one second short, and is dropped, while "touches-start" ends at exactly 08:00:30 and is kept
    // with zero length. "over-start" (07:59 to 08:01) becomes 08:00:30 to 08:01:00.
    const Case cases[] = {
        {"before", At(1, 7, 0, 0), At(1, 8, 0, 29), false, 0, 0},
        {"after", At(1, 8, 10, 1), At(1, 9, 0, 0), false, 0, 0},
        {"touches-start", At(1, 7, 0, 0), At(1, 8, 0, 30), true, Utc(1, 8, 0, 30), Utc(1, 8, 0, 30)},
        {"over-start", At(1, 7, 59, 0), At(1, 8, 1, 0), true, Utc(1, 8, 0, 30), Utc(1, 8, 1, 0)},
        {"inside", At(1, 8, 2, 0), At(1, 8, 3, 0), true, Utc(1, 8, 2, 0), Utc(1, 8, 3, 0)},
        {"over-end", At(1, 8, 9, 0), At(1, 8, 20, 0), true, Utc(1, 8, 9, 0), Utc(1, 8, 10, 0)},
        {"around", At(1, 6, 0, 0), At(1, 10, 0, 0), true, Utc(1, 8, 0, 30), Utc(1, 8, 10, 0)},
        {"backwards", At(1, 8, 5, 0), At(1, 8, 4, 0), false, 0, 0},
    };
    {
        std::lock_guard<std::mutex> g(g_mutex);
        for (const Case& c : cases) g_plan["disk-span"].push_back(Rec(c.name, 1, c.start, c.end));
    }
    // The flag is set before the run starts.
    thread.setTimeSpanSearch(true);
    Results results;
    ASSERT_TRUE(Run({"disk-span"}, {Utc(1, 8, 0, 30), Utc(1, 8, 10, 0)}, &results));
    ASSERT_EQ(g_finds.size(), 1u);
    // Even with a span, the library is asked for the whole day; the clipping happens in the search
    // afterwards.
    EXPECT_TRUE(SameTime(g_finds[0].cond.start, At(1, 0, 0, 0)));
    EXPECT_TRUE(SameTime(g_finds[0].cond.end, At(1, 23, 59, 59)));

    std::map<std::string, const APT_QMR::CSingleFile*> found;
    ASSERT_EQ(results.records.size(), 1);
    for (auto* f : results.records[0]->SingleFileList) found[f->FileName] = f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto it = found.find(c.name);
        ASSERT_EQ(it != found.end(), c.kept);
        if (!c.kept) continue;
        EXPECT_EQ(static_cast<time_t>(it->second->StartTime), c.keptStart);
        EXPECT_EQ(static_cast<time_t>(it->second->EndTime), c.keptEnd);
        // A cut record still seeks from its file's own start.
        EXPECT_EQ(static_cast<time_t>(it->second->SearchStartTime),
                  Utc(1, c.start.hour, c.start.minute, c.start.second));
    }

    // Switched off again, the same search gives every record whole.
    thread.setTimeSpanSearch(false);
    Results whole;
    ASSERT_TRUE(Run({"disk-span"}, {Utc(1, 8, 0, 30), Utc(1, 8, 10, 0)}, &whole));
    ASSERT_EQ(whole.records.size(), 1);
    // Seven records come back: all eight cases except the backwards one, which is dropped in both
    // modes.
    EXPECT_EQ(whole.records[0]->SingleFileList.size(), 7u);
}

namespace {

// The summary as the search panel once gathered it itself, a pass over
// every found file: days by the C library's breakdown of each end.
struct PanelPass {
    // any stays false until the first file. first is the earliest start and last the latest end.
    // days holds each distinct date of a start or end. codes has one bit per file-type code.
    bool any = false;
    time_t first = 0, last = 0;
    std::vector<std::string> days;   // "yyyy-MM-dd"
    uint32_t codes = 0;
};

// Only each file's start and end are broken down, with gmtime_r in UTC, so a file spanning three
// days adds just its first and last dates. Type codes outside 0 to 31 set no bit.
PanelPass PassOver(const QVector<ChannelFiles*>& records) {
    PanelPass p;
    std::set<QDate> days;
    for (const ChannelFiles* record : records) {
        const bool rbs = record->ChannelInfo.GetRbs();
        for (const APT_QMR::CSingleFile* f : record->SingleFileList) {
            const int code = FoundFileTypeCode(f->FileType, rbs);
            if (code >= 0 && code < 32) p.codes |= 1u << code;
            const time_t start = f->StartTime, end = f->EndTime;
            for (time_t t : {start, end}) {
                struct tm parts {};
                gmtime_r(&t, &parts);
                days.insert(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday));
            }
            if (!p.any || start < p.first) p.first = start;
            if (!p.any || end > p.last) p.last = end;
            p.any = true;
        }
    }
    for (const QDate& d : days) p.days.push_back(d.toString(Qt::ISODate).toStdString());
    return p;
}

// Returns a copy of the record with only the file type changed.
FoundDataRecord Typed(FoundDataRecord r, uint32_t fileType) {
    r.fileType = fileType;
    return r;
}

}  // namespace

TEST_F(SearchThreadSeams, SummaryOfTheFoundFilesIsWhatThePanelShows) {
    struct Case {
        const char* name;
        std::map<std::string, std::vector<FoundDataRecord>> plan;
        bool span;
        std::vector<time_t> times;
        bool any;
        time_t first, last;
        std::vector<int> days;   // of March 2024
        uint32_t codes;
    };
    // Case one: first comes from b3-first (day 1 00:00) and last from a2-motion (day 3 10:05). The
    // dropped a70 and backwards records add neither a day nor a code bit, so day 5 is absent. Four
    // distinct file types give four bits. Case two clips c1-midnight to the span and drops
    // c1-noon. Case three finds only channel 70, so the summary is empty and zero.
    const Case cases[] = {
        {"two disks over midnights",
         {{"disk-a",
           {Rec("a1-midnight", 1, At(1, 23, 50, 0), At(2, 0, 5, 0)),
            Typed(Rec("a2-motion", 2, At(3, 10, 0, 0), At(3, 10, 5, 0)), 3),
            Rec("a70", 70, At(5, 9, 0, 0), At(5, 9, 5, 0)),
            Rec("backwards", 1, At(4, 10, 0, 0), At(4, 9, 59, 59))}},
          {"disk-b",
           {Typed(Rec("b1-others", 1, At(2, 23, 59, 59), At(3, 0, 0, 1)), 20),
            Typed(Rec("b3-first", 3, At(1, 0, 0, 0), At(1, 0, 0, 5)), 0)}}},
         false, {Utc(1, 12, 0, 0), Utc(3, 12, 0, 0)},
         true, Utc(1, 0, 0, 0), Utc(3, 10, 5, 0), {1, 2, 3}, (1u << 0) | (1u << 1) | (1u << 3) | (1u << 15)},
        {"span cut across midnight",
         {{"disk-c",
           {Rec("c1-midnight", 1, At(1, 23, 50, 0), At(2, 0, 5, 0)),
            Typed(Rec("c1-noon", 1, At(2, 12, 0, 0), At(2, 12, 5, 0)), 5)}}},
         true, {Utc(1, 23, 55, 0), Utc(2, 0, 0, 30)},
         true, Utc(1, 23, 55, 0), Utc(2, 0, 0, 30), {1, 2}, 1u << 1},
        {"nothing found", {{"disk-d", {Rec("d70", 70, At(1, 9, 0, 0), At(1, 9, 5, 0))}}}, false,
         {Utc(1, 12, 0, 0)}, false, 0, 0, {}, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the plan and must start with an empty call log.
        ResetFakes();
        QStringList disks;
        {
            std::lock_guard<std::mutex> g(g_mutex);
            g_plan = c.plan;
        }
        // Disks are listed in the map's key order.
        for (const auto& disk : c.plan) disks << QString::fromStdString(disk.first);
        // Set in every case because the fixture's thread keeps the flag between runs.
        thread.setTimeSpanSearch(c.span);
        Results results;
        ASSERT_TRUE(Run(disks, c.times, &results));
        const FoundFilesSummary summary = thread.summary();
        std::vector<std::string> days;
        for (const QDate& d : summary.days()) days.push_back(d.toString(Qt::ISODate).toStdString());
        std::vector<std::string> expectedDays;
        for (int d : c.days) expectedDays.push_back(QDate(2024, 3, d).toString(Qt::ISODate).toStdString());

        EXPECT_EQ(summary.any(), c.any);
        EXPECT_EQ(summary.first(), c.first);
        EXPECT_EQ(summary.last(), c.last);
        EXPECT_EQ(days, expectedDays);
        EXPECT_EQ(summary.codes(), c.codes);

        // The same as a pass over the records handed out.
        const PanelPass pass = PassOver(results.records);
        EXPECT_EQ(summary.any(), pass.any);
        EXPECT_EQ(summary.first(), pass.first);
        EXPECT_EQ(summary.last(), pass.last);
        EXPECT_EQ(days, pass.days);
        EXPECT_EQ(summary.codes(), pass.codes);
        FoundFilesSummary again;
        // Rebuilding the summary from the handed-out records must give an equal object, so the
        // thread's summary reflects exactly what getResults returns.
        again.add(results.records);
        EXPECT_EQ(again, summary);
    }
}

TEST_F(SearchThreadSeams, PictureCopyEmptiesTheFoldersAndCopiesChannelOneToTarget) {
    const QString home = kel_test::ProgramFolder() + "/home";
    // KEL_HOME points the program at a test folder, so the Target and Other folders below are the
    // ones the search empties.
    kel_test::ScopedEnv env("KEL_HOME", home.toStdString());
    const QString target = home + "/Target";
    const QString other = home + "/Other";
    const QString outside = kel_test::ProgramFolder() + "/outside";
    ASSERT_TRUE(kel_test::WriteFile(target + "/a/b/old.jpg", "x"));
    ASSERT_TRUE(kel_test::WriteFile(other + "/old.jpg", "x"));
    ASSERT_TRUE(kel_test::WriteFile(outside + "/keep.jpg", "keep"));
    // Other holds a link to a folder outside home. Emptying Other must remove the link without
    // following it, so keep.jpg survives.
    ASSERT_TRUE(QFile::link(outside, other + "/link"));

    thread.setCopyPictures(true);
    Results results;
    // Drive letters come from "E:\\" and "F:\\x" only, giving "EF"; the physical-drive path adds
    // none. The times cover days 1 to 2.
    ASSERT_TRUE(Run({"E:\\", "\\\\.\\PHYSICALDRIVE2", "F:\\x"}, {Utc(1, 9, 0, 0), Utc(2, 9, 0, 0)}, &results));

    // Both folders exist again and are empty; the linked folder is untouched,
    // and so is the program folder that held only them.
    EXPECT_TRUE(QDir(target).exists());
    EXPECT_TRUE(QDir(other).exists());
    EXPECT_TRUE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
    EXPECT_TRUE(QDir(other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
    EXPECT_EQ(kel_test::ReadFile(outside + "/keep.jpg"), QByteArray("keep"));

    // One copy call per channel, 1 to 16. Channel 1 goes into Target and every other channel into
    // Other, each with type 3 and whole days 1 to 2.
    ASSERT_EQ(g_copies.size(), 16u);
    for (size_t i = 0; i < g_copies.size(); ++i) {
        const CopyCall& c = g_copies[i];
        EXPECT_EQ(c.drives, "EF");
        EXPECT_EQ(c.channel, static_cast<int>(i) + 1);
        EXPECT_EQ(c.type, 3);
        EXPECT_EQ(QString::fromStdString(c.folder), i == 0 ? target : other);
        EXPECT_TRUE(SameTime(c.start, DVR_FILE_TIME{2024, 3, 1, 0, 0, 0}));
        EXPECT_TRUE(SameTime(c.end, DVR_FILE_TIME{2024, 3, 2, 23, 59, 59}));
    }

    // Physical drives only: the folders are reset, nothing is copied.
    ResetFakes();
    ASSERT_TRUE(kel_test::WriteFile(target + "/again.jpg", "x"));
    Results physical;
    // With only a physical drive, there is no letter to copy from. The folders are still emptied
    // (again.jpg is gone), but no copy is made.
    ASSERT_TRUE(Run({"\\\\.\\PHYSICALDRIVE2"}, {Utc(1, 9, 0, 0), Utc(1, 9, 0, 0)}, &physical));
    EXPECT_TRUE(g_copies.empty());
    EXPECT_TRUE(QDir(target).exists());
    EXPECT_FALSE(QFile::exists(target + "/again.jpg"));
}
