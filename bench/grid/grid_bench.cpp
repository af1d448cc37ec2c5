// SPDX-License-Identifier: GPL-3.0-or-later
// Sixteen windows of the playback grid playing sixteen different realistic
// 1080p recordings (8 Mbit/s, 25 fps) in step, through the real cells and
// their drawing (or 1, 4 or 9 windows in the layout of that many: one
// window is one big picture). Each run is a process of its own, and each is
// followed by the references' runs, so that a machine whose load moves
// moves both sides alike; printed are the median and the range over the
// runs of:
// - CPU per second of video actually painted (a window that falls behind
//   paints less and must not look cheaper), beside ffmpeg decoding the same
//   files on one thread each, at real time (-re, all at once) and flat out,
//   and the ratio of each run to the -re reference run of its turn; a
//   lone window is then measured once more, against ffmpeg -re decoding
//   its recording over the same seconds, run at once (the same moments of
//   a shared machine; the first measurement has nothing beside it);
// - frames painted (whole views painted with a picture new to them) against
//   frames due, over the whole run and over the stretches the machine ran
//   throughout: a watch at real-time priority beside the windows notes the
//   moments nothing of the machine ran (a virtual machine's host had its
//   processors elsewhere), and a window in step cannot paint what falls
//   due then (the aim is judged without them; how much of the time they
//   took is printed beside);
// - the offset between the windows in step: the largest spread between the
//   moments the windows reach a new second of the recorder's clock (aim: two
//   frames, loaded or not);
// - peak resident memory, and the CPU of the whole process once every window
//   is paused through the grid's control, and once every window is closed
//   (idle).
// With --load N, N busy processes at the same priority run all along (the
// references too): the grid must stay in step, painting fewer frames. On 8
// cores the grid needs about 3; --load 8 leaves it enough, --load 4x (four
// for every core) does not (starved windows leave out frames there, never
// seconds). The headline is the ratio of each run to the reference of its
// own turn, with the machine's load at its start beside it.
//
//   grid_bench [seconds] [windows] [runs] [--load N|Nx]   (defaults 30, 16, 3, 0)
//
// To give both sides the same cores, pin the benchmark: its windows and the
// references are its children (taskset -c 0-3 grid_bench ..., or
// KEL_BENCH_CPUS with scripts/bench.sh).
// The heap is set up as in the programs (large blocks from the system).
// The recordings are written once into bench-media/grid of the build folder.
// The figures are those of the whole machine: on a shared machine they vary.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPaintEvent>
#include <QTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PlayControlBar/PlayControlBar.h"
#include "PlayControlBar/VideoTimeSliderWidget.h"
#include "Playback/PlayBackInteraction.h"
#include "PlaybackWindow/PlaybackControlArea.h"
#include "PlaybackWindow/PlaybackGridModel.h"
#include "PlaybackWindow/PlaybackModes.h"
#include "PlaybackWindow/PlaybackWindow.h"
#include "PlaybackWindow/SinglePlaybackWindow.h"
#include "kel_bench/figures.h"
#include "kel_bench/paints.h"
#include "kel_bench/process.h"
#include "recmedia/encoder.h"
#include "storage/ChannelFiles.h"
#include "storage/CommonHelpers.h"
#include "storage/Settings.h"
#include "vintrel/vintrel.h"
#include "wincompat/heap.h"
#include "ziraz/dialogs.h"

