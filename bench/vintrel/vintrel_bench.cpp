// SPDX-License-Identifier: GPL-3.0-or-later
// Player library costs on generated 720p recordings:
// - BM_LibraryDecode: the library's decode path (program-stream reader,
//   access-unit framing, decoder) per frame, against BM_BareDecode, bare
//   libavcodec (parser + decoder) on the same pictures' elementary stream.
//   The goal is a ratio of at most 1.2.
// - BM_SixteenStreams: 16 ports playing the recording at once through the
//   public calls (decode, colour conversion, presentation), as fast as they
//   can; "realtime_x" is the frame rate reached over the 16 x 25 frames per
//   second that real-time playback needs (goal: at least 1).
// - BM_PortMemory: resident memory one port holds after playing 4 s of a
//   1080p recording (the pictures it keeps for stepping back included).
// - BM_BigWindowPicture: a 1080p picture made for a 1600x900 view, scaled in
//   YUV and converted into a full-HD window's image at the view's place, as
//   a big window paints each frame (frames and windows taken in turn, so
//   that neither is in the cache): /0/x back to back, /1/x one frame every
//   40 ms as a window plays (the pause not counted); /x/0 scaled into a
//   picture of its own first, /x/1 a line at a time as it is converted (a
//   big window's way: no picture at the view's size). On a virtual machine the
//   same work costs several times as much paced as back to back: the
//   caches and the core have gone cold meanwhile (ffmpeg -re pays the same,
//   less, for its decoding).
// - BM_PacedDecode/n: a 1080p recording decoded as a playing window decodes
//   it, the last five pictures held as the display buffer holds them, one
//   frame every 40 ms ("ms_per_frame_one") against n every n x 40 ms ("ms_
//   per_frame_burst": a full buffer refilled when two places are free);
//   CPU per frame of the decoding alone, the pauses not counted. The two
//   ways are taken in turn within one run, so that the machine's moments
//   fall on both alike.
#include <benchmark/benchmark.h>

#include <memory>

#include "kel_bench/figures.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <QImage>

#include "demux.h"
#include "platform/vintrel/recording_fixture.h"
#include "yuv_picture.h"
#include "yuv_scaler.h"
#include "video_decoder.h"
#include "vintrel/vintrel.h"

