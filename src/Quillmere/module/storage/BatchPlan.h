// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The batch downloader's plan of a download by time: each checked channel of
// each checked period goes into a file of its own, one download per channel
// and period, run one after the other, each with only that channel's
// records. No widgets here: the dialog reads the periods and channels off its
// form, shows the plan and drives the downloader with it.
#include <QDateTime>

#include <cstdint>
#include <ctime>
#include <vector>

#include "storage/SingleFile.h"

// One output of a by-time download: one channel over one period.
struct TimeJob {
    int period = 0;
    int channel = 0;
    time_t start = 0;
    time_t end = 0;
    std::vector<APT_QMR::CSingleFile*> files;   // the channel's records, by start
    int outputs = 1;                            // files it writes when all goes well
};

// A checked period of the form: its number (0..3) and its two times.
struct BatchPeriod {
    int period = 0;
    QDateTime begin;
    QDateTime end;
};

// True when a record of `records` (any channel) overlaps [start, end], as
// recorder times.
bool BatchSpanHasRecords(const QDateTime& start, const QDateTime& end,
                         const std::vector<APT_QMR::CSingleFile*>& records);

// The downloads of the periods for the channels (numbers from 1), in period
// order and, within a period, in the order of `channels`. A period without any
// record (BatchSpanHasRecords) goes into `emptyPeriods` (when not null); one
// with reversed or negative times is left out; a channel without records in a
// period gets no download. `perRecording` (the evidence folder): a download
// writes one file per recording of the channel's time line, counted in
// `outputs`.
std::vector<TimeJob> PlanBatchByTime(const std::vector<BatchPeriod>& periods, const std::vector<int>& channels,
                                     const std::vector<APT_QMR::CSingleFile*>& records, bool perRecording,
                                     std::vector<int>* emptyPeriods);

// The bytes of the records' files that fall into [a, b] (seconds since
// 1970, both ends included), each file's size shared out evenly over its
// seconds. 0 for a reversed span.
uint64_t BatchSpanSize(time_t a, time_t b, const std::vector<APT_QMR::CSingleFile*>& files);
