// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checksum of the recorder media's index tables: 32-bit FNV-1a.
#include <stddef.h>
#include <stdint.h>

namespace recstream {

// 32-bit FNV-1a of `size` bytes, continued from `hash`.
inline uint32_t Fnv1a(const void* data, size_t size, uint32_t hash = 2166136261u) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace recstream
