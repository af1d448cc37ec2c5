// SPDX-License-Identifier: GPL-3.0-or-later
#include "video_decoder.h"

#include <cstring>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

namespace vintrel {

UnitBytes UnitBytes::Copy(const uint8_t* data, int size) {
    UnitBytes unit;
    if (size < 0) return unit;
    // Zeroed padding follows the bytes because the decoder may read past a unit's end. A negative
    // size gives an empty unit. Size 0 gives a buffer of padding alone, with Size() 0 but not
    // Empty().
    unit.m_buf = av_buffer_alloc(static_cast<size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE);
    if (!unit.m_buf) return unit;
    if (size > 0) std::memcpy(unit.m_buf->data, data, static_cast<size_t>(size));
    std::memset(unit.m_buf->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    unit.m_size = size;
    return unit;
}

// The copy shares the buffer through a new reference. If that reference fails, the size is set to
// 0, so the copy is fully empty.
UnitBytes::UnitBytes(const UnitBytes& other) : m_buf(other.Ref()), m_size(m_buf ? other.m_size : 0) {}

UnitBytes& UnitBytes::operator=(const UnitBytes& other) {
    // The reference is built first; the move assignment then drops this object's old one.
    if (this != &other) *this = UnitBytes(other);
    return *this;
}

UnitBytes::UnitBytes(UnitBytes&& other) noexcept
    : m_buf(std::exchange(other.m_buf, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

UnitBytes& UnitBytes::operator=(UnitBytes&& other) noexcept {
    if (this != &other) {
        av_buffer_unref(&m_buf);
        m_buf = std::exchange(other.m_buf, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

UnitBytes::~UnitBytes() { av_buffer_unref(&m_buf); }

const uint8_t* UnitBytes::Data() const { return m_buf ? m_buf->data : nullptr; }

size_t UnitBytes::HeldBytes() const { return m_buf ? m_buf->size : 0; }

AVBufferRef* UnitBytes::Ref() const { return m_buf ? av_buffer_ref(m_buf) : nullptr; }

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() { Close(); }

bool VideoDecoder::Open(int codec, int threads) {
    Close();
    // Codec 2 selects MPEG-4; any other number selects H.264.
    AVCodecID id = codec == 2 ? AV_CODEC_ID_MPEG4 : AV_CODEC_ID_H264;
    const AVCodec* dec = avcodec_find_decoder(id);
    if (!dec) return false;
    m_ctx = avcodec_alloc_context3(dec);
    m_parser = av_parser_init(id);
    m_pkt = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_ctx || !m_parser || !m_pkt || !m_frame) {
        Close();
        return false;
    }
    // A thread count of zero or below becomes 1.
    m_ctx->thread_count = threads > 0 ? threads : 1;
    m_pages.Serve(m_ctx);
    m_ctx->flags2 |= AV_CODEC_FLAG2_CHUNKS;
    if (avcodec_open2(m_ctx, dec, nullptr) < 0) {
        Close();
        return false;
    }
    m_codec = codec;
    // A freshly opened decoder begins at a key frame.
    m_needKey = true;
    m_pending = false;
    return true;
}

void VideoDecoder::Close() {
    if (m_parser) av_parser_close(m_parser);
    m_parser = nullptr;
    avcodec_free_context(&m_ctx);
    av_packet_free(&m_pkt);
    av_frame_free(&m_frame);
    m_pending = false;
    m_passedKey = UnitBytes();
}

void VideoDecoder::SetKeyOnly(bool on) {
    // The frames skipped in key-only mode are the references of the frames after it, so leaving it
    // waits for a key frame.
    if (m_keyOnly && !on) m_needKey = true;  // the references of the next frames are gone
    m_keyOnly = on;
}

void VideoDecoder::Receive(const FrameSink& sink) {
    for (;;) {
        // Takes every frame the decoder has ready. Any negative result, whether more input is
        // needed, the end is reached or an error occurred, ends the loop.
        int r = avcodec_receive_frame(m_ctx, m_frame);
        if (r < 0) break;
        // The best-effort time comes first, then the frame's own pts, and -1 when neither is
        // known.
        int64_t pts = m_frame->best_effort_timestamp != AV_NOPTS_VALUE ? m_frame->best_effort_timestamp
                                                                       : m_frame->pts;
        if (pts == AV_NOPTS_VALUE) pts = -1;
        bool key = m_frame->key_frame != 0 || m_frame->pict_type == AV_PICTURE_TYPE_I;
        if (m_frame->decode_error_flags) ++m_errors;
        sink(m_frame, pts, key);
        // Unreferencing lets m_frame be reused; a sink that keeps the frame must hold its own
        // reference.
        av_frame_unref(m_frame);
    }
}

bool VideoDecoder::Admit(int size, int64_t pts, bool key) {
    // Cleared on every call, so Decode sees only this unit's outcome.
    m_filtered = false;
    if (size <= 0) return false;
    if (m_needKey && !key) return false;
    // The filter is asked only while waiting for a key frame. A key frame it rejects keeps
    // m_needKey set, so the next key frame is asked again.
    if (m_needKey && m_keyFilter && !m_keyFilter(pts)) {
        m_filtered = true;
        return false;
    }
    if (m_keyOnly && !key) return false;
    // A key frame that goes in ends the wait, so an earlier passed-over one is no longer wanted.
    if (m_needKey) m_passedKey = UnitBytes();   // a key frame goes in: none passed over is wanted
    m_needKey = false;
    return true;
}

void VideoDecoder::Decode(const uint8_t* data, int size, int64_t pts, bool key, const FrameSink& sink) {
    if (!Admit(size, pts, key)) {
        if (m_filtered) {
            // Each key frame the filter passes over replaces the one kept before, so the latest
            // wins.
            m_passedKey = UnitBytes::Copy(data, size);
            m_passedKeyPts = pts;
        }
        return;
    }
    // The parser's bytes are its own again with its next unit: copied once,
    // into bytes the decoder and the units kept both hold.
    const UnitBytes unit = UnitBytes::Copy(data, size);
    // UnitBytes::Copy came back empty (out of memory); the unit is counted as an error and
    // dropped.
    if (unit.Empty()) {
        ++m_errors;
        return;
    }
    Send(unit, pts, key, sink);
}

bool VideoDecoder::DecodePassedKey(const FrameSink& sink) {
    if (!m_ctx || m_passedKey.Empty()) return false;
    // Moving it out leaves m_passedKey empty, so HasPassedKey() is false afterwards.
    const UnitBytes unit = std::move(m_passedKey);   // (leaves none)
    m_needKey = false;
    Send(unit, m_passedKeyPts, true, sink);
    // Nothing follows it: every frame the decoder still delays comes out.
    avcodec_send_packet(m_ctx, nullptr);
    Receive(sink);
    // The flush lets the decoder take packets again after the drain; m_needKey makes new data
    // start at a key frame.
    avcodec_flush_buffers(m_ctx);
    m_needKey = true;
    return true;
}

void VideoDecoder::DecodeUnit(const UnitBytes& unit, int64_t pts, bool key, const FrameSink& sink) {
    if (!m_ctx || unit.Empty() || !Admit(unit.Size(), pts, key)) return;
    Send(unit, pts, key, sink);
}

void VideoDecoder::Send(const UnitBytes& unit, int64_t pts, bool key, const FrameSink& sink) {
    // The tap sees each unit before the decoder does, including a unit whose reference fails
    // below.
    if (m_tap) m_tap(unit, pts, key);
    ++m_decoded;
    // The packet takes its own reference to the unit's bytes, so nothing is copied.
    m_pkt->buf = unit.Ref();
    if (!m_pkt->buf) {
        ++m_errors;
        return;
    }
    m_pkt->data = m_pkt->buf->data;
    m_pkt->size = unit.Size();
    m_pkt->pts = pts >= 0 ? pts : AV_NOPTS_VALUE;
    m_pkt->dts = AV_NOPTS_VALUE;
    m_pkt->flags = key ? AV_PKT_FLAG_KEY : 0;
    int r = avcodec_send_packet(m_ctx, m_pkt);
    // The decoder is full: its ready frames are taken out, and the unit is sent once more. A
    // second EAGAIN drops the unit without counting an error.
    if (r == AVERROR(EAGAIN)) {
        Receive(sink);
        r = avcodec_send_packet(m_ctx, m_pkt);
    }
    if (r < 0 && r != AVERROR(EAGAIN)) ++m_errors;
    av_packet_unref(m_pkt);
    Receive(sink);
}

void VideoDecoder::Push(const uint8_t* data, size_t size, int64_t pts, const FrameSink& sink) {
    if (!m_ctx || size == 0) return;
    // Reuses the vector's storage from call to call; the padding is zeroed each time.
    m_padded.assign(data, data + size);
    m_padded.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    data = m_padded.data();
    int64_t inPts = pts >= 0 ? pts : AV_NOPTS_VALUE;
    while (size > 0) {
        uint8_t* out = nullptr;
        int outSize = 0;
        int used = av_parser_parse2(m_parser, m_ctx, &out, &outSize, data, static_cast<int>(size), inPts,
                                    AV_NOPTS_VALUE, 0);
        // A parser error drops the rest of the payload.
        if (used < 0) break;
        data += used;
        size -= static_cast<size_t>(used);
        // Example: a payload holding two access units gets its pts on the first only; the second
        // unit comes out with the parser's own time, or -1.
        inPts = AV_NOPTS_VALUE;  // the time belongs to the first access unit of the payload
        m_pending = true;
        if (outSize > 0) {
            int64_t fpts = m_parser->pts != AV_NOPTS_VALUE ? m_parser->pts : -1;
            Decode(out, outSize, fpts, m_parser->key_frame == 1 || m_parser->pict_type == AV_PICTURE_TYPE_I, sink);
        }
        // With no bytes used and no unit given, another pass would loop forever.
        if (used == 0 && outSize == 0) break;
    }
}

void VideoDecoder::Drain(const FrameSink& sink) {
    if (!m_ctx) return;
    uint8_t* out = nullptr;
    int outSize = 0;
    // Empty input makes the parser hand out the unit it still holds.
    av_parser_parse2(m_parser, m_ctx, &out, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (outSize > 0) {
        int64_t fpts = m_parser->pts != AV_NOPTS_VALUE ? m_parser->pts : -1;
        Decode(out, outSize, fpts, m_parser->key_frame == 1 || m_parser->pict_type == AV_PICTURE_TYPE_I, sink);
    }
    // A null packet puts the decoder into draining, so Receive gets every delayed frame.
    avcodec_send_packet(m_ctx, nullptr);
    Receive(sink);
    avcodec_flush_buffers(m_ctx);
    // A fresh parser: the old one has flushed its state.
    av_parser_close(m_parser);
    m_parser = av_parser_init(m_codec == 2 ? AV_CODEC_ID_MPEG4 : AV_CODEC_ID_H264);
    m_pending = false;
    m_needKey = true;
}

void VideoDecoder::Reset() {
    // The passed-over key frame is dropped even when no decoder is open.
    m_passedKey = UnitBytes();
    if (!m_ctx) return;
    avcodec_flush_buffers(m_ctx);
    av_parser_close(m_parser);
    m_parser = av_parser_init(m_codec == 2 ? AV_CODEC_ID_MPEG4 : AV_CODEC_ID_H264);
    m_pending = false;
    m_needKey = true;
}

}  // namespace vintrel
