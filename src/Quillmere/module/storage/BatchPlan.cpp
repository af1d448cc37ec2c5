// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/BatchPlan.h"

#include <algorithm>

#include "storage/RecorderTime.h"

bool BatchSpanHasRecords(const QDateTime& start, const QDateTime& end,
                         const std::vector<APT_QMR::CSingleFile*>& records) {
    for (APT_QMR::CSingleFile* f : records) {
        if (!f) continue;
        const QDateTime rs = RecorderDateTime(f->StartTime);
        const QDateTime re = RecorderDateTime(f->EndTime);
        // The record overlaps when the period starts inside it, ends inside it or covers it whole;
        // for example, a record from 10:00 to 10:30 and a period from 10:20 to 11:00 overlap
        // through the first test.
        if ((start >= rs && start <= re) || (end >= rs && end <= re) || (start <= rs && end >= re)) return true;
    }
    return false;
}

std::vector<TimeJob> PlanBatchByTime(const std::vector<BatchPeriod>& periods, const std::vector<int>& channels,
                                     const std::vector<APT_QMR::CSingleFile*>& records, bool perRecording,
                                     std::vector<int>* emptyPeriods) {
    std::vector<TimeJob> jobs;
    for (const BatchPeriod& p : periods) {
        const time_t s = time_t(p.begin.toSecsSinceEpoch());
        const time_t e = time_t(p.end.toSecsSinceEpoch());
        // This test looks at records of every channel, and it comes before the check on reversed
        // or negative times, so such a period with no records still goes into emptyPeriods.
        if (!BatchSpanHasRecords(p.begin, p.end, records)) {
            if (emptyPeriods) emptyPeriods->push_back(p.period);
            continue;
        }
        if (s > e || s < 0) continue;
        // One file per channel: only that channel's records, in time order,
        // so the file holds one time line and ends where its content ends.
        // Records and periods give whole seconds, both ends included.
        for (int ch : channels) {
            TimeJob job;
            job.period = p.period;
            job.channel = ch;
            job.start = s;
            job.end = e;
            // Both ends are inclusive: with s = 100 and e = 200, a record from 200 to 250 is
            // taken.
            for (APT_QMR::CSingleFile* f : records)
                if (f && f->ChannelNumber == ch && time_t(f->EndTime) >= s && time_t(f->StartTime) <= e)
                    job.files.push_back(f);
            if (job.files.empty()) continue;
            // A stable sort keeps records with the same start in the order they were found.
            std::stable_sort(job.files.begin(), job.files.end(),
                             [](const APT_QMR::CSingleFile* a, const APT_QMR::CSingleFile* b) {
                                 return a->StartTime < b->StartTime;
                             });
            if (perRecording) {
                // One file per recording of the channel's time line.
                job.outputs = 0;
                // Only the parts of OneTimeLine's result that meet [s, e] are counted, and the
                // count is raised to at least 1 below.
                for (const auto& part : OneTimeLine(job.files))
                    if (part && time_t(part->EndTime) >= s && time_t(part->StartTime) <= e) ++job.outputs;
                job.outputs = std::max(job.outputs, 1);
            }
            jobs.push_back(std::move(job));
        }
    }
    return jobs;
}

// Each file's bytes are shared out evenly over its seconds. For example, a file from 100 to 199 of
// 1000 bytes with a = 150 and b = 400 takes the first branch: (199 - 150 + 1) / (199 - 100 + 1) *
// 1000 = 500.
uint64_t BatchSpanSize(time_t a, time_t b, const std::vector<APT_QMR::CSingleFile*>& files) {
    if (b < a) return 0;
    uint64_t total = 0;
    // Rounds half up, since every value passed in is zero or more.
    const auto round = [](double x) { return static_cast<uint64_t>(x + 0.5); };
    for (const APT_QMR::CSingleFile* f : files) {
        if (!f) continue;
        const double c = f->StartTime, d = f->EndTime, s = f->FileSize;
        if (d < c) continue;
        const double da = double(a), db = double(b);
        // Records and spans give whole seconds, both ends included.
        if (c < da) {
            if (da > d) continue;
            total += round((std::min(d, db) - da + 1) / (d - c + 1) * s);
        } else {
            if (c > db) continue;
            // A file that starts inside the span and ends before b counts with its whole size,
            // with no rounding.
            if (d < db)
                total += f->FileSize;
            else
                total += round((db - c + 1) / (d - c + 1) * s);
        }
    }
    return total;
}
