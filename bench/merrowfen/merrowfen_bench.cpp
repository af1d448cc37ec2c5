// SPDX-License-Identifier: GPL-3.0-or-later
// Listing one day of a 16-channel, 30-day medium (about 690,000 one-minute
// recordings) against a plain read of that day's index file, and streaming a
// recording by file against plain reads of the same file.
#include <benchmark/benchmark.h>

#include "kel_bench/figures.h"
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "merrowfen/merrowfen.h"
#include "recmedia/disk_writer.h"
#include "recmedia/media_plan.h"

namespace {

// Every benchmark's files lie under this folder: TMPDIR when it is set and not empty, else /tmp.
std::string BenchRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/kel-merrowfen-bench";
}

// The large medium is written once and kept between runs.
const recmedia::MediumInfo& LargeMedium() {
    // The static initialiser writes the medium once per process. A failed write is only printed to
    // stderr, and the function still returns whatever `out` holds.
    static recmedia::MediumInfo info = [] {
        recmedia::MediaSpec spec;
        spec.outDir = BenchRoot() + "/large";
        spec.channels = 16;
        spec.days = 30;
        // 16 channels × 30 days × 1440 recordings a day gives 691,200 one-minute recordings, the
        // medium's whole size.
        spec.perDay = 1440;
        spec.seconds = 60;
        spec.firstSecond = 0;
        spec.indexOnly = true;
        spec.logs = false;
        spec.events = false;
        spec.seed = 42;
        recmedia::MediumInfo out;
        std::string error;
        if (!recmedia::WriteMedium(spec, &out, &error)) std::fprintf(stderr, "medium: %s\n", error.c_str());
        return out;
    }();
    return info;
}

// Collects the results of one search. The search callback bumps `found` for each record. Only the
// end-of-search record takes the mutex, sets `ended` and wakes the waiting benchmark thread.
struct Counter {
    std::mutex m;
    std::condition_variable cv;
    size_t found = 0;
    bool ended = false;
    static void Callback(int, const FoundDataRecord* r, void* user) {
        auto* self = static_cast<Counter*>(user);
        // Each record before the end marker counts as one recording found.
        if (!r->endOfSearch) {
            ++self->found;
            return;
        }
        std::lock_guard<std::mutex> lock(self->m);
        self->ended = true;
        self->cv.notify_all();
    }
};

void BM_ListOneDay(benchmark::State& state) {
    const recmedia::MediumInfo& info = LargeMedium();
    const std::string root = BenchRoot() + "/large";
    // The day searched is the medium's sixteenth (first day plus 15 × 86400 s). The range
    // `day`..`day + 86399` covers its 86,400 seconds inclusive.
    const int64_t day = info.firstDay + 15 * 86400;
    size_t found = 0;
    for (auto _ : state) {
        Counter c;
        FindDataCondition cond{};
        cond.diskPath = root.c_str();
        cond.channel = -1;
        cond.start = recmedia::ToHdTime(day);
        cond.end = recmedia::ToHdTime(day + 86399);
        cond.callback = &Counter::Callback;
        cond.user = &c;
        // A negative handle means the search did not start. The benchmark is then marked failed
        // and the loop left, so no wait is entered.
        const int h = HD_FILE_FindData(0, &cond, sizeof cond);
        if (h < 0) {
            state.SkipWithError("HD_FILE_FindData failed");
            break;
        }
        std::unique_lock<std::mutex> lock(c.m);
        // Waiting here for the end marker keeps the whole listing inside the timed iteration. The
        // handle is closed only once the callback is done with it.
        c.cv.wait(lock, [&] { return c.ended; });
        lock.unlock();
        HD_FILE_FindDataClose(h);
        // Only the last iteration's count survives into the `recordings` counter.
        found = c.found;
    }
    state.counters["recordings"] = double(found);
}
// The listing runs through a callback while this thread mostly waits, so wall time is measured
// instead of this thread's CPU time.
BENCHMARK(BM_ListOneDay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadDayIndexPlain(benchmark::State& state) {
    const recmedia::MediumInfo& info = LargeMedium();
    // Same day as BM_ListOneDay: `firstDay / 86400 + 15` is that day's number, given to DayFolder
    // to name its folder.
    const std::string path = BenchRoot() + "/large/record/" + recmedia::DayFolder(info.firstDay / 86400 + 15) + "/index.qri";
    std::vector<char> buf(1 << 20);
    size_t bytes = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        bytes = 0;
        ssize_t n;
        while (fd >= 0 && (n = ::read(fd, buf.data(), buf.size())) > 0) bytes += size_t(n);
        if (fd >= 0) ::close(fd);
        benchmark::DoNotOptimize(bytes);
    }
    // Throughput takes the last iteration's byte count times the number of iterations.
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_ReadDayIndexPlain)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::string& LargeRecording() {
    // Written once per process like the medium. A failed write is only printed, and the path is
    // returned anyway.
    static std::string path = [] {
        std::string p = BenchRoot() + "/stream.qrv";
        recmedia::FakeRecording spec;
        spec.start = 1709280000;
        spec.seconds = 1200;      // 20 minutes of about 40 KiB a second
        spec.keyBytes = 6000;
        spec.packBytes = 1400;
        spec.extraPacks = 24;
        std::string error;
        if (!recmedia::WriteFakeRecording(p, spec, nullptr, &error)) std::fprintf(stderr, "recording: %s\n", error.c_str());
        return p;
    }();
    return path;
}

