// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory for big pictures on huge pages where the system gives them (Debian
// gives them where a program asks, on memory starting on a huge page's
// boundary): a picture read or written once a frame, after a pause of a
// frame's time, costs the address translations of every small page it lies
// on again, some 500 for a megabyte.
#include <cstddef>
#include <cstdint>

namespace vintrel {

constexpr size_t kHugePage = size_t(2) << 20;

// `bytes` starting on a huge page's boundary, asked to be backed by huge
// pages; null when the system refuses. The mapping is rounded up to whole
// huge pages where that adds no more than an eighth (all of it on huge
// pages then), else to whole small pages (a last part that does not fill a
// huge page stays on small ones).
uint8_t* MapOnHugePages(size_t bytes);
// Whether MapOnHugePages(bytes) has a huge page at all.
bool ReachesAHugePage(size_t bytes);
// Gives back what MapOnHugePages(bytes) gave.
void UnmapPages(uint8_t* start, size_t bytes);

}  // namespace vintrel
