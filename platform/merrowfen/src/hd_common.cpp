// SPDX-License-Identifier: GPL-3.0-or-later
#include "recstream/recstream.h"
#include "hd_common.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "wincompat/drives.h"

namespace hdfile {

namespace {
// Per-thread error code. SetError writes it and HD_FILE_GetLastError reads it, so a thread sees
// only the code of its own last failed call. A later success does not reset it.
thread_local int t_lastError = HD_ERR_NONE;

// Guards g_disks, which search calls on different threads may touch through RememberDisk and
// KnownDisks at the same time.
std::mutex g_diskMutex;
std::vector<std::string> g_disks;

// An empty path is turned down before stat is called. stat follows symbolic links, so a link to a
// folder counts as a folder.
bool IsDir(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads exactly `size` bytes at the file's current position.
bool ReadFully(int fd, void* into, size_t size) {
    // A short read continues from where it stopped. End of file (0) or an error (-1) before `size`
    // bytes returns false and leaves `into` partly filled.
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(into) + got, size - got);
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

// The entries are read straight into `out`, whose room a caller reading
// table after table keeps (a month's search reads a day index a day): no
// copy of the file's bytes, and no fresh memory to fault in for each table.
template <typename Entry>
bool LoadTable(const std::string& path, const char magic[4], uint32_t tag, bool checkTag, std::vector<Entry>* out,
               bool* present) {
    if (present) *present = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        out->clear();
        return false;
    }
    struct stat st;
    // Only regular files of at most 2^31 bytes are read. `present` becomes true only after these
    // checks pass, so it is false for a missing file, a folder or a larger file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > (uint64_t(1) << 31)) {
        ::close(fd);
        out->clear();
        return false;
    }
    if (present) *present = true;
    merrowfen_disk::TableHeader h;
    const uint64_t size = uint64_t(st.st_size);
    // The magic, version, entry size and (when asked) the tag must match, and the file must be
    // exactly header plus count entries. For example, a day index of 3 entries is 32 + 3 * 64 =
    // 224 bytes, and one byte more fails. The 64-bit product keeps a huge count from wrapping
    // around.
    bool ok = size >= sizeof(h) && ReadFully(fd, &h, sizeof(h)) && std::memcmp(h.magic, magic, 4) == 0 &&
              h.version == merrowfen_disk::kFormatVersion && h.entrySize == sizeof(Entry) &&
              (!checkTag || h.tag == tag) && uint64_t(h.count) * sizeof(Entry) + sizeof(h) == size;
    if (ok) {
        // Entries of the table before are overwritten, not cleared first:
        // tables of one size (a day index a day) cost no filling.
        out->resize(h.count);
        // A file that shrank while read fails here.
        ok = ReadFully(fd, out->data(), size - sizeof(h)) &&
             merrowfen_disk::Fnv1a(out->data(), size - sizeof(h)) == h.checksum;
    }
    ::close(fd);
    // Every failure leaves `out` empty, so a caller may loop over it without checking the result.
    if (!ok) out->clear();
    return ok;
}
}  // namespace

void SetError(int code) { t_lastError = code; }

bool TimeToSeconds(const HD_FILE_TIME& t, int64_t* seconds) {
    // The six fields go to recstream's civil conversion with no time zone. The bool it returns is
    // passed back unchanged.
    return recstream::CivilToSeconds({t.year, t.month, t.day, t.hour, t.minute, t.second}, seconds);
}

HD_FILE_TIME SecondsToTime(int64_t seconds) {
    const recstream::CivilTime c = recstream::SecondsToCivil(seconds);
    HD_FILE_TIME t{};
    t.year = c.year;
    t.month = c.month;
    t.day = c.day;
    t.hour = c.hour;
    t.minute = c.minute;
    t.second = c.second;
    return t;
}

