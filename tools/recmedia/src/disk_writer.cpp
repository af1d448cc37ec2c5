// SPDX-License-Identifier: GPL-3.0-or-later
#include "recmedia/disk_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "recstream/recstream.h"

namespace recmedia {

namespace {

// Stores the message only when the caller passed somewhere to put it, and always returns false, so
// callers can write `return Fail(...)`.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

}  // namespace

// Turns an errno value into a ": " suffix followed by the system's text for it; zero gives an
// empty suffix, so a failure that set no errno still yields a readable message.
std::string SystemReason(int code) { return code ? std::string(": ") + std::strerror(code) : std::string(); }

namespace {

// Creates every folder along a '/' separated path, one prefix at a time: for "a/b/c" it tries "a",
// then "a/b", then "a/b/c". An existing folder counts as success, so the call can be repeated for
// the same path. The loop runs until `from` passes the end, so a last component without a trailing
// slash is still made.
bool MakeDirs(const std::string& path, std::string* error) {
    size_t from = 0;
    while (from <= path.size()) {
        size_t slash = path.find('/', from);
        if (slash == std::string::npos) slash = path.size();
        const std::string cur = path.substr(0, slash);
        from = slash + 1;
        // An empty prefix comes from a leading slash (an absolute path) or from a doubled slash,
        // and it is skipped; a successful mkdir moves straight on.
        if (cur.empty() || ::mkdir(cur.c_str(), 0755) == 0) continue;
        // Saved before stat, which may overwrite errno, so the message reports why mkdir failed.
        const int code = errno;
        struct stat st;
        if (::stat(cur.c_str(), &st) == 0) {
            // mkdir failed because something is already at that name; a folder is fine, and
            // anything else blocks the path.
            if (S_ISDIR(st.st_mode)) continue;
            // On a file system that ignores case (FAT, exFAT: memory cards)
            // a file whose name differs only in case is the same name.
            return Fail(error, "cannot create the folder " + cur +
                                   ": a file of that name is there (where case is ignored, as on FAT or exFAT, "
                                   "also one whose name differs only in case)");
        }
        // Nothing is at that name, yet mkdir failed, so mkdir's own reason is reported.
        return Fail(error, "cannot create the folder " + cur + SystemReason(code));
    }
    return true;
}

// Writes a whole file in one go, creating its parent folders first; an existing file is truncated.
// A zero-size write skips fwrite, so an empty table or marker still produces an empty file.
bool WriteBytes(const std::string& path, const void* data, size_t size, std::string* error) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && !MakeDirs(path.substr(0, slash), error)) return false;
    // Cleared so that a fopen failure which sets no errno gives no stale reason.
    errno = 0;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return Fail(error, "cannot create " + path + SystemReason(errno));
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // The errno of a short write is kept before fclose can change it.
    int code = ok ? 0 : errno;
    // fclose flushes buffered data, so a full disk may only show up here. Its failure counts even
    // after a good fwrite, and its errno is used only when fwrite had not already failed.
    if (std::fclose(f) != 0) {
        if (ok) code = errno;
        ok = false;
    }
    if (!ok) return Fail(error, "cannot write " + path + SystemReason(code));
    return true;
}

// Writes one table file: a TableHeader (magic, format version, entry size, count, tag and an
// FNV-1a checksum of the entry bytes) followed by the raw entries, so readers can check the layout
// and contents before using them. Entry must be a plain struct, because its bytes are copied
// exactly as they sit in memory.
template <typename Entry>
bool WriteTable(const std::string& path, const char magic[4], uint32_t tag, const std::vector<Entry>& entries,
                std::string* error) {
    merrowfen_disk::TableHeader h{};
    std::memcpy(h.magic, magic, 4);
    h.version = merrowfen_disk::kFormatVersion;
    h.entrySize = sizeof(Entry);
    h.count = uint32_t(entries.size());
    h.tag = tag;
    h.checksum = merrowfen_disk::Fnv1a(entries.data(), entries.size() * sizeof(Entry));
    std::vector<uint8_t> bytes(sizeof h + entries.size() * sizeof(Entry));
    std::memcpy(bytes.data(), &h, sizeof h);
    // The copy is skipped for an empty vector; the file then holds only the header, with the
    // checksum of zero bytes.
    if (!entries.empty()) std::memcpy(bytes.data() + sizeof h, entries.data(), entries.size() * sizeof(Entry));
    return WriteBytes(path, bytes.data(), bytes.size(), error);
}

}  // namespace

// Public name for MakeDirs, with the same rules.
bool MakeFolders(const std::string& path, std::string* error) { return MakeDirs(path, error); }

