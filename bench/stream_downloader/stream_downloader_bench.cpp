// SPDX-License-Identifier: GPL-3.0-or-later
// The calls a page makes into the downloader while the stream's reader is
// stuck in a read of a medium that does not answer: the progress queries,
// a stop with a new start, and the end with the window (a stop, then the
// downloader destroyed; or the downloader destroyed while its download
// runs, its worker held up by the reader). The aim: each call answers within 50 ms; the
// longest single call of each benchmark is given as max_ms.
#include "Playback/StreamDownloader.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kel_bench/figures.h"
#include "kel_test/short_recordings.h"
#include "kel_test/test_support.h"
#include "module/Playback/stream_downloader/slow_reads.h"
#include "storage/Settings.h"

namespace {

using APT_QMR::CSingleFile;
using APT_QMR::CStreamDownloader;
using Clock = std::chrono::steady_clock;

constexpr double kAimMs = 50;
const uint32_t T = kel_test::Civil(2024, 3, 1, 8, 0, 0);

// A recording in the folder whose reads wait while they are held.
const CSingleFile& SlowRecording() {
    static const std::unique_ptr<CSingleFile> file = [] {
        const std::string home = kel_test::ProgramFolder().toStdString();
        CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadSavePath,
                                                    QString::fromStdString(home + "/dl"));
        const std::string folder = home + "/slow_read";
        QDir().mkpath(QString::fromStdString(folder));
        const auto recordings = kel_test::WriteGappedRecordings(folder, 1, T, 1);
        const QByteArray bytes = kel_test::ReadFile(QString::fromStdString(recordings[0].path));
        return kel_test::ListedFile(recordings[0], folder, static_cast<uint32_t>(bytes.size()));
    }();
    return *file;
}

// A downloader whose first file's reader is stuck in a read.
std::unique_ptr<CStreamDownloader> StuckDownload() {
    auto d = std::make_unique<CStreamDownloader>();
    d->SetDiskKind(1);
    d->SetParam(new APT_QMR::CStreamDownloaderParam(1));
    CSingleFile file(SlowRecording());
    if (!d->DownloadByFile({&file}, {}, {})) return nullptr;
    if (!kel_test::WaitUntil([] { return kel_test::SlowReads::SomeoneWaits(); })) return nullptr;
    return d;
}

// Times each run of `call` (the state's iterations) and reports the longest.
template <typename Call>
void TimeCalls(benchmark::State& state, Call call) {
    double longest = 0;
    for (auto _ : state) {
        const auto from = Clock::now();
        call();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - from).count();
        longest = std::max(longest, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["max_ms"] = longest;
}

void BM_QueriesWhileTheReaderIsStuck(benchmark::State& state) {
    kel_test::SlowReads hold;
    std::unique_ptr<CStreamDownloader> d = StuckDownload();
    if (!d) return state.SkipWithError("the reader did not get stuck");
    TimeCalls(state, [&] {
        benchmark::DoNotOptimize(d->IsDownloading());
        benchmark::DoNotOptimize(d->GetTotalProgress());
        benchmark::DoNotOptimize(d->CurrentFileBytes());
        benchmark::DoNotOptimize(d->CurrentFilePath());
        benchmark::DoNotOptimize(d->LastFailure());
    });
    d->StopDownload(false);
    d.reset();
    hold.Release();
    kel_test::WaitUntil([] { return APT_QMR::LiveDownloadWorkers() == 0; });
}
BENCHMARK(BM_QueriesWhileTheReaderIsStuck)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A new start (which stops the running download) and a stop.
void BM_StartAndStopWhileTheReaderIsStuck(benchmark::State& state) {
    kel_test::SlowReads hold;
    std::unique_ptr<CStreamDownloader> d = StuckDownload();
    if (!d) return state.SkipWithError("the reader did not get stuck");
    CSingleFile file(SlowRecording());
    TimeCalls(state, [&] {
        d->DownloadByTime({&file}, T, T + 1);
        d->StopDownload(false);
    });
    d.reset();
    hold.Release();
    kel_test::WaitUntil([] { return APT_QMR::LiveDownloadWorkers() == 0; });
}
BENCHMARK(BM_StartAndStopWhileTheReaderIsStuck)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

// The window closed: its downloader stopped and destroyed.
void BM_CloseWhileTheReaderIsStuck(benchmark::State& state) {
    kel_test::SlowReads hold;
    std::vector<std::unique_ptr<CStreamDownloader>> open;
    for (int64_t i = 0; i < state.max_iterations; ++i) open.push_back(StuckDownload());
    if (std::count(open.begin(), open.end(), nullptr) > 0) return state.SkipWithError("a reader did not get stuck");
    size_t next = 0;
    TimeCalls(state, [&] {
        open[next]->StopDownload(false);
        open[next++].reset();
    });
    hold.Release();
    kel_test::WaitUntil([] { return APT_QMR::LiveDownloadWorkers() == 0; });
}
BENCHMARK(BM_CloseWhileTheReaderIsStuck)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

// The window closed without a stop, while a download runs: one started
// after a stop, which holds the worker until the stuck reader lets go.
void BM_DestroyWhileItRuns(benchmark::State& state) {
    kel_test::SlowReads hold;
    std::vector<std::unique_ptr<CStreamDownloader>> open;
    CSingleFile file(SlowRecording());
    for (int64_t i = 0; i < state.max_iterations; ++i) {
        open.push_back(StuckDownload());
        if (!open.back()) return state.SkipWithError("a reader did not get stuck");
        open.back()->StopDownload(false);
        if (!open.back()->DownloadByTime({&file}, T, T + 1)) return state.SkipWithError("the start was refused");
    }
    size_t next = 0;
    TimeCalls(state, [&] { open[next++].reset(); });
    hold.Release();
    APT_QMR::WaitForDownloadsToEnd(std::chrono::minutes(10));
    kel_test::WaitUntil([] { return APT_QMR::LiveDownloadWorkers() == 0; });
}
BENCHMARK(BM_DestroyWhileItRuns)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<kel_bench::Aim> aims;
    for (const char* name : {"BM_QueriesWhileTheReaderIsStuck", "BM_StartAndStopWhileTheReaderIsStuck",
                             "BM_CloseWhileTheReaderIsStuck", "BM_DestroyWhileItRuns"})
        aims.push_back({std::string(name) + ": the longest call answers within 50 ms", name, "max_ms", true, kAimMs, ""});
    return kel_bench::RunBenchmarks(argc, argv, aims);
}
