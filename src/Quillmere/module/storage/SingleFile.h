// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One recording file found by a search, with the span of it to play or copy
// and its record-type information; plus the time lookups over file lists.
#include <QString>
#include <QStringRef>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace ziraz {
class GenericDS;
}

namespace APT_QMR {

class CSingleFile {
public:
    CSingleFile();
    // Sets SearchStartTime to `startTime`, SearchEndTime to 0 and the three
    // record-type fields to 0.
    CSingleFile(const std::string& fileName, const std::string& diskName, uint32_t fileSize,
                uint32_t startTime, uint32_t endTime, int fileType, std::string deviceName,
                int channelNumber);

    // Makes this record what the constructor above makes of the same
    // arguments (name and disk given as text, no device name), keeping the
    // room its strings hold: a search refills the records of the one before
    // instead of allocating hundreds of thousands anew.
    void refill(const char* fileName, size_t fileNameLength, const std::string& diskName, uint32_t fileSize,
                uint32_t startTime, uint32_t endTime, int fileType, int channelNumber);

    void SetSubType(int subType) { SubType = subType; }
    int GetSubType() const { return SubType; }
    void SetEnforceMode(uint32_t mode) { EnforceMode = mode; }
    uint32_t GetEnforceMode() const { return EnforceMode; }
    void SetSubFileType(int subFileType) { SubFileType = subFileType; }
    int GetSubFileType() const { return SubFileType; }

    std::string GetDeviceName() const { return DeviceName; }

    // A new record (the caller owns it) for the span [start, end] of the same
    // file; end -1 keeps this record's EndTime. The record-type fields and the
    // whole-file times are carried over.
    CSingleFile* clone(int start, int end) const;

    // "<CSingleFile>...</CSingleFile>" on one line; times as local
    // "yyyy-MM-dd hh:mm:ss", text values escaped.
    QString toXml() const;
    // Reads every field back; a text that does not load leaves the record
    // unchanged. Missing numbers read as 0, missing times as 0xFFFFFFFF.
    void fromXml(const QString& xml);
    // The same from a "CSingleFile" element of a document already loaded; a
    // null element leaves the record unchanged.
    void fromElement(const ziraz::GenericDS& element);
    // The same from the texts of the record's child elements: `childText`
    // gives the whole text of the first child element of that name, or an
    // empty text when there is none.
    void fromChildTexts(const std::function<QString(const QString&)>& childText);
    // The child elements a record is read from, in the order of
    // FieldNames(); fromFieldTexts reads the record from their texts, one
    // per field (the same texts as fromChildTexts gives), without copying
    // them.
    enum Field {
        FileNameField, FileSizeField, StartTimeField, EndTimeField, DeviceNameField, ChannelNumberField,
        FileTypeField, DiskNameField, SubTypeField, EnforceModeField, SubFileTypeField, SearchStartTimeField,
        SearchEndTimeField, FieldCount
    };
    static const char* const* FieldNames();
    void fromFieldTexts(const QStringRef* texts);

