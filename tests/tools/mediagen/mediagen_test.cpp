// SPDX-License-Identifier: GPL-3.0-or-later
// The sample-media generator: deterministic media and the command line.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "kel_test/scoped_mount.h"
#include "kel_test/test_support.h"
#include "merrowfen/merrowfen.h"
#include "nembra/nembra.h"
#include "nembra/nembra_disk.h"
#include "platform/fallowin/mp4_probe.h"
#include "recmedia/disk_writer.h"
#include "recmedia/media_plan.h"
#include "wincompat/drives.h"

namespace {

// Relative path -> bytes of every file below a folder.
std::map<QString, QByteArray> Snapshot(const QString& root) {
    std::map<QString, QByteArray> files;
    // Files only, from every subfolder.
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the root, so two media written into different folders compare equal
        // when their trees and bytes match.
        files[QDir(root).relativeFilePath(path)] = kel_test::ReadFile(path);
    }
    return files;
}

// Two channels over two days, two recordings per channel a day, give 2 * 2 * 2 = 8 recordings.
recmedia::MediaSpec SmallSpec(const QString& out, uint32_t seed) {
    recmedia::MediaSpec spec;
    spec.outDir = out.toStdString();
    spec.channels = 2;
    spec.days = 2;
    spec.perDay = 2;
    spec.seconds = 4;
    spec.seed = seed;
    spec.fast = true;
    return spec;
}

TEST(MediaGen, SameSeedGivesTheSameMediumBothFamilies) {
    // Each family writes into its own base folder, f1 or f2, so the two runs cannot mix files.
    for (int family : {1, 2}) {
        SCOPED_TRACE(family);
        const QString base = kel_test::ProgramFolder() + "/f" + QString::number(family);
        std::string error;
        // a and b share seed 7 and must match byte for byte; c differs from them only by seed 8,
        // and must differ.
        recmedia::MediaSpec a = SmallSpec(base + "/a", 7), b = SmallSpec(base + "/b", 7), c = SmallSpec(base + "/c", 8);
        a.family = b.family = c.family = family;
        recmedia::MediumInfo info;
        ASSERT_TRUE(recmedia::WriteMedium(a, &info, &error)) << error;
        // b and c use the overload without MediumInfo, so only a's counts are checked.
        ASSERT_TRUE(recmedia::WriteMedium(b, &error)) << error;
        ASSERT_TRUE(recmedia::WriteMedium(c, &error)) << error;
        const auto sa = Snapshot(base + "/a"), sb = Snapshot(base + "/b"), sc = Snapshot(base + "/c");
        EXPECT_EQ(info.recordings.size(), 8u);
        EXPECT_GT(info.pictures, 0u);
        EXPECT_GT(info.vehicleSamples, 0u);
        EXPECT_TRUE(sa.count("QORWS") && sa.count("devlog.qrl") && sa.count("events.qre") && sa.count("index00p.bin") &&
                    sa.count("vehinfo1.veh") && sa.count("vehseg2.veh"));
        // QORAUTO.QAM is expected on a family 1 medium and absent from a family 2 one.
        EXPECT_EQ(sa.count("QORAUTO.QAM"), family == 1 ? 1u : 0u);
        // The maps compare both the set of relative paths and every file's bytes.
        EXPECT_TRUE(sa == sb);
        EXPECT_FALSE(sa == sc);
    }
}

