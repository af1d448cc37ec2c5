// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over as both programs see it: what the viewer writes, the batch
// downloader reads back field for field, whatever the names hold.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iterator>

#include "storage/HandOverFiles.h"
#include "kel_test/same_record.h"
#include "kel_test/test_support.h"

namespace {

QString Home() { return kel_test::ProgramFolder() + "/"; }

struct OwnedRecords {
    std::vector<std::unique_ptr<ChannelFiles>> records;
    std::vector<std::unique_ptr<APT_QMR::CSingleFile>> files;
    std::vector<const ChannelFiles*> view() const {
        std::vector<const ChannelFiles*> out;
        for (const auto& r : records) out.push_back(r.get());
        return out;
    }
};

// Names that break a writer that does not escape, or a reader that trims:
// markup, entities, quotes, a closing root tag, spaces at the ends, CJK.
const char* const kOddNames[] = {
    "a<b>&c;\"d\"'e'.qrv",
    "</SearchedFile><x>.qrv",
    "&amp;&lt;&#65;]]>.qrv",
    "  spaced name .qrv",
    "plain.qrv",
};

OwnedRecords HostileRecords() {
    OwnedRecords out;
    const QString devices[] = {QStringLiteral("Bus <7> & \"Co\""), QStringLiteral("车载录像机 ]]> &lt;")};
    const QString disks[] = {QStringLiteral("E:\\"), QStringLiteral("/media/disk & <one>/")};
    for (int ch = 1; ch <= 2; ++ch) {
        auto record = std::make_unique<ChannelFiles>();
        record->DiskName = disks[ch - 1];
        record->DeviceName = devices[ch - 1];
        record->ChannelInfo.SetChannelNumber(ch);
        record->StartTime = QDate(2024, 3, 1);
        record->EndTime = QDate(2024, 3, 2);
        int i = 0;
        for (const char* name : kOddNames) {
            out.files.emplace_back(new APT_QMR::CSingleFile(name, disks[ch - 1].toStdString(), 1000 + i,
                                                            1709280000 + 60 * i, 1709280059 + 60 * i, 1,
                                                            "dev <&> \"x\"", ch));
            record->SingleFileList.push_back(out.files.back().get());
            ++i;
        }
        out.records.push_back(std::move(record));
    }
    return out;
}

TEST(HandOverRoundTrip, WhatIsWrittenIsReadBackFieldForField) {
    const OwnedRecords written = HostileRecords();
    const std::vector<std::string> disks = {"E:\\", "/media/disk & <one>/", "F:\\<\"'>&", "车载盘"};
    QString failed;
    int error = 0;
    ASSERT_TRUE(WriteHandOverFiles(Home(), written.view(), disks, &failed, &error))
        << failed.toStdString() << ": " << error;
    // Only the two files: nothing written beside them is left.
    EXPECT_EQ(QDir(Home()).entryList({QStringLiteral("*.new*")}, QDir::Files), QStringList());

    std::vector<std::string> readDisks;
    QString why;
    ASSERT_TRUE(ReadHandOverDisks(Home() + kHandOverDisksFile, &readDisks, &why)) << why.toStdString();
    EXPECT_EQ(readDisks, disks);

    std::vector<std::unique_ptr<ChannelFiles>> read;
    int unknown = -1;
    ASSERT_TRUE(ReadHandOverChannels(Home() + kHandOverChannelsFile, &read, &unknown, &why)) << why.toStdString();
    std::vector<std::unique_ptr<APT_QMR::CSingleFile>> owned;
    EXPECT_EQ(TakeUsableFiles(&read, &owned), 0);
    EXPECT_EQ(unknown, 0);
    ASSERT_EQ(read.size(), written.records.size());
    for (size_t r = 0; r < read.size(); ++r) {
        const ChannelFiles& a = *written.records[r];
        const ChannelFiles& b = *read[r];
        EXPECT_EQ(b.DiskName, a.DiskName);
        EXPECT_EQ(b.DeviceName, a.DeviceName);
        EXPECT_EQ(b.ChannelInfo.GetChannelNumber(), a.ChannelInfo.GetChannelNumber());
        EXPECT_EQ(b.StartTime, a.StartTime);
        EXPECT_EQ(b.EndTime, a.EndTime);
        ASSERT_EQ(b.SingleFileList.size(), a.SingleFileList.size());
        for (size_t i = 0; i < a.SingleFileList.size(); ++i)
            kel_test::ExpectSameFile(*b.SingleFileList[i], *a.SingleFileList[i]);
    }
}

TEST(HandOverRoundTrip, BothFilesAreDeclaredAndEncodedGb2312) {
    const OwnedRecords written = HostileRecords();
    const QByteArray searched = HandOverChannelsText(written.view());
    const QByteArray disks = HandOverDisksText({"车载盘"});
    for (const QByteArray& bytes : {searched, disks})
        EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>"));
    // "车" is 0xB3 0xB5 in GB2312 (UTF-8 would be 0xE8 0xBD 0xA6).
    EXPECT_TRUE(disks.contains("\xB3\xB5"));
    EXPECT_FALSE(disks.contains("\xE8\xBD\xA6"));
    EXPECT_TRUE(searched.endsWith("</SearchedFile>"));
    EXPECT_TRUE(disks.endsWith("</DiskInfos>"));
}

// Files whose times are missing or reversed cannot be cut by time: they are
// left out and counted; the others stay in their order.
TEST(HandOverRoundTrip, FilesWithoutUsableTimesAreLeftOut) {
    struct Case {
        uint32_t start, end;
        bool kept;
    };
    const Case cases[] = {
        {100, 200, true},  {0xFFFFFFFFu, 200, false}, {100, 0xFFFFFFFFu, false},
        {200, 100, false}, {300, 300, true},          {0, 0, true},
    };
    std::vector<std::unique_ptr<ChannelFiles>> records;
    records.push_back(std::make_unique<ChannelFiles>());
    int expectedLeftOut = 0;
    std::vector<uint32_t> expectedStarts;
    for (const Case& c : cases) {
        records[0]->SingleFileList.push_back(new APT_QMR::CSingleFile("f", "E:\\", 1, c.start, c.end, 1, "d", 1));
        if (c.kept)
            expectedStarts.push_back(c.start);
        else
            ++expectedLeftOut;
    }
    records[0]->SingleFileList.push_back(nullptr);
    std::vector<std::unique_ptr<APT_QMR::CSingleFile>> owned;
    EXPECT_EQ(TakeUsableFiles(&records, &owned), expectedLeftOut);
    std::vector<uint32_t> starts;
    for (const APT_QMR::CSingleFile* f : records[0]->SingleFileList) starts.push_back(f->StartTime);
    EXPECT_EQ(starts, expectedStarts);
    EXPECT_EQ(owned.size(), expectedStarts.size());
}

}  // namespace

