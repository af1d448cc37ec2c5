// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "storage/RecordTypes.h"
#include "storage/TimeLineResume.h"
#include "recstream/recstream.h"
#include "kel_test/same_record.h"
#include "kel_test/test_support.h"

using APT_QMR::CChannel;
using APT_QMR::CSingleFile;

namespace {

uint32_t Local(int y, int mo, int d, int h, int mi, int s) {
    return static_cast<uint32_t>(QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch());
}

const char kFileXml[] =
    "<CSingleFile><FileName>F1</FileName><FileSize>1048576</FileSize><StartTime>2024-03-01 08:00:00</StartTime>"
    "<EndTime>2024-03-01 08:30:00</EndTime><DeviceName>D1</DeviceName><ChannelNumber>2</ChannelNumber>"
    "<FileType>0</FileType><DiskName>E:\\</DiskName><SubType>0</SubType><EnforceMode>0</EnforceMode>"
    "<SubFileType>0</SubFileType><SearchStartTime>2024-03-01 08:00:00</SearchStartTime>"
    "<SearchEndTime>2024-03-01 08:30:00</SearchEndTime></CSingleFile>";

CSingleFile ExampleFile() {
    CSingleFile f("F1", "E:\\", 1048576, Local(2024, 3, 1, 8, 0, 0), Local(2024, 3, 1, 8, 30, 0), 0, "D1", 2);
    f.SearchEndTime = f.EndTime;
    return f;
}

using kel_test::ExpectSameFile;

// ---- worked examples -----------------------------------------------------------

TEST(RecordXml, ChannelExampleByteForByte) {
    CChannel c;
    c.SetChannelNumber(3);
    c.SetDevice("D1");
    c.SetRbs(true);
    EXPECT_EQ(c.toXml(),
              "<CChannel><ChannelNumber>3</ChannelNumber><StrDevice>D1</StrDevice><Rbs>1</Rbs></CChannel>");
}

TEST(RecordXml, FileExampleByteForByte) { EXPECT_EQ(ExampleFile().toXml(), QString(kFileXml)); }

TEST(RecordXml, ChannelFilesExampleByteForByte) {
    CSingleFile file = ExampleFile();
    ChannelFiles cf;
    cf.DiskName = "E:\\";
    cf.DeviceName = "D1";
    cf.ChannelInfo.SetChannelNumber(2);
    cf.ChannelInfo.SetDevice("D1");
    cf.StartTime = QDate(2024, 3, 1);
    cf.EndTime = QDate(2024, 3, 1);
    cf.SingleFileList.push_back(&file);
    EXPECT_EQ(cf.ToXml(),
              QString("<PlaybackFilesOfChannel><DiskName>E:\\</DiskName><DeviceName>D1</DeviceName><ChannelInfo>"
                      "<CChannel><ChannelNumber>2</ChannelNumber><StrDevice>D1</StrDevice><Rbs>0</Rbs></CChannel>"
                      "</ChannelInfo><StartTime>2024-03-01</StartTime><EndTime>2024-03-01</EndTime><SingleFileList>") +
                  kFileXml + "</SingleFileList></PlaybackFilesOfChannel>");
}

TEST(RecordXml, ExampleTimesAreRecorderTimes) {
    kel_test::ScopedTimeZone tz("Europe/Berlin");
    CSingleFile f;
    f.fromXml(kFileXml);
    EXPECT_EQ(f.StartTime, 1709280000u);  // 2024-03-01 08:00:00 of the recorder's clock
    EXPECT_EQ(f.toXml(), QString(kFileXml));
}

// ---- channel -----------------------------------------------------------------

TEST(RecordXml, ChannelDefaultsRoundTrip) {
    CChannel c;
    EXPECT_EQ(c.toXml(), "<CChannel><ChannelNumber>-1</ChannelNumber><StrDevice></StrDevice><Rbs>0</Rbs></CChannel>");
    CChannel back;
    back.SetChannelNumber(7);
    back.SetDevice("x");
    back.SetRbs(true);
    back.fromXml(c.toXml());
    EXPECT_EQ(back.GetChannelNumber(), -1);
    EXPECT_EQ(back.GetDevice(), "");
    EXPECT_FALSE(back.GetRbs());
    EXPECT_FALSE(back.IsNull());
}

TEST(RecordXml, ChannelRbsAnyNonZeroIsTrue) {
    CChannel c;
    c.fromXml("<CChannel><ChannelNumber>4</ChannelNumber><StrDevice>d</StrDevice><Rbs>2</Rbs></CChannel>");
    EXPECT_TRUE(c.GetRbs());
    EXPECT_EQ(c.GetChannelNumber(), 4);
}

TEST(RecordXml, ChannelReadsFieldsNestedInChannelInfo) {
    CChannel c;
    c.fromXml("<ChannelInfo><CChannel><ChannelNumber>3</ChannelNumber><StrDevice>D1</StrDevice><Rbs>1</Rbs>"
              "</CChannel></ChannelInfo>");
    EXPECT_EQ(c.GetChannelNumber(), 3);
    EXPECT_EQ(c.GetDevice(), "D1");
    EXPECT_TRUE(c.GetRbs());
}

TEST(RecordXml, UnloadableTextLeavesRecordsUnchanged) {
    CChannel c;
    c.SetChannelNumber(5);
    c.fromXml("<CChannel><ChannelNumber>1</ChannelNumber>");
    EXPECT_EQ(c.GetChannelNumber(), 5);

    CSingleFile f = ExampleFile();
    f.fromXml("not xml");
    ExpectSameFile(f, ExampleFile());

    ChannelFiles cf;
    cf.DiskName = "keep";
    CSingleFile* p = &f;
    cf.SingleFileList.push_back(p);
    cf.FromXml("<PlaybackFilesOfChannel>");
    EXPECT_EQ(cf.DiskName, "keep");
    ASSERT_EQ(cf.SingleFileList.size(), 1u);
    EXPECT_EQ(cf.SingleFileList[0], p);
}

// ---- round trips -------------------------------------------------------------------

struct NameCase {
    const char* label;
    std::string text;
};

class RecordNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(RecordNames, FileAndChannelRoundTrip) {
    const std::string& name = GetParam().text;
    CSingleFile f(name, name + "/disk", 77, 1000, 2000, 3, name + "-dev", 9);
    f.SubType = 4;
    f.EnforceMode = 1;
    f.SubFileType = 0x200000;
    f.SearchEndTime = 2500;
    CSingleFile back;
    back.fromXml(f.toXml());
    ExpectSameFile(back, f);

