// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the hand-over files of the batch downloader: every record of a
// large hand-over, in file order, and clear refusals of damaged ones.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTextCodec>

#include "storage/HandOverFiles.h"
#include "ziraz/genericds.h"
#include "kel_test/test_support.h"

namespace {

// Tests the stream readers of the two hand-over files, ReadHandOverDisks and ReadHandOverChannels,
// by writing GB2312-encoded XML into the program folder and reading it back. One test checks that
// a large hand-over comes back complete and in file order. Another checks that damaged files are
// refused, with the path and the reason in the error and the outputs emptied. A third parses many
// layouts both with the ziraz::GenericDS tree and ChannelFiles::FromElement and with the stream
// reader, and requires every field to match. The last requires that no record at all is returned
// when a file breaks off after good records. Every document begins with kHead, whose declared
// encoding matches the bytes WriteGb2312 produces.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";

// Home has no trailing slash, so every path adds "/", and the error prefixes checked below are
// built the same way.
QString Home() { return kel_test::ProgramFolder(); }

bool WriteGb2312(const QString& name, const QString& text) {
    // If the platform has no GB2312 codec this returns false and the ASSERT stops the test rather
    // than writing bytes that the header would misdeclare.
    QTextCodec* codec = QTextCodec::codecForName("GB2312");
    return codec && kel_test::WriteFile(Home() + "/" + name, codec->fromUnicode(text));
}

// A hand-over as large as a long search over many disks gives: 20,000 files
// over 8 channels, and 50,000 disks.
TEST(HandOver, ReadsEveryRecordOfALargeHandOverInOrder) {
    // 8 channels of 2500 files each give the 20,000 files summed at the end.
    const int channels = 8;
    const int filesPerChannel = 2500;
    // The whole document is built as a QString and only encoded to GB2312 when it is written.
    QString searched = QString::fromLatin1(kHead) + "<SearchedFile>";
    for (int ch = 1; ch <= channels; ++ch) {
        ChannelFiles record;
        record.DiskName = QStringLiteral("E:\\");
        record.DeviceName = QStringLiteral("车载 %1").arg(ch);
        record.ChannelInfo.SetChannelNumber(ch);
        record.StartTime = QDate(2024, 3, 1);
        record.EndTime = QDate(2024, 3, 2);
        std::vector<std::unique_ptr<APT_QMR::CSingleFile>> files;
        for (int i = 0; i < filesPerChannel; ++i) {
            // File i of channel ch is named c<ch>_<i>.qrv, has size 1000+i and covers one minute
            // starting at 1709280000+60*i, so the last one, i=2499, has size 3499.
            files.emplace_back(new APT_QMR::CSingleFile("c" + std::to_string(ch) + "_" + std::to_string(i) + ".qrv",
                                                        "E:\\", 1000 + i, 1709280000 + 60 * i, 1709280059 + 60 * i, 1,
                                                        "dev", ch));
            // The record holds raw pointers into files, which are freed at the end of each loop
            // pass, after ToXml has serialised them.
            record.SingleFileList.push_back(files.back().get());
        }
        searched += record.ToXml();
        // A single unknown element after channel 4's record: the reader must count it (unknown ==
        // 1) and still read channels 5 to 8.
        if (ch == 4) searched += QStringLiteral("<Unknown/>");
    }
    searched += "</SearchedFile>";
    ASSERT_TRUE(WriteGb2312("SearchedFile.xml", searched));

    QString disks = QString::fromLatin1(kHead) + "<DiskInfos>";
    // Disk i is named D<i>:\, so index 12345 must read back as "D12345:\" and the last as
    // "D49999:\".
    for (int i = 0; i < 50000; ++i) disks += QStringLiteral("<Disk><DiskName>D%1:\\</DiskName></Disk>").arg(i);
    disks += "</DiskInfos>";
    ASSERT_TRUE(WriteGb2312("DiskFile.xml", disks));

    std::vector<std::string> names;
    QString error;
    ASSERT_TRUE(ReadHandOverDisks(Home() + "/DiskFile.xml", &names, &error)) << error.toStdString();
    ASSERT_EQ(names.size(), 50000u);
    EXPECT_EQ(names.front(), "D0:\\");
    EXPECT_EQ(names[12345], "D12345:\\");
    EXPECT_EQ(names.back(), "D49999:\\");

    std::vector<std::unique_ptr<ChannelFiles>> records;
    // Starting at -1 shows whether the reader actually sets the count.
    int unknown = -1;
    ASSERT_TRUE(ReadHandOverChannels(Home() + "/SearchedFile.xml", &records, &unknown, &error)) << error.toStdString();
    EXPECT_EQ(unknown, 1);
    ASSERT_EQ(records.size(), size_t(channels));
    size_t total = 0;
    for (int ch = 1; ch <= channels; ++ch) {
        const ChannelFiles& r = *records[size_t(ch - 1)];
        EXPECT_EQ(r.ChannelInfo.GetChannelNumber(), ch);
        EXPECT_EQ(r.DeviceName, QStringLiteral("车载 %1").arg(ch));
        ASSERT_EQ(r.SingleFileList.size(), size_t(filesPerChannel));
        EXPECT_EQ(r.SingleFileList.front()->FileName, "c" + std::to_string(ch) + "_0.qrv");
        EXPECT_EQ(r.SingleFileList.back()->FileName, "c" + std::to_string(ch) + "_2499.qrv");
        EXPECT_EQ(r.SingleFileList.back()->FileSize, 1000u + 2499u);
        total += r.SingleFileList.size();
        // The test frees the files the reader allocated for each record.
        for (APT_QMR::CSingleFile* f : r.SingleFileList) delete f;
    }
    EXPECT_EQ(total, 20000u);
}

TEST(HandOver, RefusesDamagedFilesWithTheReason) {
    struct Case {
        const char* name;
        QString text;
        const char* says;
    };
    // 20,000 nested Disk elements; the reader must stop at its depth limit with a message and not
    // read on.
    const QString deep = QStringLiteral("<Disk>").repeated(20000) + QStringLiteral("</Disk>").repeated(20000);
    const Case cases[] = {
        {"nested 20000 deep", QString::fromLatin1(kHead) + "<DiskInfos>" + deep + "</DiskInfos>",
         "elements nested deeper than 256 levels"},
        {"cut short", QString::fromLatin1(kHead) + "<DiskInfos><Disk>", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteGb2312("DiskFile.xml", c.text));
        // Renaming the root gives the channels file the same damage, so both readers are checked
        // against each case.
        ASSERT_TRUE(WriteGb2312("SearchedFile.xml", QString(c.text).replace("DiskInfos", "SearchedFile")));
        // The list is filled in advance so the test shows that a failed read leaves it empty.
        std::vector<std::string> names{"kept?"};
        QString error;
        EXPECT_FALSE(ReadHandOverDisks(Home() + "/DiskFile.xml", &names, &error));
        EXPECT_TRUE(names.empty());
        // Each error begins with the file's path, a colon and a space.
        EXPECT_TRUE(error.startsWith(Home() + "/DiskFile.xml: ")) << error.toStdString();
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
        std::vector<std::unique_ptr<ChannelFiles>> records;
        int unknown = 0;
        error.clear();
        EXPECT_FALSE(ReadHandOverChannels(Home() + "/SearchedFile.xml", &records, &unknown, &error));
        EXPECT_TRUE(records.empty());
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
    }
    QString error;
    std::vector<std::string> names;
    // A file that does not exist is a failed read, reported under its path in the same form.
    EXPECT_FALSE(ReadHandOverDisks(Home() + "/missing.xml", &names, &error));
    EXPECT_TRUE(error.startsWith(Home() + "/missing.xml: ")) << error.toStdString();
}

// The search result is read as a stream, the rest of the programs read
// records from a tree (ChannelFiles::FromElement): both give the same
// records, however the file is laid out, for every field.
TEST(HandOver, StreamReadsTheSameRecordsAsTheTreeReader) {
    // file1 sets every field of a file and escapes an ampersand; its values are checked one by one
    // at the end.
    const QString file1 =
        "<CSingleFile><FileName>a&amp;b.qrv</FileName><FileSize>1048576</FileSize>"
        "<StartTime>2024-03-01 08:00:00</StartTime><EndTime>2024-03-01 08:30:00</EndTime>"
        "<DeviceName>D1</DeviceName><ChannelNumber>2</ChannelNumber><FileType>3</FileType>"
        "<DiskName>E:\\</DiskName><SubType>4</SubType><EnforceMode>1</EnforceMode><SubFileType>64</SubFileType>"
        "<SearchStartTime>2024-03-01 07:00:00</SearchStartTime><SearchEndTime>2024-03-01 09:00:00</SearchEndTime>"
        "</CSingleFile>";
    // The same file as the viewer writes it, Chinese name, nothing to escape.
    const QString file2 =
        "<CSingleFile><FileName>通道2_录像.qrv</FileName><FileSize>2097152</FileSize>"
        "<StartTime>2024-03-01 09:00:00</StartTime><EndTime>2024-03-01 09:00:59</EndTime>"
        "<DeviceName>车载</DeviceName><ChannelNumber>2</ChannelNumber><FileType>1</FileType>"
        "<DiskName>E:\\</DiskName><SubType>0</SubType><EnforceMode>0</EnforceMode><SubFileType>0</SubFileType>"
        "<SearchStartTime>2024-03-01 09:00:00</SearchStartTime><SearchEndTime>2024-03-01 09:00:59</SearchEndTime>"
        "</CSingleFile>";
    // Each body is placed inside a SearchedFile root. The cases cover layouts the viewer writes
    // and odd ones: reordering, blanks, doubled or missing fields, references, CDATA, nested
    // elements, a DTD entity, unknown siblings and values that do not parse.
    const struct {
        const char* name;
        QString body;  // inside the root
    } cases[] = {
        {"as the viewer writes it",
         "<PlaybackFilesOfChannel><DiskName>E:\\</DiskName><DeviceName>车载</DeviceName><ChannelInfo><CChannel>"
         "<ChannelNumber>2</ChannelNumber><StrDevice>D1</StrDevice><Rbs>1</Rbs></CChannel></ChannelInfo>"
         "<StartTime>2024-03-01</StartTime><EndTime>2024-03-02</EndTime><SingleFileList>" + file1 + file1 +
             "</SingleFileList></PlaybackFilesOfChannel>"},
        {"indented, fields in another order, attributes",
         "\n  <PlaybackFilesOfChannel kind=\"x\">\n    <SingleFileList>\n      <CSingleFile>\n"
         "        <SearchEndTime>2024-03-01 09:00:00</SearchEndTime>\n        <FileName>\n  f.qrv\n</FileName>\n"
         "        <StartTime>2024-03-01 08:00:00</StartTime>\n      </CSingleFile>\n    </SingleFileList>\n"
         "    <EndTime>2024-03-02</EndTime>\n    <DiskName> E: </DiskName>\n  </PlaybackFilesOfChannel>\n"},
        {"fields missing, doubled, empty or only blanks",
         "<PlaybackFilesOfChannel><DiskName>first</DiskName><DiskName>second</DiskName><DeviceName>   </DeviceName>"
         "<StartTime></StartTime><SingleFileList><CSingleFile><FileName>one</FileName><FileName>two</FileName>"
         "<FileSize>x</FileSize><EndTime>2024-3-1 8:00:00</EndTime><StartTime>2024-02-30 00:00:00</StartTime>"
         "</CSingleFile><CSingleFile/></SingleFileList></PlaybackFilesOfChannel>"},
        {"references, CDATA, comments and instructions in values",
         "<PlaybackFilesOfChannel><DiskName>&#x45;:<![CDATA[\\<dir>]]></DiskName><DeviceName>a<!-- no -->b<?pi x?>c"
         "</DeviceName><SingleFileList><CSingleFile><FileName>&lt;n&gt; &quot;q&quot; &apos;</FileName>"
         "<DeviceName><![CDATA[  ]]></DeviceName></CSingleFile></SingleFileList></PlaybackFilesOfChannel>"},
        {"elements inside values", "<PlaybackFilesOfChannel><DiskName>E<b>:</b><c/>\\</DiskName><SingleFileList>"
                                   "<CSingleFile><FileName>x<i>y<j>z</j></i></FileName></CSingleFile></SingleFileList>"
                                   "</PlaybackFilesOfChannel>"},
        {"channel nested deeper, second channel ignored",
         "<PlaybackFilesOfChannel><ChannelInfo><Wrap><Other><CChannel><ChannelNumber>9</ChannelNumber></CChannel>"
         "</Other><CChannel><ChannelNumber>7</ChannelNumber><StrDevice>near</StrDevice></CChannel></Wrap>"
         "</ChannelInfo><ChannelInfo><CChannel><ChannelNumber>8</ChannelNumber></CChannel></ChannelInfo>"
         "</PlaybackFilesOfChannel>"},
        {"channel element without a channel inside",
         "<PlaybackFilesOfChannel><ChannelInfo><ChannelNumber>4</ChannelNumber><Rbs>2</Rbs></ChannelInfo>"
         "</PlaybackFilesOfChannel>"},
        {"no channel element", "<PlaybackFilesOfChannel><DiskName>E:</DiskName></PlaybackFilesOfChannel>"},
        {"two file lists, other children in the list, text between",
         "<PlaybackFilesOfChannel>text<SingleFileList>more" + file1 + "<Other><FileName>o</FileName></Other>"
             "</SingleFileList><SingleFileList>" + file1 + "</SingleFileList></PlaybackFilesOfChannel>"},
        {"unknown blocks between records",
         "<Unknown><PlaybackFilesOfChannel/></Unknown><PlaybackFilesOfChannel/><Other/>"
         "<PlaybackFilesOfChannel><DiskName>F:</DiskName></PlaybackFilesOfChannel>"},
        {"an entity of the document type", "<PlaybackFilesOfChannel><DiskName>&disk;</DiskName>"
                                           "</PlaybackFilesOfChannel>"},
        {"as the viewer writes it, Chinese names, a file twice, times that do not read",
         "<PlaybackFilesOfChannel><DiskName>E:\\</DiskName><DeviceName>车载</DeviceName><ChannelInfo><CChannel>"
         "<ChannelNumber>2</ChannelNumber><StrDevice>车载</StrDevice><Rbs>0</Rbs></CChannel></ChannelInfo>"
         "<StartTime>2024-03-01</StartTime><EndTime>2024-03-02</EndTime><SingleFileList>" + file2 + file2 +
             QString(file2).replace("09:00:59</End", "08:59:59</End").replace("<StartTime>2024-03-01 09", "<StartTime>x") +
             "</SingleFileList></PlaybackFilesOfChannel><PlaybackFilesOfChannel><DiskName>F:\\</DiskName>"
             "<SingleFileList>" + file2 + "</SingleFileList></PlaybackFilesOfChannel>"},
        {"blanks of every kind around and in values",
         "\n\t<PlaybackFilesOfChannel>\n\t\t<DiskName> E: </DiskName>\n\t\t<DeviceName>\u3000\u3000</DeviceName>"
         "<SingleFileList>\n<CSingleFile>\n<FileName>\u3000名 称\u3000</FileName><DeviceName>\t\n </DeviceName>"
         "<FileSize> 12 </FileSize><ChannelNumber>+3</ChannelNumber><SubType>-4</SubType>"
         "<EnforceMode>4294967295</EnforceMode><SubFileType>99999999999</SubFileType><FileType>007</FileType>"
         "<StartTime>2024-03-01 08:00:00 </StartTime><EndTime> 2024-03-01 08:00:09</EndTime>"
         "<SearchStartTime>2024-3-1 08:00:00</SearchStartTime>\n</CSingleFile>\n</SingleFileList>\n"
         "</PlaybackFilesOfChannel>\n"},
        {"values in pieces and files of other names",
         "<PlaybackFilesOfChannel><SingleFileList><Other><FileName>a<x>b<y/>c</x>d</FileName><FileName>e</FileName>"
         "<DiskName><DiskName>inner</DiskName></DiskName></Other></SingleFileList></PlaybackFilesOfChannel>"},
        {"two file lists, other children in the list, text between, nothing escaped",
         "<PlaybackFilesOfChannel>text<SingleFileList>more" + file2 + "<Other><FileName>o</FileName></Other>"
             "</SingleFileList><SingleFileList>" + file2 + "</SingleFileList></PlaybackFilesOfChannel>"},
        {"lines ending in carriage returns", "\r\n<PlaybackFilesOfChannel>\r\n<DiskName>E:\r\n</DiskName>"
                                             "<SingleFileList>" + file2 + "</SingleFileList>\r\n"
                                             "</PlaybackFilesOfChannel>\r\n"},
        {"a value holding a greater-than sign", "<PlaybackFilesOfChannel><DiskName>a>b</DiskName><SingleFileList>"
                                                "<CSingleFile><FileName>c>d</FileName></CSingleFile></SingleFileList>"
                                                "</PlaybackFilesOfChannel>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the case whose name contains "entity" gets an internal DTD, which declares &disk;
        // as "G:".
        const QString doctype = QString(c.name).contains("entity") ? "<!DOCTYPE SearchedFile [<!ENTITY disk \"G:\">]>"
                                                                    : "";
        ASSERT_TRUE(WriteGb2312("SearchedFile.xml", QString::fromLatin1(kHead) + doctype + "<SearchedFile>" + c.body +
                                                         "</SearchedFile>"));
        const QString path = Home() + "/SearchedFile.xml";

        // The tree reader's records.
        ziraz::GenericDS doc;
        // The tree reader is the reference, so it must load every case.
        ASSERT_TRUE(doc.loadXML(path)) << doc.errorString().toStdString();
        std::vector<std::unique_ptr<ChannelFiles>> expected;
        int expectedUnknown = 0;
        // Each top-level child that is not PlaybackFilesOfChannel counts as one unknown entry.
        // Children nested inside such an element are not counted, and the stream reader's count
        // must agree.
        for (ziraz::GenericDS child = doc.FirstChild(); !child.isNull(); child = child.NextSibling()) {
            if (child.GetName() != QLatin1String("PlaybackFilesOfChannel")) {
                ++expectedUnknown;
                continue;
            }
            expected.emplace_back(new ChannelFiles);
            // FromElement fills the expected record from the subtree, with whatever defaults it
            // applies to missing or bad fields.
            expected.back()->FromElement(child);
        }

        std::vector<std::unique_ptr<ChannelFiles>> records;
        int unknown = -1;
        QString error;
        ASSERT_TRUE(ReadHandOverChannels(path, &records, &unknown, &error)) << error.toStdString();
        // Both readers must agree on how many top-level entries were skipped.
        EXPECT_EQ(unknown, expectedUnknown);
        ASSERT_EQ(records.size(), expected.size());
        for (size_t r = 0; r < records.size(); ++r) {
            SCOPED_TRACE(r);
            const ChannelFiles& a = *records[r];
            const ChannelFiles& b = *expected[r];
            // Record fields are compared one at a time, including the channel's device and Rbs,
            // which come from the first CChannel found.
            EXPECT_EQ(a.DiskName, b.DiskName);
            EXPECT_EQ(a.DeviceName, b.DeviceName);
            EXPECT_EQ(a.ChannelInfo.GetChannelNumber(), b.ChannelInfo.GetChannelNumber());
            EXPECT_EQ(a.ChannelInfo.GetDevice(), b.ChannelInfo.GetDevice());
            EXPECT_EQ(a.ChannelInfo.GetRbs(), b.ChannelInfo.GetRbs());
            EXPECT_EQ(a.StartTime, b.StartTime);
            EXPECT_EQ(a.EndTime, b.EndTime);
            ASSERT_EQ(a.SingleFileList.size(), b.SingleFileList.size());
            for (size_t i = 0; i < a.SingleFileList.size(); ++i) {
                SCOPED_TRACE(i);
                const APT_QMR::CSingleFile& x = *a.SingleFileList[i];
                const APT_QMR::CSingleFile& y = *b.SingleFileList[i];
                // toXml compares each file's fields as serialised, and the four times are also
                // compared as raw numbers.
                EXPECT_EQ(x.toXml(), y.toXml());
                EXPECT_EQ(x.SearchStartTime, y.SearchStartTime);
                EXPECT_EQ(x.SearchEndTime, y.SearchEndTime);
                EXPECT_EQ(x.StartTime, y.StartTime);
                EXPECT_EQ(x.EndTime, y.EndTime);
            }
            // Both sides allocated their files, so each record's files are freed here after
            // comparison.
            for (APT_QMR::CSingleFile* f : a.SingleFileList) delete f;
            for (APT_QMR::CSingleFile* f : b.SingleFileList) delete f;
        }
    }
    // The first case, spelled out.
    ASSERT_TRUE(WriteGb2312("SearchedFile.xml", QString::fromLatin1(kHead) + "<SearchedFile>" + cases[0].body +
                                                     "</SearchedFile>"));
    std::vector<std::unique_ptr<ChannelFiles>> records;
    // Null outputs for the unknown count and the error are accepted.
    ASSERT_TRUE(ReadHandOverChannels(Home() + "/SearchedFile.xml", &records, nullptr, nullptr));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->DeviceName, "车载");
    EXPECT_EQ(records[0]->ChannelInfo.GetChannelNumber(), 2);
    // <Rbs>1</Rbs> reads back as true.
    EXPECT_TRUE(records[0]->ChannelInfo.GetRbs());
    ASSERT_EQ(records[0]->SingleFileList.size(), 2u);
    const APT_QMR::CSingleFile& f = *records[0]->SingleFileList[0];
    // The &amp; in the file name is decoded to a single ampersand.
    EXPECT_EQ(f.FileName, "a&b.qrv");
    EXPECT_EQ(f.FileSize, 1048576u);
    // "2024-03-01 08:00:00" is read as local time and stored as seconds since the epoch.
    EXPECT_EQ(f.StartTime, uint32_t(QDateTime(QDate(2024, 3, 1), QTime(8, 0)).toSecsSinceEpoch()));
    EXPECT_EQ(f.SearchEndTime, uint32_t(QDateTime(QDate(2024, 3, 1), QTime(9, 0)).toSecsSinceEpoch()));
    // SubFileType 64 is read as it stands.
    EXPECT_EQ(f.SubFileType, 64);
    for (const auto& r : records)
        for (APT_QMR::CSingleFile* file : r->SingleFileList) delete file;
}

// A file that breaks off or turns bad after some good records gives none of
// them: nothing of a file that does not parse is used.
TEST(HandOver, NothingOfAFileThatBreaksOffIsUsed) {
    ChannelFiles block;
    block.DiskName = QStringLiteral("E:\\");
    APT_QMR::CSingleFile file("c01.qrv", "E:\\", 1000, 1709280000, 1709280060, 1, "dev", 1);
    block.SingleFileList.push_back(&file);
    // Two good records come before each bad tail, so a reader that kept records already read would
    // return two.
    const QString good = block.ToXml() + block.ToXml();
    // The bad tails are an unclosed element, a wrong end tag, text after the root, a second root,
    // an element name starting with a digit, an end tag of another name, and "]]>" in text, which
    // XML content does not allow.
    for (const QString& bad :
         {QStringLiteral("<PlaybackFilesOfChannel><SingleFileList><CSingleFile>"),
          QStringLiteral("<PlaybackFilesOfChannel></Wrong>"), QStringLiteral("</SearchedFile>x"),
          QStringLiteral("</SearchedFile><SearchedFile/>"), QStringLiteral("<PlaybackFilesOfChannel><1st/>"),
          QStringLiteral("<PlaybackFilesOfChannel></PlaybackFilesOfChannelX></SearchedFile>"),
          QStringLiteral("<PlaybackFilesOfChannel><DiskName>a]]>b</DiskName></PlaybackFilesOfChannel></SearchedFile>")}) {
        SCOPED_TRACE(bad.toStdString());
        ASSERT_TRUE(WriteGb2312("SearchedFile.xml", QString::fromLatin1(kHead) + "\n<SearchedFile>" + good + bad));
        std::vector<std::unique_ptr<ChannelFiles>> records;
        int unknown = -1;
        QString error;
        EXPECT_FALSE(ReadHandOverChannels(Home() + "/SearchedFile.xml", &records, &unknown, &error));
        EXPECT_TRUE(records.empty());
        // The count started at -1 and must be 0 after the failure, so nothing counted before the
        // error is reported.
        EXPECT_EQ(unknown, 0);
        EXPECT_TRUE(error.startsWith(Home() + "/SearchedFile.xml: ")) << error.toStdString();
        EXPECT_TRUE(error.contains("line 2")) << error.toStdString();
    }
}

}  // namespace
