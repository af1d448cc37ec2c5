// SPDX-License-Identifier: GPL-3.0-or-later
// Round trips through the sample-media writer and the record storage library.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "kel_test/test_support.h"
#include "nembra/nembra.h"
#include "recmedia/disk_writer.h"
#include "recmedia/media_plan.h"
#include "recstream/recstream.h"
#include "wincompat/drives.h"

namespace {

// Every medium, drive table entry and recording path in these tests sits under this folder, which
// MakeMedium writes into and storage_init opens.
std::string Root() { return kel_test::ProgramFolder().toStdString() + "/qa"; }

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector.
std::vector<uint8_t> Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Defaults give two channels with three recordings a day of twenty seconds each, with no pictures
// or vehicle files; a failed write is only an expectation, so the test goes on with whatever info
// holds.
recmedia::MediumInfo MakeMedium(int channels = 2, int perDay = 3, int seconds = 20) {
    recmedia::MediaSpec spec;
    spec.outDir = Root();
    spec.family = 1;
    spec.channels = channels;
    spec.perDay = perDay;
    spec.seconds = seconds;
    spec.fast = true;
    spec.pictures = false;
    spec.vehicleFiles = false;
    recmedia::MediumInfo info;
    std::string error;
    EXPECT_TRUE(recmedia::WriteMedium(spec, &info, &error)) << error;
    return info;
}

// Converts seconds to the storage library's time by way of the medium's own HD time, copying its
// six fields in order.
STORAGE_TIME ToTime(int64_t s) {
    const HD_FILE_TIME t = recmedia::ToHdTime(s);
    return STORAGE_TIME{t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// Builds a search condition for one medium, channel and map index, then drains the list; a null
// list handle gives an empty result with no further checks.
std::vector<StorageRecordEntry> List(int media, uint32_t channel, int64_t start, int64_t end, uint32_t mapIndex = 0) {
    StorageSearchRecord cond{};
    cond.media = media;
    cond.channel = channel;
    cond.mapIndex = mapIndex;
    cond.start = ToTime(start);
    cond.end = ToTime(end);
    STORAGE_LIST_HANDLE list = storage_record_list_create(&cond);
    std::vector<StorageRecordEntry> out;
    if (!list) return out;
    StorageRecordEntry e;
    while (storage_record_list_dequeue(list, &e) == 0) out.push_back(e);
    // Once drained, a dequeue reports the end with 1, and a release succeeds with 0.
    EXPECT_EQ(storage_record_list_dequeue(list, &e), 1);
    EXPECT_EQ(storage_record_list_release(list), 0);
    return out;
}

TEST(Nembra, JudgesInitialisesAndMapsChannels) {
    MakeMedium();
    const std::string table = kel_test::ProgramFolder().toStdString() + "/drives.txt";
    // Disk 2 is the written medium, Q is a removable vfat letter on that disk at the same folder,
    // and R is a fixed ext4 letter with no disk number at the plain program folder.
    std::ofstream(table) << "disk 2 " << Root() << "\nletter Q 2 removable vfat " << Root() << "\nletter R - fixed ext4 "
                         << kel_test::ProgramFolder().toStdString() << "\n";
    kel_test::ScopedEnv env("KEL_DRIVES", table);
    // The variable only takes effect once the drive table is read again, so both lines must come
    // before any judge or init call.
    wincompat::ReloadDriveTable();
    EXPECT_EQ(storage_type_judge("Q:\\"), STORAGE_TYPE_QORAUTO);
    EXPECT_EQ(storage_type_judge("R:\\"), STORAGE_TYPE_OTHER);
    EXPECT_EQ(storage_type_judge("Z:\\"), STORAGE_TYPE_INVALID);
    // Only a letter judged a QORAUTO medium can be initialised; an ordinary drive gives -1.
    EXPECT_EQ(storage_init("R:\\"), -1);
    const int media = storage_init("Q:\\");
    ASSERT_GE(media, 0);
    EXPECT_EQ(storage_init("Q:"), media);  // the same disk keeps its number

    // Filled with 0xAA so that zeroed entries can be told apart; 2560 bytes hold 64 entries of 40
    // bytes, matching the count of 64 passed below.
    std::vector<uint8_t> map(2560, 0xAA);
    // The result 2 counts the entries written: entry 0 carries main-stream channels 1 to 2 at byte
    // offsets 32 and 36, and entry 1, 40 bytes on, carries the sub-stream range.
    EXPECT_EQ(storage_type_chan_map_get(media, map.data(), 64), 2);
    uint32_t first0, last0, first1, last1;
    std::memcpy(&first0, map.data() + 32, 4);
    std::memcpy(&last0, map.data() + 36, 4);
    std::memcpy(&first1, map.data() + 40 + 32, 4);
    std::memcpy(&last1, map.data() + 40 + 36, 4);
    EXPECT_EQ(first0, 1u);
    EXPECT_EQ(last0, 2u);
    EXPECT_GT(first1, last1);  // no sub-stream channels
    EXPECT_EQ(map[2 * 40], 0);  // unused entries are zeroed
    // A media number never handed out by storage_init is refused with -1.
    EXPECT_EQ(storage_type_chan_map_get(12345, map.data(), 64), -1);
}

TEST(Nembra, ListsOneChannelAndReadsHeaderThenData) {
    const recmedia::MediumInfo info = MakeMedium();
    const int media = storage_init(Root().c_str());
    ASSERT_GE(media, 0);
    // Seconds 0 to 86399 of the first day cover the whole day, so channel 2 lists its three
    // recordings a day.
    const std::vector<StorageRecordEntry> entries = List(media, 2, info.firstDay, info.firstDay + 86399);
    ASSERT_EQ(entries.size(), 3u);
    for (const StorageRecordEntry& e : entries) {
        EXPECT_EQ(e.channel, 2u);
        // Each name must fit with its terminator in the 64-byte field that is later passed to
        // storage_record_open.
        EXPECT_LT(std::strlen(e.name), 64u);
    }
    // Map index 1 selects the sub-stream, which this medium does not record.
    EXPECT_EQ(List(media, 2, info.firstDay, info.firstDay + 86399, 1).size(), 0u);
    // A window whose start equals its end is still accepted and matches the one recording covering
    // that second.
    EXPECT_EQ(List(media, 1, info.firstDay + 8 * 3600 + 25, info.firstDay + 8 * 3600 + 25).size(), 1u);

    const std::string path = Root() + "/" + info.recordings[3].relPath;  // channel 2's first
    const std::vector<uint8_t> file = Slurp(path);
    const int h = storage_record_open(entries[0].name);
    ASSERT_GT(h, 0);
    std::vector<uint8_t> head(40);
    // A first read of 40 bytes returns exactly the recording's 40-byte header, unchanged from the
    // file.
    ASSERT_EQ(storage_record_read(h, head.data(), 40), 40);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), file.begin()));
    std::vector<uint8_t> data, buf(8192);
    int n;
    while ((n = storage_record_read(h, buf.data(), int(buf.size()))) > 0) data.insert(data.end(), buf.begin(), buf.begin() + n);
    // The end of the data is reported by 0, not by an error.
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(data == std::vector<uint8_t>(file.begin() + 40, file.end()));

