// SPDX-License-Identifier: GPL-3.0-or-later
#include "mp4_probe.h"

#include <cstdio>
#include <ctime>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <atomic>
#include <cstdarg>

namespace kel_test {

namespace {

// A global, because the av_log callback gets no user pointer; ErrorLog resets and reads it.
std::atomic<int> g_logErrors{0};

// In libav, lower levels are more severe, so this counts errors and anything worse. Each message
// is still passed on to the default logger, so it is also printed.
void CountErrors(void* avcl, int level, const char* format, va_list args) {
    if (level <= AV_LOG_ERROR) ++g_logErrors;
    av_log_default_callback(avcl, level, format, args);
}

// Counts error messages while it lives (probes run one at a time).
struct ErrorLog {
    ErrorLog() {
        g_logErrors = 0;
        av_log_set_callback(&CountErrors);
    }
    // Restores the default callback, so logging after a probe is no longer counted.
    ~ErrorLog() { av_log_set_callback(&av_log_default_callback); }
    int Count() const { return g_logErrors.load(); }
};

// FNV-1a over the visible bytes of every plane of a decoded picture.
uint64_t PictureHash(const AVFrame* frame) {
    uint64_t hash = 1469598103934665603ull;
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    // A pixel format with no descriptor hashes to 0.
    if (!format) return 0;
    for (int plane = 0; plane < AV_NUM_DATA_POINTERS && frame->data[plane]; ++plane) {
        // Planes 1 and 2 are scaled down and rounded up: 176x144 in 4:2:0 gives 88x72, and a width
        // of 177 would give 89.
        const bool chroma = plane == 1 || plane == 2;
        const int width = chroma ? AV_CEIL_RSHIFT(frame->width, format->log2_chroma_w) : frame->width;
        const int height = chroma ? AV_CEIL_RSHIFT(frame->height, format->log2_chroma_h) : frame->height;
        for (int y = 0; y < height; ++y) {
            // A row's linesize may exceed its width; only the visible width is hashed, so padding
            // never changes the hash.
            const uint8_t* row = frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane];
            for (int x = 0; x < width; ++x) {
                hash ^= row[x];
                hash *= 1099511628211ull;
            }
        }
    }
    return hash;
}

// The same hash as PictureHash, applied to the raw bytes of a packet.
uint64_t BytesHash(const uint8_t* data, int size) {
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

Mp4Probe ProbeMp4(const std::string& path, bool decode, bool recorderStream) {
    Mp4Probe probe;
    ErrorLog log;
    AVFormatContext* fc = nullptr;
    AVDictionary* options = nullptr;
    const AVInputFormat* format = nullptr;
    // A recorder stream is read as MPEG program stream after skipping its 40-byte header.
    if (recorderStream) {
        av_dict_set(&options, "skip_initial_bytes", "40", 0);
        format = av_find_input_format("mpeg");
    }
    const int opened = avformat_open_input(&fc, path.c_str(), format, &options);
    av_dict_free(&options);
    // On a failed open or stream-info read, the probe comes back with opened false and every other
    // field left at its default.
    if (opened < 0) return probe;
    if (avformat_find_stream_info(fc, nullptr) < 0) {
        avformat_close_input(&fc);
        return probe;
    }
    probe.opened = true;
    probe.format = fc->iformat->name;
    // The container's duration is in AV_TIME_BASE units, turned into seconds here.
    if (fc->duration != AV_NOPTS_VALUE) probe.duration = fc->duration / double(AV_TIME_BASE);
    if (AVDictionaryEntry* e = av_dict_get(fc->metadata, "creation_time", nullptr, 0)) probe.creationTime = e->value;
    int video = -1;
    int audio = -1;
    // Only the first video stream and the first audio stream are probed.
    for (unsigned i = 0; i < fc->nb_streams; ++i) {
        const AVCodecParameters* p = fc->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && video < 0) {
            video = static_cast<int>(i);
            probe.videoCodec = avcodec_get_name(p->codec_id);
            probe.width = p->width;
            probe.height = p->height;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO && probe.audioCodec.empty()) {
            probe.audioCodec = avcodec_get_name(p->codec_id);
            probe.audioRate = p->sample_rate;
            audio = static_cast<int>(i);
        }
    }
    AVCodecContext* soundDec = nullptr;
    // A sound decoder that cannot be opened just stays null; unlike the video decoder, it adds no
    // decode error.
    if (decode && audio >= 0) {
        const AVCodec* codec = avcodec_find_decoder(fc->streams[audio]->codecpar->codec_id);
        soundDec = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (soundDec) {
            avcodec_parameters_to_context(soundDec, fc->streams[audio]->codecpar);
            if (avcodec_open2(soundDec, codec, nullptr) < 0) avcodec_free_context(&soundDec);
        }
    }
    AVCodecContext* dec = nullptr;
    if (decode && video >= 0) {
        const AVCodec* codec = avcodec_find_decoder(fc->streams[video]->codecpar->codec_id);
        dec = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (dec) {
            avcodec_parameters_to_context(dec, fc->streams[video]->codecpar);
            dec->thread_count = 1;
            if (avcodec_open2(dec, codec, nullptr) < 0) avcodec_free_context(&dec);
        }
        // A missing or unopenable video decoder counts as a decode error, so tests that expect
        // zero errors fail.
        if (!dec) probe.decodeErrors++;
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool haveTime = false;
    auto drain = [&]() {
        while (avcodec_receive_frame(dec, frame) == 0) {
            double t = -1;
            // A frame without a timestamp gets -1 in pictureTimes but no entry in frameTimes, so
            // the two lists can differ in length.
            if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
                // The timestamp is in the stream's time base: 180000 ticks at 1/90000 gives 2.0 s.
                t = frame->best_effort_timestamp * av_q2d(fc->streams[video]->time_base);
                probe.frameTimes.push_back(t);
                if (!haveTime || t < probe.firstTime) probe.firstTime = t;
                if (!haveTime || t > probe.lastTime) probe.lastTime = t;
                haveTime = true;
            }
            probe.pictureTimes.push_back(t);
            probe.pictureKeys.push_back(frame->key_frame != 0 || frame->pict_type == AV_PICTURE_TYPE_I);
            if (frame->decode_error_flags) probe.decodeErrors++;
            probe.pictureHashes.push_back(PictureHash(frame));
            probe.decodedFrames++;
        }
    };
    const auto drainSound = [&]() {
        while (avcodec_receive_frame(soundDec, frame) == 0) probe.decodedSoundFrames++;
    };
    while (av_read_frame(fc, pkt) >= 0) {
        if (pkt->stream_index == audio) {
            // Every audio packet is hashed, even when no sound decoder is open.
            probe.soundFrameHashes.push_back(BytesHash(pkt->data, pkt->size));
            if (soundDec && avcodec_send_packet(soundDec, pkt) == 0) drainSound();
        }
        if (pkt->stream_index == video) {
            probe.videoPackets++;
            probe.packetSizes.push_back(pkt->size);
            if (dec) {
                // A refused packet adds an error, yet the loop still drains whatever frames are
                // ready.
                if (avcodec_send_packet(dec, pkt) < 0) probe.decodeErrors++;
                drain();
            }
        }
        av_packet_unref(pkt);
    }
    if (dec) {
        // A null packet flushes the decoder, so the frames it still holds are counted as well.
        avcodec_send_packet(dec, nullptr);
        drain();
        avcodec_free_context(&dec);
    }
    if (soundDec) {
        avcodec_send_packet(soundDec, nullptr);
        drainSound();
        avcodec_free_context(&soundDec);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avformat_close_input(&fc);
    // Read while the ErrorLog still lives, so it covers every message of this probe.
    probe.logErrors = log.Count();
    return probe;
}

// Reads the first six numbers of the text as a UTC date and time, ignoring any fraction or zone
// suffix, and returns -1 when fewer match.
int64_t CreationSeconds(const std::string& text) {
    int f[6] = {};
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]) != 6) return -1;
    struct tm t = {};
    t.tm_year = f[0] - 1900;
    t.tm_mon = f[1] - 1;
    t.tm_mday = f[2];
    t.tm_hour = f[3];
    t.tm_min = f[4];
    t.tm_sec = f[5];
    return static_cast<int64_t>(timegm(&t));
}

}  // namespace kel_test
