// SPDX-License-Identifier: GPL-3.0-or-later
// The batch downloader loading a large batch: N recordings written into the
// hand-over files as the viewer writes them (16 channels of one disk, one
// minute each), then the dialog reading them until its table holds a row per
// recording (in a process of its own, which also gives the memory it takes);
// and ticking all rows through the header of the filled table.
// Beside each figure: the reference measured in the same run (reading the
// file and putting the same rows into a plain item model in one go, the
// least any loader has to do) and the aim. The aims grow linearly with N: a
// load that grows faster shows as a miss at 100,000.
//
// Each size is measured several times (KEL_BENCH_SAMPLES, default 5), the
// load and the reference taking turns, each in a fresh process of its own
// (a reference run in this process after the loads would pay for their
// heap); every figure is the median with min and max beside it.
//
//   batch_load_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextCodec>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Lorrimax/BatchDownloadDialog.h"
#include "storage/ChannelFiles.h"
#include "storage/Settings.h"
#include "kel_bench/figures.h"
#include "ziraz/dialogs.h"

namespace {

const int kChannels = 16;
// Aims: a start-up part and a part per recording (100,000 recordings: 3 s,
// 300 MB, 0.5 s).
double AimLoadMs(int n) { return 100 + 0.029 * n; }
double AimAddedMegabytes(int n) { return 20 + 0.0028 * n; }
double AimCheckAllMs(int n) { return 5 + 0.00495 * n; }

QString g_home;

struct Figures {
    double loadMs = -1, referenceMs = -1, checkAllMs = -1;
    double beforeMegabytes = -1, peakMegabytes = -1;
    int rows = 0;
};
// Every sample of a size.
struct Samples {
    std::vector<double> loadMs, referenceMs, checkAllMs, addedMegabytes, beforeMegabytes;
    int rows = 0;
};
std::map<int, Samples> g_samples;

int SampleCount() {
    const char* n = std::getenv("KEL_BENCH_SAMPLES");
    const int v = n ? std::atoi(n) : 5;
    return v >= 1 ? v : 5;
}

// The two hand-over files with `count` recordings, the channels taking turns.
bool WriteHandOver(int count) {
    static int written = -1;
    if (written == count) return true;
    std::vector<std::unique_ptr<APT_QMR::CSingleFile>> owned;
    std::vector<ChannelFiles> blocks(kChannels);
    for (int c = 0; c < kChannels; ++c) {
        blocks[size_t(c)].DiskName = QStringLiteral("E:\\");
        blocks[size_t(c)].DeviceName = QStringLiteral("Recorder");
        blocks[size_t(c)].ChannelInfo.SetChannelNumber(c + 1);
        blocks[size_t(c)].StartTime = QDate(2024, 3, 1);
        blocks[size_t(c)].EndTime = QDate(2024, 3, 31);
    }
    for (int i = 0; i < count; ++i) {
        const int channel = i % kChannels + 1;
        const uint32_t start = 1709251200u + uint32_t(i / kChannels) * 60u;
        owned.emplace_back(new APT_QMR::CSingleFile("c" + std::to_string(channel) + "_" + std::to_string(i) + ".qrv",
                                                    "E:\\", 64u << 20, start, start + 59, 1, "Recorder", channel));
        blocks[size_t(channel - 1)].SingleFileList.push_back(owned.back().get());
    }
    QString body;
    for (const ChannelFiles& b : blocks) body += b.ToXml();
    QTextCodec* codec = QTextCodec::codecForName("GB2312");
    const auto write = [&](const QString& name, const QString& root, const QString& inner) {
        QFile f(g_home + "/" + name);
        const QString text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<%1>%2</%1>\n").arg(root, inner);
        return f.open(QIODevice::WriteOnly) && f.write(codec->fromUnicode(text)) > 0;
    };
    if (!write(QStringLiteral("SearchedFile.xml"), QStringLiteral("SearchedFile"), body) ||
        !write(QStringLiteral("DiskFile.xml"), QStringLiteral("DiskInfos"),
               QStringLiteral("<Disk><DiskName>E:\\</DiskName></Disk>")))
        return false;
    written = count;
    return true;
}

// A figure of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double StatusMegabytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// One load in a process of its own (this program with --load-once N), so
// that its memory is measured from a fresh start: the time to the filled
// table, the resident memory before and at the peak, the time to tick all
// rows through the header; false when it failed.
bool LoadOnce(int count, Figures* fig, bool reference = false) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KEL_HOME"), g_home);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {reference ? QStringLiteral("--reference-once") : QStringLiteral("--load-once"), QString::number(count)});
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        // Why, for the one who runs the benchmark.
        std::fprintf(stderr, "the load of %d recordings ended with status %d, exit code %d:\n%s\n", count,
                     int(child.exitStatus()), child.exitCode(), child.readAllStandardError().constData());
        return false;
    }
    const QList<QByteArray> v = child.readAllStandardOutput().trimmed().split(' ');
    if (reference) {
        fig->referenceMs = v.value(0).toDouble();
        return v.size() == 1;
    }
    if (v.size() != 5) return false;
    fig->rows = v[0].toInt();
    fig->loadMs = v[1].toDouble();
    fig->beforeMegabytes = v[2].toDouble();
    fig->peakMegabytes = v[3].toDouble();
    fig->checkAllMs = v[4].toDouble();
    return true;
}