namespace {

constexpr int kSeconds = 4;
constexpr int kFps = 25;

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Media {
    std::vector<uint8_t> recording;
    std::vector<uint8_t> elementary;
};

Media MakeSample(int width, int height) {
        Media m;
        vintrel_test::RecordingSpec spec;
        spec.width = width;
        spec.height = height;
        spec.fps = kFps;
        spec.seconds = kSeconds;
        spec.gop = 50;
        const std::string base = "/tmp/vintrel_bench_" + std::to_string(::getpid());
        if (!vintrel_test::WriteRecording(base + ".rec", spec) || !vintrel_test::WriteElementary(base + ".h264", spec))
            std::fprintf(stderr, "cannot write the sample recording\n");
        m.recording = ReadAll(base + ".rec");
        m.elementary = ReadAll(base + ".h264");
        std::remove((base + ".rec").c_str());
        std::remove((base + ".h264").c_str());
        return m;
}

const Media& Sample() {
    static Media media = MakeSample(1280, 720);
    return media;
}

double ResidentMiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_LibraryDecode(benchmark::State& state) {
    const Media& m = Sample();
    int64_t frames = 0;
    for (auto _ : state) {
        vintrel::PsDemux demux;
        vintrel::VideoDecoder dec;
        dec.Open(1);
        auto sink = [&](AVFrame*, int64_t, bool) { ++frames; };
        demux.Feed(m.recording.data() + 40, m.recording.size() - 40);
        vintrel::PesUnit u;
        while (demux.Next(&u))
            if (u.streamId == 0xE0) dec.Push(u.data, u.size, u.hasPts ? static_cast<int64_t>(u.pts) : -1, sink);
        dec.Drain(sink);
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

void BM_BareDecode(benchmark::State& state) {
    const Media& m = Sample();
    int64_t frames = 0;
    for (auto _ : state) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        ctx->thread_count = 1;
        avcodec_open2(ctx, codec, nullptr);
        AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_H264);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        auto receive = [&] {
            while (avcodec_receive_frame(ctx, frame) >= 0) {
                ++frames;
                av_frame_unref(frame);
            }
        };
        const uint8_t* data = m.elementary.data();
        size_t size = m.elementary.size();
        while (size > 0) {
            int used = av_parser_parse2(parser, ctx, &pkt->data, &pkt->size, data, static_cast<int>(size), AV_NOPTS_VALUE,
                                        AV_NOPTS_VALUE, 0);
            data += used;
            size -= static_cast<size_t>(used);
            if (pkt->size > 0) {
                avcodec_send_packet(ctx, pkt);
                receive();
            }
        }
        av_parser_parse2(parser, ctx, &pkt->data, &pkt->size, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (pkt->size > 0) avcodec_send_packet(ctx, pkt);
        pkt->data = nullptr;
        pkt->size = 0;
        avcodec_send_packet(ctx, nullptr);
        receive();
        av_frame_free(&frame);
        av_packet_free(&pkt);
        av_parser_close(parser);
        avcodec_free_context(&ctx);
    }
    state.counters["us_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

void StartPort(const Media& m, int* port) {
    int& p = *port;
    Ostrum_GetPort(&p);
    Ostrum_SetStreamOpenMode(p, OSTRUM_STREAM_LIVE);
    Ostrum_OpenStream(p, m.recording.data(), 40, 8 * 1024 * 1024);
    Ostrum_Play(p, nullptr);
    Ostrum_InputData(p, m.recording.data() + 40, static_cast<uint32_t>(m.recording.size() - 40));
    Ostrum_InputData(p, nullptr, uint32_t(-1));
}

void WaitPlayed(int p) {
    while (Ostrum_GetBufferValue(p, OSTRUM_BUF_FRAMES_LEFT) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void BM_SixteenStreams(benchmark::State& state) {
    const Media& m = Sample();
    const int streams = static_cast<int>(state.range(0));
    double shown = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::vector<int> ports(static_cast<size_t>(streams), -1);
        auto start = std::chrono::steady_clock::now();
        for (int& p : ports) StartPort(m, &p);
        for (int p : ports) WaitPlayed(p);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (int p : ports) {
            shown += Ostrum_GetCurrentFrameNum(p);
            Ostrum_FreePort(p);
        }
    }
    const double fps = shown / seconds;
    state.counters["frames_per_s"] = fps;
    state.counters["realtime_x"] = fps / (streams * kFps);
}

void BM_PortMemory(benchmark::State& state) {
    static Media m = MakeSample(1920, 1080);
    double grown = 0;
    for (auto _ : state) {
        const double before = ResidentMiB();
        int port = -1;
        StartPort(m, &port);
        WaitPlayed(port);
        grown += ResidentMiB() - before;
        Ostrum_FreePort(port);
    }
    state.counters["port_MiB"] = grown / static_cast<double>(state.iterations());
}

// A video unit of the recording, copied out of the demultiplexer.
struct Unit {
    std::vector<uint8_t> bytes;
    int64_t pts = -1;
};

// Decodes `units` from `*next` on, `count` of them, holding the last five
// pictures; returns the thread's CPU ms.
double DecodeHeld(vintrel::VideoDecoder& dec, const std::vector<Unit>& units, size_t* next, int count,
                  std::deque<AVFrame*>* held) {
    auto sink = [held](AVFrame* f, int64_t, bool) {
        AVFrame* kept = av_frame_alloc();
        av_frame_move_ref(kept, f);
        held->push_back(kept);
        while (held->size() > 5) {
            av_frame_free(&held->front());
            held->pop_front();
        }
    };
    timespec a{}, b{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    for (int i = 0; i < count && *next < units.size(); ++i, ++*next) {
        const Unit& u = units[*next];
        dec.Push(u.bytes.data(), u.bytes.size(), u.pts, sink);
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
}

void BM_PacedDecode(benchmark::State& state) {
    static const Media m = MakeSample(1920, 1080);
    vintrel::PsDemux demux;
    demux.Feed(m.recording.data() + 40, m.recording.size() - 40);
    std::vector<Unit> units;
    vintrel::PesUnit u;
    while (demux.Next(&u))
        if (u.streamId == 0xE0)
            units.push_back({{u.data, u.data + u.size}, u.hasPts ? static_cast<int64_t>(u.pts) : -1});
    const int burst = static_cast<int>(state.range(0));
    double ms[2] = {0, 0};
    int64_t frames[2] = {0, 0};
    for (auto _ : state) {
        vintrel::VideoDecoder dec;
        dec.Open(1);
        std::deque<AVFrame*> held;
        size_t next = 0;
        // Three wake-ups one way, three the other, over the recording.
        for (int turn = 0; next < units.size(); ++turn) {
            const int way = (turn / 3) % 2;
            const int count = way == 0 ? 1 : burst;
            const size_t from = next;
            ms[way] += DecodeHeld(dec, units, &next, count, &held);
            frames[way] += static_cast<int64_t>(next - from);
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(40 * count));
            state.ResumeTiming();
        }
        for (AVFrame* f : held) av_frame_free(&f);
    }
    state.counters["ms_per_frame_one"] = frames[0] ? ms[0] / static_cast<double>(frames[0]) : 0;
    state.counters["ms_per_frame_burst"] = frames[1] ? ms[1] / static_cast<double>(frames[1]) : 0;
}

}  // namespace

void BM_BigWindowPicture(benchmark::State& state) {
    const int srcW = 1920, srcH = 1080, dstW = 1600, dstH = 900;
    // Frames of noise-free ramps, each apart from the others in memory.
    constexpr int kFrames = 4, kWindows = 2;
    std::vector<std::vector<uint8_t>> frames(kFrames);
    for (int f = 0; f < kFrames; ++f) {
        frames[f].resize(static_cast<size_t>(srcW) * srcH * 3 / 2);
        for (size_t i = 0; i < frames[f].size(); ++i) frames[f][i] = static_cast<uint8_t>((i * 7 + f * 13) >> 3);
    }
    std::vector<QImage> windows;
    for (int w = 0; w < kWindows; ++w) {
        windows.emplace_back(1920, 1080, QImage::Format_RGB32);
        windows.back().fill(Qt::black);
    }
    // range(1): scaled a line at a time as it is converted (a big window's
    // way), else scaled into a picture of its own first.
    const bool asConverted = state.range(1) != 0;
    auto shared = std::make_shared<vintrel::YuvScaler>();
    vintrel::YuvScaler& scaler = *shared;
    if (!scaler.Prepare(srcW, srcH, dstW, dstH)) {
        state.SkipWithError("no vector scaler on this processor");
        return;
    }
    std::vector<uint8_t> store(scaler.PictureBytes() + 64);
    vintrel::YuvPicture picture;
    uint8_t* placed[3];
    int placedLinesize[3];
    scaler.PlaceIn(store.data() + (64 - reinterpret_cast<uintptr_t>(store.data()) % 64) % 64, placed, placedLinesize);
    for (int i = 0; i < 3; ++i) {
        picture.planes[i] = placed[i];
        picture.linesize[i] = placedLinesize[i];
    }
    picture.width = dstW;
    picture.height = dstH;
    const int colour[4] = {64, 64, 64, 64};
    picture.colours = vintrel::YuvColours::Of(colour, false);
    int n = 0;
    for (auto _ : state) {
        const uint8_t* frame = frames[n % kFrames].data();
        const uint8_t* planes[3] = {frame, frame + srcW * srcH, frame + srcW * srcH * 5 / 4};
        const int linesize[3] = {srcW, srcW / 2, srcW / 2};
        if (asConverted) {
            picture.scaler = shared;
            for (int i = 0; i < 3; ++i) {
                picture.planes[i] = planes[i];
                picture.linesize[i] = linesize[i];
            }
        } else {
            scaler.Scale(planes, linesize, placed, placedLinesize);
        }
        QImage& window = windows[n % kWindows];
        vintrel::ConvertYuvToRgb32(picture, picture.Rect(), window.bits() + 60 * window.bytesPerLine() + 160 * 4,
                                   static_cast<int>(window.bytesPerLine()));
        benchmark::ClobberMemory();
        ++n;
        if (state.range(0) != 0) {   // paced
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            state.ResumeTiming();
        }
    }
    state.counters["Mpixel/s"] = benchmark::Counter(double(dstW) * dstH * state.iterations() / 1e6,
                                                    benchmark::Counter::kIsRate);
}

BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixteenStreams)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PortMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PacedDecode)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigWindowPicture)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return kel_bench::RunBenchmarks(
        argc, argv,
        {{"library decode per frame over bare libavcodec", "BM_LibraryDecode", "us_per_frame", true, 1.2,
          "BM_BareDecode"},
         {"16 ports played as fast as they can, over real time", "BM_SixteenStreams/16", "realtime_x", false, 1.0, ""}});
}