    ChannelFiles cf;
    cf.DiskName = QString::fromStdString(name);
    cf.DeviceName = QString::fromStdString(name + "!");
    cf.ChannelInfo.SetChannelNumber(1);
    cf.ChannelInfo.SetDevice(QString::fromStdString(name));
    cf.StartTime = QDate(2024, 2, 28);
    cf.EndTime = QDate(2024, 2, 29);
    cf.SingleFileList = {&f, nullptr, &f};

    ChannelFiles r;
    r.FromXml(cf.ToXml());
    EXPECT_EQ(r.DiskName, cf.DiskName);
    EXPECT_EQ(r.DeviceName, cf.DeviceName);
    EXPECT_EQ(r.ChannelInfo.GetChannelNumber(), 1);
    EXPECT_EQ(r.ChannelInfo.GetDevice(), cf.ChannelInfo.GetDevice());
    EXPECT_EQ(r.StartTime, cf.StartTime);
    EXPECT_EQ(r.EndTime, cf.EndTime);
    ASSERT_EQ(r.SingleFileList.size(), 2u);  // the null entry is not written
    for (CSingleFile* p : r.SingleFileList) {
        ExpectSameFile(*p, f);
        delete p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, RecordNames,
    ::testing::Values(NameCase{"plain", "ch01_20240301.dat"}, NameCase{"ampersand", "a&b&amp;c"},
                      NameCase{"brackets", "<CSingleFile>x</FileName>"}, NameCase{"quotes", "it's \"q\""},
                      NameCase{"cdataEnd", "]]>"}, NameCase{"backslashes", "E:\\rec\\f 1.mp4"},
                      NameCase{"nonAscii", "Fahrt \xC3\xBC\xC3\x9F \xE8\xBD\xA6\xE8\xBE\x86"}),
    [](const ::testing::TestParamInfo<NameCase>& i) { return std::string(i.param.label); });

TEST(RecordXml, MissingFieldsReadAsDefaults) {
    CSingleFile f = ExampleFile();
    f.fromXml("<CSingleFile><FileName>x</FileName><StartTime>2024-03-01 08:00:00</StartTime>"
              "<EndTime>bad</EndTime><FileSize>abc</FileSize></CSingleFile>");
    EXPECT_EQ(f.FileName, "x");
    EXPECT_EQ(f.StartTime, Local(2024, 3, 1, 8, 0, 0));
    EXPECT_EQ(f.EndTime, 4294967295u);
    EXPECT_EQ(f.SearchEndTime, 4294967295u);
    EXPECT_EQ(f.SearchStartTime, 4294967295u);
    EXPECT_EQ(f.FileSize, 0u);
    EXPECT_EQ(f.ChannelNumber, 0);
    EXPECT_EQ(f.DeviceName, "");
}

// Times are the recorder's clock readings, whatever this machine's time
// zone: the hour a daylight-saving change here skips or repeats is read as
// any other (the batch downloader lists its recordings); anything that is no
// reading, or not in the written form, is refused.
TEST(RecordXml, TimesAreClockReadingsInAnyZone) {
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    auto utc = [](int y, int mo, int d, int h, int mi, int s) {
        return uint32_t(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch());
    };
    const struct {
        const char* text;
        uint32_t seconds;
    } cases[] = {
        {"2024-03-01 08:00:00", utc(2024, 3, 1, 8, 0, 0)},
        {"1970-01-01 00:00:00", 0},
        {"1970-01-01 01:00:00", 3600},
        {"2106-02-07 06:28:14", 0xFFFFFFFEu},
        {"2106-02-07 06:28:15", kNone},   // the value that means no time
        {"2038-01-19 03:14:08", 2147483648u},
        {"2024-02-29 12:00:00", utc(2024, 2, 29, 12, 0, 0)},
        {"2023-02-29 12:00:00", kNone},
        {"2024-03-31 01:59:59", utc(2024, 3, 31, 1, 59, 59)},
        {"2024-03-31 02:00:00", utc(2024, 3, 31, 2, 0, 0)},
        {"2024-03-31 02:59:59", utc(2024, 3, 31, 2, 59, 59)},
        {"2024-03-31 03:00:00", utc(2024, 3, 31, 3, 0, 0)},
        {"2024-10-27 01:59:59", utc(2024, 10, 27, 1, 59, 59)},
        {"2024-10-27 02:00:00", utc(2024, 10, 27, 2, 0, 0)},
        {"2024-10-27 02:59:59", utc(2024, 10, 27, 2, 59, 59)},
        {"2024-10-27 03:00:00", utc(2024, 10, 27, 3, 0, 0)},
        {"2024-12-01 24:00:00", kNone},
        {"2024-12-01 23:60:00", kNone},
        {"2024-12-01 23:59:60", kNone},
        {"2024-13-01 00:00:00", kNone},
        {"0000-01-01 00:00:00", kNone},
        {" 2024-03-01 08:00:00", kNone},
        {"2024-03-01T08:00:00", kNone},
        {"2024/03/01 08:00:00", kNone},
        {"2024-03-01 08:00", kNone},
        {"", kNone},
    };
    for (const char* zone : {"UTC", "Europe/Berlin", "Australia/Lord_Howe", "America/St_Johns"}) {
        kel_test::ScopedTimeZone tz(zone);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(zone) + " '" + c.text + "'");
            CSingleFile f;
            f.fromXml(QStringLiteral("<CSingleFile><StartTime>%1</StartTime><SearchStartTime>%1</SearchStartTime>"
                                     "<SearchEndTime>2024-03-01 08:00:00</SearchEndTime><EndTime>%1</EndTime>"
                                     "</CSingleFile>").arg(QString::fromUtf8(c.text)));
            EXPECT_EQ(f.StartTime, c.seconds);
            EXPECT_EQ(f.EndTime, c.seconds);
            EXPECT_EQ(f.SearchStartTime, c.seconds);
            EXPECT_EQ(f.SearchEndTime, utc(2024, 3, 1, 8, 0, 0));
            // Written back as read.
            if (c.seconds != kNone) {
                EXPECT_TRUE(f.toXml().contains(QString("<StartTime>%1</StartTime>").arg(c.text)));
            }
        }
    }
}