    // Seek by time: offsets count from the data behind the header.
    uint32_t off = 0;
    // Asking for second 7 gives an offset counted from the end of the header; the scanner must
    // then find a packet right at that offset stamped with the recording's start plus 7.
    ASSERT_EQ(storage_record_seek_by_time(h, 7, &off), 0);
    recstream::StreamHeader hd;
    ASSERT_TRUE(recstream::ParseHeader(file.data(), 40, &hd));
    recstream::PacketScanner scanner(hd.startTime, false);
    scanner.Feed(file.data() + 40 + off, file.size() - 40 - off);
    scanner.Finish();
    recstream::Packet p;
    ASSERT_TRUE(scanner.Next(&p));
    EXPECT_EQ(p.offset, 0u);
    EXPECT_EQ(p.time, info.recordings[3].start + 7);
    // The next read continues from the sought offset.
    ASSERT_EQ(storage_record_read(h, buf.data(), 4), 4);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 4, file.begin() + 40 + off));
    // A time past the end of a twenty-second recording lands at the end of the data, so the
    // following read returns 0.
    ASSERT_EQ(storage_record_seek_by_time(h, 3600, &off), 0);
    EXPECT_EQ(off, file.size() - 40);
    EXPECT_EQ(storage_record_read(h, buf.data(), 10), 0);
    // Seek offsets also count from behind the header, so 0 returns to the first data byte, not to
    // the header.
    EXPECT_EQ(storage_record_seek(h, 0), 0);
    ASSERT_EQ(storage_record_read(h, buf.data(), 4), 4);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 4, file.begin() + 40));
    EXPECT_EQ(storage_record_close(h), 0);
    // A closed handle is dead: reading it and closing it again both give -1.
    EXPECT_EQ(storage_record_read(h, buf.data(), 4), -1);
    EXPECT_EQ(storage_record_close(h), -1);
}