namespace {

const uint32_t kStart = 1709280000;   // 2024-03-01 08:00:00
const int kFps = 25;
// Painted pictures are counted in stretches of 0.2 s; a stretch counts as
// one the machine ran throughout when it did not stand still in it nor in
// the 0.1 s before it (a window late from a pause has caught up by then).
constexpr int64_t kStretchUs = 200000;
constexpr int64_t kCatchUpUs = 100000;

double CpuSecondsOf(int who) {
    struct rusage u {};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Watches the recorder time of the frame each port shows, on a thread of its
// own every millisecond, and notes when each port reached each second:
// the windows' played times apart at the moment they should all change
// together.
class PlayedTimeWatch {
public:
    explicit PlayedTimeWatch(std::vector<int> ports) : m_ports(std::move(ports)), m_reached(m_ports.size()) {
        m_thread = std::thread([this] { Run(); });
    }
    ~PlayedTimeWatch() { Stop(); }
    void Stop() {
        if (!m_thread.joinable()) return;
        m_stop = true;
        m_thread.join();
    }
    double CpuSeconds() const { return m_cpu; }
    // Largest and median spread (ms) over the seconds every port reached
    // while watched; the number of such seconds.
    void Spread(double* largest, double* median, int* seconds) const {
        std::vector<double> spreads;
        for (const auto& kv : m_reached[0]) {
            int64_t lo = kv.second, hi = kv.second;
            bool all = true;
            for (size_t i = 1; i < m_reached.size() && all; ++i) {
                auto it = m_reached[i].find(kv.first);
                if (it == m_reached[i].end()) {
                    all = false;
                } else {
                    lo = std::min(lo, it->second);
                    hi = std::max(hi, it->second);
                }
            }
            if (all) spreads.push_back((hi - lo) / 1e6);
        }
        std::sort(spreads.begin(), spreads.end());
        *seconds = static_cast<int>(spreads.size());
        *largest = spreads.empty() ? -1 : spreads.back();
        *median = spreads.empty() ? -1 : spreads[spreads.size() / 2];
    }

private:
    void Run() {
        std::vector<uint32_t> last(m_ports.size());
        for (size_t i = 0; i < m_ports.size(); ++i) last[i] = Ostrum_GetSpecialData(m_ports[i]);
        while (!m_stop) {
            const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
            for (size_t i = 0; i < m_ports.size(); ++i) {
                const uint32_t t = Ostrum_GetSpecialData(m_ports[i]);
                if (t == last[i]) continue;
                last[i] = t;
                m_reached[i].emplace(t, now);   // the first time only
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_cpu = CpuSecondsOf(RUSAGE_THREAD);
    }

    std::vector<int> m_ports;
    std::vector<std::map<uint32_t, int64_t>> m_reached;   // per port: second -> when reached
    std::atomic<bool> m_stop{false};
    double m_cpu = 0;
    std::thread m_thread;
};

std::string RecordingPath(const std::string& folder, int channel, int seconds) {
    return folder + "/" + TimeToString(kStart) + "_" + TimeToString(kStart + seconds) + "_" + std::to_string(channel) +
           ".mp4";
}

bool PrepareRecordings(const std::string& folder, int windows, int seconds) {
    QDir().mkpath(QString::fromStdString(folder));
    for (int ch = 1; ch <= windows; ++ch) {
        const std::string path = RecordingPath(folder, ch, seconds);
        if (QFileInfo::exists(QString::fromStdString(path))) continue;
        std::fprintf(stderr, "writing %s\n", path.c_str());
        recmedia::RecordingSpec spec;
        spec.path = path + ".part";
        spec.channel = ch;
        spec.start = kStart;
        spec.seconds = static_cast<uint32_t>(seconds);
        spec.width = 1920;
        spec.height = 1080;
        spec.fps = kFps;
        spec.seed = static_cast<uint32_t>(100 + ch);
        spec.realistic = true;
        std::string error;
        if (!recmedia::EncodeRecording(spec, &error)) {
            std::fprintf(stderr, "grid_bench: %s\n", error.c_str());
            return false;
        }
        std::rename(spec.path.c_str(), path.c_str());
    }
    return true;
}

ChannelFiles* Record(const std::string& folder, int channel, int seconds) {
    auto* r = new ChannelFiles;
    r->DiskName = QString::fromStdString(folder);
    r->DeviceName = "DVR";
    r->ChannelInfo.SetChannelNumber(channel);
    r->ChannelInfo.SetDevice("DVR");
    r->ChannelInfo.SetRbs(true);
    r->StartTime = QDateTime::fromSecsSinceEpoch(kStart).date();
    r->EndTime = r->StartTime;
    r->SingleFileList.push_back(new APT_QMR::CSingleFile(RecordingPath(folder, channel, seconds), folder, 1000, kStart,
                                                         kStart + seconds, 1, "DVR", channel));
    return r;
}

// Counts the pictures that reached the screen: paints of a view's picture
// (not those of a part under a control that changed) showing a frame the view
// had not painted before (a view painted again, with the same picture, is
// no picture more).
class PaintCounter : public QObject {
public:
    std::map<QObject*, int> ports;    // view -> the port playing into it
    std::map<QObject*, std::vector<int64_t>> paints;   // view -> when each picture was painted (monotonic µs)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint ||
            !kel_bench::PaintsPicture(*static_cast<QWidget*>(watched), *static_cast<QPaintEvent*>(event)))
            return false;
        const auto port = ports.find(watched);
        if (port == ports.end()) return false;
        const uint32_t frame = Ostrum_GetCurrentFrameNum(port->second);
        auto last = m_lastFrame.find(watched);
        if (last != m_lastFrame.end() && last->second == frame) return false;
        m_lastFrame[watched] = frame;
        paints[watched].push_back(kel_bench::StandStillWatch::NowUs());
        return false;
    }

private:
    std::map<QObject*, uint32_t> m_lastFrame;
};

// ffmpeg's arguments for decoding `file` on one thread, flat out or at real
// time (-re), the whole file or its first `seconds` (> 0).
QStringList FfmpegArgs(const std::string& file, bool realTime, int seconds = 0) {
    QStringList args{"-v", "error", "-threads", "1"};
    if (realTime) args << "-re";
    args << "-skip_initial_bytes" << "40" << "-f" << "mpeg" << "-i" << QString::fromStdString(file);
    if (seconds > 0) args << "-t" << QString::number(seconds);
    return args << "-an" << "-f" << "null" << "-";
}

// CPU seconds of ffmpeg decoding every file on one thread each: flat out
// (8 at a time), or at real time (-re, all at once, as the grid plays).
double FfmpegCpu(const std::vector<std::string>& files, bool realTime) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) return -1;
    const double before = CpuSecondsOf(RUSAGE_CHILDREN);
    std::vector<QProcess*> running;
    size_t next = 0;
    const size_t atOnce = realTime ? files.size() : 8;
    while (next < files.size() || !running.empty()) {
        while (next < files.size() && running.size() < atOnce) {
            auto* p = new QProcess;
            p->start(ffmpeg, FfmpegArgs(files[next++], realTime));
            running.push_back(p);
        }
        running.front()->waitForFinished(-1);
        delete running.front();
        running.erase(running.begin());
    }
    return CpuSecondsOf(RUSAGE_CHILDREN) - before;
}