// Besides one picture per recording, every other driver-behaviour alarm
// gets a picture of its own inside its span.
TEST(MediaGen, AlarmsGetPicturesInsideTheirSpans) {
    recmedia::MediaSpec spec = SmallSpec(kel_test::ProgramFolder() + "/alarms", 3);
    // Thirty-second recordings, four a day, over SmallSpec's two days and two channels, give 16
    // recordings.
    spec.seconds = 30;
    spec.perDay = 4;
    recmedia::MediumInfo info;
    std::string error;
    ASSERT_TRUE(recmedia::WriteMedium(spec, &info, &error)) << error;
    size_t behaviour = 0, own = 0;
    for (const merrowfen_disk::EventEntry& e : info.events) {
        if (e.majorType != HD_EXTRA_MAJOR_DRIVER_BEHAVIOR) continue;
        // An alarm must last at least one second, or a picture at start + 1 could not lie inside
        // it.
        ASSERT_LT(e.start, e.end);
        // A picture at e.start + 1 lies inside [start, end]; it is the
        // recording's own picture when the alarm starts with the recording.
        bool recordingShot = false;
        for (const auto& r : info.recordings)
            recordingShot = recordingShot || (r.channel == e.channel && r.start == e.start);
        // Alarms 0, 2, 4 and so on get an own picture, unless a recording on that channel starts
        // with the alarm; with four alarms where alarm 2 starts with a recording, only alarm 0
        // counts.
        if (behaviour++ % 2 == 0 && !recordingShot) ++own;
    }
    ASSERT_GT(behaviour, 0u);
    ASSERT_GT(own, 0u);
    // Hence the total: one picture per recording, plus one for each alarm counted as own.
    EXPECT_EQ(info.pictures, info.recordings.size() + own);
}