struct Sink {
    std::mutex m;
    std::condition_variable cv;
    uint64_t bytes = 0;
    uint64_t sum = 0;
    bool ended = false;
    static void Callback(int, int, unsigned char* data, int length, void* user) {
        auto* self = static_cast<Sink*>(user);
        // A null block with length -1 marks the end of the stream. Any other call is counted as
        // data.
        if (!data && length == -1) {
            std::lock_guard<std::mutex> lock(self->m);
            self->ended = true;
            self->cv.notify_all();
            return;
        }
        self->bytes += uint64_t(length);
        // Reads the block's first and last bytes, so a data block must hold at least one byte. The
        // sum is passed to DoNotOptimize in the benchmark.
        self->sum += data[0] + data[length - 1];  // touch the block like a consumer would
    }
};

void BM_StreamByFile(benchmark::State& state) {
    const std::string& path = LargeRecording();
    uint64_t bytes = 0;
    for (auto _ : state) {
        Sink s;
        // `range(0)` carries the stream mode registered below, one run per mode.
        const int h = HD_FILE_GetStreamByFile(path.c_str(), int(state.range(0)), 0, &Sink::Callback, &s);
        if (h < 0) {
            state.SkipWithError("HD_FILE_GetStreamByFile failed");
            break;
        }
        std::unique_lock<std::mutex> lock(s.m);
        s.cv.wait(lock, [&] { return s.ended; });
        lock.unlock();
        // The stream is stopped only after its end was reported, so the timing covers the whole
        // file.
        HD_FILE_Stop(h);
        bytes = s.bytes;
        benchmark::DoNotOptimize(s.sum);
    }
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
BENCHMARK(BM_StreamByFile)->Arg(HD_MODE_ENGINE)->Arg(HD_MODE_COPY)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainReadOfRecording(benchmark::State& state) {
    const std::string& path = LargeRecording();
    // The buffer size comes from the benchmark argument. Each read stands for one delivered block.
    std::vector<unsigned char> buf(size_t(state.range(0)));
    uint64_t bytes = 0, sum = 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        bytes = 0;
        ssize_t n;
        while (fd >= 0 && (n = ::read(fd, buf.data(), buf.size())) > 0) {
            bytes += uint64_t(n);
            // Touches each chunk the same way as Sink::Callback, so both sides do equal work per
            // block.
            sum += buf[0] + buf[size_t(n) - 1];
        }
        if (fd >= 0) ::close(fd);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}
// Same block sizes as the two stream modes above (8 KiB and 64 KiB).
BENCHMARK(BM_PlainReadOfRecording)->Arg(8 * 1024)->Arg(64 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return kel_bench::RunBenchmarks(argc, argv, {}); }
