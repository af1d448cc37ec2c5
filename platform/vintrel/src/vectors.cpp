// SPDX-License-Identifier: GPL-3.0-or-later
#include "vectors.h"

#include <atomic>

namespace vintrel {

namespace {
// The cap shared by both queries, read and written relaxed: a change only steers the queries made
// after it. It starts at Avx, so nothing is capped.
std::atomic<VectorWidth> g_limit{VectorWidth::Avx};
}  // namespace

bool HasSsse3() {
#if defined(__x86_64__) || defined(__i386__)
    // The processor is asked once, on the first call; the cap is read on every call. Sse and Avx
    // both keep SSSE3, and only None turns it off.
    static const bool has = __builtin_cpu_supports("ssse3");
    return has && g_limit.load(std::memory_order_relaxed) != VectorWidth::None;
#else
    return false;
#endif
}

bool HasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has && g_limit.load(std::memory_order_relaxed) == VectorWidth::Avx;
#else
    return false;
#endif
}

void LimitVectors(VectorWidth width) { g_limit.store(width, std::memory_order_relaxed); }

}  // namespace vintrel
