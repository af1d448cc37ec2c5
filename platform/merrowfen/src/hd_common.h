// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Internal helpers of the hard-disk file library.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "merrowfen/merrowfen.h"
#include "merrowfen/merrowfen_disk.h"

namespace hdfile {

void SetError(int code);

// Recorder seconds <-> six-field date-time (no time zone).
bool TimeToSeconds(const HD_FILE_TIME& t, int64_t* seconds);
HD_FILE_TIME SecondsToTime(int64_t seconds);
// "YYYYMMDDhhmmss" of recorder seconds.
std::string SecondsToText14(int64_t seconds);
// Day number (days since 1970-01-01) and YYYYMMDD of that day.
uint32_t DayTag(int64_t day);
std::string DayFolderName(int64_t day);
inline int64_t DayOf(int64_t seconds) { return seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400; }

// Folder of a disk path ("E:", "E:\", "\\.\PHYSICALDRIVE1", a folder); empty
// when it does not resolve to an existing folder.
std::string ResolveDiskRoot(const std::string& diskPath);
// True when the root holds a marker that opens as a regular file.
bool HasMarker(const std::string& root);
// Remembers a disk that a search has read (names relative to a disk are
// resolved against these).
void RememberDisk(const std::string& root);
std::vector<std::string> KnownDisks();

// Reads a whole small file; false when it does not open or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, uint64_t maxSize);

// Validated table files (empty on any damage). A day index is read into
// `entries` (its room kept for the next day's); false, with no entries, when
// the file is missing or damaged; `present` (may be null) tells whether it
// opened.
bool LoadDayIndex(const std::string& root, int64_t day, std::vector<merrowfen_disk::DayIndexEntry>* entries,
                  bool* present);
bool LoadLog(const std::string& root, std::vector<HD_LOG_RECORD>* out);
bool LoadEvents(const std::string& root, std::vector<merrowfen_disk::EventEntry>* out);

// One recording of a listing.
struct Listed {
    merrowfen_disk::DayIndexEntry entry;
    int64_t day;
    // Path below the disk's root, '/' separated, of a recording that is not
    // in a day folder (a qorauto disk's catalogue); empty for a day index's
    // recording, which lies at record/<day>/<name>.
    std::string relPath = {};
};
// Recordings of [start, end] (channel -1 = all, fileType 0 = all), in start
// order, at most `limit`; `cancel` (may be null) is polled between days.
// False when the disk does not resolve or has no marker.
bool ListRecordings(const std::string& root, int64_t start, int64_t end, int channel, int fileType,
                    std::vector<Listed>* out, const std::atomic<bool>* cancel = nullptr);
// The same, one recording at a time, without gathering the listing: a
// month of a busy disk holds hundreds of thousands of recordings.
bool ForEachRecording(const std::string& root, int64_t start, int64_t end, int channel, int fileType,
                      const std::atomic<bool>* cancel, const std::function<void(const Listed&)>& visit);
// The recordings of a disk for the searches and streams: those of its day
// indexes (ListRecordings) and, on a qorauto disk, those of its catalogue,
// so that a qorauto disk shows here what the record storage library lists.
// In start order; same arguments and result as ListRecordings.
bool ListDiskRecordings(const std::string& root, int64_t start, int64_t end, int channel, int fileType,
                        std::vector<Listed>* out, const std::atomic<bool>* cancel = nullptr);
// ListDiskRecordings one recording at a time: a disk with day indexes only
// is handed out as its indexes are read, without gathering the listing (a
// month of a busy disk holds hundreds of thousands of recordings).
bool ForEachDiskRecording(const std::string& root, int64_t start, int64_t end, int channel, int fileType,
                          const std::atomic<bool>* cancel, const std::function<void(const Listed&)>& visit);
// Path of a listed recording below the disk's root, '/' separated.
std::string RecordingPath(const Listed& l);
// Name of a listed recording as handed out: disk path + "\record\<day>\<name>"
// (a qorauto disk's: disk path + "\qorauto\<path>"), or the relative form
// when that does not fit `capacity` - 1 bytes.
std::string FoundName(const std::string& diskPath, const Listed& l, size_t capacity);
// FoundName copied into a fixed field (as CopyText), without building it as
// a string first.
void FoundNameInto(const std::string& diskPath, const Listed& l, char* dst, size_t capacity);
// Copies a string into a fixed field, always zero-terminated.
void CopyText(char* dst, size_t capacity, const std::string& src);

// Handles: one process-wide counter for every kind of handle.
int NextHandle();

}  // namespace hdfile
