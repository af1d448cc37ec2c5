// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reused buffers of a port's screen pictures.
#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vintrel {

// Buffers of the screen pictures of one port, made again and again at one
// size: a picture's buffer comes back when the last copy of the picture
// goes (the GUI thread may still be painting one while the next is made)
// and is used again for a later picture of that size. A picture of a large
// window made fresh every frame would be a fresh mapping of the system's,
// zero-filled and faulted in page by page.
class PictureBuffers {
public:
    PictureBuffers();
    ~PictureBuffers();
    PictureBuffers(const PictureBuffers&) = delete;
    PictureBuffers& operator=(const PictureBuffers&) = delete;
    // An RGB32 picture of `size` that nobody else holds (null when out of
    // memory); its contents are left from before. Its lines are
    // `bytesPerLine` apart (at least the width's; 0: just the width's), and
    // its buffer holds `lines` of them (at least the height; 0: the height).
    QImage Take(const QSize& size, int bytesPerLine = 0, int lines = 0);
    // A buffer of `bytes` (on a cache line) that nobody else holds, back to
    // the pool when the last copy of the pointer goes (null when out of
    // memory); its contents are left from before.
    std::shared_ptr<uint8_t> TakeBytes(size_t bytes);
    // Frees the buffers kept; those of pictures still held go when they do.
    void Release();
    // Buffers made so far (for the tests).
    size_t Made() const;

private:
    struct State;
    const std::shared_ptr<State> m_state;
};

}  // namespace vintrel