namespace {

// What the batch downloader loads from a folder: the records with usable
// times, the disks sorted, and what could not be used counted or named.
TEST(HandOverBatchRead, TakesWhatCanBeUsedAndSaysWhatCannot) {
    OwnedRecords written = HostileRecords();
    // One file of channel 2 without an end: left out and counted.
    written.files.emplace_back(new APT_QMR::CSingleFile("no end.qrv", "E:\\", 1, 1709280000, 0xFFFFFFFFu, 1, "d", 2));
    written.records[1]->SingleFileList.push_back(written.files.back().get());
    ASSERT_TRUE(WriteHandOverFiles(Home(), written.view(), {"F:\\", "E:\\"}, nullptr, nullptr));

    HandOverBatch batch = ReadHandOverBatch(Home());
    EXPECT_FALSE(batch.disksUnreadable);
    EXPECT_FALSE(batch.channelsUnreadable);
    EXPECT_EQ(batch.disks, (std::vector<std::string>{"E:\\", "F:\\"}));
    ASSERT_EQ(batch.records.size(), 2u);
    EXPECT_EQ(batch.records[1]->SingleFileList.size(), std::size(kOddNames));
    EXPECT_EQ(batch.unusableFiles, 1);
    EXPECT_EQ(batch.unknownEntries, 0);
    EXPECT_EQ(batch.files.size(), 2 * std::size(kOddNames));

    // A damaged list is named; a missing one is an empty list.
    ASSERT_TRUE(kel_test::WriteFile(Home() + kHandOverDisksFile, "<?xml version=\"1.0\"?><DiskInfos><Disk>"));
    ASSERT_TRUE(QFile::remove(Home() + kHandOverChannelsFile));
    batch = ReadHandOverBatch(Home());
    EXPECT_TRUE(batch.disksUnreadable);
    EXPECT_FALSE(batch.disksError.isEmpty());
    EXPECT_TRUE(batch.disks.empty());
    EXPECT_FALSE(batch.channelsUnreadable);
    EXPECT_TRUE(batch.records.empty());
}

}  // namespace
