// SPDX-License-Identifier: GPL-3.0-or-later
// The search panel over a disk of 16 channels x 30 days with one 5-second
// recording a minute (about 690,000 recordings), searching one day and all
// 30 days through the program's own path (the disk library's listing, the
// search thread's records, the panel's result tree), the panel shown at the
// height of a full-HD window: time from Search to the tree shown, the memory
// the search takes (the peak resident memory over that of the panel before
// its first search), the processor time it takes (all the program's threads,
// from Search to the tree shown: the search, the records of the search before
// freed, the tree; the busy processes beside are not the program's) and the
// pages it faults in, the longest time the GUI thread did not answer (and how
// much of it the thread only waited for a core: the machine's load; and how
// much of it the whole machine stood still, as a watch at real-time priority
// saw it: a virtual machine's host that had its processors elsewhere; the
// stall aims leave those pauses out), and the
// opening of a channel (its first rows, then its end reached by scrolling,
// a page of rows at a time), beside a plain read of the same index files.
// The medium holds its recordings (small ones, written once by the media
// generator and kept between runs), not its indexes only.
//
// Each range is searched first cold (its index files dropped from the page
// cache, as on a medium not read since it was put in), beside a plain read
// of the same files cold, then warm, alternating with the plain read run by
// run; the time's headline is the ratio of each run to the plain read of
// its own turn, with the machine's load beside it.
//
//   search_scale_bench [repeats] [--load N]
//                                   (default 5; every figure is the median of the
//                                   runs with min and max beside it; the stall
//                                   aim is judged on the longest of all runs;
//                                   --load N runs N busy processes beside, at
//                                   the same priority, all along)
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QScrollBar>

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SearchBar/SearchBarWidget.h"
#include "kel_bench/figures.h"
#include "kel_bench/process.h"
#include "SearchBar/SearchBarWidgetForm.h"
#include "SearchBar/ChaseTree.h"
#include "recmedia/media_plan.h"
#include "wincompat/drives.h"
#include "ziraz/datetimeedit.h"
#include "ziraz/dialogs.h"

namespace {

const QDate kFirstDay(2024, 3, 1);
const int kDays = 30;

std::string MediumFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/kel-search-scale-bench-5s";
}

// Written once and kept between runs (this takes some minutes).
bool PrepareMedium(const std::string& folder) {
    if (QFileInfo::exists(QString::fromStdString(folder + "/ready"))) return true;
    QDir(QString::fromStdString(folder)).removeRecursively();
    recmedia::MediaSpec spec;
    spec.outDir = folder;
    spec.family = 2;
    spec.channels = 16;
    spec.days = kDays;
    spec.perDay = 1440;
    spec.seconds = 5;
    spec.gap = 55;
    spec.firstSecond = 0;
    spec.startDate = kFirstDay.toString("yyyy-MM-dd").toStdString();
    spec.fast = true;
    spec.width = 176;
    spec.height = 144;
    spec.logs = spec.events = spec.pictures = spec.vehicleFiles = false;
    spec.seed = 42;
    recmedia::MediumInfo info;
    std::string error;
    if (!recmedia::WriteMedium(spec, &info, &error)) {
        std::fprintf(stderr, "medium: %s\n", error.c_str());
        return false;
    }
    FILE* f = std::fopen((folder + "/ready").c_str(), "w");
    if (f) std::fclose(f);
    return true;
}

// The reference: every day index file of the range read with plain reads.
double PlainReadMs(const std::string& folder, const QDate& first, const QDate& last, size_t* bytes) {
    QElapsedTimer t;
    t.start();
    std::vector<char> buf(1 << 20);
    *bytes = 0;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const std::string path = folder + "/record/" + d.toString("yyyyMMdd").toStdString() + "/index.qri";
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) continue;
        ssize_t n;
        while ((n = ::read(fd, buf.data(), buf.size())) > 0) *bytes += size_t(n);
        ::close(fd);
    }
    return t.nsecsElapsed() / 1e6;
}