TEST(RecordXml, EmptyListAndNullDates) {
    ChannelFiles cf;
    QString xml = cf.ToXml();
    EXPECT_TRUE(xml.contains("<StartTime></StartTime><EndTime></EndTime><SingleFileList></SingleFileList>"));
    ChannelFiles r;
    r.StartTime = QDate(2020, 1, 1);
    r.FromXml(xml);
    EXPECT_TRUE(r.StartTime.isNull());
    EXPECT_TRUE(r.SingleFileList.empty());
    EXPECT_EQ(r.ChannelInfo.GetChannelNumber(), -1);
}

TEST(RecordXml, SecondReadingReplacesList) {
    CSingleFile a = ExampleFile();
    ChannelFiles one;
    one.SingleFileList = {&a};
    ChannelFiles two;
    two.SingleFileList = {&a, &a};

    ChannelFiles r;
    r.FromXml(two.ToXml());
    std::vector<std::unique_ptr<CSingleFile>> owned;
    for (CSingleFile* p : r.SingleFileList) owned.emplace_back(p);
    r.FromXml(one.ToXml());
    ASSERT_EQ(r.SingleFileList.size(), 1u);
    owned.emplace_back(r.SingleFileList[0]);
    EXPECT_EQ(owned.size(), 3u);
}

