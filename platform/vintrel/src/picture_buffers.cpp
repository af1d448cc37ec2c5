// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_buffers.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace vintrel {

namespace {
// Kept beside those in use: the picture being made, the one on screen and
// the one being painted are in use at most; two more cover a paint that is
// late.
constexpr size_t kSpareBuffers = 2;
}  // namespace

struct PictureBuffers::State {
    std::mutex mutex;
    QSize size;                   // of the buffers kept
    int stride = 0;               // their bytes a line
    size_t bytes = 0;             // of each of them
    std::vector<uchar*> spare;    // free for the next picture
    size_t made = 0;
};

struct PictureBuffers::Lent {
    std::shared_ptr<State> state;
    uchar* buffer;
    size_t bytes;
};

PictureBuffers::PictureBuffers() : m_state(std::make_shared<State>()) {}

PictureBuffers::~PictureBuffers() { Release(); }

QImage PictureBuffers::Take(const QSize& size, int bytesPerLine, int lines) {
    if (size.isEmpty() || size.width() > (1 << 28) / 4) return QImage();
    const int stride = std::max(size.width() * 4, bytesPerLine);
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(std::max(size.height(), lines));
    uchar* buffer = nullptr;
    {
        std::lock_guard<std::mutex> lk(m_state->mutex);
        if (size != m_state->size || stride != m_state->stride || bytes != m_state->bytes) {
            for (uchar* b : m_state->spare) std::free(b);
            m_state->spare.clear();
            m_state->size = size;
            m_state->stride = stride;
            m_state->bytes = bytes;
        }
        if (!m_state->spare.empty()) {
            buffer = m_state->spare.back();
            m_state->spare.pop_back();
        }
    }
    if (!buffer) {
        // On whole cache lines, as the scaler's vector stores like them.
        buffer = static_cast<uchar*>(std::aligned_alloc(64, (bytes + 63) & ~size_t(63)));
        if (!buffer) return QImage();
        std::lock_guard<std::mutex> lk(m_state->mutex);
        ++m_state->made;
    }
    auto* lent = new Lent{m_state, buffer, bytes};
    // Back to the spares when the last copy of the picture goes (on whichever
    // thread drops it), unless the size moved on or enough are spare.
    auto giveBack = [](void* info) {
        auto* l = static_cast<Lent*>(info);
        bool kept = false;
        {
            std::lock_guard<std::mutex> lk(l->state->mutex);
            if (l->bytes == l->state->bytes && l->state->spare.size() < kSpareBuffers) {
                l->state->spare.push_back(l->buffer);
                kept = true;
            }
        }
        if (!kept) std::free(l->buffer);
        delete l;
    };
    QImage image(buffer, size.width(), size.height(), stride, QImage::Format_RGB32, giveBack, lent);
    if (image.isNull()) giveBack(lent);
    return image;
}

void PictureBuffers::Release() {
    std::vector<uchar*> spare;
    {
        std::lock_guard<std::mutex> lk(m_state->mutex);
        spare.swap(m_state->spare);
        m_state->size = QSize();
        m_state->stride = 0;
        m_state->bytes = 0;
    }
    for (uchar* b : spare) std::free(b);
}

size_t PictureBuffers::Made() const {
    std::lock_guard<std::mutex> lk(m_state->mutex);
    return m_state->made;
}

}  // namespace vintrel