// Fourteen digits for a four-digit year. The 32-byte buffer leaves room for wider field values.
std::string SecondsToText14(int64_t seconds) {
    const HD_FILE_TIME t = SecondsToTime(seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

// Turns a day number into the decimal number y*10000 + m*100 + d. This number is both the day
// folder's name and the tag stored in that folder's index header.
uint32_t DayTag(int64_t day) {
    int y, m, d;
    recstream::CivilFromDays(day, &y, &m, &d);
    return uint32_t(y * 10000 + m * 100 + d);
}

std::string DayFolderName(int64_t day) { return std::to_string(DayTag(day)); }

// An empty path stays empty. Trailing slashes are trimmed, but a lone "/" is kept. The mapped path
// is returned only when it is an existing folder.
std::string ResolveDiskRoot(const std::string& diskPath) {
    if (diskPath.empty()) return std::string();
    std::string mapped = wincompat::MapPath(diskPath);
    while (mapped.size() > 1 && mapped.back() == '/') mapped.pop_back();
    return IsDir(mapped) ? mapped : std::string();
}

bool HasMarker(const std::string& root) {
    const std::string path = root + "/" + merrowfen_disk::kMarkerName;
    // The marker is opened, not only stat-ed, so a marker that exists but cannot be opened for
    // reading counts as absent.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return ok;
}

void RememberDisk(const std::string& root) {
    std::lock_guard<std::mutex> lock(g_diskMutex);
    // The linear search keeps each root once, in the order it was first seen.
    if (std::find(g_disks.begin(), g_disks.end(), root) == g_disks.end()) g_disks.push_back(root);
}

std::vector<std::string> KnownDisks() {
    std::lock_guard<std::mutex> lock(g_diskMutex);
    // Returns a copy taken under the lock, so the caller can use it after the lock is released.
    return g_disks;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, uint64_t maxSize) {
    out->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // The size limit is checked before any memory is allocated. A folder, a device or a larger
    // file gives false with `out` empty.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > maxSize) {
        ::close(fd);
        return false;
    }
    out->resize(size_t(st.st_size));
    size_t got = 0;
    while (got < out->size()) {
        const ssize_t n = ::read(fd, out->data() + got, out->size() - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    // A read error or early end still returns true, with `out` holding only the bytes that were
    // read.
    out->resize(got);  // a file that shrank while read fails its size check later
    return true;
}

bool LoadDayIndex(const std::string& root, int64_t day, std::vector<merrowfen_disk::DayIndexEntry>* entries,
                  bool* present) {
    const std::string path = root + "/" + merrowfen_disk::kRecordDir + "/" + DayFolderName(day) + "/" +
                             merrowfen_disk::kDayIndexName;
    // The tag check ties an index to its folder. An index copied into another day's folder fails
    // and lists nothing.
    return LoadTable(path, merrowfen_disk::kDayIndexMagic, DayTag(day), true, entries, present);
}

bool LoadLog(const std::string& root, std::vector<HD_LOG_RECORD>* out) {
    // Log and event tables have no day, so their tag is not checked.
    return LoadTable(root + "/" + merrowfen_disk::kLogName, merrowfen_disk::kLogMagic, 0, false, out, nullptr);
}

bool LoadEvents(const std::string& root, std::vector<merrowfen_disk::EventEntry>* out) {
    return LoadTable(root + "/" + merrowfen_disk::kEventName, merrowfen_disk::kEventMagic, 0, false, out, nullptr);
}

namespace {
bool ValidEntry(const merrowfen_disk::DayIndexEntry& e, int64_t day) {
    // An entry whose start falls on another day is dropped. Because of this, each recording is
    // visited from its own day folder only, even though ForEachRecording reads neighbouring days.
    if (e.end < e.start || DayOf(e.start) != day) return false;
    const size_t len = strnlen(e.name, sizeof e.name);
    // A length of 44 means the field has no zero byte inside it.
    if (len == 0 || len == sizeof e.name) return false;
    if (std::memchr(e.name, '/', len) || std::memchr(e.name, '\\', len)) return false;
    // Together with the separator test, this keeps the name a single file name inside the day
    // folder.
    if (std::strcmp(e.name, ".") == 0 || std::strcmp(e.name, "..") == 0) return false;
    return true;
}
}  // namespace

bool ForEachRecording(const std::string& root, int64_t start, int64_t end, int channel, int fileType,
                      const std::atomic<bool>* cancel, const std::function<void(const Listed&)>& visit) {
    if (root.empty() || !HasMarker(root)) return false;
    // A reversed range is not an error: it returns true without visiting anything.
    if (end < start) return true;
    // A recording belongs to the day of its start and lasts less than a day.
    // One room for the day indexes, kept from day to day.
    std::vector<merrowfen_disk::DayIndexEntry> entries;
    // Starts one day early. A recording belongs to the day it starts and lasts less than a day, so
    // one started the day before `start` can still reach into the range.
    for (int64_t day = DayOf(start) - 1; day <= DayOf(end); ++day) {
        if (cancel && *cancel) break;
        // A missing or damaged index leaves `entries` empty, so that day is skipped without error.
        LoadDayIndex(root, day, &entries, nullptr);
        for (const merrowfen_disk::DayIndexEntry& e : entries) {
            if (!ValidEntry(e, day)) continue;
            // Entries are sorted by start, so once one starts after `end`, no later entry in this
            // day can match.
            if (int64_t(e.start) > end) break;  // sorted by start
            if (int64_t(e.end) < start) continue;
            // A channel of -1 matches every channel. Any other value must equal the entry's
            // 1-based channel.
            if (channel >= 0 && int(e.channel) != channel) continue;
            if (fileType != HD_FILE_TYPE_ALL && int(e.fileType) != fileType) continue;
            visit(Listed{e, day});
        }
    }
    return true;
}

bool ListRecordings(const std::string& root, int64_t start, int64_t end, int channel, int fileType,
                    std::vector<Listed>* out, const std::atomic<bool>* cancel) {
    out->clear();
    return ForEachRecording(root, start, end, channel, fileType, cancel, [out](const Listed& l) { out->push_back(l); });
}

void FoundNameInto(const std::string& diskPath, const Listed& l, char* dst, size_t capacity) {
    // A zero-size field gets nothing, not even a terminator.
    if (!capacity) return;
    if (!l.relPath.empty()) {  // a catalogue's recording: few, named as FoundName does
        CopyText(dst, capacity, FoundName(diskPath, l, capacity));
        return;
    }
    // As FoundName, written straight into the field: disk path, separator,
    // "<record dir>\<day>\", the name; the relative form when that does not fit.
    // A day's recordings come one after the other: its folder name is made
    // once for them all.
    thread_local int64_t namedDay = INT64_MIN;
    // Cached per thread, so threads listing different days do not overwrite each other's folder
    // text.
    thread_local char day[16];
    thread_local int dayLength = 0;
    if (l.day != namedDay) {
        dayLength = std::snprintf(day, sizeof day, "%u", DayTag(l.day));
        namedDay = l.day;
    }
    const size_t nameLength = strnlen(l.entry.name, sizeof l.entry.name);
    const size_t dirLength = std::strlen(merrowfen_disk::kRecordDir);
    // For example, "record" (6) + 1 + 8 day digits + 1 + "a.mp4" (5) gives relLength 21. With
    // diskPath "E:", a separator is added and fullLength is 24.
    const size_t relLength = dirLength + 1 + size_t(dayLength) + 1 + nameLength;
    const bool separator = !diskPath.empty() && diskPath.back() != '\\' && diskPath.back() != '/';
    const size_t fullLength = diskPath.size() + (separator ? 1 : 0) + relLength;
    size_t at = 0;
    // Each piece is clamped to the room left before the terminator. Once the field is full, later
    // text is dropped, so a relative form that is too long is cut short.
    auto put = [&](const char* text, size_t n) {
        const size_t room = capacity - 1 - at;
        const size_t k = std::min(room, n);
        std::memcpy(dst + at, text, k);
        at += k;
    };
    // With capacity 24 in the example above, 24 < 24 fails, so the disk path and separator are
    // left out and only the relative form is written.
    if (fullLength < capacity) {
        put(diskPath.data(), diskPath.size());
        if (separator) put("\\", 1);
    }
    put(merrowfen_disk::kRecordDir, dirLength);
    put("\\", 1);
    put(day, size_t(dayLength));
    put("\\", 1);
    put(l.entry.name, nameLength);
    // Zero-fills from the end of the text to the end of the field, as CopyText does.
    std::memset(dst + at, 0, capacity - at);
}

std::string RecordingPath(const Listed& l) {
    if (!l.relPath.empty()) return l.relPath;
    return std::string(merrowfen_disk::kRecordDir) + "/" + DayFolderName(l.day) + "/" +
           std::string(l.entry.name, strnlen(l.entry.name, sizeof l.entry.name));
}

std::string FoundName(const std::string& diskPath, const Listed& l, size_t capacity) {
    std::string rel = RecordingPath(l);
    // Names are handed out with backslashes, whatever separator the disk root uses.
    std::replace(rel.begin(), rel.end(), '/', '\\');
    std::string full = diskPath;
    if (!full.empty() && full.back() != '\\' && full.back() != '/') full += '\\';
    full += rel;
    // `< capacity` leaves one byte for the terminator. The relative form is returned whatever its
    // length, and the copy into the field cuts it.
    return full.size() < capacity ? full : rel;
}

void CopyText(char* dst, size_t capacity, const std::string& src) {
    if (!capacity) return;
    const size_t n = std::min(capacity - 1, src.size());
    std::memcpy(dst, src.data(), n);
    // The rest of the field is zeroed, not only the byte after the text.
    std::memset(dst + n, 0, capacity - n);
}

int NextHandle() {
    static std::atomic<int> next{1};
    int h = next.fetch_add(1);
    // Once the counter has passed INT_MAX, fetch_add returns a negative value. The counter then
    // restarts at 1.
    if (h < 0) {  // wrapped after two billion handles
        next.store(1);
        h = next.fetch_add(1);
    }
    return h;
}

}  // namespace hdfile

// Reads the calling thread's last code only.
extern "C" int HD_FILE_GetLastError(void) { return hdfile::t_lastError; }
