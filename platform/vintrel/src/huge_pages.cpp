// SPDX-License-Identifier: GPL-3.0-or-later
#include "huge_pages.h"

#include <sys/mman.h>

namespace vintrel {

namespace {
constexpr size_t kPage = 4096;
size_t AlignUp(size_t bytes, size_t to) { return (bytes + to - 1) / to * to; }

// Example: 1.9 MiB rounds to 2 MiB, since the 0.1 MiB added is within an eighth. 3 MiB would add 1
// MiB, more than 0.375 MiB, so it rounds to 4 KiB pages and stays 3 MiB.
size_t MappedLength(size_t bytes) {
    const size_t whole = AlignUp(bytes, kHugePage);
    return whole - bytes <= bytes / 8 ? whole : AlignUp(bytes, kPage);
}
}  // namespace

uint8_t* MapOnHugePages(size_t bytes) {
    if (bytes == 0) return nullptr;
    const size_t length = MappedLength(bytes);
    // One huge page more than needed, so that a huge-page boundary with `length` bytes after it
    // lies inside the mapping. The head before it and the tail after it are unmapped next.
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* base = static_cast<uint8_t*>(mapped);
    auto* start =
        reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(base) + kHugePage - 1) / kHugePage * kHugePage);
    // The unaligned head and the tail back to the system.
    if (start > base) munmap(base, static_cast<size_t>(start - base));
    const size_t tail = static_cast<size_t>(base + length + kHugePage - (start + length));
    if (tail > 0) munmap(start + length, tail);
    madvise(start, length, MADV_HUGEPAGE);
    return start;
}

// The length is worked out again from `bytes`, so the caller must pass the same size it gave
// MapOnHugePages.
void UnmapPages(uint8_t* start, size_t bytes) {
    if (start) munmap(start, MappedLength(bytes));
}

// 1.9 MiB maps as 2 MiB and reaches a huge page. 1 MiB stays on small pages.
bool ReachesAHugePage(size_t bytes) { return bytes > 0 && MappedLength(bytes) >= kHugePage; }

}  // namespace vintrel
