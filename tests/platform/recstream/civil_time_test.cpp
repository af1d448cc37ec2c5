// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ctime>

#include "recstream/recstream.h"

using recstream::CivilTime;

namespace {

// The cases run from the epoch to 2105 and include leap day 2000 and the non-leap century year
// 2100; each is checked against timegm and then converted back.
TEST(CivilTime, AgreesWithTimegmAndRoundTrips) {
    const CivilTime cases[] = {
        {1970, 1, 1, 0, 0, 0}, {2000, 2, 29, 12, 0, 0}, {2024, 3, 15, 12, 34, 56},
        {2024, 12, 31, 23, 59, 59}, {2100, 3, 1, 0, 0, 1}, {2105, 12, 31, 23, 59, 59},
    };
    for (const CivilTime& c : cases) {
        // Seeded with -1, a value no case expects, so a success that never writes the output is
        // caught.
        int64_t s = -1;
        ASSERT_TRUE(recstream::CivilToSeconds(c, &s)) << c.year << "-" << c.month << "-" << c.day;
        std::tm tmv{};
        tmv.tm_year = c.year - 1900;
        tmv.tm_mon = c.month - 1;
        tmv.tm_mday = c.day;
        tmv.tm_hour = c.hour;
        tmv.tm_min = c.minute;
        tmv.tm_sec = c.second;
        EXPECT_EQ(s, static_cast<int64_t>(timegm(&tmv)));
        CivilTime back = recstream::SecondsToCivil(s);
        EXPECT_EQ(back.year, c.year);
        EXPECT_EQ(back.month, c.month);
        EXPECT_EQ(back.day, c.day);
        EXPECT_EQ(back.hour, c.hour);
        EXPECT_EQ(back.minute, c.minute);
        EXPECT_EQ(back.second, c.second);
    }
}

TEST(CivilTime, RefusesFieldsOutOfRange) {
    // Refused cases: years outside 1970 to 2105, February 29 of a common year, April 31, month 0
    // or 13, day 0, hour 24, minute or second 60, and a negative hour.
    const CivilTime bad[] = {
        {1969, 12, 31, 0, 0, 0}, {2106, 1, 1, 0, 0, 0}, {2023, 2, 29, 0, 0, 0}, {2024, 4, 31, 0, 0, 0},
        {2024, 0, 1, 0, 0, 0},   {2024, 13, 1, 0, 0, 0}, {2024, 1, 0, 0, 0, 0},  {2024, 1, 1, 24, 0, 0},
        {2024, 1, 1, 0, 60, 0},  {2024, 1, 1, 0, 0, 60}, {2024, 1, 1, -1, 0, 0},
    };
    // A null output pointer is passed, so each refusal must come without writing a result.
    for (const CivilTime& c : bad) EXPECT_FALSE(recstream::CivilToSeconds(c, nullptr));
    // Conversion from seconds has no lower bound: -1 becomes 1969-12-31 23:59:59.
    CivilTime before = recstream::SecondsToCivil(-1);
    EXPECT_EQ(before.year, 1969);
    EXPECT_EQ(before.second, 59);
}

// The one calendar of the tool set: every library converts dates through it.
TEST(CivilTime, DaysFromCivilAgreesWithTimegmAndFoldsLikeMktime) {
    struct Case {
        int64_t year, month, day;
    };
    // Besides real dates back to 1600, out-of-range fields must fold as mktime does, for example
    // month 13 of 2024 giving January 2025 and day 0 of March giving the last day of February.
    const Case cases[] = {
        {1970, 1, 1},   {1969, 12, 31}, {1600, 3, 1},   {1900, 2, 28},  {1900, 3, 1},  {2000, 2, 29},
        {2000, 3, 1},   {2024, 2, 29},  {2063, 12, 31}, {2100, 2, 28},  {2100, 3, 1},  {2105, 12, 31},
        {2024, 13, 1},  {2024, 0, 1},   {2024, -11, 5}, {2024, 25, 31}, {2024, 3, 0},  {2024, 1, 32},
        {2023, 2, 29},  {2024, 12, 366}, {-1, 3, 1},    {399, 2, 29},
    };
    for (const Case& c : cases) {
        std::tm tmv{};
        tmv.tm_year = int(c.year - 1900);
        tmv.tm_mon = int(c.month - 1);
        tmv.tm_mday = int(c.day);
        // At midnight timegm returns a whole multiple of 86400, so the division is exact even
        // before 1970.
        const int64_t expected = static_cast<int64_t>(timegm(&tmv)) / 86400;
        EXPECT_EQ(recstream::DaysFromCivil(c.year, c.month, c.day), expected)
            << c.year << "-" << c.month << "-" << c.day;
    }
    // Every day of five centuries round-trips through the date.
    for (int64_t day = -150000; day <= 50000; ++day) {
        // Days -150000 to 50000 span roughly 1559 to 2106; each must yield a valid month and day
        // and map back to the same day number.
        int y = 0, m = 0, d = 0;
        recstream::CivilFromDays(day, &y, &m, &d);
        ASSERT_GE(m, 1);
        ASSERT_LE(m, 12);
        ASSERT_GE(d, 1);
        ASSERT_LE(d, 31);
        ASSERT_EQ(recstream::DaysFromCivil(y, m, d), day) << y << "-" << m << "-" << d;
    }
}

}  // namespace
