// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_support.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "PicIndexLayout.h"
#include "merrowfen/merrowfen_disk.h"
#include "nembra/nembra_disk.h"

namespace fs = std::filesystem;

namespace kelfuzz {

namespace {

// Scratch folders are named this prefix plus the process id; RemoveOrphans reads the digits after
// it back as a pid.
const char kPrefix[] = "kel-fuzz-";

// No file of this process grows beyond kMaxFileBytes: a longer write fails
// with EFBIG (the signal the kernel sends then is ignored).
void LimitFileSize() {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    // When the current limit cannot be read nothing is changed, and a limit already below
    // kMaxFileBytes is kept.
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kMaxFileBytes) {
        limit.rlim_cur = kMaxFileBytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
}

// Removes the scratch folders below `base` of processes that no longer run.
void RemoveOrphans(const std::string& base) {
    std::error_code ec;
    // The error_code overloads end the scan quietly when the base cannot be listed.
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kPrefix, 0) != 0) continue;
        // sizeof counts the terminating NUL, so "kel-fuzz-1234" leaves "1234".
        const std::string digits = name.substr(sizeof kPrefix - 1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const long pid = std::strtol(digits.c_str(), nullptr, 10);
        // Signal 0 only probes: a folder goes when its pid is not positive or no such process
        // exists (ESRCH); other errors such as EPERM keep it.
        if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
}

// Built once by ScratchDir; its destructor removes the folder when statics are destroyed at a
// normal exit.
struct Scratch {
    std::string path;
    Scratch() {
        LimitFileSize();
        std::string base;
        // An unset or empty KEL_FUZZ_TMP falls back to /tmp.
        if (const char* t = std::getenv("KEL_FUZZ_TMP")) base = t;
        if (base.empty()) base = "/tmp";
        std::error_code ec;
        fs::create_directories(base, ec);
        RemoveOrphans(base);
        path = base + "/" + kPrefix + std::to_string(::getpid());
        // The running process is never taken as an orphan, so a folder left by an earlier process
        // with the same pid is cleared here.
        fs::remove_all(path, ec);
        fs::create_directories(path, ec);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Byte sum modulo 2^32.
uint32_t SumBytes(const uint8_t* p, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i) sum += p[i];
    return sum;
}

template <int V>
void FixPictureIndex(std::vector<uint8_t>* bytes) {
    using L = pellomir::PicLayout<V>;
    using Header = typename L::Header;
    if (bytes->size() < sizeof(Header)) return;
    Header h;
    std::memcpy(&h, bytes->data(), sizeof h);
    // Sums the header except its last four bytes, then adds one entry per slot whose currentBlock
    // lies in [0, count).
    uint32_t sum = SumBytes(bytes->data(), sizeof(Header) - sizeof(uint32_t));
    for (int i = 0; i < L::kSlots; ++i) {
        const pellomir::PIC_CHANNEL_SLOT& slot = L::Slot(h, i);
        if (slot.currentBlock < 0 || uint32_t(slot.currentBlock) >= h.count) continue;
        // Entry offset: the header, count descriptors, currentBlock whole blocks, then lastEntry
        // entries.
        const uint64_t at = sizeof(Header) + uint64_t(h.count) * sizeof(typename L::Desc) +
                            uint64_t(slot.currentBlock) * L::kBlockSize +
                            uint64_t(slot.lastEntry) * sizeof(typename L::Entry);
        // An entry past the end leaves the stored checksum unchanged for the whole index.
        if (at + sizeof(typename L::Entry) > bytes->size()) return;
        sum += SumBytes(bytes->data() + at, sizeof(typename L::Entry));
    }
    h.checksum = sum;
    std::memcpy(bytes->data(), &h, sizeof h);
}

}  // namespace

const std::string& ScratchDir() {
    // Function-local static: the folder and the file-size limit are set up on the first call, once
    // per process.
    static Scratch scratch;
    return scratch.path;
}

// Filesystem errors are ignored; the path is returned even when the folder could not be made.
std::string CleanFolder(const std::string& name) {
    const std::string path = ScratchDir() + "/" + name;
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::create_directories(path, ec);
    return path;
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // Zero bytes still create an empty file; fclose is checked too, so a write cut short by the
    // file-size limit reports false.
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    return WriteFile(path, bytes.data(), bytes.size());
}

std::vector<std::vector<uint8_t>> SplitPieces(const uint8_t* data, size_t size, size_t maxPieces) {
    std::vector<std::vector<uint8_t>> pieces(maxPieces);
    size_t at = 0;
    // Example, maxPieces 3 and bytes 02 00 00 00 AA BB: piece 0 is AA BB and pieces 1 and 2 stay
    // empty; the result always has maxPieces entries.
    for (size_t i = 0; i < maxPieces && at < size; ++i) {
        uint32_t n = 0;
        const size_t lenBytes = std::min<size_t>(4, size - at);
        // The length is copied in host byte order; a tail shorter than four bytes fills only its
        // low-order bytes on a little-endian host.
        std::memcpy(&n, data + at, lenBytes);
        at += lenBytes;
        const size_t take = std::min<size_t>(n, size - at);
        pieces[i].assign(data + at, data + at + take);
        at += take;
    }
    return pieces;
}

std::vector<uint8_t> JoinPieces(const std::vector<std::vector<uint8_t>>& pieces) {
    std::vector<uint8_t> out;
    for (const auto& p : pieces) {
        const uint32_t n = uint32_t(p.size());
        const auto* b = reinterpret_cast<const uint8_t*>(&n);
        // Writes each length in host byte order, the form SplitPieces reads back.
        out.insert(out.end(), b, b + 4);
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

void FixTableChecksum(std::vector<uint8_t>* bytes) {
    if (bytes->size() < sizeof(merrowfen_disk::TableHeader)) return;
    const size_t body = sizeof(merrowfen_disk::TableHeader);
    // The checksum covers only the bytes after the header.
    const uint32_t sum = merrowfen_disk::Fnv1a(bytes->data() + body, bytes->size() - body);
    std::memcpy(bytes->data() + offsetof(merrowfen_disk::TableHeader, checksum), &sum, 4);
}

void FixCatalogChecksum(std::vector<uint8_t>* bytes) {
    if (bytes->size() < sizeof(nembra_disk::CatalogHeader)) return;
    const size_t body = sizeof(nembra_disk::CatalogHeader);
    const uint32_t sum = nembra_disk::Fnv1a(bytes->data() + body, bytes->size() - body);
    std::memcpy(bytes->data() + offsetof(nembra_disk::CatalogHeader, checksum), &sum, 4);
}

void FixQorautoMarkerChecksum(std::vector<uint8_t>* bytes) {
    const size_t at = offsetof(nembra_disk::Marker, checksum);
    if (bytes->size() < at + 4) return;
    // The marker's checksum covers the bytes before its checksum field.
    const uint32_t sum = nembra_disk::Fnv1a(bytes->data(), at);
    std::memcpy(bytes->data() + at, &sum, 4);
}

void FixPictureIndexChecksum(int version, std::vector<uint8_t>* bytes) {
    // Any version other than 2 takes layout 1.
    if (version == 2)
        FixPictureIndex<2>(bytes);
    else
        FixPictureIndex<1>(bytes);
}

std::string DiskMarkerText(int family, int picVersion) {
    char text[128];
    std::snprintf(text, sizeof text, "QORWS 1\nserial=0000CAFE\nfamily=%d\npicver=%d\n", family, picVersion);
    return text;
}

}  // namespace kelfuzz

namespace kelfuzz {

// The table is taken by value, so the checksum fix leaves the caller's copy untouched.
std::string TableDisk(const std::string& relativePath, std::vector<uint8_t> table) {
    FixTableChecksum(&table);
    const std::string root = CleanFolder("disk");
    const std::string marker = DiskMarkerText(2, 1);
    WriteFile(root + "/QORWS", marker.data(), marker.size());
    WriteFile(root + "/" + relativePath, table);
    return root;
}

void UseDriveE() {
    const std::string disk = CleanFolder("disk");
    const std::string table = ScratchDir() + "/drives.txt";
    // One drive-table line mapping letter E to the freshly emptied disk folder; setenv overwrites
    // any earlier KEL_DRIVES.
    const std::string text = "letter E - removable vfat " + disk + "\n";
    WriteFile(table, text.data(), text.size());
    ::setenv("KEL_DRIVES", table.c_str(), 1);
}

}  // namespace kelfuzz
