// SPDX-License-Identifier: GPL-3.0-or-later
// The DREBEN_ calls: handles, the input queue and the transform's thread.
#include "fallowin/fallowin.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mp4_remux.h"
#include "recstream/recstream.h"

namespace {

// Input waiting for the transform's thread beyond this makes DREBEN_InputData
// wait.
constexpr size_t kMaxQueuedBytes = 16 * 1024 * 1024;
// Inputs that come while the thread is busy gather in pieces of up to this
// size (small enough to be still in the cache when taken), so that it takes
// many small inputs at once; pieces it is done with are kept for their room.
constexpr size_t kPieceBytes = 256 * 1024;
// Emptied pieces kept in `spare` for reuse are capped at this count; Run frees any piece beyond
// it.
constexpr size_t kSparePieces = 8;
constexpr uint32_t kMaxKeyBits = 1024 * 8;

// A transform goes Created, then Running once Start succeeds, then Stopped once StopLocked has
// joined the worker. Nothing leads back to Created, so a handle runs at most once.
enum class State { Created, Running, Stopped };

// Each group of fields has its own lock. A callback that runs long or waits therefore does not
// block RegisterDetailDataCallBack, and a producer waiting for room does not block Stop taking
// controlLock.
struct Transform {
    recstream::StreamHeader header{};
    // Bytes given by DREBEN_SetEncryptKey, empty when none was given; Start checks them and hands
    // them to the remuxer.
    std::string key;

    // Guards only `callback` and `user`. Deliver copies both out and calls without holding it, so
    // a callback may re-register itself without deadlocking.
    std::mutex callbackLock;
    DREBEN_DETAIL_DATA_CALLBACK callback = nullptr;
    void* user = nullptr;

    std::mutex controlLock;  // Start / Stop / Release
    State state = State::Created;
    std::thread worker;
    std::unique_ptr<fallowin::Mp4Remuxer> remux;

    // Guards queue, spare, queuedBytes and ending. queueChanged is signalled on each change that
    // the worker or a waiting DREBEN_InputData depends on.
    std::mutex queueLock;
    std::condition_variable queueChanged;
    // Input pieces in arrival order. Only the back piece grows, and a new one starts when an input
    // would take the back past kPieceBytes.
    std::deque<std::vector<uint8_t>> queue;
    std::vector<std::vector<uint8_t>> spare;
    // Sum of the sizes of the pieces in `queue`; the worker subtracts each piece it takes.
    size_t queuedBytes = 0;
    bool ending = false;
    // Set only by the worker, from the first failing Feed or Finish; after that Feed is not called
    // again. It is atomic so that DREBEN_InputData can read it outside queueLock.
    std::atomic<DREBEN_STATUS> failure{DREBEN_OK};

    // With no callback registered the record is dropped. `record` lives on this stack frame, which
    // is why its data is valid only during the call.
    void Deliver(uint16_t type, bool head, const uint8_t* data, size_t size) {
        DREBEN_DETAIL_DATA_CALLBACK cb;
        void* u;
        {
            std::lock_guard<std::mutex> lock(callbackLock);
            cb = callback;
            u = user;
        }
        if (!cb) return;
        DREBEN_DETAIL_DATA record{};
        record.data = const_cast<uint8_t*>(data);
        record.dataLength = static_cast<uint32_t>(size);
        record.dataType = type;
        record.isFileHead = head ? 1u : 0u;
        cb(&record, u);
    }

    // The worker loop takes one piece per turn, returns the previous piece to `spare`, and feeds
    // the remuxer. Once ending is set and the queue is empty, it finishes the container and sends
    // DREBEN_DATA_END.
    void Run() {
        std::vector<uint8_t> chunk;
        for (;;) {
            bool finish = false;
            {
                std::unique_lock<std::mutex> lock(queueLock);
                // The piece fed last turn goes to `spare` emptied but with its capacity kept; the
                // reassignment below frees it when `spare` is full.
                if (chunk.capacity() > 0 && spare.size() < kSparePieces) {
                    chunk.clear();
                    spare.push_back(std::move(chunk));
                }
                chunk = std::vector<uint8_t>();
                // Pieces are taken before `ending` is honoured, so every byte queued before Stop
                // is fed.
                queueChanged.wait(lock, [this] { return !queue.empty() || ending; });
                if (!queue.empty()) {
                    chunk.swap(queue.front());
                    queue.pop_front();
                    queuedBytes -= chunk.size();
                } else {
                    finish = true;
                }
            }
            // Called after unlocking; wakes producers blocked on kMaxQueuedBytes now that
            // queuedBytes has dropped.
            queueChanged.notify_all();
            if (finish) break;
            // After a failure the worker still empties the queue, so queuedBytes falls and
            // producers return, but it no longer feeds the remuxer.
            if (failure.load() != DREBEN_OK) continue;  // drain what is queued
            const DREBEN_STATUS st = remux->Feed(chunk.data(), chunk.size());
            if (st != DREBEN_OK) {
                failure.store(st);
                // Wakes producers waiting for room so they return the failure.
                queueChanged.notify_all();
            }
        }
        // Finish, which hands out the head record, is skipped after a failure. DREBEN_DATA_END is
        // sent in either case.
        if (failure.load() == DREBEN_OK) {
            const DREBEN_STATUS st = remux->Finish();
            if (st != DREBEN_OK) failure.store(st);
        }
        Deliver(DREBEN_DATA_END, false, nullptr, 0);
    }

