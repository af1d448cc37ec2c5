// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings of a qorauto disk, read from its catalogue: the disk library and
// a disk named by its physical drive reach such a disk only through this
// library, and must find there what the record storage library lists.
#include <algorithm>
#include <cstring>

#include "hd_common.h"
#include "nembra/nembra.h"
#include "nembra/nembra_disk.h"

namespace hdfile {

namespace {

// The marker as the record storage library takes it: whole, of its version,
// with a matching checksum.
bool ReadQorautoMarker(const std::string& root, nembra_disk::Marker* m) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(root + "/" + nembra_disk::kMarkerName, &bytes, 4096) || bytes.size() != sizeof *m) return false;
    std::memcpy(m, bytes.data(), sizeof *m);
    return std::memcmp(m->magic, nembra_disk::kMarkerMagic, sizeof m->magic) == 0 &&
           m->version == nembra_disk::kFormatVersion &&
           m->checksum == nembra_disk::Fnv1a(m, offsetof(nembra_disk::Marker, checksum));
}

// The catalogue; empty on any damage, as for the record storage library.
std::vector<nembra_disk::CatalogEntry> LoadCatalog(const std::string& root) {
    std::vector<nembra_disk::CatalogEntry> entries;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(root + "/" + nembra_disk::kCatalogName, &bytes, uint64_t(1) << 31)) return entries;
    nembra_disk::CatalogHeader h;
    if (bytes.size() < sizeof h) return entries;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, nembra_disk::kCatalogMagic, sizeof h.magic) != 0 ||
        h.version != nembra_disk::kFormatVersion || h.entrySize != sizeof(nembra_disk::CatalogEntry) ||
        uint64_t(h.count) * sizeof(nembra_disk::CatalogEntry) + sizeof h != bytes.size())
        return entries;
    if (nembra_disk::Fnv1a(bytes.data() + sizeof h, bytes.size() - sizeof h) != h.checksum) return entries;
    entries.resize(h.count);
    if (h.count) std::memcpy(entries.data(), bytes.data() + sizeof h, bytes.size() - sizeof h);
    return entries;
}

// The catalogue's record type as a file type of this library.
uint8_t FileTypeOf(uint32_t recordType) {
    switch (recordType) {
    case STORAGE_RECORD_NORMAL: return HD_FILE_TYPE_NORMAL;
    case STORAGE_RECORD_ALARM: return HD_FILE_TYPE_ALARM;
    case STORAGE_RECORD_MANUAL: return HD_FILE_TYPE_MANUAL;
    default: return uint8_t(std::min<uint32_t>(recordType, 255));
    }
}

// The recordings of the catalogue that the record storage library's users
// list: those of a channel the marker's channel map names, main recordings
// and sub-stream recordings alike.
void ListCatalog(const std::string& root, int64_t start, int64_t end, int channel, int fileType,
                 std::vector<Listed>* out) {
    nembra_disk::Marker m;
    if (!ReadQorautoMarker(root, &m)) return;
    const uint32_t first[2] = {m.mainFirst, m.subFirst};
    const uint32_t last[2] = {m.mainLast, m.subLast};
    for (const nembra_disk::CatalogEntry& c : LoadCatalog(root)) {
        if (c.mapIndex > 1 || c.channel < first[c.mapIndex] || c.channel > last[c.mapIndex]) continue;
        if (c.channel > 0xFFFF || (channel >= 0 && int64_t(c.channel) != channel)) continue;
        if (c.end < c.start || int64_t(c.end) < start || int64_t(c.start) > end) continue;
        const uint8_t type = FileTypeOf(c.recordType);
        if (fileType != HD_FILE_TYPE_ALL && type != fileType) continue;
        std::string rel;
        if (!nembra_disk::SafeCatalogPath(c.path, sizeof c.path, &rel)) continue;
        Listed l;
        std::memset(&l.entry, 0, sizeof l.entry);
        l.entry.start = c.start;
        l.entry.end = c.end;
        l.entry.size = c.size;
        l.entry.channel = uint16_t(c.channel);
        l.entry.fileType = type;
        const std::string file = rel.substr(rel.rfind('/') + 1);
        CopyText(l.entry.name, sizeof l.entry.name, file);
        l.day = DayOf(c.start);
        l.relPath = std::string(nembra_disk::kDataDir) + "/" + rel;
        out->push_back(std::move(l));
    }
}

}  // namespace

bool ListDiskRecordings(const std::string& root, int64_t start, int64_t end, int channel, int fileType,
                        std::vector<Listed>* out, const std::atomic<bool>* cancel) {
    if (!ListRecordings(root, start, end, channel, fileType, out, cancel)) return false;
    if (end < start || (cancel && *cancel)) return true;
    const size_t fromIndexes = out->size();
    ListCatalog(root, start, end, channel, fileType, out);
    // The catalogue is sorted by map index, channel and start; a listing is
    // in start order, then channel, as a day index is.
    if (out->size() > fromIndexes)
        std::stable_sort(out->begin(), out->end(), [](const Listed& a, const Listed& b) {
            return a.entry.start != b.entry.start ? a.entry.start < b.entry.start : a.entry.channel < b.entry.channel;
        });
    return true;
}

bool ForEachDiskRecording(const std::string& root, int64_t start, int64_t end, int channel, int fileType,
                          const std::atomic<bool>* cancel, const std::function<void(const Listed&)>& visit) {
    std::vector<Listed> catalog;
    if (end >= start) ListCatalog(root, start, end, channel, fileType, &catalog);
    if (catalog.empty()) return ForEachRecording(root, start, end, channel, fileType, cancel, visit);
    std::vector<Listed> all;
    if (!ListDiskRecordings(root, start, end, channel, fileType, &all, cancel)) return false;
    for (const Listed& l : all) {
        if (cancel && *cancel) break;
        visit(l);
    }
    return true;
}

}  // namespace hdfile
