// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/SingleFile.h"

#include <algorithm>
#include <map>
#include <type_traits>

#include <QDateTime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "recstream/recstream.h"
#include "storage/RecorderTime.h"
#include "wincompat/drives.h"
#include "ziraz/ziraz.h"

namespace APT_QMR {

namespace {

const char kTimePattern[] = "yyyy-MM-dd hh:mm:ss";

QString TimeText(uint32_t t) {
    return RecorderDateTime(static_cast<time_t>(t)).toString(QLatin1String(kTimePattern));
}

// The fields of a date and time in exactly the form the writer uses
// ("2024-03-01 08:00:00", a valid date and time), read without the general
// pattern parser (which costs more than the rest of a record together);
// false for any other form.
bool ReadWrittenForm(const QStringRef& text, int v[6]) {
    if (text.size() != 19) return false;
    const QChar* c = text.constData();
    const int at[6] = {0, 5, 8, 11, 14, 17};
    const int len[6] = {4, 2, 2, 2, 2, 2};
    for (int f = 0; f < 6; ++f) {
        v[f] = 0;
        for (int k = 0; k < len[f]; ++k) {
            const char16_t d = c[at[f] + k].unicode();
            if (d < u'0' || d > u'9') return false;
            v[f] = v[f] * 10 + (d - u'0');
        }
    }
    if (c[4] != QLatin1Char('-') || c[7] != QLatin1Char('-') || c[10] != QLatin1Char(' ') ||
        c[13] != QLatin1Char(':') || c[16] != QLatin1Char(':'))
        return false;
    return QDate::isValid(v[0], v[1], v[2]) && QTime::isValid(v[3], v[4], v[5]);
}

uint32_t ParseTime(const QStringRef& text) {
    // Recorder time: every clock second is a time, whatever this machine's
    // daylight-saving changes.
    qint64 secs = 0;
    int v[6];
    if (ReadWrittenForm(text, v)) {
        secs = static_cast<qint64>(RecorderSecondsOf(v[0], v[1], v[2], v[3], v[4], v[5]));
    } else {
        // Any other form goes through the pattern parsers of the date and
        // the time, which refuse or read it as they always did.
        const int space = text.indexOf(QLatin1Char(' '));
        if (space < 0) return 0xFFFFFFFFu;
        const QDate date = QDate::fromString(text.left(space).toString(), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(text.mid(space + 1).toString(), QStringLiteral("hh:mm:ss"));
        if (!date.isValid() || !time.isValid()) return 0xFFFFFFFFu;
        secs = static_cast<qint64>(RecorderTime(date, time));
    }
    if (secs < 0 || secs > 0xFFFFFFFELL) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(secs);
}

// A number as QString::toInt and toUInt read it; plain digits (too few to
// overflow) without the general reader.
template <typename T>
T Number(const QStringRef& text) {
    const int n = text.size();
    if (n > 0 && n <= 9) {
        const QChar* c = text.constData();
        T v = 0;
        int i = 0;
        for (; i < n && c[i] >= QLatin1Char('0') && c[i] <= QLatin1Char('9'); ++i) v = T(v * 10 + (c[i].unicode() - u'0'));
        if (i == n) return v;
    }
    return std::is_signed<T>::value ? T(text.toInt()) : T(text.toUInt());
}

void Element(QString& out, const char* tag, const QString& value) {
    out += QLatin1Char('<') + QLatin1String(tag) + QLatin1Char('>');
    out += value;
    out += QLatin1String("</") + QLatin1String(tag) + QLatin1Char('>');
}

// 8-bit names go through the toolkit's default conversion both ways (plain
// ASCII is copied as it is).
QString Text(const std::string& s) { return ziraz::ConvertToUnicode(s).toHtmlEscaped(); }
std::string Bytes(const QStringRef& s) {
    const QChar* c = s.constData();
    const int n = s.size();
    std::string out(static_cast<size_t>(n), '\0');
    for (int i = 0; i < n; ++i) {
        if (c[i].unicode() >= 0x80) return ziraz::ConvertFromUnicode(s.toString());
        out[static_cast<size_t>(i)] = static_cast<char>(c[i].unicode());
    }
    return out;
}

}  // namespace

CSingleFile::CSingleFile()
    : FileSize(0), SearchStartTime(0), SearchEndTime(0), StartTime(0), EndTime(0), ChannelNumber(0),
      FileType(0), SubType(0), EnforceMode(0), SubFileType(0) {}

CSingleFile::CSingleFile(const std::string& fileName, const std::string& diskName, uint32_t fileSize,
                         uint32_t startTime, uint32_t endTime, int fileType, std::string deviceName,
                         int channelNumber)
    : FileName(fileName), FileSize(fileSize), SearchStartTime(startTime), SearchEndTime(0),
      StartTime(startTime), EndTime(endTime), DeviceName(std::move(deviceName)),
      ChannelNumber(channelNumber), FileType(fileType), DiskName(diskName), SubType(0), EnforceMode(0),
      SubFileType(0) {}

void CSingleFile::refill(const char* fileName, size_t fileNameLength, const std::string& diskName,
                         uint32_t fileSize, uint32_t startTime, uint32_t endTime, int fileType, int channelNumber) {
    std::string name = std::move(FileName), disk = std::move(DiskName), device = std::move(DeviceName);
    name.assign(fileName, fileNameLength);
    disk.assign(diskName);
    device.clear();
    // Every other field as the constructor sets it (a field added later
    // included), the strings moved back in with their room.
    *this = CSingleFile(std::string(), std::string(), fileSize, startTime, endTime, fileType, std::string(),
                        channelNumber);
    FileName = std::move(name);
    DiskName = std::move(disk);
    DeviceName = std::move(device);
}

CSingleFile* CSingleFile::clone(int start, int end) const {
    uint32_t endTime = end == -1 ? EndTime : static_cast<uint32_t>(end);
    auto* copy = new CSingleFile(FileName, DiskName, FileSize, static_cast<uint32_t>(start), endTime,
                                 FileType, DeviceName, ChannelNumber);
    copy->SubType = SubType;
    copy->SubFileType = SubFileType;
    copy->EnforceMode = EnforceMode;
    copy->SearchStartTime = SearchStartTime;
    copy->SearchEndTime = SearchEndTime;
    return copy;
}

QString CSingleFile::toXml() const {
    QString xml;
    xml.reserve(512);
    xml += QLatin1String("<CSingleFile>");
    Element(xml, "FileName", Text(FileName));
    Element(xml, "FileSize", QString::number(FileSize));
    Element(xml, "StartTime", TimeText(StartTime));
    Element(xml, "EndTime", TimeText(EndTime));
    Element(xml, "DeviceName", Text(DeviceName));
    Element(xml, "ChannelNumber", QString::number(ChannelNumber));
    Element(xml, "FileType", QString::number(FileType));
    Element(xml, "DiskName", Text(DiskName));
    Element(xml, "SubType", QString::number(SubType));
    Element(xml, "EnforceMode", QString::number(EnforceMode));
    Element(xml, "SubFileType", QString::number(SubFileType));
    Element(xml, "SearchStartTime", TimeText(SearchStartTime));
    Element(xml, "SearchEndTime", TimeText(SearchEndTime));
    xml += QLatin1String("</CSingleFile>");
    return xml;
}

void CSingleFile::fromXml(const QString& xml) {
    ziraz::GenericDS doc;
    if (!doc.loadXmlString(xml)) return;
    fromElement(doc);
}

void CSingleFile::fromElement(const ziraz::GenericDS& element) {
    if (element.isNull()) return;
    fromChildTexts([&element](const QString& name) { return element.GetChildByName(name).GetValue(); });
}

const char* const* CSingleFile::FieldNames() {
    static const char* const kNames[FieldCount] = {
        "FileName", "FileSize", "StartTime", "EndTime", "DeviceName", "ChannelNumber", "FileType",
        "DiskName", "SubType", "EnforceMode", "SubFileType", "SearchStartTime", "SearchEndTime"};
    return kNames;
}

void CSingleFile::fromChildTexts(const std::function<QString(const QString&)>& childText) {
    QString texts[FieldCount];
    QStringRef refs[FieldCount];
    for (int f = 0; f < FieldCount; ++f) {
        texts[f] = childText(QLatin1String(FieldNames()[f]));
        refs[f] = QStringRef(&texts[f]);
    }
    fromFieldTexts(refs);
}

void CSingleFile::fromFieldTexts(const QStringRef* value) {
    FileName = Bytes(value[FileNameField]);
    FileSize = Number<uint32_t>(value[FileSizeField]);
    const QStringRef& start = value[StartTimeField];
    const QStringRef& end = value[EndTimeField];
    StartTime = ParseTime(start);
    EndTime = ParseTime(end);
    DeviceName = Bytes(value[DeviceNameField]);
    ChannelNumber = Number<int>(value[ChannelNumberField]);
    FileType = Number<int>(value[FileTypeField]);
    DiskName = Bytes(value[DiskNameField]);
    SubType = Number<int>(value[SubTypeField]);
    EnforceMode = Number<uint32_t>(value[EnforceModeField]);
    SubFileType = Number<int>(value[SubFileTypeField]);
    // The whole file's times are mostly the span's own: read each text once.
    const QStringRef& searchStart = value[SearchStartTimeField];
    const QStringRef& searchEnd = value[SearchEndTimeField];
    SearchStartTime = searchStart == start ? StartTime : ParseTime(searchStart);
    SearchEndTime = searchEnd == end ? EndTime : ParseTime(searchEnd);
}

int64_t RecordedUntilMs(const CSingleFile& f) {
    // The last pictures lie in the last stretch of the stream; a recording
    // read past its end keeps older data, whose times do not fit its span.
    constexpr size_t kTailBytes = size_t(2) << 20;
    constexpr size_t kHeaderBytes = 40;
    const std::string path = wincompat::MapPath(f.FileName);
    if (path.empty()) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int64_t last = -1;
    struct stat st;
    uint8_t head[kHeaderBytes];
    recstream::StreamHeader header;
    if (::fstat(fd, &st) == 0 && st.st_size > static_cast<off_t>(kHeaderBytes) &&
        ::pread(fd, head, kHeaderBytes, 0) == static_cast<ssize_t>(kHeaderBytes) &&
        recstream::ParseHeader(head, kHeaderBytes, &header)) {
        const size_t body = static_cast<size_t>(st.st_size) - kHeaderBytes;
        const size_t n = std::min(body, kTailBytes);
        std::vector<uint8_t> tail(n);
        const off_t at = static_cast<off_t>(st.st_size) - static_cast<off_t>(n);
        if (::pread(fd, tail.data(), n, at) == static_cast<ssize_t>(n)) {
            const size_t from = recstream::FindPackStart(tail.data(), n);
            recstream::PacketScanner scanner(header.startTime, false);
            scanner.Feed(tail.data() + from, n - from);
            scanner.Finish();
            const int64_t first = std::min<int64_t>(f.StartTime, f.SearchStartTime) - 2;
            const int64_t end = std::max<int64_t>(f.EndTime, f.SearchEndTime) + 2;
            recstream::Packet packet;
            while (scanner.Next(&packet)) {
                for (const recstream::Pes& pes : packet.pes) {
                    if (pes.streamId < 0xE0 || pes.streamId > 0xEF || !pes.hasPts) continue;
                    const int64_t ms = int64_t(header.startTime) * 1000 + int64_t(pes.pts / 90);
                    if (ms / 1000 >= first && ms / 1000 <= end) last = std::max(last, ms);
                }
            }
        }
    }
    ::close(fd);
    return last;
}

}  // namespace APT_QMR

namespace {
// Index of the first file (null entries skipped) whose last second is `t` or
// later, or -1. Records give whole seconds, both ends included: EndTime is
// the second of the last picture, which the file holds.
int FirstEndingAtOrAfter(const std::vector<APT_QMR::CSingleFile*>& files, int t) {
    for (size_t i = 0; i < files.size(); ++i) {
        const APT_QMR::CSingleFile* f = files[i];
        if (f && static_cast<int64_t>(f->EndTime) >= static_cast<int64_t>(t)) return static_cast<int>(i);
    }
    return -1;
}
}  // namespace

bool FindFileAtTime(FilePosition& pos, const std::vector<APT_QMR::CSingleFile*>& files, int t) {
    pos.index = -1;
    pos.time = -1;
    int i = FirstEndingAtOrAfter(files, t);
    if (i < 0) return false;
    const APT_QMR::CSingleFile* f = files[static_cast<size_t>(i)];
    pos.index = i;
    const int64_t start = f->StartTime;
    const int64_t end = f->EndTime;
    pos.time = (start <= t && t <= end) ? t : static_cast<int>(f->StartTime);
    return true;
}

bool IsTimeInFiles(const std::vector<APT_QMR::CSingleFile*>& files, int t) {
    int i = FirstEndingAtOrAfter(files, t);
    if (i < 0) return false;
    const APT_QMR::CSingleFile* f = files[static_cast<size_t>(i)];
    return static_cast<int64_t>(f->StartTime) <= t && t <= static_cast<int64_t>(f->EndTime);
}

std::vector<std::unique_ptr<APT_QMR::CSingleFile>> OneTimeLine(const std::vector<APT_QMR::CSingleFile*>& files) {
    std::vector<std::unique_ptr<APT_QMR::CSingleFile>> line(files.size());
    std::vector<size_t> order;
    order.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i] && files[i]->EndTime >= files[i]->StartTime) order.push_back(i);
    // By start; of two that start together the longer first (it leaves the
    // other less to add); else in the list's order.
    std::stable_sort(order.begin(), order.end(), [&files](size_t a, size_t b) {
        if (files[a]->StartTime != files[b]->StartTime) return files[a]->StartTime < files[b]->StartTime;
        return files[a]->EndTime > files[b]->EndTime;
    });
    // Per channel, the last second covered so far. Records give whole
    // seconds, both ends included, and a recording may end anywhere in its
    // last second, the next one begin anywhere in it: a later recording goes
    // on from the last covered second, where the readers take only its
    // frames later than the last one taken (TimeLineResume.h). So each
    // moment is taken once, to the frame, and a share of that second that
    // only the later recording holds is not lost.
    // Disks whose clocks disagree hold the same moments at times a few
    // seconds apart: the line stays on the disk it is on for as long as that
    // disk goes on without a pause, and takes another disk's recording only
    // for what the disk it is on lacks. So every switch of disks is one the
    // recordings need, not one at each recording's end.
    std::map<int, uint32_t> coveredUntil;
    std::map<int, std::string> onDisk;
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = order[k];
        const APT_QMR::CSingleFile* f = files[i];
        auto covered = coveredUntil.find(f->ChannelNumber);
        if (covered == coveredUntil.end()) {
            line[i].reset(new APT_QMR::CSingleFile(*f));
            coveredUntil.emplace(f->ChannelNumber, f->EndTime);
            onDisk[f->ChannelNumber] = f->DiskName;
            continue;
        }
        if (f->EndTime <= covered->second) continue;   // nothing new in it
        const std::string& disk = onDisk[f->ChannelNumber];
        if (f->DiskName != disk) {
            // A later recording of the disk the line is on that goes on from
            // where the line is, without a pause, and holds all that this
            // one would add: this one is not needed.
            bool sameDiskGoesOn = false;
            for (size_t n = k + 1; n < order.size() && !sameDiskGoesOn; ++n) {
                const APT_QMR::CSingleFile* g = files[order[n]];
                if (g->StartTime > static_cast<uint64_t>(covered->second) + 1) break;   // in start order
                sameDiskGoesOn = g->ChannelNumber == f->ChannelNumber && g->DiskName == disk &&
                                 g->EndTime >= f->EndTime;
            }
            if (sameDiskGoesOn) continue;
        }
        line[i].reset(new APT_QMR::CSingleFile(*f));
        if (f->StartTime < covered->second) line[i]->StartTime = covered->second;
        covered->second = f->EndTime;
        onDisk[f->ChannelNumber] = f->DiskName;
    }
    return line;
}
