// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file record compared field by field, each field its own expectation, so
// that a failure names the field that differs. Header only: the support
// library does not link the engine.
#include <gtest/gtest.h>

#include "storage/SingleFile.h"

namespace kel_test {

inline void ExpectSameFile(const APT_QMR::CSingleFile& a, const APT_QMR::CSingleFile& b) {
    EXPECT_EQ(a.FileName, b.FileName);
    EXPECT_EQ(a.FileSize, b.FileSize);
    EXPECT_EQ(a.SearchStartTime, b.SearchStartTime);
    EXPECT_EQ(a.SearchEndTime, b.SearchEndTime);
    EXPECT_EQ(a.StartTime, b.StartTime);
    EXPECT_EQ(a.EndTime, b.EndTime);
    EXPECT_EQ(a.DeviceName, b.DeviceName);
    EXPECT_EQ(a.ChannelNumber, b.ChannelNumber);
    EXPECT_EQ(a.FileType, b.FileType);
    EXPECT_EQ(a.DiskName, b.DiskName);
    EXPECT_EQ(a.SubType, b.SubType);
    EXPECT_EQ(a.EnforceMode, b.EnforceMode);
    EXPECT_EQ(a.SubFileType, b.SubFileType);
}

}  // namespace kel_test
