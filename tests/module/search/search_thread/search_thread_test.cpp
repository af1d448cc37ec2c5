// SPDX-License-Identifier: GPL-3.0-or-later
// The record search over generated media of both disk families.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "search/RecordTypeCatalogue.h"
#include "search/SearchThread.h"
#include "kel_test/same_record.h"
#include "search_media.h"
#include "signal_counter.h"
#include "ziraz/ziraz.h"

using namespace search_test;

namespace {

// Owns what getResults hands out and deletes each file, then each group.
struct Results {
    QVector<ChannelFiles*> records;
    ~Results() {
        for (ChannelFiles* r : records) {
            for (APT_QMR::CSingleFile* f : r->SingleFileList) delete f;
            delete r;
        }
    }
};

// Runs one search to its end; false when it did not end or signal once.
bool RunSearch(SearchThread& thread, const QStringList& disks, std::vector<time_t> times, Results* out) {
    SignalCounter ended(&thread, &SearchThread::signalSendWriteOver);
    // Every search in this file runs with mode -1, set before each start.
    thread.setSearchMode(-1);
    thread.startSearch(disks, times);
    // The wait here is up to 180 seconds.
    if (!thread.wait(180000)) return false;
    const bool once = ended.count() == 1;
    thread.getResults(out->records);
    return once;
}

// The record-type fields a found code must give.
void ExpectRecordType(const APT_QMR::CSingleFile& f, uint32_t code) {
    // Codes 0 to 9 go straight into SubType with EnforceMode 0 and SubFileType 0. Larger codes
    // must be catalogued; for example, 4301 has mask 0x300000, giving SubType 4, EnforceMode 1 and
    // SubFileType 4301.
    if (code <= 9) {
        EXPECT_EQ(f.SubType, static_cast<int>(code));
        EXPECT_EQ(f.EnforceMode, 0u);
        EXPECT_EQ(f.SubFileType, 0);
        return;
    }
    int mask = 0;
    // A failing ASSERT here ends only this helper, and the caller's loop goes on.
    ASSERT_TRUE(findRecordTypeMask(static_cast<int>(code), &mask)) << code;
    EXPECT_EQ(f.SubType, RecordTypeCategoryOfMask(mask));
    EXPECT_EQ(f.EnforceMode, 1u);
    EXPECT_EQ(f.SubFileType, static_cast<int>(code));
}

}  // namespace

TEST(SearchThreadMedia, ListsTheDayPerChannelWithRecordTypes) {
    MediaSet media;
    for (int family : {1, 2}) {
        SCOPED_TRACE(family);
        // The medium has 3 channels with 6 recordings of 30 seconds each per day. Two noon values
        // on the first day search just that day.
        Medium* m = media.Add(family, 3, 6, 30);
        ASSERT_TRUE(m);
        SearchThread thread;
        Results results;
        const time_t noon = m->info.firstDay + 12 * 3600;
        ASSERT_TRUE(RunSearch(thread, {QString::fromStdString(m->root)}, {noon, noon}, &results));

        ASSERT_EQ(results.records.size(), 3);
        int enforced = 0;
        for (int i = 0; i < 3; ++i) {
            const ChannelFiles& r = *results.records[i];
            EXPECT_EQ(r.ChannelInfo.GetChannelNumber(), i + 1);
            // The group's channel information is fixed values. The group's DiskName is empty,
            // while each file carries the medium's root.
            EXPECT_EQ(r.ChannelInfo.GetDevice(), "NULLNULL");
            EXPECT_FALSE(r.ChannelInfo.GetRbs());
            EXPECT_EQ(r.DeviceName, "DVR Video");
            EXPECT_TRUE(r.DiskName.isEmpty());
            ASSERT_EQ(r.SingleFileList.size(), 6u);
            std::vector<const recmedia::PlannedRecording*> planned;
            // Planned recordings are compared by index, so within a channel the search must return
            // files in the plan's order.
            for (const auto& p : m->info.recordings)
                if (p.channel == i + 1) planned.push_back(&p);
            ASSERT_EQ(planned.size(), 6u);
            for (size_t k = 0; k < planned.size(); ++k) {
                const APT_QMR::CSingleFile& f = *r.SingleFileList[k];
                EXPECT_EQ(f.StartTime, planned[k]->start);
                EXPECT_EQ(f.SearchStartTime, planned[k]->start);
                EXPECT_EQ(f.EndTime, planned[k]->end);
                EXPECT_EQ(f.FileSize, planned[k]->size);
                EXPECT_EQ(f.ChannelNumber, i + 1);
                EXPECT_EQ(f.DiskName, m->root);
                EXPECT_TRUE(f.DeviceName.empty());
                EXPECT_FALSE(f.FileName.empty());
                // The storage library of the first family reports no codes.
                ExpectRecordType(f, family == 1 ? 0u : planned[k]->recordType);
                // A bool added to an int counts the files that got a catalogued code.
                enforced += f.EnforceMode == 1u;
            }
        }
        if (family == 2) {
            // Without at least one catalogued code, family 2 would never exercise the catalogue
            // branch of ExpectRecordType.
            EXPECT_GT(enforced, 0) << "the sample medium should carry catalogued codes";
        }
    }
}