// ffmpeg decoding `file` for `seconds` at real time on one thread, started
// now (beside a window measured meanwhile); its pid, or -1.
pid_t StartFfmpegBeside(const std::string& file, int seconds) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) return -1;
    const std::string program = ffmpeg.toStdString();
    std::vector<std::string> args{program};
    for (const QString& a : FfmpegArgs(file, true, seconds)) args.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// CPU seconds of a child started so, once it has ended; -1 on failure.
double WaitForCpuOf(pid_t pid) {
    if (pid <= 0) return -1;
    int status = 0;
    struct rusage u {};
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Range {
    double median = -1, lo = -1, hi = -1;
};
Range RangeOf(std::vector<double> v) {
    Range r;
    if (v.empty()) return r;
    std::sort(v.begin(), v.end());
    r.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    r.lo = v.front();
    r.hi = v.back();
    return r;
}
std::string Text(const Range& r, const char* format) {
    char m[64], lo[64], hi[64], out[256];
    std::snprintf(m, sizeof m, format, r.median);
    std::snprintf(lo, sizeof lo, format, r.lo);
    std::snprintf(hi, sizeof hi, format, r.hi);
    std::snprintf(out, sizeof out, "%s [%s..%s]", m, lo, hi);
    return out;
}

}  // namespace

// Frames painted in the stretches the machine ran throughout, from a
// "GRID_PAINTS startUs stretches counts..." line (each window's counts in
// turn): of all windows, of the least painting one, and the share of the
// measured time those stretches are; the machine's pauses in it.
struct WhileRunning {
    double painted = -1, paintedMin = -1, timeShare = 0;
    int pauses = 0;
    double pausedMs = 0, longestMs = 0, measuredMs = 0;
};