TEST(MediaGen, RefusesBadSpecs) {
    struct Case {
        const char* what;
        void (*change)(recmedia::MediaSpec&);
    };
    // Each case breaks exactly one field of an otherwise valid spec; the date case names a day
    // that February does not have.
    const Case cases[] = {
        {"family", [](recmedia::MediaSpec& s) { s.family = 3; }},
        {"channels", [](recmedia::MediaSpec& s) { s.channels = 0; }},
        {"date", [](recmedia::MediaSpec& s) { s.startDate = "2024-02-30"; }},
        {"seconds", [](recmedia::MediaSpec& s) { s.seconds = 0; }},
        {"no folder", [](recmedia::MediaSpec& s) { s.outDir.clear(); }},
        {"picture layout 3", [](recmedia::MediaSpec& s) { s.picVersion = 3; }},
        {"picture layout 0", [](recmedia::MediaSpec& s) { s.picVersion = 0; }},
        {"gap", [](recmedia::MediaSpec& s) { s.gap = 2147483647; }},
        {"first second", [](recmedia::MediaSpec& s) { s.firstSecond = 86400; }},
        {"JPEG size", [](recmedia::MediaSpec& s) { s.pictureWidth = 0; }},
        {"drive letter", [](recmedia::MediaSpec& s) { s.driveTable = "t.txt"; s.letter = '1'; }},
        {"drive number", [](recmedia::MediaSpec& s) { s.driveTable = "t.txt"; s.physicalDrive = -1; }},
    };
    for (const Case& c : cases) {
        // Every case uses the same folder x; since none may write anything, each one starts
        // without it.
        recmedia::MediaSpec spec = SmallSpec(kel_test::ProgramFolder() + "/x", 1);
        c.change(spec);
        std::string error;
        EXPECT_FALSE(recmedia::WriteMedium(spec, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_FALSE(QDir(kel_test::ProgramFolder() + "/x").exists()) << c.what;  // refused before writing
    }
}

// Every numeric option is checked: a value out of range or not a number is
// refused with a message naming it, and nothing is written.
TEST(MediaGen, CommandLineRefusesValuesOutOfRange) {
    struct Case {
        QStringList args;
        const char* says;
    };
    // Each case gives the extra arguments and a piece of text that standard error must contain.
    const Case cases[] = {
        {{"--pic-version", "3"}, "picture-index layout must be 1 or 2"},
        {{"--family", "0"}, "family must be 1 or 2"},
        {{"--channels", "65"}, "channels must be 1..64"},
        {{"--days", "0"}, "days must be 1..3660"},
        {{"--per-day", "-1"}, "recordings per day must be 0..86400"},
        {{"--seconds", "86400"}, "seconds must be 1..86399"},
        {{"--first-second", "-5"}, "first second must be 0..86399"},
        {{"--gap", "99999999"}, "gap must be 0..86399"},
        {{"--size", "8x8"}, "picture size must be"},
        {{"--size", "352x288junk"}, "bad value for --size"},
        {{"--picture-size", "5000x10"}, "size of the JPEG pictures must be"},
        {{"--drive-table", "t.txt", "--drive", "100"}, "physical drive number must be 0..99"},
        {{"--seed", "-1"}, "bad value for --seed"},
        {{"--channels", "99999999999"}, "bad value for --channels"},
        {{"--letter", "7"}, "bad value for --letter"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--days"}, "--days needs a value"},
    };
    // The tool is taken from the build tree's bin folder, found through KEL_BINARY_DIR.
    const QString exe = kel_test::BinaryDir() + "/bin/kel-mediagen";
    for (const Case& c : cases) {
        const QString out = kel_test::ProgramFolder() + "/refused";
        QProcess p;
        // Run in the program folder, so a relative drive table such as t.txt would land there.
        p.setWorkingDirectory(kel_test::ProgramFolder());
        // --out and --fast are valid and come first, so the case's own arguments are the only
        // thing wrong.
        p.start(exe, QStringList{"--out", out, "--fast"} + c.args);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        // Any exit code other than 0 passes here; the exact code for a bad value is checked in the
        // next test.
        EXPECT_NE(p.exitCode(), 0) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(c.says)) << c.args.join(' ').toStdString() << ": " << err.toStdString();
        EXPECT_FALSE(QDir(out).exists()) << c.args.join(' ').toStdString();
    }
}

TEST(MediaGen, CommandLineWritesMediumAndDriveTable) {
    const QString exe = kel_test::BinaryDir() + "/bin/kel-mediagen";
    const QString out = kel_test::ProgramFolder() + "/m";
    const QString table = kel_test::ProgramFolder() + "/drives.txt";
    QProcess p;
    // Three channels, one day, two recordings a day: 3 * 1 * 2 = 6 recordings, the count the
    // search below must find.
    p.start(exe, {"--out", out, "--family", "2", "--channels", "3", "--days", "1", "--per-day", "2", "--seconds", "3",
                  "--start", "2023-12-31", "--seed", "5", "--fast", "--pic-version", "2", "--drive-table", table,
                  "--letter", "H", "--drive", "4"});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The day folder is named after --start, so 2023-12-31 gives record/20231231.
    EXPECT_TRUE(QFile::exists(out + "/record/20231231/index.qri"));

    // The table written by the tool is named and read again, so the letter H and physical drive 4
    // resolve to the medium.
    kel_test::ScopedEnv env("KEL_DRIVES", table.toStdString());
    wincompat::ReloadDriveTable();
    // Both paths are made canonical, so separators and symbolic links do not affect the
    // comparison.
    EXPECT_EQ(QDir(QString::fromStdString(wincompat::MapPath("H:\\"))).canonicalPath(), QDir(out).canonicalPath());
    EXPECT_EQ(HD_GetDiskVersion("H:"), 2);
    const HD_FILE_TIME s{2023, 12, 31, 0, 0, 0}, e{2023, 12, 31, 23, 59, 59};
    // Searched through the physical drive number given by --drive, over the whole of 31 December.
    const int h = HD_FILE_FindFile("\\\\.\\PHYSICALDRIVE4", -1, HD_FILE_TYPE_ALL, &s, &e);
    ASSERT_GE(h, 0);
    HD_FIND_FILE_RECORD r;
    int n = 0;
    while (HD_FILE_FindNextFile(h, &r)) ++n;
    EXPECT_EQ(n, 6);
    HD_FILE_FindClose(h);

    QProcess bad;
    bad.start(exe, {"--out", out, "--channels", "many"});
    ASSERT_TRUE(bad.waitForFinished(60000));
    // A word where a number belongs exits with 2, while a failed write in AFailedWriteSaysWhy
    // exits with 1.
    EXPECT_EQ(bad.exitCode(), 2);
}

// Small decodable media of either family.
recmedia::MediaSpec CardSpec(const std::string& out, int family) {
    recmedia::MediaSpec spec;
    spec.outDir = out;
    spec.family = family;
    spec.channels = 2;
    spec.perDay = 2;
    spec.seconds = 2;
    spec.width = 176;
    spec.height = 144;
    spec.pictureWidth = 32;
    spec.pictureHeight = 32;
    return spec;
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A missing file gives an empty string, which then fails the decode checks.
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// What a recording read back holds: every picture decodes.
void ExpectDecodes(const std::string& bytes, int frames, const std::string& what) {
    // The bytes are first copied to a file, since the probe reads from a path; the copy is
    // overwritten for each recording.
    const std::string copy = kel_test::ProgramFolder().toStdString() + "/read back.qar";
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
    const kel_test::Mp4Probe probe = kel_test::ProbeMp4(copy, true, true);
    EXPECT_TRUE(probe.opened) << what;
    EXPECT_EQ(probe.decodedFrames, frames) << what;
    EXPECT_EQ(probe.decodeErrors, 0) << what;
}

// Writes a small medium of `family` onto `root` and reads it back through
// the libraries: every recording listed, read whole and decoded.
void WriteAndReadBack(const std::string& root, int family) {
    recmedia::MediumInfo info;
    std::string error;
    ASSERT_TRUE(recmedia::WriteMedium(CardSpec(root, family), &info, &error)) << error;
    ASSERT_EQ(info.recordings.size(), 4u);
    // Two seconds of 25 frames each: the number of frames that every recording must decode to.
    const int frames = 2 * 25;

    // The hard-disk file library lists both families.
    const HD_FILE_TIME s = recmedia::ToHdTime(info.firstDay), e = recmedia::ToHdTime(info.firstDay + 86399);
    const int find = HD_FILE_FindFile(root.c_str(), -1, HD_FILE_TYPE_ALL, &s, &e);
    ASSERT_GE(find, 0) << HD_FILE_GetLastError();
    HD_FIND_FILE_RECORD r;
    size_t found = 0;
    while (HD_FILE_FindNextFile(find, &r)) ++found;
    HD_FILE_FindClose(find);
    EXPECT_EQ(found, info.recordings.size());

    // Family 2 recordings are read straight from their files; family 1 ones go through the record
    // storage library below.
    if (family == 2) {
        for (const recmedia::PlannedRecording& p : info.recordings)
            ExpectDecodes(ReadAll(root + "/" + p.relPath), frames, p.relPath);
        return;
    }
    // The record storage library knows the card and reads every
    // recording through its record names.
    ASSERT_EQ(storage_type_judge(root.c_str()), STORAGE_TYPE_QORAUTO);
    const int media = storage_init(root.c_str());
    ASSERT_GE(media, 0);
    size_t read = 0;
    for (uint32_t channel : {1u, 2u}) {
        StorageSearchRecord cond{};
        cond.media = media;
        cond.channel = channel;
        // The storage library's time fields are copied one by one from the same day span as the
        // file search.
        cond.start = STORAGE_TIME{s.year, s.month, s.day, s.hour, s.minute, s.second};
        cond.end = STORAGE_TIME{e.year, e.month, e.day, e.hour, e.minute, e.second};
        STORAGE_LIST_HANDLE list = storage_record_list_create(&cond);
        ASSERT_NE(list, nullptr);
        StorageRecordEntry entry;
        // dequeue returns 0 for as long as entries remain.
        while (storage_record_list_dequeue(list, &entry) == 0) {
            const int record = storage_record_open(entry.name);
            // A record handle must be above 0, unlike the find and media handles, which may be 0.
            ASSERT_GT(record, 0) << entry.name;
            std::string bytes;
            char buffer[8192];
            int got;
            while ((got = storage_record_read(record, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(got));
            storage_record_close(record);
            // The bytes read must match the size that the list gave for the entry.
            EXPECT_EQ(bytes.size(), entry.fileSize) << entry.name;
            ExpectDecodes(bytes, frames, entry.name);
            ++read;
        }
        storage_record_list_release(list);
    }
    // Together, the two channels' lists must give every planned recording.
    EXPECT_EQ(read, info.recordings.size());
    storage_deinit(media);
}

// A memory card's FAT or exFAT file system takes names that differ only in
// case for the same name. Both families are written onto such a card and
// read back.
TEST(MediaGen, BothFamiliesOnAMemoryCard) {
    const struct {
        const char* what;
        kel_test::ScopedMount (*mount)(const std::string&, unsigned long);
    } systems[] = {{"FAT", &kel_test::ScopedMount::FuseFat}, {"exFAT", &kel_test::ScopedMount::FuseExfat}};
    int n = 0;
    std::string skipped;
    for (const auto& system : systems) {
        for (int family : {1, 2}) {
            SCOPED_TRACE(std::string(system.what) + ", family " + std::to_string(family));
            kel_test::ScopedMount card =
                system.mount((kel_test::ProgramFolder() + "/card" + QString::number(n++)).toStdString(), 32ul << 20);
            if (!card.ok()) {
                skipped += std::string(system.what) + ": " + card.why() + "\n";
                // A failed mount skips the rest of that file system's families; the other file
                // system is still tried.
                break;
            }
            // An ASSERT that fails inside the helper returns from the helper only, so the loop
            // goes on with the next family.
            WriteAndReadBack(card.path(), family);
        }
    }
    // A machine that cannot mount such a card skips it, and says why.
    if (!skipped.empty()) GTEST_SKIP() << "no card to write to:\n" << skipped;
}

// A write that fails says which file or folder and why.
TEST(MediaGen, AFailedWriteSaysWhy) {
    const std::string base = kel_test::ProgramFolder().toStdString() + "/why";
    QDir().mkpath(QString::fromStdString(base));
    struct Case {
        const char* what;
        int family;
        std::string out;
        std::string blocked;   // an entry made first below `out`, a file
        std::string says;
        unsigned long tmpfsBytes;   // > 0: `out` is a memory file system this small
    };
    // 300 characters is longer than a single name the file system takes, so the message ends in
    // ENAMETOOLONG's text; the full card is a 96 KiB memory file system.
    const Case cases[] = {
        {"a file where the data folder goes", 1, base + "/q1", "qorauto",
         base + "/q1/qorauto: a file of that name is there", 0},
        {"a file where a day folder goes", 2, base + "/q2", "record",
         base + "/q2/record: a file of that name is there", 0},
        {"a folder name longer than the file system takes", 2, base + "/" + std::string(300, 'n'), "",
         "cannot create the folder " + base + "/" + std::string(300, 'n') + ": " + std::strerror(ENAMETOOLONG), 0},
        {"a full card", 1, base + "/full", "", std::string(": ") + std::strerror(ENOSPC), 96 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<kel_test::ScopedMount> small;
        if (c.tmpfsBytes) {
            // The mount lives until the end of this iteration, so it is unmounted before the next
            // case begins.
            small.reset(new kel_test::ScopedMount(kel_test::ScopedMount::Tmpfs(c.out, c.tmpfsBytes)));
            if (!small->ok()) {
                // A machine that cannot mount skips only this case, with a printed line rather
                // than a failure.
                std::printf("skipped \"%s\": %s\n", c.what, small->why().c_str());
                continue;
            }
        }
        if (!c.blocked.empty()) {
            QDir().mkpath(QString::fromStdString(c.out));
            // A one-byte file takes the name that the writer needs for a folder.
            std::ofstream(c.out + "/" + c.blocked) << "x";
        }
        recmedia::MediaSpec spec = CardSpec(c.out, c.family);
        std::string error;
        EXPECT_FALSE(recmedia::WriteMedium(spec, &error));
        // Only part of the message is matched; for the full card it is just ": " and the ENOSPC
        // text, since the name of the file that ran out of room is not fixed.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // The command line prints it.
    const std::string out = base + "/cli";
    QDir().mkpath(QString::fromStdString(out));
    // The same blocking file as the first case, this time for the command line.
    std::ofstream(out + "/qorauto") << "x";
    QProcess p;
    p.start(kel_test::BinaryDir() + "/bin/kel-mediagen",
            {"--out", QString::fromStdString(out), "--family", "1", "--channels", "1", "--per-day", "1", "--seconds",
             "2", "--size", "176x144"});
    ASSERT_TRUE(p.waitForFinished(120000));
    // Exit code 1 for a write that fails, where a bad value gives 2.
    EXPECT_EQ(p.exitCode(), 1);
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(err.contains(QByteArray::fromStdString("kel-mediagen: cannot create the folder " + out +
                                                        "/qorauto: a file of that name is there")))
        << err.toStdString();
}

}  // namespace