TEST(Nembra, DamagedMediaAndNamesFail) {
    const recmedia::MediumInfo info = MakeMedium(1, 2, 10);
    const int media = storage_init(Root().c_str());
    ASSERT_GE(media, 0);
    char bad[64];
    // Builds a name that climbs back out of the data folder to the marker file.
    std::snprintf(bad, sizeof bad, "Q%08X/../QORAUTO.QAM", info.serial);
    for (const char* name : {"", "nonsense", "QFFFFFFFF/20240301/c01_080000.qar", static_cast<const char*>(bad)})
        EXPECT_EQ(storage_record_open(name), 0) << name;

    // A recording cut to less than its header does not open.
    const std::vector<StorageRecordEntry> entries = List(media, 1, info.firstDay, info.firstDay + 86399);
    ASSERT_EQ(entries.size(), 2u);
    // Five bytes are fewer than the 40-byte header, so this recording must fail while its
    // neighbour still opens.
    std::ofstream(Root() + "/" + info.recordings[0].relPath, std::ios::trunc) << "short";
    EXPECT_EQ(storage_record_open(entries[0].name), 0);
    EXPECT_GT(storage_record_open(entries[1].name), 0);

    // A catalogue entry leaving the data folder is not listed; a damaged
    // catalogue lists nothing.
    std::vector<nembra_disk::CatalogEntry> cat(1);
    cat[0].channel = 1;
    cat[0].start = info.firstDay + 100;
    cat[0].end = info.firstDay + 110;
    // The new catalogue holds only this entry, which points outside the data folder, so nothing
    // remains to list.
    std::strcpy(cat[0].path, "../../outside.qar");
    std::string error;
    ASSERT_TRUE(recmedia::WriteCatalog(Root(), cat, &error)) << error;
    EXPECT_TRUE(List(media, 1, info.firstDay, info.firstDay + 86399).empty());
    std::vector<uint8_t> bytes = Slurp(Root() + "/qorauto/catalog.qac");
    // Dropping the final byte damages the catalogue; the list handle itself is then null, which
    // the List helper would hide as an empty result, so the call is made directly.
    bytes.resize(bytes.size() - 1);
    std::ofstream(Root() + "/qorauto/catalog.qac", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    StorageSearchRecord cond{};
    cond.media = media;
    cond.channel = 1;
    cond.start = ToTime(info.firstDay);
    cond.end = ToTime(info.firstDay + 86399);
    EXPECT_EQ(storage_record_list_create(&cond), nullptr);

    // A damaged marker makes the disk an ordinary one.
    std::ofstream(Root() + "/" + nembra_disk::kMarkerName, std::ios::binary | std::ios::app) << "x";
    EXPECT_EQ(storage_type_judge(Root().c_str()), STORAGE_TYPE_OTHER);
}

}  // namespace