int LoadOnceMain(int count) {
    const double before = StatusMegabytes("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    Lorrimax dialog;
    dialog.setTitleSuffix(QStringLiteral("Lorrimax"));
    dialog.setDownLoadFileType(0);
    dialog.LoadSearchedFiles();
    const int rows = dialog.tableModel()->rowCount();
    const double loadMs = clock.nsecsElapsed() / 1e6;
    const double peak = StatusMegabytes("VmHWM:");
    clock.restart();
    dialog.tableModel()->setHeaderData(0, Qt::Horizontal, int(Qt::Checked), Qt::CheckStateRole);
    const double checkAllMs = clock.nsecsElapsed() / 1e6;
    if (dialog.selectedSize() != uint64_t(count) * (64u << 20)) return 1;  // not every row was ticked
    std::printf("%d %.1f %.1f %.1f %.2f\n", rows, loadMs, before, peak, checkAllMs);
    std::fflush(stdout);
    std::_Exit(0);  // the table need not be taken down
}

// The reference: the file read and decoded, and the same rows (seven plain
// items each) put into a plain item model in one go (in a process of its
// own, as the load).
int ReferenceOnceMain(int count) {
    QElapsedTimer clock;
    clock.start();
    QFile f(QString::fromLocal8Bit(qgetenv("KEL_HOME")) + "/SearchedFile.xml");
    if (!f.open(QIODevice::ReadOnly)) return 1;
    const QString text = QTextCodec::codecForName("GB2312")->toUnicode(f.readAll());
    benchmark::DoNotOptimize(text.size());
    QStandardItemModel model(0, 7);
    for (int i = 0; i < count; ++i) {
        QList<QStandardItem*> row;
        row << new QStandardItem(QString::number(i + 1)) << new QStandardItem(QStringLiteral("E:\\"))
            << new QStandardItem(QString::number(i % kChannels + 1))
            << new QStandardItem(QStringLiteral("2024-03-01 08:00:00"))
            << new QStandardItem(QStringLiteral("2024-03-01 08:00:59")) << new QStandardItem(QStringLiteral("64 MB"))
            << new QStandardItem(QStringLiteral("Wait"));
        model.appendRow(row);
    }
    std::printf("%.1f\n", clock.nsecsElapsed() / 1e6);
    std::fflush(stdout);
    std::_Exit(0);
}

// One sample per iteration: the reference, then the load, each in a fresh
// process.
void BM_LoadBatch(benchmark::State& state) {
    const int count = int(state.range(0));
    if (!WriteHandOver(count)) {
        state.SkipWithError("hand-over files not written");
        return;
    }
    Samples& samples = g_samples[count];
    for (auto _ : state) {
        Figures fig;
        if (!LoadOnce(count, &fig, true)) {
            state.SkipWithError("the reference failed");
            return;
        }
        if (!LoadOnce(count, &fig)) {
            state.SkipWithError("the load failed");
            return;
        }
        if (fig.rows != count) {
            state.SkipWithError("the table does not hold a row per recording");
            return;
        }
        samples.rows = fig.rows;
        samples.loadMs.push_back(fig.loadMs);
        samples.referenceMs.push_back(fig.referenceMs);
        samples.checkAllMs.push_back(fig.checkAllMs);
        samples.addedMegabytes.push_back(fig.peakMegabytes - fig.beforeMegabytes);
        samples.beforeMegabytes.push_back(fig.beforeMegabytes);
        state.SetIterationTime(fig.loadMs / 1e3);
    }
    state.counters["rows"] = samples.rows;
    state.counters["added_MB"] = kel_bench::Of(samples.addedMegabytes).median;
    state.SetComplexityN(count);
}
BENCHMARK(BM_LoadBatch)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(SampleCount())
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool loadOnce = argc == 3 && std::string(argv[1]) == "--load-once";
    const bool referenceOnce = argc == 3 && std::string(argv[1]) == "--reference-once";
    QTemporaryDir home;
    if (!loadOnce && !referenceOnce) {
        g_home = home.path();
        qputenv("KEL_HOME", home.path().toLocal8Bit());
    }
    QApplication app(argc, argv);
    ziraz::ScopedDialogPresenter quiet([](const ziraz::DialogCall& call) -> std::optional<int> {
        if (call.kind == ziraz::DialogKind::Modal) return std::nullopt;  // the row builder's progress runs
        return 0;
    });
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadSavePath,
                                                QString::fromLocal8Bit(qgetenv("KEL_HOME")) + "/dl");
    if (loadOnce) return LoadOnceMain(std::atoi(argv[2]));
    if (referenceOnce) return ReferenceOnceMain(std::atoi(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nbatch downloader loading N recordings from the hand-over files; %d samples each, load and "
                "reference taking turns, each in a fresh process; median (min, max); %s\n",
                SampleCount(), kel_bench::Machine().c_str());
    for (const auto& entry : g_samples) {
        const int n = entry.first;
        const Samples& f = entry.second;
        if (f.loadMs.empty()) continue;
        const kel_bench::Spread load = kel_bench::Of(f.loadMs);
        const kel_bench::Spread added = kel_bench::Of(f.addedMegabytes);
        const kel_bench::Spread tick = kel_bench::Of(f.checkAllMs);
        std::printf("batch_load.%d.table_filled  %s ms   reference (file read, same rows in a plain model) %s ms"
                    "   aim <= %.0f ms   %s\n",
                    n, kel_bench::Text(load, "%.0f").c_str(), kel_bench::Text(kel_bench::Of(f.referenceMs), "%.0f").c_str(),
                    AimLoadMs(n), kel_bench::Verdict(load.median <= AimLoadMs(n)));
        std::printf("batch_load.%d.peak_memory   %s MB over the %.0f MB before   aim <= %.0f MB over   %s\n", n,
                    kel_bench::Text(added, "%.0f").c_str(), kel_bench::Of(f.beforeMegabytes).median,
                    AimAddedMegabytes(n), kel_bench::Verdict(added.median <= AimAddedMegabytes(n)));
        std::printf("batch_load.%d.tick_all_rows %s ms   aim <= %.0f ms   %s\n", n, kel_bench::Text(tick, "%.1f").c_str(),
                    AimCheckAllMs(n), kel_bench::Verdict(tick.median <= AimCheckAllMs(n)));
    }
    return 0;
}