TEST(RecordXml, CloneKeepsWholeFileTimes) {
    CSingleFile f = ExampleFile();
    f.SearchEndTime = f.EndTime + 60;
    f.SubType = 3;
    f.EnforceMode = 1;
    f.SubFileType = 64;
    std::unique_ptr<CSingleFile> c(f.clone(static_cast<int>(f.StartTime) + 100, -1));
    EXPECT_EQ(c->StartTime, f.StartTime + 100);
    EXPECT_EQ(c->EndTime, f.EndTime);
    EXPECT_EQ(c->SearchStartTime, f.SearchStartTime);
    EXPECT_EQ(c->SearchEndTime, f.SearchEndTime);
    EXPECT_EQ(c->GetSubType(), 3);
    EXPECT_EQ(c->GetEnforceMode(), 1u);
    EXPECT_EQ(c->GetSubFileType(), 64);
    EXPECT_EQ(c->GetDeviceName(), "D1");
    std::unique_ptr<CSingleFile> d(f.clone(5, 6));
    EXPECT_EQ(d->EndTime, 6u);
}

TEST(RecordXml, ValueConstructorSetsSearchStart) {
    CSingleFile f("n", "d", 1, 10, 20, 5, "dev", 3);
    EXPECT_EQ(f.SearchStartTime, 10u);
    EXPECT_EQ(f.SearchEndTime, 0u);
    EXPECT_EQ(f.FileType, 5);
    EXPECT_EQ(f.SubType, 0);
}

TEST(RecordXml, RefillMakesWhatTheConstructorMakes) {
    // A record of another search, every field set, refilled with a name
    // longer and one shorter than its own: as new, whatever it held.
    const std::string longName(70, 'n');
    for (const std::string& name : {longName, std::string("n.qrv")}) {
        SCOPED_TRACE(name.size());
        CSingleFile used = ExampleFile();
        used.SearchEndTime = used.EndTime + 60;
        used.SubType = 3;
        used.EnforceMode = 1;
        used.SubFileType = 64;
        used.refill(name.data(), name.size(), "E:\\", 1, 10, 20, 5, 3);
        ExpectSameFile(used, CSingleFile(name, "E:\\", 1, 10, 20, 5, std::string(), 3));
    }
}

// ---- time lookup -----------------------------------------------------------------

struct LookupCase {
    int t;
    bool found;
    int index;
    int time;
    bool inFiles;
};

void PrintTo(const LookupCase& c, std::ostream* out) {
    *out << "t=" << c.t << " found=" << c.found << " index=" << c.index << " time=" << c.time
         << " inFiles=" << c.inFiles;
}

class TimeLookup : public ::testing::TestWithParam<LookupCase> {};

// Records give whole seconds, both ends included: StartTime is the second of
// the first picture, EndTime that of the last, which the file holds.
TEST_P(TimeLookup, FindFileAtTimeAndIsTimeInFiles) {
    CSingleFile a("a", "", 0, 100, 200, 0, "", 1);
    CSingleFile b("b", "", 0, 300, 400, 0, "", 1);
    CSingleFile c("c", "", 0, 400, 450, 0, "", 1);   // begins in the second b ends in
    CSingleFile d("d", "", 0, 451, 500, 0, "", 1);   // begins in the second after c's last
    CSingleFile e("e", "", 0, 600, 600, 0, "", 1);   // shorter than a second
    std::vector<CSingleFile*> files = {&a, nullptr, &b, &c, &d, &e, nullptr};
    const LookupCase& k = GetParam();
    FilePosition pos{5, 5};
    EXPECT_EQ(FindFileAtTime(pos, files, k.t), k.found);
    EXPECT_EQ(pos.index, k.index);
    EXPECT_EQ(pos.time, k.time);
    EXPECT_EQ(IsTimeInFiles(files, k.t), k.inFiles);
}