// Splits recorder seconds into calendar fields through recstream's civil-time conversion.
// FromHdTime below is its inverse, so ToHdTime followed by FromHdTime returns the same second
// count.
HD_FILE_TIME ToHdTime(int64_t seconds) {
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

int64_t FromHdTime(const HD_FILE_TIME& t) {
    // Whole days times 86400 plus the time of day; for example, 08:15:30 adds 8*3600 + 15*60 + 30
    // = 29730 seconds.
    return recstream::DaysFromCivil(t.year, unsigned(t.month), unsigned(t.day)) * 86400 + t.hour * 3600 + t.minute * 60 +
           t.second;
}

// Fourteen zero-padded digits, YYYYMMDDhhmmss, so the text sorts in time order; the day folder and
// the file names take slices of it.
std::string Text14(int64_t seconds) {
    const HD_FILE_TIME t = ToHdTime(seconds);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

// The first eight digits of the day's midnight, for example "20240301"; `day` counts whole days of
// recorder seconds.
std::string DayFolder(int64_t day) { return Text14(day * 86400).substr(0, 8); }

// Builds names like "c03_081500.qrv" for channel 3 starting at 08:15:00. A positive seq adds a
// suffix, so seq 2 gives "c03_081500_2.qrv", and family 1 gets ".qar". The channel is padded to
// two digits, so channels above 99 give three.
std::string RecordingFileName(int family, int channel, uint32_t start, int seq) {
    std::string name = "c";
    char ch[16];
    std::snprintf(ch, sizeof ch, "%02d_", channel);
    name += ch;
    name += Text14(start).substr(8, 6);
    if (seq > 0) name += "_" + std::to_string(seq);
    name += family == 1 ? ".qar" : ".qrv";
    return name;
}

// Family 1 files go below nembra_disk::kDataDir and the others below merrowfen_disk::kRecordDir,
// inside the folder of the day the recording starts (start / 86400 whole days).
std::string RecordingRelativePath(int family, int channel, uint32_t start, int seq) {
    return std::string(family == 1 ? nembra_disk::kDataDir : merrowfen_disk::kRecordDir) + "/" +
           DayFolder(start / 86400) + "/" + RecordingFileName(family, channel, start, seq);
}

// The marker is a short text file: a "QORWS 1" line, the serial as eight upper-case hex digits,
// the family, and a picver line only for picture-index layouts 1 and 2. Any other picVersion
// leaves that line out.
bool WriteDiskMarker(const std::string& root, int family, uint32_t serial, int picVersion, std::string* error) {
    char text[128];
    int n = std::snprintf(text, sizeof text, "QORWS 1\nserial=%08X\nfamily=%d\n", serial, family);
    if (picVersion == 1 || picVersion == 2)
        n += std::snprintf(text + n, sizeof text - size_t(n), "picver=%d\n", picVersion);
    return WriteBytes(root + "/" + merrowfen_disk::kMarkerName, text, size_t(n), error);
}

// The family 1 marker is a binary nembra_disk::Marker holding the serial and the four range values
// passed in, closed by a checksum.
bool WriteQorautoMarker(const std::string& root, uint32_t serial, uint32_t mainFirst, uint32_t mainLast,
                        uint32_t subFirst, uint32_t subLast, std::string* error) {
    nembra_disk::Marker m{};
    std::memcpy(m.magic, nembra_disk::kMarkerMagic, 8);
    m.version = nembra_disk::kFormatVersion;
    m.serial = serial;
    m.mainFirst = mainFirst;
    m.mainLast = mainLast;
    m.subFirst = subFirst;
    m.subLast = subLast;
    // offsetof limits the checksum to the fields before it, so the stored value never covers
    // itself; m{} zeroes any padding, so the checksum repeats for the same inputs.
    m.checksum = nembra_disk::Fnv1a(&m, offsetof(nembra_disk::Marker, checksum));
    return WriteBytes(root + "/" + nembra_disk::kMarkerName, &m, sizeof m, error);
}

// Takes the entries by value so it can sort its own copy: by start, then by channel, with
// stable_sort keeping the given order of full ties. The table goes into the day's folder below
// kRecordDir and is tagged with the folder's date read as a number, so "20240301" gives the tag
// 20240301.
bool WriteDayIndex(const std::string& root, int64_t day, std::vector<merrowfen_disk::DayIndexEntry> entries,
                   std::string* error) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const merrowfen_disk::DayIndexEntry& a, const merrowfen_disk::DayIndexEntry& b) {
                         return a.start != b.start ? a.start < b.start : a.channel < b.channel;
                     });
    const std::string folder = DayFolder(day);
    return WriteTable(root + "/" + merrowfen_disk::kRecordDir + "/" + folder + "/" + merrowfen_disk::kDayIndexName,
                      merrowfen_disk::kDayIndexMagic, uint32_t(std::stoul(folder)), entries, error);
}

