// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Video elementary-stream decoder: frames the access units of the recorder's
// video payloads (with the codec's parser) and decodes them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "frame_pages.h"

struct AVBufferRef;
struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;

namespace vintrel {

// The bytes of one access unit, zero-padded for the decoder, shared by
// reference: the decoder takes them as they are (bytes not held so it
// copies), and the units kept for stepping back are the same bytes.
class UnitBytes {
public:
    UnitBytes() = default;
    // A copy of `size` bytes; empty when out of memory.
    static UnitBytes Copy(const uint8_t* data, int size);
    UnitBytes(const UnitBytes& other);
    UnitBytes& operator=(const UnitBytes& other);
    UnitBytes(UnitBytes&& other) noexcept;
    UnitBytes& operator=(UnitBytes&& other) noexcept;
    ~UnitBytes();

    bool Empty() const { return m_buf == nullptr; }
    const uint8_t* Data() const;
    // Without the padding.
    int Size() const { return m_size; }
    // With it: what is held.
    size_t HeldBytes() const;
    // A new reference to the bytes (null when empty or out of memory).
    AVBufferRef* Ref() const;

private:
    AVBufferRef* m_buf = nullptr;
    int m_size = 0;
};

class VideoDecoder {
public:
    // Called for every decoded frame; the frame stays owned by the decoder
    // (take a reference with av_frame_ref / av_frame_move_ref to keep it).
    // `pts` is the 90 kHz time of the frame, -1 when unknown.
    using FrameSink = std::function<void(AVFrame* frame, int64_t pts, bool key)>;

    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // codec: 1 H.264, 2 MPEG-4 part 2 (the stream header's codec numbers).
    bool Open(int codec, int threads = 1);
    void Close();
    bool IsOpen() const { return m_ctx != nullptr; }

    // Only key frames reach the decoder while set.
    void SetKeyOnly(bool on);
    // One PES payload; pts < 0 when the PES had none.
    void Push(const uint8_t* data, size_t size, int64_t pts, const FrameSink& sink);
    // Hands the access unit still held by the parser to the decoder and
    // drains every delayed frame; the decoder then takes new data again,
    // starting at the next key frame.
    void Drain(const FrameSink& sink);
    // Forgets everything buffered (after a seek); waits for a key frame.
    void Reset();
    // Frames are late: what comes before the next key frame is not decoded.
    void SkipToKey() { m_needKey = true; }
    // Asked of each key frame met while waiting for one (its 90 kHz time,
    // -1 unknown): false passes over it undecoded, to the next one.
    using KeyFilter = std::function<bool(int64_t pts)>;
    void SetKeyFilter(KeyFilter filter) { m_keyFilter = std::move(filter); }
    // Whether the filter passed over a key frame since one was last let
    // through (or since the decoder was reset).
    bool HasPassedKey() const { return !m_passedKey.Empty(); }
    // Decodes the last key frame the filter passed over, as if it had let it
    // through, and drains the decoder as at the end of the data: nothing
    // comes after it. False when there is none.
    bool DecodePassedKey(const FrameSink& sink);
    // Called with every access unit handed to the decoder (keep a copy of
    // `unit` to keep its bytes).
    using UnitTap = std::function<void(const UnitBytes& unit, int64_t pts, bool key)>;
    void SetUnitTap(UnitTap tap) { m_tap = std::move(tap); }
    // One whole access unit, as the parser gave it.
    void DecodeUnit(const UnitBytes& unit, int64_t pts, bool key, const FrameSink& sink);
    bool HasPending() const { return m_pending; }
    uint64_t Errors() const { return m_errors; }
    // Access units handed to the decoder so far.
    uint64_t Decoded() const { return m_decoded; }

private:
    void Decode(const uint8_t* data, int size, int64_t pts, bool key, const FrameSink& sink);
    // Whether a unit goes to the decoder (it then waits for no key frame).
    bool Admit(int size, int64_t pts, bool key);
    void Send(const UnitBytes& unit, int64_t pts, bool key, const FrameSink& sink);
    void Receive(const FrameSink& sink);

    AVCodecContext* m_ctx = nullptr;
    AVCodecParserContext* m_parser = nullptr;
    AVPacket* m_pkt = nullptr;
    AVFrame* m_frame = nullptr;
    int m_codec = 0;
    bool m_keyOnly = false;
    bool m_needKey = true;
    KeyFilter m_keyFilter;
    bool m_filtered = false;   // the last unit not admitted was a key frame the filter passed over
    UnitBytes m_passedKey;     // the last key frame the filter passed over
    int64_t m_passedKeyPts = -1;
    bool m_pending = false;   // the parser holds bytes not yet decoded
    uint64_t m_errors = 0;
    uint64_t m_decoded = 0;
    // The parser reads up to AV_INPUT_BUFFER_PADDING_SIZE bytes past its
    // input: payloads are handed to it from this zero-padded copy.
    std::vector<uint8_t> m_padded;
    UnitTap m_tap;
    // The pictures of big frames (outlives every codec context above).
    FramePages m_pages;
};

}  // namespace vintrel
