// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the search panel shows of a whole search at its end: the span of the
// found recordings, the recorder days they touch and the filter codes of
// their file types. The record search gathers it as it finds the files, so
// the panel takes it ready instead of passing over every record again.
#include <QDate>
#include <QVector>

#include <cstdint>
#include <ctime>
#include <vector>

#include "storage/RecordTypes.h"

// The filter code (0 to 15) of a file type, or -1 for none; `rbs` for the
// channels of the other type numbering.
int FoundFileTypeCode(int type, bool rbs);

// The recorder's day of a recorder time.
QDate FoundFileDay(time_t t);

class FoundFilesSummary {
public:
    // Counts one found file in.
    void add(const APT_QMR::CSingleFile& file, bool rbs) {
        const uint32_t start = file.StartTime, end = file.EndTime;
        addDay(start);
        addDay(end);
        if (!m_any || start < m_first) m_first = start;
        if (!m_any || end > m_last) m_last = end;
        m_any = true;
        const int code = FoundFileTypeCode(file.FileType, rbs);
        if (code >= 0 && code < 32) m_codes |= 1u << code;
    }
    // Counts the files of `records` in.
    void add(const QVector<ChannelFiles*>& records);

    bool any() const { return m_any; }
    // Earliest start and latest end of the files (0 without files).
    time_t first() const { return static_cast<time_t>(m_first); }
    time_t last() const { return static_cast<time_t>(m_last); }
    // The recorder days holding a file's start or end, in order.
    QVector<QDate> days() const;
    // Bit n set when a file has the filter code n.
    uint32_t codes() const { return m_codes; }

    bool operator==(const FoundFilesSummary& o) const {
        return m_any == o.m_any && m_first == o.m_first && m_last == o.m_last && m_codes == o.m_codes &&
               sortedDays() == o.sortedDays();
    }
    bool operator!=(const FoundFilesSummary& o) const { return !(*this == o); }

private:
    // Recorder times count seconds from the epoch in the recorder's own
    // clock: a day is 86400 of them.
    void addDay(uint32_t t) {
        const uint32_t day = t / 86400u;
        if (day == m_lastDay) return;
        m_lastDay = day;
        m_dayNumbers.push_back(day);
        // Files come in time order per channel: the list stays short.
        if (m_dayNumbers.size() >= m_compactAt) compactDays();
    }
    void compactDays();
    std::vector<uint32_t> sortedDays() const;

    bool m_any = false;
    uint32_t m_first = 0, m_last = 0;
    uint32_t m_codes = 0;
    uint32_t m_lastDay = UINT32_MAX;
    std::vector<uint32_t> m_dayNumbers;   // unsorted, possibly repeated
    size_t m_compactAt = 4096;
};
