// SPDX-License-Identifier: GPL-3.0-or-later
// Output file writer: raw copy against conversion to .mp4 of one minute of a
// 352x288, 25 fps recording with audio, fed in 64 KiB blocks; and the raw
// copy of a recording whose header is known (its times judged), with and
// without the last two seconds held back for a hand-over (the blocks copied
// in, or handed on where they lie as a save by time does); and a hand-over
// inside a second at a stream rate of 6, 20 and 40 MB/s (padding packs after
// each picture), with the most the gate held at once (`held_MB`).
#include <benchmark/benchmark.h>

#include "kel_bench/figures.h"

#include <QDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "storage/OutputFileWriter.h"
#include "storage/RecordingGate.h"
#include "storage/Settings.h"
#include "recmedia/encoder.h"
#include "recstream/recstream.h"

namespace {

const std::string& Folder() {
    static const std::string folder = [] {
        std::string f = QDir::tempPath().toStdString() + "/kel_output_writer_bench";
        QDir().mkpath(QString::fromStdString(f));
        return f;
    }();
    return folder;
}

const std::vector<uint8_t>& Recording() {
    static const std::vector<uint8_t> bytes = [] {
        recmedia::RecordingSpec spec;
        spec.path = Folder() + "/minute.qrs";
        spec.start = 1714557600;
        spec.seconds = 60;
        spec.withAudio = true;
        spec.fastRepeat = true;
        std::string error;
        if (!recmedia::EncodeRecording(spec, &error)) fprintf(stderr, "%s\n", error.c_str());
        std::ifstream in(spec.path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

// `judged`: the header goes in as a recording's header (its times judged);
// `handOver`: the writer holds back the last seconds for a hand-over;
// `inPlace` (a copy of `rec`): the blocks are handed on where they lie in
// it, as a save by time hands on the reader's (the writer may change them:
// a recording with nothing to repair stays as it is, so one copy serves
// every run).
void WriteOnce(const std::vector<uint8_t>& rec, const std::string& out, benchmark::State& state, bool judged = false,
               bool handOver = false, uint8_t* inPlace = nullptr) {
    CStreamFileWriter w;
    if (!w.Open(out, false)) {
        state.SkipWithError("open failed");
        return;
    }
    w.SetHandOver(handOver);
    if (judged) w.WriteHeader(rec.data(), 40);
    else w.Write(rec.data(), 40);
    for (size_t off = 40; off < rec.size(); off += 65536) {
        const size_t n = std::min<size_t>(65536, rec.size() - off);
        if (inPlace) w.WriteInPlace(inPlace + off, static_cast<uint32_t>(n));
        else w.Write(rec.data() + off, static_cast<uint32_t>(n));
    }
    if (!w.Close()) state.SkipWithError("close failed");
}

void Run(benchmark::State& state, const char* videoType, bool judged = false, bool handOver = false,
         bool inPlace = false) {
    const std::vector<uint8_t>& rec = Recording();
    if (rec.size() <= 40) {
        state.SkipWithError("no recording");
        return;
    }
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, videoType);
    const std::string out = Folder() + "/out.mp4";
    std::vector<uint8_t> blocks = inPlace ? rec : std::vector<uint8_t>();
    for (auto _ : state) WriteOnce(rec, out, state, judged, handOver, inPlace ? blocks.data() : nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rec.size()));
    std::remove(out.c_str());
}

// Two recordings of 3 s meeting inside a second: the first ends after
// 2.48 s, the second begins at its key frame 2.00 s.
std::vector<uint8_t> EncodeShort(const std::string& name, uint32_t start, uint32_t seed) {
    recmedia::RecordingSpec spec;
    spec.path = Folder() + "/" + name;
    spec.start = start;
    spec.seconds = 3;
    spec.width = 176;
    spec.height = 144;
    spec.seed = seed;
    std::string error;
    if (!recmedia::EncodeRecording(spec, &error)) fprintf(stderr, "%s\n", error.c_str());
    std::ifstream in(spec.path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::vector<uint8_t>& ShortRecording(int index) {
    static const std::vector<uint8_t> bytes[2] = {EncodeShort("hand_over_0.qrs", 1714557600, 0),
                                                  EncodeShort("hand_over_1.qrs", 1714557602, 1)};
    return bytes[index];
}

// Feeds one recording's packs (the first one's up to its picture at 2.48 s),
// each picture's pack followed by `padding` padding packs.
bool FeedPadded(RecordingGate& gate, const std::vector<uint8_t>& rec, int padding, bool cut,
                const RecordingGate::Sink& sink, size_t* peak) {
    recstream::StreamHeader header;
    if (!recstream::ParseHeader(rec.data(), rec.size(), &header)) return false;
    gate.Begin(&header);
    recstream::PacketScanner scanner(header.startTime, false);
    scanner.Feed(rec.data() + 40, rec.size() - 40);
    scanner.Finish();
    recstream::Packet packet;
    std::vector<uint8_t> pad;
    while (scanner.Next(&packet)) {
        const uint8_t* p = rec.data() + 40 + packet.offset;
        bool picture = false;
        for (const recstream::Pes& pes : packet.pes) {
            if (pes.streamId != recstream::kStreamVideo || !pes.hasPts) continue;
            picture = true;
            if (cut && pes.pts > uint64_t(2480) * 90) return gate.End(sink);
        }
        if (!gate.Feed(p, packet.size, sink)) return false;
        if (!picture || packet.kind != recstream::kPacketPack) continue;
        pad.assign(p, p + 14);
        pad[13] = static_cast<uint8_t>(pad[13] & 0xF8);
        const uint8_t pes[6] = {0, 0, 1, 0xBE, 0xFD, 0xE8};   // 65000 bytes of padding
        pad.insert(pad.end(), pes, pes + 6);
        pad.resize(pad.size() + 65000, 0xFF);
        for (int i = 0; i < padding; ++i) {
            if (!gate.Feed(pad.data(), pad.size(), sink)) return false;
            *peak = std::max(*peak, gate.Held());
        }
    }
    return gate.End(sink);
}

void BM_HandOverFastStream(benchmark::State& state) {
    const double rate = double(state.range(0)) * 1e6;
    const int padding = static_cast<int>(rate / 25 / 65020);
    const std::vector<uint8_t>& first = ShortRecording(0);
    const std::vector<uint8_t>& second = ShortRecording(1);
    size_t peak = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        const RecordingGate::Sink sink = [&bytes](uint8_t*, size_t n) {
            bytes += n;
            return true;
        };
        RecordingGate gate;
        gate.SetHandOver(true);
        if (!FeedPadded(gate, first, padding, true, sink, &peak)) state.SkipWithError("first recording refused");
        gate.SetResumeAfter(gate.RecordingLastTaken());
        if (!gate.HandsOverTo(true)) state.SkipWithError("no hand-over");
        if (!FeedPadded(gate, second, padding, false, sink, &peak)) state.SkipWithError("second recording refused");
        gate.Release(sink);
        if (gate.LostOnResume() != 0) state.SkipWithError("pictures lost at the hand-over");
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["held_MB"] = double(peak) / 1e6;
}

void BM_WriteRaw(benchmark::State& state) { Run(state, "0"); }
void BM_ConvertToMp4(benchmark::State& state) { Run(state, "1"); }
void BM_WriteRawJudged(benchmark::State& state) { Run(state, "0", true); }
void BM_WriteRawHandingOver(benchmark::State& state) { Run(state, "0", true, true); }
void BM_WriteRawHandingOverInPlace(benchmark::State& state) { Run(state, "0", true, true, true); }

BENCHMARK(BM_WriteRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertToMp4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRawJudged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRawHandingOver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRawHandingOverInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandOverFastStream)->Arg(6)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The gate holds two seconds of the earlier recording and what of the
    // later one lies in their reach, each at most 64 MiB.
    return kel_bench::RunBenchmarks(
        argc, argv,
        {{"a hand-over at 20 MB/s holds at most 64 MB at once", "BM_HandOverFastStream/20", "held_MB", true, 64, ""},
         {"a hand-over at 40 MB/s holds at most 140 MB at once", "BM_HandOverFastStream/40", "held_MB", true, 140, ""}});
}
