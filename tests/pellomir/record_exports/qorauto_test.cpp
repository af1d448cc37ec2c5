// SPDX-License-Identifier: GPL-3.0-or-later
// A qorauto disk (type 1) through the library: it finds the recordings the
// viewer's storage layer lists there, and copies them by file and by time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "module/storage/storage_oper/storage_oper_fixture.h"
#include "pellomir/Pellomir.h"
#include "platform/fallowin/mp4_probe.h"
#include "record_fixture.h"
#include "recstream/recstream.h"

namespace {

using storage_test::Medium;

std::string Text14(int64_t seconds)
{
    const DVR_FILE_TIME t = ToDvrTime(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

struct Listed {
    uint32_t channel;
    std::string start;
    std::string stop;
    uint32_t size;
    bool operator==(const Listed& o) const
    {
        return channel == o.channel && start == o.start && stop == o.stop && size == o.size;
    }
};

std::ostream& operator<<(std::ostream& os, const Listed& l)
{
    return os << "ch" << l.channel << " " << l.start << "-" << l.stop << " " << l.size << " bytes";
}

// Recordings of one channel of the medium's first day, by the library's find.
std::vector<Listed> LibraryFinds(const Medium& m, int channel, int32_t type, std::vector<std::string>* names = nullptr)
{
    const DVR_FILE_TIME s = ToDvrTime(m.info.firstDay), e = ToDvrTime(m.info.firstDay + 86399);
    const int32_t find = DVR_FILE_FindFile(m.letter, channel, type, 0, &s, &e);
    EXPECT_GE(find, 0) << "last error " << DVR_FILE_GetLastError();
    std::vector<Listed> out;
    HD_FIND_FILE_RECORD r;
    while (find >= 0 && DVR_FILE_FindNextFile(find, &r)) {
        out.push_back({r.channel, r.startTime, r.stopTime, r.fileSize});
        if (names)
            names->push_back(r.fileName);
    }
    if (find >= 0)
        DVR_FILE_FindClose(find);
    return out;
}

// The same by the viewer's storage layer, of the disk named `disk`: by its
// drive letter through the record storage library, by its physical drive
// through the hard-disk file library.
std::vector<Listed> StorageLayerFinds(const Medium& m, const std::string& disk, int channel)
{
    QorAutoStorage::GetInstance()->JudgeDiskTypes({disk});
    EXPECT_EQ(QorAutoStorage::GetInstance()->GetQorvaneDiskType(disk),
              disk == m.root ? QorAutoStorage::kTypeQorAuto : QorAutoStorage::kTypeOther);
    StorageOper oper;
    std::vector<Listed> out;
    for (const FoundDataRecord& r : storage_test::SearchDay(oper, disk, m.info.firstDay)) {
        if (int(r.channel) == channel)
            out.push_back({r.channel, Text14(storage_test::ToTime(r.start)), Text14(storage_test::ToTime(r.end)),
                           r.fileSize});
    }
    return out;
}

// Every decoded picture of a recorder stream by its recorder time (ms).
std::map<int64_t, uint64_t> PicturesByTime(const std::string& path)
{
    std::map<int64_t, uint64_t> out;
    recstream::FileInfo info;
    EXPECT_TRUE(recstream::ReadFileInfo(path, &info)) << path;
    const kel_test::Mp4Probe probe = kel_test::ProbeMp4(path, true, true);
    EXPECT_TRUE(probe.opened) << path;
    EXPECT_EQ(probe.decodeErrors, 0) << path;
    for (size_t i = 0; i < probe.pictureHashes.size() && i < probe.pictureTimes.size(); ++i)
        out[int64_t(info.header.startTime) * 1000 + std::llround(probe.pictureTimes[i] * 1000)] = probe.pictureHashes[i];
    return out;
}

class QorautoDisk : public ::testing::Test {
protected:
    storage_test::MediaSet media;
    // Three recordings a channel of 4 s, 3 s apart, decodable.
    Medium* m = media.Add(1, 2, 3, 4, 3, [](recmedia::MediaSpec& spec) {
        spec.fast = false;
        spec.width = 176;
        spec.height = 144;
    });
    std::vector<recmedia::PlannedRecording> Planned(int channel) const
    {
        std::vector<recmedia::PlannedRecording> out;
        for (const auto& r : m->info.recordings) {
            if (r.channel == channel)
                out.push_back(r);
        }
        return out;
    }
};

TEST_F(QorautoDisk, TheLibraryFindsWhatTheStorageLayerLists)
{
    ASSERT_NE(m, nullptr);
    for (int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        const std::vector<Listed> viewer = StorageLayerFinds(*m, m->root, channel);
        ASSERT_EQ(viewer.size(), 3u);
        std::vector<std::string> names;
        EXPECT_EQ(LibraryFinds(*m, channel, 9, &names), viewer);
        EXPECT_EQ(StorageLayerFinds(*m, "\\\\.\\PHYSICALDRIVE1", channel), viewer);
        // Each name opens: a copy by file holds the recording as stored.
        const auto planned = Planned(channel);
        ASSERT_EQ(names.size(), planned.size());
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string target = kel_test::ProgramFolder().toStdString() + "/byfile" + std::to_string(channel) +
                                       "_" + std::to_string(i) + ".qar";
            const int32_t stream = DVR_FILE_CopyFile(names[i].c_str(), target.c_str());
            ASSERT_GE(stream, 0) << names[i] << ": " << DVR_FILE_GetLastError();
            EXPECT_TRUE(WaitUntil([&] { return DVR_FILE_GetPos(stream) == 100; }));
            EXPECT_EQ(DVR_FILE_Stop(stream), 1);
            EXPECT_TRUE(Slurp(target) == Slurp(m->folder + "/" + planned[i].relPath)) << names[i];
        }
    }
    // The caller's types: normal recordings as type 1; type 6 (alarm) finds
    // the rest.
    size_t normal = 0;
    for (const auto& r : Planned(1))
        normal += r.fileType != HD_FILE_TYPE_ALARM;
    EXPECT_EQ(LibraryFinds(*m, 1, 1).size(), normal);
    EXPECT_EQ(LibraryFinds(*m, 1, 6).size(), 3u - normal);
}

// A copy by time across the three recordings holds every picture of the
// span, each one the recording's own at its recorder time.
TEST_F(QorautoDisk, ACopyByTimeHoldsEveryPictureOfTheSpan)
{
    ASSERT_NE(m, nullptr);
    const auto rec = Planned(1);
    ASSERT_EQ(rec.size(), 3u);
    std::map<int64_t, uint64_t> source;
    for (const auto& r : rec) {
        const std::map<int64_t, uint64_t> pictures = PicturesByTime(m->folder + "/" + r.relPath);
        ASSERT_EQ(pictures.size(), 4u * 25u) << r.relPath;
        source.insert(pictures.begin(), pictures.end());
    }
    const struct {
        const char* what;
        int64_t from, to;
    } cases[] = {
        {"inside one recording", rec[1].start + 1, rec[1].start + 2},
        {"across the three", rec[0].start + 2, rec[2].end},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = kel_test::ProgramFolder().toStdString() + "/span" + std::to_string(n++) + ".qar";
        const DVR_FILE_TIME s = ToDvrTime(c.from), e = ToDvrTime(c.to);
        const char letters[] = {m->letter, '\0'};
        const int32_t stream = DVR_FILE_CopyFileByTime(letters, &s, &e, 1, target.c_str());
        ASSERT_GE(stream, 0) << "last error " << DVR_FILE_GetLastError();
        EXPECT_TRUE(WaitUntil([&] { return DVR_FILE_GetPos(stream) == 100; }));
        EXPECT_EQ(DVR_FILE_Stop(stream), 1);

        std::map<int64_t, uint64_t> expected;
        for (const auto& p : source) {
            if (p.first >= c.from * 1000 && p.first < (c.to + 1) * 1000)
                expected.insert(p);
        }
        ASSERT_FALSE(expected.empty());
        const std::map<int64_t, uint64_t> copied = PicturesByTime(target);
        EXPECT_EQ(copied.size(), expected.size());
        EXPECT_TRUE(copied == expected);
    }
}

}  // namespace
