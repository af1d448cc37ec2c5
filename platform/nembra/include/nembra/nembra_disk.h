// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// On-disk formats of a qorauto medium (disk type 1), as the record storage
// library reads them and the sample-media writer writes them. See
// docs/recorder-disk.md. Little-endian; times are recorder seconds.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "recstream/checksum.h"

namespace nembra_disk {

// Every name differs from the others in more than case: a memory card's FAT
// or exFAT file system takes "QORAUTO" and "qorauto" for the same name.
constexpr const char* kMarkerName = "QORAUTO.QAM";        // binary marker at the root
constexpr const char* kDataDir = "qorauto";               // qorauto/<YYYYMMDD>/...
constexpr const char* kCatalogName = "qorauto/catalog.qac";

constexpr char kMarkerMagic[8] = {'Q', 'O', 'R', 'A', 'U', 'T', 'O', '1'};
constexpr char kCatalogMagic[4] = {'Q', 'A', 'C', 'T'};
constexpr uint32_t kFormatVersion = 1;

#pragma pack(push, 1)
// The "QORAUTO.QAM" marker (64 bytes).
struct Marker {
    char magic[8];          // kMarkerMagic
    uint32_t version;       // kFormatVersion
    uint32_t serial;        // identifies the disk in record names
    uint32_t mainFirst;     // channel-map entry 0: first and last channel
    uint32_t mainLast;
    uint32_t subFirst;      // channel-map entry 1 (first > last: none)
    uint32_t subLast;
    uint32_t checksum;      // Fnv1a over the 36 bytes before it
    uint8_t reserved[28];
};

// Catalogue header (32 bytes).
struct CatalogHeader {
    char magic[4];          // kCatalogMagic
    uint16_t version;
    uint16_t entrySize;     // 96
    uint32_t count;
    uint32_t checksum;      // Fnv1a over the entries' bytes
    uint8_t reserved[16];
};

// One recording (96 bytes). Sorted by map index, channel, then start time.
struct CatalogEntry {
    uint32_t mapIndex;      // 0 main, 1 sub
    uint32_t channel;       // 1-based
    uint32_t recordType;    // STORAGE_RECORD_*
    uint32_t size;          // file bytes
    uint32_t start;         // recorder seconds of the first pack
    uint32_t end;           // recorder seconds of the last pack
    char path[64];          // below qorauto/, e.g. "20240301/c01_120000.qar"
    uint8_t reserved[8];
};
#pragma pack(pop)

static_assert(sizeof(Marker) == 64, "marker is 64 bytes");
static_assert(sizeof(CatalogHeader) == 32, "catalogue header is 32 bytes");
static_assert(sizeof(CatalogEntry) == 96, "catalogue entry is 96 bytes");

using recstream::Fnv1a;   // the tables' checksum

// A catalogue's path of a recording (below kDataDir, '/' separated), used
// only when it stays below that folder: not empty, not absolute, no '\\', no
// empty, "." or ".." part, zero-terminated within `capacity`.
inline bool SafeCatalogPath(const char* p, size_t capacity, std::string* out) {
    size_t len = 0;
    while (len < capacity && p[len]) ++len;
    if (len == 0 || len == capacity) return false;
    const std::string s(p, len);
    if (s[0] == '/' || s.find('\\') != std::string::npos) return false;
    for (size_t from = 0;;) {
        const size_t slash = s.find('/', from);
        const std::string part = s.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    *out = s;
    return true;
}

}  // namespace nembra_disk
