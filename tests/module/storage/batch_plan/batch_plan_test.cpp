// SPDX-License-Identifier: GPL-3.0-or-later
// The plan of a batch download by time, without the dialog: which channel
// of which period becomes a download, with which records, and how many bytes
// a span is estimated at.
#include <gtest/gtest.h>

#include <memory>

#include "storage/BatchPlan.h"
#include "storage/RecorderTime.h"

namespace {

const time_t kDay = 1709251200;   // 2024-03-01 00:00:00, recorder time

struct Records {
    std::vector<std::unique_ptr<APT_QMR::CSingleFile>> owned;
    std::vector<APT_QMR::CSingleFile*> list;
    void add(int channel, time_t start, time_t end, uint32_t size = 1000, const char* name = "f.qrv") {
        owned.emplace_back(new APT_QMR::CSingleFile(name, "E:\\", size, uint32_t(kDay + start), uint32_t(kDay + end),
                                                    1, "dev", channel));
        list.push_back(owned.back().get());
    }
};

BatchPeriod Period(int n, time_t begin, time_t end) {
    return BatchPeriod{n, RecorderDateTime(kDay + begin), RecorderDateTime(kDay + end)};
}

std::vector<time_t> Starts(const TimeJob& job) {
    std::vector<time_t> out;
    for (const APT_QMR::CSingleFile* f : job.files) out.push_back(time_t(f->StartTime) - kDay);
    return out;
}

// Channel 1 has three recordings handed over out of order, channel 2 one,
// channel 3 none in the first period.
Records TwoHours() {
    Records r;
    r.add(1, 1200, 1799);
    r.add(1, 0, 599);
    r.add(2, 300, 899);
    r.add(1, 600, 1199);
    r.add(3, 5000, 5999);
    return r;
}

TEST(BatchPlan, OneDownloadPerChannelAndPeriodWithThatChannelsRecordsByStart) {
    Records r = TwoHours();
    std::vector<int> empty;
    const std::vector<TimeJob> jobs =
        PlanBatchByTime({Period(0, 500, 1300), Period(2, 5500, 5600)}, {1, 2, 3}, r.list, false, &empty);
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].period, 0);
    EXPECT_EQ(jobs[0].channel, 1);
    EXPECT_EQ(jobs[0].start, kDay + 500);
    EXPECT_EQ(jobs[0].end, kDay + 1300);
    EXPECT_EQ(Starts(jobs[0]), (std::vector<time_t>{0, 600, 1200}));
    EXPECT_EQ(jobs[0].outputs, 1);
    EXPECT_EQ(jobs[1].channel, 2);
    EXPECT_EQ(Starts(jobs[1]), (std::vector<time_t>{300}));
    // Channel 3 has nothing in period 0: no download; in period 2 it alone.
    EXPECT_EQ(jobs[2].period, 2);
    EXPECT_EQ(jobs[2].channel, 3);
    EXPECT_TRUE(empty.empty());
}

// Both ends of records and periods are whole seconds, included.
TEST(BatchPlan, SpanEndsAreIncluded) {
    Records r;
    r.add(1, 0, 599);
    r.add(1, 600, 1199);
    const std::vector<TimeJob> atEnd = PlanBatchByTime({Period(0, 599, 599)}, {1}, r.list, false, nullptr);
    ASSERT_EQ(atEnd.size(), 1u);
    EXPECT_EQ(Starts(atEnd[0]), (std::vector<time_t>{0}));
    const std::vector<TimeJob> across = PlanBatchByTime({Period(0, 599, 600)}, {1}, r.list, false, nullptr);
    ASSERT_EQ(across.size(), 1u);
    EXPECT_EQ(Starts(across[0]), (std::vector<time_t>{0, 600}));
}

TEST(BatchPlan, PeriodsWithoutRecordsAreNamedAndReversedOnesLeftOut) {
    Records r = TwoHours();
    std::vector<int> empty;
    const std::vector<TimeJob> jobs = PlanBatchByTime(
        {Period(0, 2000, 4000), Period(1, 1300, 100), Period(3, 0, 10)}, {1}, r.list, false, &empty);
    EXPECT_EQ(empty, (std::vector<int>{0}));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].period, 3);
}

// For the evidence folder a download writes one file per recording of the
// channel's time line that meets the period.
TEST(BatchPlan, PerRecordingCountsTheFilesADownloadWrites) {
    Records r = TwoHours();
    const std::vector<TimeJob> jobs = PlanBatchByTime({Period(0, 500, 1300)}, {1, 2}, r.list, true, nullptr);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].outputs, 3);
    EXPECT_EQ(jobs[1].outputs, 1);
}

TEST(BatchPlan, SpanSizeSharesEachFileOutOverItsSeconds) {
    Records r;
    r.add(1, 100, 199, 1000);   // 100 seconds, 10 bytes each
    struct Case {
        time_t a, b;
        uint64_t bytes;
    };
    const Case cases[] = {
        {100, 199, 1000}, {0, 1000, 1000}, {150, 249, 500}, {0, 149, 500}, {120, 129, 100},
        {0, 99, 0},       {200, 300, 0},   {199, 199, 10},  {150, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BatchSpanSize(kDay + c.a, kDay + c.b, r.list), c.bytes) << c.a << ".." << c.b;
}

}  // namespace