TEST(SearchThreadMedia, MergesChannelsOfSeveralDisksByStartTime) {
    MediaSet media;
    // Medium a starts at 08:00 and b at 08:00:30, each with two 60-second recordings on channels 1
    // and 2. Only b has channel 3.
    Medium* a = media.Add(2, 2, 2, 60, 8 * 3600);
    Medium* b = media.Add(1, 3, 2, 60, 8 * 3600 + 30);
    ASSERT_TRUE(a && b);
    SearchThread thread;
    Results results;
    const time_t day = a->info.firstDay;
    // Two searches' worth of days: the first and the last value give the range.
    ASSERT_TRUE(RunSearch(thread, {QString::fromStdString(b->root), QString::fromStdString(a->root)},
                          {day + 3600, day + 7200, day + 5000}, &results));
    ASSERT_EQ(results.records.size(), 3);
    const ChannelFiles& ch1 = *results.records[0];
    ASSERT_EQ(ch1.SingleFileList.size(), 4u);
    std::vector<std::string> disks;
    for (size_t k = 0; k < 4; ++k) {
        disks.push_back(ch1.SingleFileList[k]->DiskName);
        if (k) {
            EXPECT_LE(ch1.SingleFileList[k - 1]->StartTime, ch1.SingleFileList[k]->StartTime);
        }
    }
    // Even with b listed first, channel 1 alternates a, b, a, b by start time.
    EXPECT_EQ(disks, (std::vector<std::string>{a->root, b->root, a->root, b->root}));
    EXPECT_EQ(results.records[2]->ChannelInfo.GetChannelNumber(), 3);
    // Channel 3 exists only on b, so its group holds just b's two recordings.
    EXPECT_EQ(results.records[2]->SingleFileList.size(), 2u);

    // A day without recordings: nothing, and the signal still comes.
    Results none;
    // Five days later there are no recordings. The result is empty, but RunSearch still requires
    // the signal.
    ASSERT_TRUE(RunSearch(thread, {QString::fromStdString(a->root)}, {day + 5 * 86400, day + 5 * 86400}, &none));
    EXPECT_TRUE(none.records.isEmpty());
}

