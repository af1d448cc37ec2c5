// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

struct AVFrame;

namespace vintrel {

// A decoded frame on its way to the screen.
struct Frame {
    AVFrame* frame = nullptr;
    int64_t t = 0;     // recorder ms
    int64_t pts = 0;   // 90 kHz
    int64_t keyT = 0;  // recorder ms of the key frame it was decoded from
    int64_t interval = 40;   // recorder ms between frames, as last seen
    int64_t keyInterval = 0;   // recorder ms between the last two key frames (0: not seen yet)
    bool key = false;
};

}  // namespace vintrel
