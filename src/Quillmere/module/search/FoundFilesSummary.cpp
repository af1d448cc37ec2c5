// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/FoundFilesSummary.h"

#include <algorithm>

namespace {
constexpr int kOthersCode = 15;
}

// Without rbs, types 0 to 14 keep their number, higher types go to 15 and negative ones to -1.
// With rbs, types 1 to 6 become 0 to 5, 8 becomes 6, 7 becomes 14, 0 or below gives -1, and the
// rest give 15.
int FoundFileTypeCode(int type, bool rbs) {
    if (!rbs) {
        if (type < 0) return -1;
        return type <= 14 ? type : kOthersCode;
    }
    if (type <= 0) return -1;
    switch (type) {
        case 1: return 0;
        case 2: return 1;
        case 3: return 2;
        case 4: return 3;
        case 5: return 4;
        case 6: return 5;
        case 8: return 6;
        case 7: return 14;
        default: return kOthersCode;
    }
}

// gmtime_r reads the value as UTC, so the recorder's own clock numbers give its calendar date
// unchanged.
QDate FoundFileDay(time_t t) {
    struct tm parts {};
    gmtime_r(&t, &parts);
    return QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
}

// Null records and null files are skipped; rbs is taken per channel.
void FoundFilesSummary::add(const QVector<ChannelFiles*>& records) {
    for (const ChannelFiles* record : records) {
        if (!record) continue;
        const bool rbs = record->ChannelInfo.GetRbs();
        for (const APT_QMR::CSingleFile* f : record->SingleFileList)
            if (f) add(*f, rbs);
    }
}

// The list shrinks to its distinct days. m_lastDay is reset so the next day is always pushed. The
// next compaction waits for twice the distinct count plus 4096 entries, which keeps the sorting
// cost spread out.
void FoundFilesSummary::compactDays() {
    std::sort(m_dayNumbers.begin(), m_dayNumbers.end());
    m_dayNumbers.erase(std::unique(m_dayNumbers.begin(), m_dayNumbers.end()), m_dayNumbers.end());
    m_lastDay = UINT32_MAX;
    m_compactAt = 2 * m_dayNumbers.size() + 4096;
}

// The list is sorted on a copy because this method is const.
std::vector<uint32_t> FoundFilesSummary::sortedDays() const {
    std::vector<uint32_t> days = m_dayNumbers;
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

QVector<QDate> FoundFilesSummary::days() const {
    QVector<QDate> out;
    for (uint32_t day : sortedDays()) out.append(FoundFileDay(static_cast<time_t>(day) * 86400));
    return out;
}