TEST(SearchThreadMedia, RecordsOfTheSearchBeforeAreRefilledAsNew) {
    MediaSet media;
    Medium* m = media.Add(2, 3, 6, 30);
    ASSERT_TRUE(m);
    const QStringList disks{QString::fromStdString(m->root)};
    const time_t noon = m->info.firstDay + 12 * 3600;
    Results fresh;
    {
        // The scope destroys this thread, so the comparison runs below use fresh threads.
        SearchThread thread;
        ASSERT_TRUE(RunSearch(thread, disks, {noon, noon}, &fresh));
    }
    ASSERT_EQ(fresh.records.size(), 3);
    // Records given up by the search before: more file entries than this
    // search needs, fewer, none; each entry holding other values (those a
    // cut record or another disk's record has).
    struct Case {
        const char* name;
        size_t entries;
    } cases[] = {{"more", 30}, {"fewer", 4}, {"none", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* before = new ChannelFiles;
        std::vector<APT_QMR::CSingleFile*> given;
        for (size_t k = 0; k < c.entries; ++k) {
            // Names alternate between 90 and 3 characters, and the other fields hold values unlike
            // any found record. The reused entries must still come out exactly like fresh ones.
            auto* f = new APT_QMR::CSingleFile(std::string(k % 2 ? 90 : 3, 'x'), "Z:\\", 9, 1, 2, 7, "dev", 64);
            f->SearchEndTime = 5;
            f->SubType = 4;
            f->EnforceMode = 1;
            f->SubFileType = 99;
            before->SingleFileList.push_back(f);
            given.push_back(f);
        }
        // A null file in the list and a null group in the call below must both be tolerated.
        before->SingleFileList.push_back(nullptr);
        SearchThread thread;
        // After this call the test no longer frees the given group or its entries. Reused entries
        // come back through getResults and are freed by Results.
        thread.reuseRecords({before, nullptr});
        Results again;
        ASSERT_TRUE(RunSearch(thread, disks, {noon, noon}, &again));
        ASSERT_EQ(again.records.size(), fresh.records.size());
        std::vector<APT_QMR::CSingleFile*> found;
        for (int i = 0; i < fresh.records.size(); ++i) {
            const ChannelFiles& a = *fresh.records[i];
            const ChannelFiles& b = *again.records[i];
            EXPECT_EQ(b.ChannelInfo.GetChannelNumber(), a.ChannelInfo.GetChannelNumber());
            ASSERT_EQ(b.SingleFileList.size(), a.SingleFileList.size());
            for (size_t k = 0; k < a.SingleFileList.size(); ++k) {
                kel_test::ExpectSameFile(*b.SingleFileList[k], *a.SingleFileList[k]);
                found.push_back(b.SingleFileList[k]);
            }
        }
        // As many of the entries given are found as the search needs (the
        // rest freed by the search: a leak shows under the address sanitizer).
        const std::set<APT_QMR::CSingleFile*> givenSet(given.begin(), given.end());
        const auto reused = std::count_if(found.begin(), found.end(),
                                          [&](APT_QMR::CSingleFile* f) { return givenSet.count(f) > 0; });
        // The fresh search finds 18 files (3 channels × 6). So 30 given entries give 18 reused, 4
        // give 4, and 0 give 0.
        EXPECT_EQ(size_t(reused), std::min(given.size(), found.size()));
    }
}

TEST(SearchThreadMedia, CopiesTheDaysPicturesIntoTargetAndOther) {
    MediaSet media;
    // The medium has pictures, with 3 channels of 2 recordings from 09:00 each.
    Medium* m = media.Add(2, 3, 2, 20, 9 * 3600, true);
    ASSERT_TRUE(m);
    const QString target = ziraz::GetTargetPath() + "Target";
    const QString other = ziraz::GetTargetPath() + "Other";
    ASSERT_TRUE(kel_test::WriteFile(target + "/old.jpg", "old"));
    ASSERT_TRUE(kel_test::WriteFile(other + "/sub/older.jpg", "older"));

    SearchThread thread;
    thread.setCopyPictures(true);
    Results results;
    const time_t day = m->info.firstDay;
    // The physical-drive path contributes no pictures, yet the search still ends normally.
    ASSERT_TRUE(RunSearch(thread, {QString::fromStdString(m->root), "\\\\.\\PHYSICALDRIVE1"}, {day, day}, &results));
    EXPECT_EQ(results.records.size(), 3);

    const QStringList inTarget = FilesOf(target);
    const QStringList inOther = FilesOf(other);
    ASSERT_EQ(inTarget.size(), 2) << inTarget.join(",").toStdString();
    // Channel 1's two pictures go into Target, and channels 2 and 3 give four in Other. Old files
    // are gone from both folders, including the subfolder of Other.
    ASSERT_EQ(inOther.size(), 4) << inOther.join(",").toStdString();
    for (const QString& name : inTarget) EXPECT_TRUE(name.startsWith("ch01_")) << name.toStdString();
    for (const QString& name : inOther) EXPECT_FALSE(name.startsWith("ch01_")) << name.toStdString();
    EXPECT_FALSE(QDir(other + "/sub").exists());
}