    // Ends the thread; the caller holds controlLock.
    DREBEN_STATUS StopLocked() {
        // Stop on a Created or already Stopped transform returns DREBEN_ERR_ORDER.
        if (state != State::Running) return DREBEN_ERR_ORDER;
        {
            std::lock_guard<std::mutex> lock(queueLock);
            ending = true;
        }
        queueChanged.notify_all();
        // join returns only after Finish and the END record, which is why Stop returns after the
        // last record.
        worker.join();
        state = State::Stopped;
        // The remuxer is freed only after join, because the worker uses it until Run returns.
        remux.reset();
        return failure.load();
    }
};

// Handles are map keys rather than pointers, so a released handle finds nothing. They start at
// 0x1000, step by 0x10 and are not reused.
std::mutex g_registryLock;
std::map<uintptr_t, std::shared_ptr<Transform>> g_registry;
uintptr_t g_nextHandle = 0x1000;

// Returns a shared_ptr copy, so the transform stays alive for the whole call even if Release
// erases it meanwhile.
std::shared_ptr<Transform> Find(DREBEN_HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_registryLock);
    auto it = g_registry.find(reinterpret_cast<uintptr_t>(handle));
    return it == g_registry.end() ? nullptr : it->second;
}

}  // namespace

extern "C" {

DREBEN_STATUS DREBEN_Create(DREBEN_HANDLE* handle, const DREBEN_CREATE_PARAM* param) {
    if (!handle) return DREBEN_ERR_PARAM;
    *handle = nullptr;
    // headerSize must equal recstream::kHeaderSize exactly.
    if (!param || !param->header || param->headerSize != recstream::kHeaderSize) return DREBEN_ERR_PARAM;
    if (param->targetType != DREBEN_TARGET_MP4) return DREBEN_ERR_TARGET;
    recstream::StreamHeader header;
    if (!recstream::ParseHeader(param->header, param->headerSize, &header)) return DREBEN_ERR_FORMAT;
    if (header.videoCodec != recstream::kVideoH264 && header.videoCodec != recstream::kVideoMpeg4)
        return DREBEN_ERR_FORMAT;
    std::shared_ptr<Transform> t;
    try {
        t = std::make_shared<Transform>();
    } catch (const std::bad_alloc&) {
        return DREBEN_ERR_MEMORY;
    }
    t->header = header;
    std::lock_guard<std::mutex> lock(g_registryLock);
    const uintptr_t id = g_nextHandle;
    g_nextHandle += 0x10;
    g_registry[id] = t;
    *handle = reinterpret_cast<DREBEN_HANDLE>(id);
    return DREBEN_OK;
}

DREBEN_STATUS DREBEN_SetEncryptKey(DREBEN_HANDLE handle, int keyType, const void* key, uint32_t keyBits) {
    std::shared_ptr<Transform> t = Find(handle);
    if (!t) return DREBEN_ERR_HANDLE;
    if (keyType != DREBEN_KEY_RECORDER || !key || keyBits == 0 || keyBits % 8 != 0 || keyBits > kMaxKeyBits)
        return DREBEN_ERR_PARAM;
    std::lock_guard<std::mutex> lock(t->controlLock);
    if (t->state != State::Created) return DREBEN_ERR_ORDER;
    // Copies keyBits / 8 bytes (for example 128 bits gives 16 bytes); zero bytes inside the key
    // are kept.
    t->key.assign(static_cast<const char*>(key), keyBits / 8);
    return DREBEN_OK;
}

DREBEN_STATUS DREBEN_RegisterDetailDataCallBack(DREBEN_HANDLE handle, DREBEN_DETAIL_DATA_CALLBACK callback,
                                                void* user) {
    std::shared_ptr<Transform> t = Find(handle);
    if (!t) return DREBEN_ERR_HANDLE;
    std::lock_guard<std::mutex> lock(t->callbackLock);
    t->callback = callback;
    // Clearing the callback also clears `user`.
    t->user = callback ? user : nullptr;
    return DREBEN_OK;
}

DREBEN_STATUS DREBEN_Start(DREBEN_HANDLE handle, void* reserved1, void* reserved2) {
    std::shared_ptr<Transform> t = Find(handle);
    if (!t) return DREBEN_ERR_HANDLE;
    if (reserved1 || reserved2) return DREBEN_ERR_PARAM;
    std::lock_guard<std::mutex> lock(t->controlLock);
    if (t->state != State::Created) return DREBEN_ERR_ORDER;
    // An enciphered stream needs a non-empty key that KeyMatches accepts; for a stream that is not
    // enciphered, any key is passed on unchecked.
    if ((t->header.flags & recstream::kFlagEnciphered) &&
        (t->key.empty() || !recstream::KeyMatches(t->header, t->key)))
        return DREBEN_ERR_KEY;
    // Capturing the raw pointer is sound because StopLocked joins the worker and frees the
    // remuxer, and Release calls it while still holding `t`.
    Transform* raw = t.get();
    try {
        t->remux.reset(new fallowin::Mp4Remuxer(
            t->header, t->key, [raw](uint16_t type, bool head, const uint8_t* data, size_t size) {
                raw->Deliver(type, head, data, size);
            }));
        t->worker = std::thread([raw] { raw->Run(); });
    } catch (...) {
        t->remux.reset();
        return DREBEN_ERR_MEMORY;
    }
    t->state = State::Running;
    return DREBEN_OK;
}

DREBEN_STATUS DREBEN_InputData(DREBEN_HANDLE handle, int dataType, const void* data, uint32_t size) {
    std::shared_ptr<Transform> t = Find(handle);
    if (!t) return DREBEN_ERR_HANDLE;
    // Null data is accepted only together with size 0.
    if (dataType != DREBEN_INPUT_STREAM || (!data && size)) return DREBEN_ERR_PARAM;
    {
        std::lock_guard<std::mutex> lock(t->controlLock);
        // controlLock is released after this check; a Stop that comes in after it is caught by
        // `ending` below.
        if (t->state != State::Running) return DREBEN_ERR_ORDER;
    }
    if (t->failure.load() != DREBEN_OK) return t->failure.load();
    if (size == 0) return DREBEN_OK;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::unique_lock<std::mutex> lock(t->queueLock);
    // Blocks while 16 MiB or more is queued, until the worker takes a piece, Stop sets ending, or
    // the worker fails.
    t->queueChanged.wait(lock, [&t] {
        return t->queuedBytes < kMaxQueuedBytes || t->ending || t->failure.load() != DREBEN_OK;
    });
    if (t->ending) return DREBEN_ERR_ORDER;
    if (t->failure.load() != DREBEN_OK) return t->failure.load();
    // The thread waits only while nothing is queued.
    const bool wake = t->queue.empty();
    try {
        // Example: the back piece holds 200 KiB and 100 KiB arrive, which would pass 256 KiB, so a
        // new piece starts. A single input larger than kPieceBytes goes whole into its own piece.
        if (t->queue.empty() || t->queue.back().size() + size > kPieceBytes) {
            std::vector<uint8_t> piece;
            if (!t->spare.empty()) {
                piece.swap(t->spare.back());
                t->spare.pop_back();
            }
            t->queue.push_back(std::move(piece));
        }
        t->queue.back().insert(t->queue.back().end(), bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        // Removes a piece pushed just above that got no bytes, so that no empty piece is left on
        // the queue.
        if (!t->queue.empty() && t->queue.back().empty()) t->queue.pop_back();
        return DREBEN_ERR_MEMORY;
    }
    t->queuedBytes += size;
    lock.unlock();
    // Notifies only when the queue was empty, since that is the only time the worker waits.
    if (wake) t->queueChanged.notify_all();
    return DREBEN_OK;
}

DREBEN_STATUS DREBEN_Stop(DREBEN_HANDLE handle) {
    std::shared_ptr<Transform> t = Find(handle);
    if (!t) return DREBEN_ERR_HANDLE;
    std::lock_guard<std::mutex> lock(t->controlLock);
    // A call from a callback runs on the worker thread and would join itself, so it is refused.
    if (t->state == State::Running && t->worker.get_id() == std::this_thread::get_id()) return DREBEN_ERR_ORDER;
    return t->StopLocked();
}

DREBEN_STATUS DREBEN_Release(DREBEN_HANDLE handle) {
    std::shared_ptr<Transform> t = Find(handle);
    if (!t) return DREBEN_ERR_HANDLE;
    std::lock_guard<std::mutex> lock(t->controlLock);
    if (t->state == State::Running && t->worker.get_id() == std::this_thread::get_id()) return DREBEN_ERR_ORDER;
    {
        std::lock_guard<std::mutex> registryLock(g_registryLock);
        // The entry is erased under the registry lock, so a concurrent second Release sees zero
        // erased and fails.
        if (g_registry.erase(reinterpret_cast<uintptr_t>(handle)) == 0) return DREBEN_ERR_HANDLE;
    }
    // Any error from stopping is dropped; releasing still succeeds.
    if (t->state == State::Running) t->StopLocked();
    return DREBEN_OK;
}

}  // extern "C"