INSTANTIATE_TEST_SUITE_P(Table, TimeLookup,
                         ::testing::Values(LookupCase{50, true, 0, 100, false},    // before the first file
                                           LookupCase{100, true, 0, 100, true},    // its first second
                                           LookupCase{150, true, 0, 150, true},    // inside
                                           LookupCase{200, true, 0, 200, true},    // its last second
                                           LookupCase{201, true, 2, 300, false},   // in the gap: next file
                                           LookupCase{299, true, 2, 300, false},   // gap's last second
                                           LookupCase{300, true, 2, 300, true},    // next file's first
                                           LookupCase{400, true, 2, 400, true},    // met in one second: the earlier
                                           LookupCase{401, true, 3, 401, true},    // after it: the later
                                           LookupCase{450, true, 3, 450, true},    // last second before the next
                                           LookupCase{451, true, 4, 451, true},    // the next, not the earlier
                                           LookupCase{500, true, 4, 500, true},
                                           LookupCase{501, true, 5, 600, false},   // gap before the short one
                                           LookupCase{600, true, 5, 600, true},    // one-second recording
                                           LookupCase{601, false, -1, -1, false},  // after the last second
                                           LookupCase{5000, false, -1, -1, false}));

TEST(TimeLookup, EmptyAndNullOnlyLists) {
    FilePosition pos;
    EXPECT_FALSE(FindFileAtTime(pos, {}, 0));
    EXPECT_FALSE(FindFileAtTime(pos, {nullptr, nullptr}, 0));
    EXPECT_EQ(pos.index, -1);
    EXPECT_FALSE(IsTimeInFiles({nullptr}, 0));
}

// ---- one time line -------------------------------------------------------------

// Entries as "disk:start-end" (channel 1 unless "chN/" leads); the expected
// line as the kept spans, "-" where an entry adds nothing.
struct LineCase {
    const char* name;
    std::vector<std::string> entries;
    std::vector<std::string> line;
};

class TimeLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(TimeLine, EachMomentOnce) {
    const LineCase& c = GetParam();
    std::vector<std::unique_ptr<CSingleFile>> owned;
    std::vector<CSingleFile*> files;
    for (const std::string& e : c.entries) {
        if (e.empty()) {
            files.push_back(nullptr);
            continue;
        }
        int channel = 1, start = 0, end = 0;
        char disk[8] = {};
        const char* text = e.c_str();
        if (std::sscanf(text, "ch%d/", &channel) == 1) text = std::strchr(text, '/') + 1;
        ASSERT_EQ(std::sscanf(text, "%7[^:]:%d-%d", disk, &start, &end), 3) << e;
        owned.emplace_back(new CSingleFile(std::string(disk) + "/rec", disk, 1000, uint32_t(start), uint32_t(end), 0, "",
                                           channel));
        files.push_back(owned.back().get());
    }
    const std::vector<std::unique_ptr<CSingleFile>> line = OneTimeLine(files);
    ASSERT_EQ(line.size(), files.size());
    std::vector<std::string> got;
    for (size_t i = 0; i < line.size(); ++i) {
        if (!line[i]) {
            got.push_back("-");
            continue;
        }
        EXPECT_EQ(line[i]->FileName, files[i]->FileName);
        EXPECT_EQ(line[i]->SearchStartTime, files[i]->SearchStartTime);   // where the recording itself begins
        EXPECT_EQ(line[i]->EndTime, files[i]->EndTime);
        got.push_back(std::to_string(line[i]->StartTime) + "-" + std::to_string(line[i]->EndTime));
    }
    EXPECT_EQ(got, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimeLine,
    ::testing::Values(
        LineCase{"OneDisk", {"A:100-160", "A:160-220", "A:300-360"}, {"100-160", "160-220", "300-360"}},
        // The same recordings on two disks (mirrored recording): the first disk's.
        LineCase{"Mirrored", {"A:100-160", "B:100-160", "A:160-220", "B:160-220"}, {"100-160", "-", "160-220", "-"}},
        // A recorder that went on on its second disk.
        LineCase{"Consecutive", {"A:100-160", "A:160-220", "B:220-280", "B:280-340"},
                 {"100-160", "160-220", "220-280", "280-340"}},
        // Overlaps: the line stays on the disk it is on while that disk goes
        // on without a pause; the other adds only what follows.
        LineCase{"Overlapping", {"A:100-160", "B:130-190", "A:160-220", "B:190-250"},
                 {"100-160", "-", "160-220", "220-250"}},
        // Two disks whose clocks are 3 s apart: one disk throughout, the
        // other for its last seconds only.
        LineCase{"ClocksApart", {"D:0-19", "K:3-22", "D:20-39", "K:23-42", "D:40-59", "K:43-62"},
                 {"0-19", "-", "20-39", "-", "40-59", "59-62"}},
        // The disk the line is on pauses: the other fills the pause and the
        // line goes on there.
        LineCase{"OnePausing", {"A:100-160", "B:130-250", "A:200-260"}, {"100-160", "160-250", "250-260"}},
        // A longer recording that starts together with a shorter one is taken first.
        LineCase{"SameStart", {"A:100-130", "B:100-160"}, {"-", "100-160"}},
        // Out of order, with nulls: the result stays aligned with the list.
        LineCase{"Unsorted", {"B:160-220", "", "A:100-170"}, {"170-220", "-", "100-170"}},
        // Other channels never hide each other.
        LineCase{"Channels", {"ch1/A:100-160", "ch2/A:100-160", "ch1/B:100-160", "ch2/B:120-180"},
                 {"100-160", "100-160", "-", "160-180"}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// ---- one time line, frame by frame ------------------------------------------

// A recording of channel 1 at 25 frames a second: its first frame `firstMs`
// after second 1000, `frames` frames, a key frame every `keyEvery` frames
// from its first on.
struct FramedRecording {
    int firstMs;
    int frames;
    int keyEvery;
};
struct FrameLineCase {
    const char* name;
    std::vector<FramedRecording> recordings;   // in the order the search lists them
    // The frames the time line takes, as "recording:ms" runs "r:from-to"
    // (ms after second 1000, every 40 ms).
    std::vector<std::string> taken;
};

constexpr uint32_t kLineStart = 1000;
constexpr int kFrameMs = 40;

int64_t FrameMs(const FramedRecording& r, int frame) { return r.firstMs + int64_t(frame) * kFrameMs; }

class FrameLine : public ::testing::TestWithParam<FrameLineCase> {};

// The records a search gives (whole seconds, both ends included) go through
// OneTimeLine; each entry is read as a reader does, from the key frame at or
// before its first second, in blocks of any size, through the frame rule of
// the time line. What comes out holds each frame once, in time order: at a
// partial overlap, where two recordings meet inside one second, and where the
// later one's key frames lie apart from whole seconds (its frames up to its
// next key frame could not be decoded without those passed over).
TEST_P(FrameLine, EachFrameOnceInTimeOrder) {
    const FrameLineCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<std::unique_ptr<CSingleFile>> records;
    std::vector<CSingleFile*> list;
    std::vector<QByteArray> bytes;
    for (size_t i = 0; i < c.recordings.size(); ++i) {
        const FramedRecording& r = c.recordings[i];
        recstream::StreamHeader h = recstream::MakeHeader();
        h.channel = 1;
        h.width = 160;
        h.height = 120;
        h.frameRate = 25;
        h.startTime = kLineStart + static_cast<uint32_t>(r.firstMs / 1000);
        const std::string path = dir.filePath(QString("rec%1").arg(i)).toStdString();
        recstream::StreamWriter w;
        ASSERT_TRUE(w.Open(path, h));
        for (int f = 0; f < r.frames; ++f) {
            const std::vector<uint8_t> data(300, static_cast<uint8_t>(i * 50 + f));
            const uint64_t pts = static_cast<uint64_t>(FrameMs(r, f) - int64_t(r.firstMs / 1000) * 1000) * 90;
            ASSERT_TRUE(w.WriteVideo(pts, f % r.keyEvery == 0, data.data(), data.size()));
        }
        ASSERT_TRUE(w.Close());
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes.push_back(file.readAll());
        records.emplace_back(new CSingleFile(path, "D" + std::to_string(i), static_cast<uint32_t>(bytes.back().size()),
                                             kLineStart + static_cast<uint32_t>(FrameMs(r, 0) / 1000),
                                             kLineStart + static_cast<uint32_t>(FrameMs(r, r.frames - 1) / 1000), 0, "", 1));
        list.push_back(records.back().get());
    }
    const std::vector<std::unique_ptr<CSingleFile>> line = OneTimeLine(list);
    std::vector<size_t> order;
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i]) order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return line[a]->StartTime < line[b]->StartTime; });