    // Fields, read and written directly by the searches and the players.
    std::string FileName;
    uint32_t FileSize;
    uint32_t SearchStartTime;  // start of the whole recording file (seek base)
    uint32_t SearchEndTime;    // end of the whole recording file, 0 when unknown
    uint32_t StartTime;        // span to play or copy
    uint32_t EndTime;
    std::string DeviceName;
    int ChannelNumber;
    int FileType;
    std::string DiskName;
    int SubType;           // evidence category
    uint32_t EnforceMode;  // 1 when the record-type code is catalogued
    int SubFileType;       // the recorder's record-type code
};

// Names one recording among copies of it on several disks.
inline std::string CopyKey(const CSingleFile& f) { return f.DiskName + '\n' + f.FileName; }

// Where a recording yields less than its record promised: of `files` (any
// kind of pointer to CSingleFile), the recording of `channel` not yet tried
// (`tried` holds CopyKey names) that holds second `from` and goes on past
// second `after`, by what each copy really holds: `reachMs(copy)` gives
// the recorder milliseconds of its last picture (-1: not known, its record's
// end stands), never taken past its record's end. A copy whose pictures end
// before second `from` holds nothing of it and is passed over; of the others
// the one reaching furthest comes first, so one that holds nothing past the
// last picture taken (`after` is its second) is tried only once those that do
// have been. Ties go by disk and file name. Null for none.
template <typename Files, typename Reach>
const CSingleFile* FurthestHeldCopy(const Files& files, int channel, int64_t from, int64_t after,
                                    const std::set<std::string>& tried, const Reach& reachMs) {
    const CSingleFile* best = nullptr;
    int64_t bestReach = 0;
    for (const auto& f : files) {
        if (f->ChannelNumber != channel || tried.count(CopyKey(*f))) continue;
        if (static_cast<int64_t>(f->StartTime) > from || static_cast<int64_t>(f->EndTime) <= after) continue;
        const int64_t recordEnd = (static_cast<int64_t>(f->EndTime) + 1) * 1000 - 1;
        const int64_t held = reachMs(*f);
        if (held >= 0 && held < from * 1000) continue;
        const int64_t reach = held >= 0 ? std::min(held, recordEnd) : recordEnd;
        if (!best || reach > bestReach ||
            (reach == bestReach && std::tie(f->DiskName, f->FileName) < std::tie(best->DiskName, best->FileName))) {
            best = &*f;
            bestReach = reach;
        }
    }
    return best;
}

// The same judged by the records alone: of those copies, the one whose
// record reaches furthest; ties go by disk and file name, so the choice
// never depends on the order the disks were ticked in. Null for none.
template <typename Files>
const CSingleFile* FurthestCopy(const Files& files, int channel, int64_t from, int64_t after,
                                const std::set<std::string>& tried) {
    return FurthestHeldCopy(files, channel, from, after, tried, [](const CSingleFile&) { return int64_t(-1); });
}

// Recorder milliseconds of the last picture the recording's file really
// holds, read from the end of its stream (a medium may hold less than its
// record says); -1 when that cannot be told (no recorder stream of this
// machine's files, no picture time near its end).
int64_t RecordedUntilMs(const CSingleFile& f);

// Where no copy holds second `from`: of the copies of `channel` not yet tried
// that begin after it and by `until`, the one that begins first (of those,
// the one that reaches furthest; then by disk and file name), for the
// moments after the gap. Null for none.
template <typename Files>
const CSingleFile* NextCopyAfter(const Files& files, int channel, int64_t from, int64_t until,
                                 const std::set<std::string>& tried) {
    const CSingleFile* best = nullptr;
    for (const auto& f : files) {
        if (f->ChannelNumber != channel || tried.count(CopyKey(*f))) continue;
        const int64_t start = f->StartTime;
        if (start <= from || start > until || f->EndTime < f->StartTime) continue;
        if (!best || start < static_cast<int64_t>(best->StartTime) ||
            (start == static_cast<int64_t>(best->StartTime) &&
             std::make_tuple(-static_cast<int64_t>(f->EndTime), f->DiskName, f->FileName) <
                 std::make_tuple(-static_cast<int64_t>(best->EndTime), best->DiskName, best->FileName)))
            best = &*f;
    }
    return best;
}

}  // namespace APT_QMR

// Where playback starts in a list of files.
struct FilePosition {
    int index = -1;  // position in the list (null entries count)
    int time = -1;   // seconds since 1970
};

// Finds the first file (null entries skipped) that holds `t` or anything
// after it: records give whole seconds, both ends included (StartTime the
// second of the first picture, EndTime that of the last), so the first
// whose EndTime is `t` or later. Where two recordings meet in one second
// (one ends in it, the next begins in it) that is the earlier one, whose
// pictures come first; the time line goes on with the later one from there
// (OneTimeLine). `pos.time` is `t` when the file holds it, else the file's
// StartTime. False (pos {-1, -1}) when every file ends before `t`.
bool FindFileAtTime(FilePosition& pos, const std::vector<APT_QMR::CSingleFile*>& files, int t);
// True when the file that FindFileAtTime picks holds `t`.
bool IsTimeInFiles(const std::vector<APT_QMR::CSingleFile*>& files, int t);

// The entries of `files` as one time line, each moment once: where
// recordings of one channel overlap (the channel recorded on two disks at
// once, or a recorder that went on on its second disk), an entry keeps only
// the part from the last second that the entries before it in time order
// cover (its StartTime moves there; SearchStartTime, where its recording
// begins, stays), and an entry that adds nothing is left out. The line stays
// on one disk while that disk's recordings go on without a pause: another
// disk's entry whose part a later entry of that disk holds whole is left out
// (disks whose clocks disagree would else take turns). Records give
// whole seconds, so that second may be held by both: whoever reads the line
// takes of the later entry only the frames later than the last one taken
// (TimeLineResume.h), which makes each moment once exact to the frame. Entries of different
// channels never hide each other. The result is aligned with `files`: a new
// record per entry that adds something, null for the others (and for nulls).
std::vector<std::unique_ptr<APT_QMR::CSingleFile>> OneTimeLine(const std::vector<APT_QMR::CSingleFile*>& files);
