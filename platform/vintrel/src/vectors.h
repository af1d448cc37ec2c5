// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The vector instructions the screen pictures' own code may use: what the
// processor has, at most the width set (tests compare the wider paths with
// the narrower ones on one machine).

namespace vintrel {

enum class VectorWidth { None, Sse, Avx };

// SSSE3, and AVX2 above it, where the processor has them and the limit
// allows.
bool HasSsse3();
bool HasAvx2();
// The widest instructions to use from here on (default: Avx).
void LimitVectors(VectorWidth width);

}  // namespace vintrel