WhileRunning PaintedWhileRunning(const QByteArray& line, int windows, const kel_bench::StandStillWatch& watch) {
    WhileRunning r;
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() < 3) return r;
    const int64_t startUs = f[1].toLongLong();
    const int stretches = f[2].toInt();
    if (stretches <= 0 || f.size() != 3 + stretches * windows) return r;
    const int64_t endUs = startUs + stretches * kStretchUs;
    r.measuredMs = (endUs - startUs) / 1e3;
    r.pausedMs = watch.StoodStillMs(startUs, endUs);
    for (const auto& p : watch.Pauses(startUs, endUs)) {
        ++r.pauses;
        r.longestMs = std::max(r.longestMs, (p.toUs - p.fromUs) / 1e3);
    }
    const auto pauses = watch.Pauses(startUs - kCatchUpUs, endUs);
    std::vector<bool> ran(stretches, true);
    int running = 0;
    for (int b = 0; b < stretches; ++b) {
        const int64_t from = startUs + b * kStretchUs - kCatchUpUs, to = startUs + (b + 1) * kStretchUs;
        for (const auto& p : pauses)
            if (p.toUs > from && p.fromUs < to) ran[b] = false;
        running += ran[b];
    }
    r.timeShare = double(running) / stretches;
    if (running == 0) return r;
    const double due = running * (kStretchUs / 1e6) * kFps;
    long total = 0;
    for (int w = 0; w < windows; ++w) {
        long painted = 0;
        for (int b = 0; b < stretches; ++b)
            if (ran[b]) painted += f[3 + w * stretches + b].toInt();
        total += painted;
        r.paintedMin = w == 0 ? painted / due : std::min(r.paintedMin, painted / due);
    }
    r.painted = total / (due * windows);
    return r;
}