    int64_t taken = timeline::kNothingTaken;
    std::vector<std::pair<size_t, int64_t>> frames;   // recording, ms after kLineStart
    for (size_t i : order) {
        const QByteArray& all = bytes[i];
        recstream::StreamHeader h;
        ASSERT_TRUE(recstream::ParseHeader(all.constData(), static_cast<size_t>(all.size()), &h));
        // From the key frame at or before the entry's first second.
        recstream::PacketScanner scan(h.startTime, false);
        scan.Feed(all.constData() + 40, static_cast<size_t>(all.size()) - 40);
        scan.Finish();
        recstream::Packet p;
        uint64_t from = 0;
        while (scan.Next(&p))
            if (p.kind == recstream::kPacketPack && timeline::StartsKeyFrame(p) &&
                int64_t(h.startTime) * 1000 + int64_t(p.scr / 90) <= int64_t(line[i]->StartTime) * 1000)
                from = p.offset;
        timeline::ResumeFilter filter;
        filter.Begin(h.startTime, taken);
        recstream::PacketScanner out(h.startTime, false);
        for (size_t at = 40 + static_cast<size_t>(from); at < static_cast<size_t>(all.size()); at += 1000) {
            size_t n = std::min<size_t>(1000, static_cast<size_t>(all.size()) - at);
            const uint8_t* passed = filter.Feed(reinterpret_cast<const uint8_t*>(all.constData()) + at, &n);
            if (n) out.Feed(passed, n);
        }
        out.Finish();
        while (out.Next(&p)) {
            if (p.kind != recstream::kPacketPack) continue;
            taken = timeline::PackTicks(h.startTime, p.scr);
            for (const recstream::Pes& pes : p.pes)
                if (pes.streamId == recstream::kStreamVideo && pes.hasPts)
                    frames.push_back({i, (int64_t(h.startTime) - kLineStart) * 1000 + int64_t(pes.pts / 90)});
        }
    }
    // As runs "recording:from-to".
    std::vector<std::string> runs;
    for (size_t k = 0; k < frames.size(); ++k) {
        const bool starts = k == 0 || frames[k].first != frames[k - 1].first || frames[k].second != frames[k - 1].second + kFrameMs;
        if (starts) runs.push_back(std::to_string(frames[k].first) + ":" + std::to_string(frames[k].second) + "-");
        const bool ends = k + 1 == frames.size() || frames[k + 1].first != frames[k].first ||
                          frames[k + 1].second != frames[k].second + kFrameMs;
        if (ends) runs.back() += std::to_string(frames[k].second);
    }
    EXPECT_EQ(runs, c.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrameLine,
    ::testing::Values(
        // Records 0-3 and 2-5: both hold seconds 2 and 3.
        FrameLineCase{"PartlyOverlapping", {{0, 100, 25}, {2000, 100, 25}}, {"0:0-3960", "1:4000-5960"}},
        // The same, the later one listed first.
        FrameLineCase{"PartlyOverlappingListedLater", {{2000, 100, 25}, {0, 100, 25}}, {"1:0-3960", "0:4000-5960"}},
        // The first ends at 3.48 s, the next begins at 3.52 s: records 0-3 and 3-6.
        FrameLineCase{"MeetInsideASecond", {{0, 88, 25}, {3520, 87, 25}}, {"0:0-3480", "1:3520-6960"}},
        // Consecutive and mirrored recordings, as before.
        FrameLineCase{"Consecutive", {{0, 100, 25}, {4000, 100, 25}}, {"0:0-3960", "1:4000-7960"}},
        FrameLineCase{"Mirrored", {{0, 100, 25}, {0, 100, 25}}, {"0:0-3960"}},
        // The later one's key frames at half seconds: after 3.96 s its next
        // key frame is at 4.5 s.
        FrameLineCase{"KeyFramesApartFromSeconds", {{0, 100, 25}, {1500, 100, 25}}, {"0:0-3960", "1:4500-5460"}}),
    [](const ::testing::TestParamInfo<FrameLineCase>& info) { return std::string(info.param.name); });

}  // namespace