// The range's index files out of the page cache (the medium is written and
// synced long before, so every page can go).
void DropIndexes(const std::string& folder, const QDate& first, const QDate& last) {
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const std::string path = folder + "/record/" + d.toString("yyyyMMdd").toStdString() + "/index.qri";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

struct Figures {
    double firstMs = -1, wholeMs = -1, stallMs = 0, peakMiB = 0;
    double stallWaitMs = 0;     // of the longest stall: the GUI thread ready but waiting for a core
    double stallPausedMs = 0;   // ... the machine standing still
    double stallOwnMs = 0;      // the longest stall, the machine's pauses left out
    int files = 0;
    double openMs = -1, scrollStallMs = 0, scrollOwnMs = 0, openOwnMs = -1;
    int scrolledRows = 0;
    double cpuMs = 0;           // processor time of the program's threads, Search to the tree shown
    double faults = 0;          // pages faulted in meanwhile (minor faults)
};

// The moments the machine stood still, watched all along.
kel_bench::StandStillWatch* g_standStill = nullptr;

double PausedMs(int64_t fromUs, int64_t toUs) { return g_standStill ? g_standStill->StoodStillMs(fromUs, toUs) : 0; }

// A figure of /proc/self/status in MiB ("VmRSS:", "VmHWM:").
double StatusMiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Milliseconds the calling thread has waited, ready to run, for a core
// (the scheduler's run-queue time): the share of a stall that is the
// machine's load, not the program's work or its locks.
double RunQueueMs() {
    FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
    if (!f) return 0;
    unsigned long long running = 0, waiting = 0;
    const bool ok = std::fscanf(f, "%llu %llu", &running, &waiting) == 2;
    std::fclose(f);
    return ok ? waiting / 1e6 : 0;
}

// Processor milliseconds of all the program's threads so far.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Minor page faults of the program so far (fresh pages touched).
double MinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_minflt);
}

// The peak resident memory from here on (VmHWM).
void ResetPeak() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return;
    std::fputs("5", f);
    std::fclose(f);
}

// Recordings the search found (of the records the tree shows).
int FoundRecordings(SearchBarWidget& panel) {
    size_t n = 0;
    for (const ChannelFiles* r : panel.shownResults()) n += r->SingleFileList.size();
    return int(n);
}

// Opens the first channel and scrolls to its end, a page of rows at a time
// as the view asks for them: the time to its first rows, the longest time
// the GUI did not answer meanwhile, the rows then in it.
void OpenAndScroll(SearchBarWidget& panel, Figures* fig) {
    QTreeView* view = panel.form()->treeRecordFileList->treeView();
    QStandardItemModel* model = panel.treeModel();
    const QModelIndex device = model->index(0, 0);
    const QModelIndex channel = model->index(0, 0, device);
    if (!channel.isValid()) return;
    QElapsedTimer clock;
    clock.start();
    int64_t fromUs = kel_bench::StandStillWatch::NowUs();
    view->expand(channel);
    QCoreApplication::processEvents();
    fig->openMs = clock.nsecsElapsed() / 1e6;
    fig->openOwnMs = fig->openMs - PausedMs(fromUs, kel_bench::StandStillWatch::NowUs());
    const int total = int(panel.shownResults().value(0) ? panel.shownResults()[0]->SingleFileList.size() : 0);
    for (int guard = 0; guard < 100000 && model->rowCount(channel) < total; ++guard) {
        clock.restart();
        fromUs = kel_bench::StandStillWatch::NowUs();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const double pageMs = clock.nsecsElapsed() / 1e6;
        fig->scrollStallMs = std::max(fig->scrollStallMs, pageMs);
        fig->scrollOwnMs = std::max(fig->scrollOwnMs, pageMs - PausedMs(fromUs, kel_bench::StandStillWatch::NowUs()));
    }
    fig->scrolledRows = model->rowCount(channel);
    view->collapse(channel);
}

