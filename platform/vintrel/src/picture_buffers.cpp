// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_buffers.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "huge_pages.h"

namespace vintrel {

namespace {

// Buffers of about a huge page's size and more start on one (a big window's
// picture: written by the scaler, read back as the window paints).
uint8_t* Allocate(size_t bytes) {
    if (ReachesAHugePage(bytes)) return MapOnHugePages(bytes);
    // On whole cache lines, as the vector stores like them.
    return static_cast<uint8_t*>(std::aligned_alloc(64, (bytes + 63) & ~size_t(63)));
}

void Free(uint8_t* buffer, size_t bytes) {
    if (ReachesAHugePage(bytes)) UnmapPages(buffer, bytes);
    else std::free(buffer);
}

// Kept beside those in use: the picture being made, the one on screen and
// the one being painted are in use at most; two more cover a paint that is
// late.
constexpr size_t kSpareBuffers = 2;
}  // namespace

struct PictureBuffers::State {
    std::mutex mutex;
    size_t bytes = 0;             // of the buffers kept
    std::vector<uint8_t*> spare;  // free for the next picture
    size_t made = 0;
};

PictureBuffers::PictureBuffers() : m_state(std::make_shared<State>()) {}

PictureBuffers::~PictureBuffers() { Release(); }

std::shared_ptr<uint8_t> PictureBuffers::TakeBytes(size_t bytes) {
    if (bytes == 0) return nullptr;
    uint8_t* buffer = nullptr;
    {
        std::lock_guard<std::mutex> lk(m_state->mutex);
        if (bytes != m_state->bytes) {
            for (uint8_t* b : m_state->spare) Free(b, m_state->bytes);
            m_state->spare.clear();
            m_state->bytes = bytes;
        }
        if (!m_state->spare.empty()) {
            buffer = m_state->spare.back();
            m_state->spare.pop_back();
        }
    }
    if (!buffer) {
        buffer = Allocate(bytes);
        if (!buffer) return nullptr;
        std::lock_guard<std::mutex> lk(m_state->mutex);
        ++m_state->made;
    }
    // Back to the spares when the last copy goes (on whichever thread drops
    // it), unless the size moved on or enough are spare.
    std::shared_ptr<State> state = m_state;
    return std::shared_ptr<uint8_t>(buffer, [state, bytes](uint8_t* b) {
        {
            std::lock_guard<std::mutex> lk(state->mutex);
            if (bytes == state->bytes && state->spare.size() < kSpareBuffers) {
                state->spare.push_back(b);
                return;
            }
        }
        Free(b, bytes);
    });
}

QImage PictureBuffers::Take(const QSize& size, int bytesPerLine, int lines) {
    if (size.isEmpty() || size.width() > (1 << 28) / 4) return QImage();
    const int stride = std::max(size.width() * 4, bytesPerLine);
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(std::max(size.height(), lines));
    auto* held = new std::shared_ptr<uint8_t>(TakeBytes(bytes));
    uint8_t* buffer = held->get();
    auto letGo = [](void* info) { delete static_cast<std::shared_ptr<uint8_t>*>(info); };
    if (!buffer) {
        letGo(held);
        return QImage();
    }
    QImage image(buffer, size.width(), size.height(), stride, QImage::Format_RGB32, letGo, held);
    if (image.isNull()) letGo(held);
    return image;
}

void PictureBuffers::Release() {
    std::vector<uint8_t*> spare;
    size_t bytes;
    {
        std::lock_guard<std::mutex> lk(m_state->mutex);
        spare.swap(m_state->spare);
        bytes = m_state->bytes;
        m_state->bytes = 0;
    }
    for (uint8_t* b : spare) Free(b, bytes);
}

size_t PictureBuffers::Made() const {
    std::lock_guard<std::mutex> lk(m_state->mutex);
    return m_state->made;
}

}  // namespace vintrel