// The family 1 catalog is sorted by map index, channel and start. It is then written with its own
// CatalogHeader (a 16-bit version and no tag) instead of WriteTable, but with the same
// checksum-over-entries layout.
bool WriteCatalog(const std::string& root, std::vector<nembra_disk::CatalogEntry> entries, std::string* error) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const nembra_disk::CatalogEntry& a, const nembra_disk::CatalogEntry& b) {
                         if (a.mapIndex != b.mapIndex) return a.mapIndex < b.mapIndex;
                         if (a.channel != b.channel) return a.channel < b.channel;
                         return a.start < b.start;
                     });
    nembra_disk::CatalogHeader h{};
    std::memcpy(h.magic, nembra_disk::kCatalogMagic, 4);
    h.version = uint16_t(nembra_disk::kFormatVersion);
    h.entrySize = sizeof(nembra_disk::CatalogEntry);
    h.count = uint32_t(entries.size());
    h.checksum = nembra_disk::Fnv1a(entries.data(), entries.size() * sizeof(nembra_disk::CatalogEntry));
    std::vector<uint8_t> bytes(sizeof h + entries.size() * sizeof(nembra_disk::CatalogEntry));
    std::memcpy(bytes.data(), &h, sizeof h);
    if (!entries.empty()) std::memcpy(bytes.data() + sizeof h, entries.data(), bytes.size() - sizeof h);
    return WriteBytes(root + "/" + nembra_disk::kCatalogName, bytes.data(), bytes.size(), error);
}

// Orders records by their fixed-size time text; bounding strncmp by the field's size means no
// terminator is needed inside it.
bool WriteDeviceLog(const std::string& root, std::vector<HD_LOG_RECORD> records, std::string* error) {
    std::stable_sort(records.begin(), records.end(), [](const HD_LOG_RECORD& a, const HD_LOG_RECORD& b) {
        return std::strncmp(a.time, b.time, sizeof a.time) < 0;
    });
    return WriteTable(root + "/" + merrowfen_disk::kLogName, merrowfen_disk::kLogMagic, 0, records, error);
}

// Events are ordered by start only; stable_sort keeps the caller's order for events that start
// together.
bool WriteEventRecords(const std::string& root, std::vector<merrowfen_disk::EventEntry> events, std::string* error) {
    std::stable_sort(events.begin(), events.end(),
                     [](const merrowfen_disk::EventEntry& a, const merrowfen_disk::EventEntry& b) {
                         return a.start < b.start;
                     });
    return WriteTable(root + "/" + merrowfen_disk::kEventName, merrowfen_disk::kEventMagic, 0, events, error);
}

// Writes a recording with the stream structure but random filler in place of encoded pictures.
// Each second holds one key pack of keyBytes followed by extraPacks packs of packBytes, spread
// evenly over the second.
bool WriteFakeRecording(const std::string& path, const FakeRecording& spec, uint64_t* size, std::string* error) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && !MakeDirs(path.substr(0, slash), error)) return false;
    recstream::StreamHeader h = recstream::MakeHeader();
    h.videoCodec = recstream::kVideoH264;
    h.audioCodec = recstream::kAudioNone;
    h.channel = uint8_t(spec.channel);
    h.width = spec.width;
    h.height = spec.height;
    h.frameRate = spec.frameRate;
    h.startTime = spec.start;
    if (!spec.key.empty()) h.flags |= recstream::kFlagEnciphered;
    recstream::StreamWriter w;
    errno = 0;
    if (!w.Open(path, h, spec.key)) return Fail(error, "cannot create " + path + SystemReason(errno));
    // One buffer, sized for the larger pack, serves both kinds; the minimum of one keeps data()
    // valid when both sizes are zero.
    std::vector<uint8_t> payload(std::max<size_t>(std::max(spec.keyBytes, spec.packBytes), 1));
    // The xorshift state is mixed from seed, channel and start, so each recording's filler differs
    // but repeats for the same inputs. A zero state would stay zero forever, hence the guard.
    uint32_t x = spec.seed * 2654435761u + uint32_t(spec.channel) * 40503u + spec.start;
    if (x == 0) x = 1;
    for (uint32_t s = 0; s < spec.seconds; ++s) {
        for (int p = 0; p <= spec.extraPacks; ++p) {
            const size_t n = p == 0 ? spec.keyBytes : spec.packBytes;
            for (size_t i = 0; i < n; ++i) {
                // One xorshift32 step, with shifts 13, 17 and 5.
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                payload[i] = uint8_t(x | 0x01);  // never zero: no start-code prefixes in the filler
            }
            // Stamps are in 90 kHz ticks: second s starts at s*90000 and its packs split it. With
            // extraPacks = 3 the offsets are 0, 22500, 45000 and 67500.
            const uint64_t pts = uint64_t(s) * 90000 + uint64_t(p) * 90000 / uint64_t(spec.extraPacks + 1);
            if (!w.WriteVideo(pts, p == 0, payload.data(), n))
                return Fail(error, "cannot write " + path + SystemReason(errno));
        }
    }
    errno = 0;
    if (!w.Close()) return Fail(error, "cannot finish " + path + SystemReason(errno));
    // The reported size is the byte count kept by the writer.
    if (size) *size = w.BytesWritten();
    return true;
}

}  // namespace recmedia