Figures SearchOnce(SearchBarWidget& panel, const QDate& first, const QDate& last, double baseMiB) {
    Figures fig;
    ResetPeak();
    panel.form()->searchRangeDateTimeEdit->SetDateRange(first, last);
    QElapsedTimer clock, beat;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    bool running = true;
    double waited = RunQueueMs();
    int64_t beatUs = kel_bench::StandStillWatch::NowUs();
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const double gap = beat.nsecsElapsed() / 1e6;
        beat.restart();
        const int64_t nowUs = kel_bench::StandStillWatch::NowUs();
        const double waitedNow = RunQueueMs();
        if (running && gap > fig.stallMs) {
            fig.stallMs = gap;
            fig.stallWaitMs = std::min(gap, waitedNow - waited);
        }
        if (running && gap > fig.stallOwnMs) {
            const double paused = std::min(gap, PausedMs(beatUs, nowUs));
            if (gap - paused > fig.stallOwnMs) fig.stallOwnMs = gap - paused;
            if (gap == fig.stallMs) fig.stallPausedMs = paused;
        }
        beatUs = nowUs;
        waited = waitedNow;
        if (fig.firstMs < 0 && panel.treeModel()->rowCount() > 0)
            fig.firstMs = clock.nsecsElapsed() / 1e6;
    });
    const double cpuBefore = ProcessCpuMs(), faultsBefore = MinorFaults();
    clock.start();
    beat.start();
    beatUs = kel_bench::StandStillWatch::NowUs();
    heartbeat.start();
    panel.form()->btnSearchRecord->click();
    // Sleeping until the next event, as the program's own loop does (the
    // heartbeat comes every millisecond); the call with a time limit does
    // not sleep, and a thread that never sleeps is the one a shared
    // machine's host puts aside.
    while (!(panel.form()->btnSearchRecord->isEnabled() && panel.form()->stackedWidget->currentIndex() != 2))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The tree is shown once the panel left its busy page; what is left of
    // that turn runs too.
    QCoreApplication::processEvents();
    fig.wholeMs = clock.nsecsElapsed() / 1e6;
    fig.cpuMs = ProcessCpuMs() - cpuBefore;
    fig.faults = MinorFaults() - faultsBefore;
    running = false;
    heartbeat.stop();
    fig.peakMiB = StatusMiB("VmHWM:") - baseMiB;
    fig.files = FoundRecordings(panel);
    if (fig.firstMs < 0 && fig.files > 0) fig.firstMs = fig.wholeMs;
    OpenAndScroll(panel, &fig);
    return fig;
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = 5, load = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--load" && i + 1 < argc) load = kel_bench::LoadArgument(argv[++i]);
        else repeats = std::max(1, std::atoi(argv[i]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("KEL_HOME", home.path().toLocal8Bit());
    kel_bench::StandStillWatch standStill;
    g_standStill = &standStill;
    const std::string folder = MediumFolder();
    if (!PrepareMedium(folder)) return 1;
    const QString table = home.path() + "/drives.txt";
    {
        QFile f(table);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(QString("disk 1 %1\nletter E 1 removable vfat %1\n").arg(QString::fromStdString(folder)).toUtf8());
    }
    qputenv("KEL_DRIVES", table.toLocal8Bit());
    wincompat::ReloadDriveTable();

    QApplication app(argc, argv);
    ziraz::ScopedDialogPresenter quiet([](const ziraz::DialogCall&) -> std::optional<int> { return 0; });
    SearchBarWidget panel;
    // The panel as the main window of a full-HD screen shows it.
    panel.resize(420, 1040);
    panel.show();
    panel.form()->radioDisk->click();
    QCoreApplication::processEvents();
    const double baseMiB = StatusMiB("VmRSS:");

    struct Range {
        const char* name;
        QDate first, last;
    } ranges[] = {{"one day", kFirstDay.addDays(15), kFirstDay.addDays(15)},
                  {"30 days", kFirstDay, kFirstDay.addDays(kDays - 1)}};
    kel_bench::BusyLoad busy(load);
    std::printf("search panel over 16 channels x %d days of one 5-s recording a minute, a cold search and %d warm "
                "runs each, %d busy processes beside; median (min, max); %s\n",
                kDays, repeats, load, kel_bench::Machine().c_str());
    constexpr double kStallAimMs = 50;
    constexpr double kWholeAimMs = 1500;     // 30 days
    constexpr double kMemoryAimMiB = 250;    // 30 days
    int status = 0;
    for (const Range& r : ranges) {
        std::vector<double> first, whole, stall, stallWait, files, plain, peak, open, scrollStall, scrolled;
        std::vector<double> stallPaused, stallOwn, openOwn, scrollOwn;
        std::vector<double> ratio, loads, cpu, faults;
        size_t bytes = 0;
        // Cold: the search and the plain read each after the index files
        // left the cache.
        DropIndexes(folder, r.first, r.last);
        const double coldLoad = kel_bench::LoadNow();
        const Figures cold = SearchOnce(panel, r.first, r.last, baseMiB);
        DropIndexes(folder, r.first, r.last);
        const double coldPlain = PlainReadMs(folder, r.first, r.last, &bytes);
        std::printf("search.%s.cold_tree_shown  %.1f ms   reference plain read of the index files cold %.1f ms   "
                    "ratio %.2fx   load %.1f   %.0f ms of processor time, %.0f pages faulted in   reported only\n",
                    r.name, cold.wholeMs, coldPlain, coldPlain > 0 ? cold.wholeMs / coldPlain : -1.0, coldLoad,
                    cold.cpuMs, cold.faults);
        for (int i = 0; i < repeats; ++i) {
            loads.push_back(kel_bench::LoadNow());
            // The plain read before the search every other run.
            double plainMs = i % 2 ? PlainReadMs(folder, r.first, r.last, &bytes) : -1;
            const Figures f = SearchOnce(panel, r.first, r.last, baseMiB);
            if (plainMs < 0) plainMs = PlainReadMs(folder, r.first, r.last, &bytes);
            first.push_back(f.firstMs);
            whole.push_back(f.wholeMs);
            stall.push_back(f.stallMs);
            stallWait.push_back(f.stallWaitMs);
            files.push_back(f.files);
            peak.push_back(f.peakMiB);
            open.push_back(f.openMs);
            scrolled.push_back(f.scrolledRows);
            scrollStall.push_back(f.scrollStallMs);
            stallPaused.push_back(f.stallPausedMs);
            stallOwn.push_back(f.stallOwnMs);
            openOwn.push_back(f.openOwnMs);
            scrollOwn.push_back(f.scrollOwnMs);
            plain.push_back(plainMs);
            cpu.push_back(f.cpuMs);
            faults.push_back(f.faults);
            if (plainMs > 0) ratio.push_back(f.wholeMs / plainMs);
        }
        const bool month = r.first != r.last;
        const kel_bench::Spread longest = kel_bench::Of(stall);
        const kel_bench::Spread wholeSpread = kel_bench::Of(whole);
        const kel_bench::Spread peakSpread = kel_bench::Of(peak);
        std::printf("search.%s.tree_shown     %s ms   %s recordings found   reference plain read of the index files "
                    "%s ms (%.1f MB)",
                    r.name, kel_bench::Text(wholeSpread, "%.1f").c_str(), kel_bench::Text(kel_bench::Of(files), "%.0f").c_str(),
                    kel_bench::Text(kel_bench::Of(plain), "%.1f").c_str(), bytes / 1e6);
        if (month) std::printf("   aim <= %.0f ms   %s", kWholeAimMs, kel_bench::Verdict(wholeSpread.median <= kWholeAimMs));
        std::printf("\n");
        std::printf("search.%s.cpu            %s ms of processor time (all the program's threads), %s pages "
                    "faulted in   reported only\n",
                    r.name, kel_bench::Text(kel_bench::Of(cpu), "%.0f").c_str(),
                    kel_bench::Text(kel_bench::Of(faults), "%.0f").c_str());
        std::printf("search.%s.vs_plain_read  %s of the plain read of its turn   reported only\n", r.name,
                    kel_bench::RunRatios(ratio, loads).c_str());
        std::printf("search.%s.memory         %s MiB at the peak over the panel before its first search", r.name,
                    kel_bench::Text(peakSpread, "%.0f").c_str());
        if (month)
            std::printf("   aim <= %.0f MiB   %s", kMemoryAimMiB, kel_bench::Verdict(peakSpread.median <= kMemoryAimMiB));
        std::printf("\n");
        const kel_bench::Spread page = kel_bench::Of(scrollStall);
        const kel_bench::Spread pageOwn = kel_bench::Of(scrollOwn), openOwnS = kel_bench::Of(openOwn);
        std::printf("search.%s.open_channel   %s ms to its first rows; scrolled to its end: %s rows, longest page %s ms"
                    "; the machine's pauses left out %s and %s ms   aim: every run <= %.0f ms   %s\n",
                    r.name, kel_bench::Text(kel_bench::Of(open), "%.1f").c_str(),
                    kel_bench::Text(kel_bench::Of(scrolled), "%.0f").c_str(), kel_bench::Text(page, "%.1f").c_str(),
                    kel_bench::Text(openOwnS, "%.1f").c_str(), kel_bench::Text(pageOwn, "%.1f").c_str(), kStallAimMs,
                    kel_bench::Verdict(pageOwn.max <= kStallAimMs && openOwnS.max <= kStallAimMs));
        const kel_bench::Spread own = kel_bench::Of(stallOwn);
        std::printf("search.%s.longest_stall  %s ms, of which waiting for a core %s ms and the machine standing still "
                    "%s ms; the machine's pauses left out %s ms   (a search after another refills or frees the records "
                    "of the one before)   aim: every run <= %.0f ms   %s\n",
                    r.name, kel_bench::Text(longest, "%.1f").c_str(),
                    kel_bench::Text(kel_bench::Of(stallWait), "%.1f").c_str(),
                    kel_bench::Text(kel_bench::Of(stallPaused), "%.1f").c_str(), kel_bench::Text(own, "%.1f").c_str(),
                    kStallAimMs, kel_bench::Verdict(own.max <= kStallAimMs));
        if (!standStill.RealTime())
            std::printf("search.%s (the watch ran at normal priority: the machine's own load counts as its pauses)\n",
                        r.name);
        if (month && (wholeSpread.median > kWholeAimMs || peakSpread.median > kMemoryAimMiB)) status = 1;
    }
    return status;
}