int Measure(int argc, char** argv, int seconds, int windows, const std::string& folder, int length) {
    QApplication app(argc, argv);
    ziraz::ScopedDialogPresenter quiet([](const ziraz::DialogCall&) -> std::optional<int> { return 0; });
    auto* s = CSettingsStore::GetInstance();
    const QString scratch = QDir::tempPath() + "/kel-grid-bench";
    QDir().mkpath(scratch);
    s->SetValueText(SettingKey::ClipSavePath, scratch + "/");
    s->SetValueText(SettingKey::CaptureSavePath, scratch + "/");
    g_playbackMode = 0;
    g_saveFolderMode = 0;
    g_diskSearchMode = 0;
    PlayControlBar::SetMapDialogFactory([](PlayControlBar*) { return nullptr; });

    PlaybackControlArea area(nullptr, 0);
    area.resize(1600, 900);
    VideoTimeSliderWidget slider;
    area.setTimeSlider(&slider);
    area.connectTimeUpdate();
    PlaybackWindow* grid = area.playbackWindow();
    QVector<ChannelFiles*> records;
    for (int ch = 1; ch <= windows; ++ch) records << Record(folder, ch, length);
    SearchPanelAccess access;
    access.selectedFiles = [&records]() { return records; };
    access.locateFile = [&records](const QModelIndex&) { return records; };
    access.dateTimeRange = [](QDateTime* start, QDateTime* end) {
        *start = QDateTime::fromSecsSinceEpoch(kStart).date().startOfDay();
        *end = QDateTime(start->date(), QTime(23, 59, 59));
        return true;
    };
    grid->setSearchAccess(access);
    area.show();
    if (windows == 1) grid->oneScreenSplit();
    else if (windows <= 4) grid->fourScreenSplit();
    else if (windows <= 9) grid->nineScreenSplit();
    else grid->sixteenScreenSplit();

    // Runs the event loop for a while, sleeping when there is nothing to do
    // (as the program's own loop does).
    auto pump = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    auto interaction = [grid](int i) { return grid->model()->interaction(i); };
    auto port = [&](int i) {
        APT_QMR::CPlayBackInteraction* ia = interaction(i);
        return ia ? ia->StreamPlayer().GetPlayer()->GetPort() : -1;
    };
    grid->onAcceptDrop(0);
    QElapsedTimer wait;
    wait.start();
    for (;;) {
        int playing = 0;
        for (int i = 0; i < windows; ++i)
            if (interaction(i) && interaction(i)->GetPlayedTime() >= static_cast<time_t>(kStart)) ++playing;
        if (playing == windows) break;
        if (wait.elapsed() > 120000) {
            std::fprintf(stderr, "grid_bench: only %d of %d windows play\n", playing, windows);
            return 1;
        }
        pump(10);
    }
    // In step, as the operator plays a grid of cameras.
    grid->model()->select(0);
    if (windows > 1) grid->onBtnSyncClick();
    pump(1500);   // settle
    std::vector<int> ports(windows);
    for (int i = 0; i < windows; ++i) ports[i] = port(i);
    PaintCounter counter;
    for (int i = 0; i < windows; ++i)
        for (QWidget* w : grid->cells()[i]->findChildren<QWidget*>(QStringLiteral("vintrel_view"))) {
            counter.ports[w] = ports[i];
            w->installEventFilter(&counter);
        }
    std::vector<uint32_t> frames0(windows);
    for (int i = 0; i < windows; ++i) frames0[i] = Ostrum_GetCurrentFrameNum(ports[i]);
    counter.paints.clear();
    const double cpu0 = CpuSecondsOf(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    const int64_t startUs = kel_bench::StandStillWatch::NowUs();
    // The windows' offsets are watched where there are windows to keep in
    // step; the watch wakes every millisecond, which would disturb a lone
    // window's figures (its own CPU is left out, its wake-ups are not).
    std::unique_ptr<PlayedTimeWatch> watch;
    if (windows > 1) watch = std::make_unique<PlayedTimeWatch>(ports);
    pump(seconds * 1000);
    if (watch) watch->Stop();
    const double wall = clock.nsecsElapsed() / 1e9;
    // The watch is the benchmark's, not the player's.
    const double cpu = CpuSecondsOf(RUSAGE_SELF) - cpu0 - (watch ? watch->CpuSeconds() : 0);
    double spreadMs = 0, spreadMedianMs = 0;
    int spreadSeconds = 0;
    if (watch) watch->Spread(&spreadMs, &spreadMedianMs, &spreadSeconds);
    int shownMin = INT32_MAX;
    for (int i = 0; i < windows; ++i)
        shownMin = std::min(shownMin, static_cast<int>(Ostrum_GetCurrentFrameNum(ports[i]) - frames0[i]));
    int paintedMin = INT32_MAX, paintedTotal = 0;
    for (auto& kv : counter.paints) {
        paintedMin = std::min(paintedMin, static_cast<int>(kv.second.size()));
        paintedTotal += static_cast<int>(kv.second.size());
    }
    if (static_cast<int>(counter.paints.size()) < windows) paintedMin = 0;
    // Each window's pictures painted in every stretch of the measurement,
    // for the parent to set beside the moments the machine stood still.
    const int buckets = static_cast<int>(wall * 1e6 / kStretchUs);
    std::string stretches = "GRID_PAINTS " + std::to_string(startUs) + " " + std::to_string(buckets);
    for (int i = 0; i < windows; ++i) {
        std::vector<int> n(buckets);
        for (QWidget* w : grid->cells()[i]->findChildren<QWidget*>(QStringLiteral("vintrel_view")))
            for (int64_t t : counter.paints[w]) {
                const int64_t b = (t - startUs) / kStretchUs;
                if (b >= 0 && b < buckets) ++n[b];
            }
        for (int c : n) stretches += " " + std::to_string(c);
    }
    std::printf("%s\n", stretches.c_str());
    // A lone window once more, beside ffmpeg decoding its recording over the
    // same seconds (the parent starts it now).
    double besideCpu = -1;
    int besidePainted = 0;
    if (windows == 1) {
        counter.paints.clear();
        std::printf("GRID_BESIDE\n");
        std::fflush(stdout);
        const double before = CpuSecondsOf(RUSAGE_SELF);
        pump(seconds * 1000);
        besideCpu = CpuSecondsOf(RUSAGE_SELF) - before;
        for (auto& kv : counter.paints) besidePainted += static_cast<int>(kv.second.size());
    }
    // Idle: the CPU of the whole process (every thread of it) while nothing
    // plays, after the threads had time to settle: every window paused
    // through the grid's own control, then every window closed.
    auto idleCpu = [&pump] {
        pump(2000);
        const double before = CpuSecondsOf(RUSAGE_SELF);
        QElapsedTimer idleClock;
        idleClock.start();
        pump(5000);
        return (CpuSecondsOf(RUSAGE_SELF) - before) / (idleClock.nsecsElapsed() / 1e9);
    };
    grid->onPauseAll();
    const double idle = idleCpu();
    const long peak = kel_bench::PeakResidentKiB(getpid());
    grid->onCloseAll();
    const double idleClosed = idleCpu();
    std::printf("GRID_RESULT %.4f %.4f %d %d %d %.1f %.1f %d %ld %.5f %.5f %.4f %d\n", cpu, wall, paintedTotal,
                paintedMin, shownMin, spreadMs, spreadMedianMs, spreadSeconds, peak, idle, idleClosed, besideCpu,
                besidePainted);
    std::fflush(stdout);
    std::_Exit(0);   // the figures are out; tearing sixteen players down is not measured
}

int main(int argc, char** argv) {
    wincompat::UseLargeBlocksFromTheSystem();
    std::vector<std::string> args(argv + 1, argv + argc);
    int load = 0;
    bool one = false;
    std::vector<int> numbers;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--load" && i + 1 < args.size()) load = kel_bench::LoadArgument(args[++i].c_str());
        else if (args[i] == "--one") one = true;
        else numbers.push_back(std::atoi(args[i].c_str()));
    }
    const int seconds = numbers.size() > 0 ? std::max(5, numbers[0]) : 30;
    const int windows = numbers.size() > 1 ? std::min(16, std::max(1, numbers[1])) : 16;
    const int runs = numbers.size() > 2 ? std::max(1, numbers[2]) : 3;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string folder =
        QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath().toStdString() + "/../bench-media/grid";
    // Recordings a little longer than the measured time (twice for a lone
    // window): the windows start and settle first.
    const int length = (windows == 1 ? 2 * seconds : seconds) + 4;
    // The recordings are written once, also for a measuring child started
    // by hand (`--one`) with lengths no run has written yet.
    if (!PrepareRecordings(folder, windows, length)) return 1;
    if (one) return Measure(argc, argv, seconds, windows, folder, length);
    QCoreApplication app(argc, argv);

    kel_bench::BusyLoad busy(load);
    std::vector<std::string> files;
    for (int ch = 1; ch <= windows; ++ch) files.push_back(RecordingPath(folder, ch, length));
    const double videoSeconds = double(length) * windows;
    std::vector<double> flat, realTime, besideRatio;
    std::vector<double> cpuShown, paintedShare, paintedMinShare, spread, spreadMedian, peak, idle, idleClosed, coresBusy;
    std::vector<double> runningPainted, runningPaintedMin, runningShare, pauses, pausedShare, longestPause;
    // The moments the machine stood still, beside the windows' runs.
    const kel_bench::StandStillWatch standStill;
    std::vector<double> loads;   // the machine's load at the start of each run
    // The references of a run: ffmpeg on the same recordings, at real time
    // and flat out, under the same load.
    auto references = [&] {
        realTime.push_back(FfmpegCpu(files, true) / videoSeconds);
        flat.push_back(FfmpegCpu(files, false) / videoSeconds);
    };
    for (int run = 0; run < runs; ++run) {
        loads.push_back(kel_bench::LoadNow());
        // Every other run the references first: neither side always runs
        // on the heels of the other.
        if (run % 2) references();
        QProcess child;
        child.start(QString::fromLocal8Bit(argv[0]),
                    {QString::number(seconds), QString::number(windows), "--one"});
        // A lone window's second measurement beside ffmpeg decoding its
        // recording over the same seconds, both under the same moments of
        // a shared machine.
        QByteArray out;
        pid_t beside = -1;
        if (windows == 1) {
            while (!out.contains("GRID_BESIDE") && child.waitForReadyRead(-1)) out += child.readAllStandardOutput();
            if (out.contains("GRID_BESIDE")) beside = StartFfmpegBeside(files[0], seconds);
        }
        child.waitForFinished(-1);
        const double ffmpegBesideCpu = WaitForCpuOf(beside);
        out += child.readAllStandardOutput();
        const QList<QByteArray> lines = out.split('\n');
        bool got = false;
        for (const QByteArray& line : lines) {
            if (line.startsWith("GRID_PAINTS ")) {
                const WhileRunning r = PaintedWhileRunning(line, windows, standStill);
                pauses.push_back(r.pauses);
                pausedShare.push_back(r.measuredMs > 0 ? 100 * r.pausedMs / r.measuredMs : 0);
                longestPause.push_back(r.longestMs);
                runningShare.push_back(100 * r.timeShare);
                if (r.painted >= 0) {
                    runningPainted.push_back(r.painted);
                    runningPaintedMin.push_back(r.paintedMin);
                }
                continue;
            }
            double cpu, wall, spreadMs, spreadMed, idleCpu, idleClosedCpu, besideCpu;
            int paintedTotal, paintedMin, shownMin, spreadSeconds, besidePainted;
            long peakKiB;
            if (std::sscanf(line.constData(), "GRID_RESULT %lf %lf %d %d %d %lf %lf %d %ld %lf %lf %lf %d", &cpu, &wall,
                            &paintedTotal, &paintedMin, &shownMin, &spreadMs, &spreadMed, &spreadSeconds, &peakKiB,
                            &idleCpu, &idleClosedCpu, &besideCpu, &besidePainted) != 13)
                continue;
            got = true;
            const double due = wall * kFps;
            const double shownSeconds = paintedTotal / double(kFps);
            cpuShown.push_back(shownSeconds > 0 ? cpu / shownSeconds : -1);
            paintedShare.push_back(paintedTotal / (due * windows));
            paintedMinShare.push_back(paintedMin / due);
            spread.push_back(spreadMs);
            spreadMedian.push_back(spreadMed);
            peak.push_back(peakKiB / 1024.0);
            idle.push_back(idleCpu * 100);
            idleClosed.push_back(idleClosedCpu * 100);
            coresBusy.push_back(cpu / wall);
            if (ffmpegBesideCpu > 0 && besideCpu > 0 && besidePainted > 0)
                besideRatio.push_back((besideCpu / (besidePainted / double(kFps))) / (ffmpegBesideCpu / seconds));
        }
        if (!got) {
            std::fprintf(stderr, "grid_bench: run %d gave no figures: %s\n", run + 1,
                         child.readAllStandardError().constData());
            return 1;
        }
        if (run % 2 == 0) references();
    }
    const Range ours = RangeOf(cpuShown), re = RangeOf(realTime), bare = RangeOf(flat);
    // Each run against the reference run of its own turn (right after it,
    // or right before it every other run), under the same load: the ratio
    // is the median of the runs' ratios.
    std::vector<double> perRun;
    for (size_t i = 0; i < cpuShown.size() && i < realTime.size(); ++i)
        if (realTime[i] > 0 && cpuShown[i] > 0) perRun.push_back(cpuShown[i] / realTime[i]);
    const Range ratio = RangeOf(perRun);
    const Range spreadR = RangeOf(spread), peakR = RangeOf(peak), idleR = RangeOf(idle), idleClosedR = RangeOf(idleClosed);
    const Range paintedR = RangeOf(paintedShare), paintedMinR = RangeOf(paintedMinShare);
    auto met = [](bool ok) { return kel_bench::Verdict(ok); };
    // One big window costs what decoding costs, and a little more (its
    // picture is made at the window's size, as it is painted); a grid of
    // small ones somewhat more (each picture is scaled before it is shown).
    const double cpuAim = windows == 1 ? 1.15 : 1.3;

    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int allowed = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : -1;
    std::printf("%d windows of 1080p realistic recordings (8 Mbit/s, 25 fps)%s, %d runs of %d s, each followed by "
                "its references, on %d of %ld cores, %d busy processes beside; median [min..max] of the runs "
                "(a shared machine moves them); %s\n",
                windows, windows > 1 ? " in step" : "", runs, seconds, allowed, sysconf(_SC_NPROCESSORS_ONLN), load,
                kel_bench::Machine().c_str());
    std::printf("grid.cpu_ratio_per_run       %s of ffmpeg -threads 1 -re's CPU per second of video, each side "
                "alone, run by run   aim <= %.2f: %s\n",
                kel_bench::RunRatios(perRun, loads).c_str(), cpuAim, met(!perRun.empty() && ratio.median <= cpuAim));
    std::printf("grid.cpu_per_second_painted  %s core-s per s of video painted   ffmpeg -threads 1: -re %s, flat out %s\n",
                Text(ours, "%.3f").c_str(), Text(re, "%.3f").c_str(), Text(bare, "%.3f").c_str());
    if (!besideRatio.empty())
        std::printf("grid.cpu_beside_ffmpeg       %s ratio to ffmpeg -threads 1 -re decoding the recording over the "
                    "same seconds, run at once (both sides share the cores: not the headline)\n",
                    Text(RangeOf(besideRatio), "%.2f").c_str());
    std::printf("grid.cores_busy              %s of %ld\n", Text(RangeOf(coresBusy), "%.2f").c_str(),
                sysconf(_SC_NPROCESSORS_ONLN));
    // A window late after the machine stood still leaves out what is due
    // meanwhile (in step: frames whose successor is due) or shows it too
    // briefly to be painted: the aim is judged where the machine ran.
    const Range runningR = RangeOf(runningPainted), runningMinR = RangeOf(runningPaintedMin);
    std::printf("grid.machine_paused          %s pauses of 10 ms or more, %s %% of the measured time, the longest %s ms "
                "(seen by a watch at %s)\n",
                Text(RangeOf(pauses), "%.0f").c_str(), Text(RangeOf(pausedShare), "%.1f").c_str(),
                Text(RangeOf(longestPause), "%.0f").c_str(),
                standStill.RealTime() ? "real-time priority: the machine's host took its processors"
                                      : "normal priority: the machine's own load counts too");
    std::printf("grid.frames_painted          %s of the frames due (all windows); the least painting window %s "
                "(the machine's pauses included)\n",
                Text(paintedR, "%.3f").c_str(), Text(paintedMinR, "%.3f").c_str());
    std::printf("grid.frames_painted_running  %s of the frames due in the stretches the machine ran throughout (%s %% "
                "of the time; all windows); the least painting window %s   aim %s\n",
                Text(runningR, "%.3f").c_str(), Text(RangeOf(runningShare), "%.0f").c_str(),
                Text(runningMinR, "%.3f").c_str(),
                load > 0 ? "fewer frames in step, reported only"
                         : (!runningPaintedMin.empty() && runningMinR.median >= 0.98 ? "0.98: met" : "0.98: NOT MET"));
    if (windows > 1)
        std::printf("grid.spread                  %s ms largest offset between the windows' played times (median %s "
                    "ms), %.1f frames   aim <= 80 ms (two frames)%s: %s (-1: no second reached by every window)\n",
                    Text(spreadR, "%.1f").c_str(), Text(RangeOf(spreadMedian), "%.1f").c_str(),
                    spreadR.median / (1000.0 / kFps), load > 0 ? " under load" : "",
                    met(spreadR.lo >= 0 && spreadR.median <= 80));
    std::printf("grid.peak_resident           %s MiB   aim < 1024 MiB: %s\n", Text(peakR, "%.0f").c_str(),
                met(peakR.median < 1024));
    std::printf("grid.idle_cpu                %s %% of a core (whole process) with every window paused   aim < 0.2 %%: %s\n",
                Text(idleR, "%.3f").c_str(), met(idleR.median < 0.2));
    std::printf("grid.idle_cpu_closed         %s %% of a core (whole process) with every window closed   aim < 0.2 %%: %s\n",
                Text(idleClosedR, "%.3f").c_str(), met(idleClosedR.median < 0.2));
    return 0;
}
