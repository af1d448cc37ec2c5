// SPDX-License-Identifier: GPL-3.0-or-later
// Saving one hour of realistic 1080p footage (12 recordings of 5 minutes,
// camera-like pictures at the recorder's 8 Mbit/s and 25 fps, about 3.6 GB)
// from a hard-disk library medium through the downloader, by time, raw and
// converted to .mp4, beside the tools a user would reach for instead:
//  - `cp` of the same recordings (the aim of the raw save: at least 0.95x);
//  - `ffmpeg -c copy` in its best form, one process over all recordings
//    through the concat demuxer (the aim of the .mp4 save: at least 1.5x),
//    and one process per recording beside it;
//  - the least any save that passes the bytes through its memory does: a
//    loop that reads each recording a MiB at a time and writes it into one
//    file, handed to the disk and dropped from the cache behind the writes
//    as the saves do, flushed at the end (no aim: it shows what of the raw
//    save's CPU is its own work on the packs, and what a copy through a
//    program's memory costs beside cp's copy inside the kernel);
//  - when KEL_BENCH_SAVE_TOOLS names them ("kernel"), the two ways a save
//    could leave the payloads to the kernel and still look at every header
//    (no aim): each payload copied by copy_file_range between headers read
//    and written by the program, or each recording copied whole by the
//    kernel and every header then read and written back in place. Where
//    the headers lie is found before the rounds.
// Every run ends with `sync -f` of the output folder, so the figures include
// the write to the disk. Each tool runs cold (the medium's pages dropped
// from the page cache before the run, posix_fadvise DONTNEED on its files,
// for every tool alike) and warm (the medium read into the cache before).
// The tools take turns within each round, and the figures are the median,
// min and max over the rounds; the ratios are taken round by round (each
// save against the reference of its own round, cold against cold), CPU
// seconds as well (aim: at most 1.1x the peer's): the tool's own, and with
// the CPU of the kernel's threads over the run added, which write to the
// disk what a tool leaves in the cache (cp does; the save hands its pages
// to the disk itself); only an idle machine gives that figure cleanly.
// Each output is checked (size, and for .mp4 files the video frames and
// duration libavformat finds in them) so that no fast but broken save counts.
//
//   saved_files_bench [rounds]     (default 5)
//
// KEL_BENCH_SAVE_TOOLS=cp,raw runs only the tools whose names contain one of
// the words (a quick look, or a profile of one save).
// KEL_BENCH_SAVE_CACHE=cold (or warm) runs only those runs.
// KEL_BENCH_SAVE_RECORDINGS=n uses a medium of n recordings only (a quick
// look; the aims are judged on the whole hour). The medium is written once
// into bench-media/saves-1080p (saves-1080p-<n>) of the build folder and
// kept for later runs: each recording's first four seconds are encoded and
// then repeated with advancing time stamps (a minute or two for the hour).
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "storage/CommonHelpers.h"
#include "storage/QorAutoStorage.h"
#include "storage/Settings.h"
#include "Playback/StreamDownloader.h"
#include "kel_bench/figures.h"
#include "kel_bench/process.h"
#include "recmedia/media_plan.h"
#include "recstream/recstream.h"
#include "wincompat/drives.h"

namespace {

constexpr int kRecordings = 12;
constexpr int kRecordingSeconds = 300;
constexpr int kFps = 25;
constexpr double kMp4Aim = 1.5;   // x ffmpeg -c copy through the concat demuxer
constexpr double kRawAim = 0.95;  // x cp
constexpr double kCpuAim = 1.1;   // x the peer's CPU seconds
enum Cache { kCold = 0, kWarm = 1 };
const char* const kCacheName[2] = {"cold", "warm"};

struct Medium {
    std::string folder;
    std::vector<std::string> paths;
    std::vector<APT_QMR::CSingleFile> files;
    uint64_t bytes = 0;
    uint32_t start = 0, end = 0;
    std::string error;
};

// The run's own folder: runs side by side (other checkouts on the same
// machine) must not write into each other's outputs or drive tables.
std::string Work() {
    return QDir::tempPath().toStdString() + "/kel_saved_files_bench." + std::to_string(::getpid());
}

int Used();

recmedia::MediaSpec Spec(const std::string& folder) {
    recmedia::MediaSpec spec;
    spec.outDir = folder;
    spec.family = 2;
    spec.channels = 1;
    spec.perDay = Used();
    spec.seconds = kRecordingSeconds;
    spec.width = 1920;
    spec.height = 1080;
    spec.realistic = true;
    // Four seconds encoded once and repeated with advancing time stamps: an
    // hour written at the disk's speed instead of the encoder's.
    spec.repeatSeconds = 4;
    spec.logs = spec.events = spec.pictures = spec.vehicleFiles = false;
    return spec;
}

// Recordings used: all of the medium unless KEL_BENCH_SAVE_RECORDINGS says fewer.
int Used() {
    const char* n = std::getenv("KEL_BENCH_SAVE_RECORDINGS");
    const int v = n ? std::atoi(n) : kRecordings;
    return v >= 1 && v <= kRecordings ? v : kRecordings;
}

Medium TheMedium(const std::string& folder) {
    Medium m;
    m.folder = folder;
    // The plan of the medium (names and times) without its recordings.
    recmedia::MediumInfo info;
    recmedia::MediaSpec plan = Spec(Work() + "/plan");
    plan.indexOnly = true;
    if (!recmedia::WriteMedium(plan, &info, &m.error)) return m;
    const QString ready = QString::fromStdString(folder + "/ready");
    if (!QFileInfo::exists(ready)) {
        std::fprintf(stderr, "writing the medium into %s (one hour of 1080p)\n", folder.c_str());
        QDir(QString::fromStdString(folder)).removeRecursively();
        recmedia::MediumInfo written;
        if (!recmedia::WriteMedium(Spec(folder), &written, &m.error)) return m;
        QFile marker(ready);
        if (!marker.open(QIODevice::WriteOnly)) {
            m.error = "cannot mark the medium ready";
            return m;
        }
    }
    const std::string table = Work() + "/drives.txt";
    FILE* f = std::fopen(table.c_str(), "w");
    if (!f) {
        m.error = "cannot write the drive table";
        return m;
    }
    std::fprintf(f, "disk 1 %s\nletter E 1 removable vfat %s\n", folder.c_str(), folder.c_str());
    std::fclose(f);
    setenv("KEL_DRIVES", table.c_str(), 1);
    wincompat::ReloadDriveTable();
    info.recordings.resize(std::min<size_t>(info.recordings.size(), size_t(Used())));
    for (const recmedia::PlannedRecording& r : info.recordings) {
        m.paths.push_back(folder + "/" + r.relPath);
        QFileInfo file(QString::fromStdString(m.paths.back()));
        if (!file.exists()) {
            m.error = "missing recording " + m.paths.back();
            return m;
        }
        const uint32_t size = uint32_t(file.size());
        m.files.emplace_back(r.relPath, "E:\\", size, r.start, r.end, r.fileType, "", r.channel);
        m.files.back().SearchEndTime = r.end;
        m.bytes += size;
    }
    m.start = info.recordings.front().start;
    m.end = info.recordings.back().end;
    return m;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

void Clear(const std::string& folder) {
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(QString::fromStdString(folder));
    Shell("sync -f " + Quote(Work()));
}

double CpuSeconds(int who) {
    struct rusage u {};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

uint64_t FolderBytes(const std::string& folder) {
    uint64_t n = 0;
    for (const QFileInfo& f : QDir(QString::fromStdString(folder)).entryInfoList(QDir::Files)) n += uint64_t(f.size());
    return n;
}

// Video frames and seconds of every .mp4 file in the folder (libavformat's
// reading of the movie box).
bool Mp4Contents(const std::string& folder, int64_t* frames, double* seconds) {
    *frames = 0;
    *seconds = 0;
    const QFileInfoList files = QDir(QString::fromStdString(folder)).entryInfoList({"*.mp4"}, QDir::Files);
    if (files.isEmpty()) return false;
    for (const QFileInfo& f : files) {
        AVFormatContext* ic = nullptr;
        if (avformat_open_input(&ic, f.absoluteFilePath().toLocal8Bit().constData(), nullptr, nullptr) < 0)
            return false;
        int64_t n = -1;
        for (unsigned i = 0; i < ic->nb_streams; ++i)
            if (ic->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) n = ic->streams[i]->nb_frames;
        if (ic->duration > 0) *seconds += double(ic->duration) / AV_TIME_BASE;
        avformat_close_input(&ic);
        if (n <= 0) return false;
        *frames += n;
    }
    return true;
}

using Run = std::function<bool(const Medium&, const std::string&)>;

// Hands every packet of a recorder stream file to `each` (the bytes are
// not kept); false when the file cannot be opened.
bool ForEachPacket(const std::string& path, const std::function<void(const recstream::Packet&)>& each) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    std::vector<uint8_t> buf(4 << 20);
    recstream::PacketScanner scanner(0, false);
    recstream::Packet packet;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0) {
        scanner.Feed(buf.data(), n);
        while (scanner.Next(&packet)) each(packet);
    }
    std::fclose(in);
    scanner.Finish();
    while (scanner.Next(&packet)) each(packet);
    return true;
}

// Pictures of the recorder stream files in the folder (packs that begin a
// video frame).
int64_t StreamFrames(const std::string& folder) {
    int64_t frames = 0;
    for (const QFileInfo& f : QDir(QString::fromStdString(folder)).entryInfoList(QDir::Files)) {
        const bool read = ForEachPacket(f.absoluteFilePath().toLocal8Bit().toStdString(), [&](const recstream::Packet& p) {
            for (const recstream::Pes& pes : p.pes)
                if (pes.streamId == recstream::kStreamVideo && pes.hasPts) {
                    ++frames;
                    break;
                }
        });
        if (!read) return -1;
    }
    return frames;
}

struct Tool {
    Tool(std::string n, Run r, bool m = false) : name(std::move(n)), run(std::move(r)), mp4(m) {}
    std::string name;
    Run run;
    bool mp4 = false;                 // writes .mp4 files
    bool joins = false;               // one raw file (the joined recordings keep no header of their own)
    std::vector<double> rates[2], cpu[2];   // MB/s and CPU seconds, one per round, cold and warm
    std::vector<double> withKernel[2];      // the same CPU with the kernel threads' over the run added
    std::string problem;
};

// The medium's pages out of the page cache (its files are written and
// synced long before, so every page can go).
void DropFromCache(const Medium& m) {
    for (const std::string& p : m.paths) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

bool RunCp(const Medium& m, const std::string& out) {
    std::string command = "cp";
    for (const std::string& p : m.paths) command += " " + Quote(p);
    return Shell(command + " " + Quote(out));
}

// ffmpeg's best form: one process, the recordings joined by the concat
// demuxer (each past its 40-byte stream header, read as a program stream).
bool RunFfmpegConcat(const Medium& m, const std::string& out) {
    const std::string list = Work() + "/concat.txt";
    FILE* f = std::fopen(list.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "ffconcat version 1.0\n");
    for (const std::string& p : m.paths)
        std::fprintf(f, "file %s\noption skip_initial_bytes 40\noption f mpeg\n", Quote(p).c_str());
    std::fclose(f);
    return Shell("ffmpeg -nostdin -v error -y -f concat -safe 0 -i " + Quote(list) + " -c copy -f mp4 " +
                 Quote(out + "/all.mp4"));
}

bool RunFfmpegEach(const Medium& m, const std::string& out) {
    for (size_t i = 0; i < m.paths.size(); ++i) {
        const std::string command = "ffmpeg -nostdin -v error -y -skip_initial_bytes 40 -f mpeg -i " +
                                    Quote(m.paths[i]) + " -c copy -f mp4 " +
                                    Quote(out + "/" + std::to_string(i) + ".mp4");
        if (!Shell(command)) return false;
    }
    return true;
}

bool WriteWhole(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// An output file handed to the disk behind its writes, a window at a time,
// and dropped from the cache as the saves do: the last window handed to the
// disk waits while the next is written; the one before it is on the disk
// then and leaves the cache.
class BehindFile {
public:
    explicit BehindFile(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644)) {}
    int fd() const { return m_fd; }
    void Wrote(uint64_t n) {
        m_written += n;
        Push(false);
    }
    // Hands on the rest, flushes and closes; false when anything failed.
    bool Finish(bool ok) {
        Push(true);
        ok = ::fdatasync(m_fd) == 0 && ok;
        return ::close(m_fd) == 0 && ok;
    }

private:
    static constexpr uint64_t kWindow = 8u << 20;
    void Push(bool last) {
        if (m_written - m_pushed >= kWindow || (last && m_written > m_pushed)) {
            ::sync_file_range(m_fd, off_t(m_pushed), off_t(m_written - m_pushed), SYNC_FILE_RANGE_WRITE);
            m_pushed = m_written;
        }
        const uint64_t until = last ? m_pushed : (m_pushed > kWindow ? m_pushed - kWindow : 0);
        if (until <= m_dropped) return;
        ::sync_file_range(m_fd, off_t(m_dropped), off_t(until - m_dropped),
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        ::posix_fadvise(m_fd, off_t(m_dropped), off_t(until - m_dropped), POSIX_FADV_DONTNEED);
        m_dropped = until;
    }
    const int m_fd;
    uint64_t m_written = 0, m_pushed = 0, m_dropped = 0;
};

bool RunReadWrite(const Medium& m, const std::string& out) {
    BehindFile file(out + "/all.bin");
    const int o = file.fd();
    if (o < 0) return false;
    std::vector<uint8_t> buf(1u << 20);
    bool ok = true;
    for (const std::string& p : m.paths) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            ok = false;
            break;
        }
        ssize_t n;
        while (ok && (n = ::read(fd, buf.data(), buf.size())) != 0) {
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0 && WriteWhole(o, buf.data(), size_t(n));
            if (ok) file.Wrote(uint64_t(n));
        }
        ::close(fd);
        if (!ok) break;
    }
    return file.Finish(ok);
}

// Where each recording's bytes lie: the stretches a save must look at (the
// stream header, pack and PES headers: `look`) and the payloads between
// them, which a save could leave to the kernel to copy.
struct Stretch {
    uint64_t offset = 0;
    uint32_t size = 0;
    bool look = false;
};
std::vector<std::vector<Stretch>> Layout(const Medium& m) {
    std::vector<std::vector<Stretch>> all;
    for (const std::string& p : m.paths) {
        std::vector<Stretch> parts;
        auto add = [&](uint64_t offset, uint64_t size, bool look) {
            if (size == 0) return;
            if (!parts.empty() && parts.back().look && look && parts.back().offset + parts.back().size == offset)
                parts.back().size += uint32_t(size);
            else
                parts.push_back({offset, uint32_t(size), look});
        };
        const bool read = ForEachPacket(p, [&](const recstream::Packet& packet) {
            uint64_t at = packet.offset;
            if (packet.kind == recstream::kPacketPack)
                for (const recstream::Pes& pes : packet.pes) {
                    const uint64_t payload = packet.offset + pes.payloadOffset;
                    add(at, payload - at, true);
                    add(payload, pes.payloadSize, false);
                    at = payload + pes.payloadSize;
                }
            add(at, packet.offset + packet.size - at, true);
        });
        if (!read) return {};
        all.push_back(std::move(parts));
    }
    return all;
}

// The least a save could cost that never brings the payloads into its
// memory: every header read and written by the program, every payload
// copied from the recording to the output by the kernel (copy_file_range),
// the output handed to the disk as the saves do. Where the headers lie is
// known beforehand (Layout, not timed): a save would find them as it goes.
//
// `whole`: each recording is copied by the kernel in one piece, as cp does,
// and then every header is read from the output and written back in place
// (where a save would change its times).
bool RunKernelCopy(const Medium& m, const std::vector<std::vector<Stretch>>& layout, const std::string& out,
                   bool whole) {
    if (layout.size() != m.paths.size()) return false;
    BehindFile file(out + "/all.bin");
    const int o = file.fd();
    if (o < 0) return false;
    std::vector<uint8_t> buf;
    bool ok = true;
    uint64_t base = 0;   // the recording's offset in the output
    for (size_t i = 0; i < m.paths.size() && ok; ++i) {
        const int fd = ::open(m.paths[i].c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return file.Finish(false);
        if (whole) {
            struct stat st {};
            ok = ::fstat(fd, &st) == 0;
            uint64_t left = ok ? uint64_t(st.st_size) : 0;
            while (ok && left > 0) {
                const ssize_t n = ::copy_file_range(fd, nullptr, o, nullptr, size_t(left), 0);
                ok = n > 0;
                if (ok) left -= uint64_t(n);
            }
            for (const Stretch& s : layout[i]) {
                if (!ok) break;
                if (!s.look) continue;
                buf.resize(s.size);
                const off_t at = off_t(base + s.offset);
                ok = ::pread(o, buf.data(), s.size, at) == ssize_t(s.size) &&
                     ::pwrite(o, buf.data(), s.size, at) == ssize_t(s.size);
            }
            ::close(fd);
            if (ok) file.Wrote(uint64_t(st.st_size));
            base += uint64_t(st.st_size);
            continue;
        }
        for (const Stretch& s : layout[i]) {
            if (s.look) {
                buf.resize(s.size);
                ok = ::pread(fd, buf.data(), s.size, off_t(s.offset)) == ssize_t(s.size) &&
                     WriteWhole(o, buf.data(), s.size);
            } else {
                loff_t from = loff_t(s.offset);
                size_t left = s.size;
                while (ok && left > 0) {
                    const ssize_t n = ::copy_file_range(fd, &from, o, nullptr, left, 0);
                    ok = n > 0;
                    if (ok) left -= size_t(n);
                }
            }
            if (!ok) break;
            file.Wrote(s.size);
        }
        ::close(fd);
    }
    return file.Finish(ok);
}

bool RunDownload(const Medium& m, const std::string& out, const char* videoType) {
    auto* settings = CSettingsStore::GetInstance();
    settings->SetValueText(SettingKey::DownloadSavePath, QString::fromStdString(out));
    settings->SetValueText(SettingKey::DownloadVideoType, videoType);
    std::vector<APT_QMR::CSingleFile*> list;
    for (const APT_QMR::CSingleFile& f : m.files) list.push_back(const_cast<APT_QMR::CSingleFile*>(&f));
    APT_QMR::CStreamDownloader d;
    d.SetDiskKind(0);
    d.SetDownLoadFileType(0);
    d.SetParam(new APT_QMR::CStreamDownloaderParam(1));
    int code = -1;
    QEventLoop loop;
    QObject::connect(&d, &APT_QMR::CStreamDownloader::DownloadSignal, &loop, [&](int c, int, int) {
        if (c == 1 || c == 2 || c == 3 || c == 6) {
            code = c;
            loop.quit();
        }
    });
    if (!d.DownloadByTime(list, m.start, m.end)) return false;
    if (code < 0) loop.exec();
    return code == APT_QMR::DownloadAllDone;
}

std::string Spread(const std::vector<double>& v, const char* format) { return kel_bench::Text(kel_bench::Of(v), format); }

std::vector<double> Ratios(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (b[i] > 0) r.push_back(a[i] / b[i]);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QDir().mkpath(QString::fromStdString(Work()));
    const QString name = Used() == kRecordings ? QStringLiteral("saves-1080p")
                                               : QStringLiteral("saves-1080p-%1").arg(Used());
    const std::string folder =
        QFileInfo(QCoreApplication::applicationDirPath() + "/../bench-media/" + name).absoluteFilePath().toStdString();
    const Medium m = TheMedium(folder);
    if (!m.error.empty()) {
        std::fprintf(stderr, "saved_files_bench: %s\n", m.error.c_str());
        return 1;
    }
    const bool ffmpeg = Shell("ffmpeg -version >/dev/null 2>&1");
    const std::string out = Work() + "/out";

    std::vector<Tool> tools;
    tools.emplace_back("cp", RunCp);
    tools.emplace_back("KEL raw save", [](const Medium& md, const std::string& o) { return RunDownload(md, o, "0"); });
    tools.back().joins = true;
    tools.emplace_back("read + write, 1 MiB", RunReadWrite);
    // Only when asked for: what they show does not change from run to run.
    std::vector<std::vector<Stretch>> layout;
    const char* only = std::getenv("KEL_BENCH_SAVE_TOOLS");
    if (only && std::strstr(only, "kernel")) {
        layout = Layout(m);
        tools.emplace_back("headers read, payloads by the kernel", [&layout](const Medium& md, const std::string& o) {
            return RunKernelCopy(md, layout, o, false);
        });
        tools.emplace_back("kernel copy, headers rewritten", [&layout](const Medium& md, const std::string& o) {
            return RunKernelCopy(md, layout, o, true);
        });
    }
    if (ffmpeg) {
        tools.emplace_back("ffmpeg -c copy, concat", RunFfmpegConcat, true);
        tools.emplace_back("ffmpeg -c copy, per file", RunFfmpegEach, true);
    }
    tools.emplace_back(
        "KEL .mp4 save", [](const Medium& md, const std::string& o) { return RunDownload(md, o, "1"); }, true);

    if (only) {
        const QStringList words = QString::fromLocal8Bit(only).split(',', Qt::SkipEmptyParts);
        tools.erase(std::remove_if(tools.begin(), tools.end(),
                                   [&](const Tool& t) {
                                       for (const QString& w : words)
                                           if (QString::fromStdString(t.name).contains(w.trimmed())) return false;
                                       return true;
                                   }),
                    tools.end());
    }
    const int64_t wantFrames = int64_t(m.paths.size()) * kRecordingSeconds * kFps;
    std::vector<double> loads[2];   // the machine's load at the start of each round's runs
    for (int round = 0; round < rounds; ++round) {
        for (int cache : {kCold, kWarm}) {
        if (const char* only = std::getenv("KEL_BENCH_SAVE_CACHE"))
            if (std::string(only) != kCacheName[cache]) continue;
        loads[cache].push_back(kel_bench::LoadNow());
        // Every other round the other way round: no tool always runs right
        // after the same one (whose writes the disk may still be busy with).
        std::vector<Tool*> order;
        for (Tool& t : tools) order.push_back(&t);
        if (round % 2) std::reverse(order.begin(), order.end());
        for (Tool* tool : order) {
            Tool& t = *tool;
            if (!t.problem.empty()) continue;
            Clear(out);
            if (cache == kWarm) {
                // The medium is read from the page cache by every tool alike.
                std::string warm = "cat";
                for (const std::string& p : m.paths) warm += " " + Quote(p);
                Shell(warm + " >/dev/null");
            } else {
                // Read from the disk by every tool alike.
                DropFromCache(m);
            }
            const double cpu0 = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN);
            // The kernel's threads too (see the top of this file).
            const kel_bench::KernelThreads kernel0 = kel_bench::ReadKernelThreads();
            const auto t0 = std::chrono::steady_clock::now();
            bool ok = t.run(m, out);
            const auto t1 = std::chrono::steady_clock::now();
            ok = ok && Shell("sync -f " + Quote(out));
            const auto t2 = std::chrono::steady_clock::now();
            const double wall = std::chrono::duration<double>(t2 - t0).count();
            const double syncing = std::chrono::duration<double>(t2 - t1).count();
            const double cpu = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN) - cpu0;
            const double kernel = kel_bench::KernelThreadsCpuSeconds(kernel0, kel_bench::ReadKernelThreads());
            if (!ok) {
                t.problem = "failed";
                continue;
            }
            // A save that is fast because it left something out does not count.
            const uint64_t bytes = FolderBytes(out);
            const uint64_t least = t.joins ? m.bytes - 40 * (m.paths.size() - 1) : m.bytes;
            int64_t frames = 0;
            double seconds = 0;
            if (!t.mp4 && (bytes < least || bytes > m.bytes)) {
                t.problem = "wrote " + std::to_string(bytes) + " bytes of " + std::to_string(m.bytes);
            } else if (t.mp4 && (!Mp4Contents(out, &frames, &seconds) || frames != wantFrames)) {
                t.problem = "the .mp4 output holds " + std::to_string(frames) + " of " + std::to_string(wantFrames) +
                            " frames";
            } else if (round == 0 && t.joins && (frames = StreamFrames(out)) != wantFrames) {
                t.problem = "the raw output holds " + std::to_string(frames) + " of " + std::to_string(wantFrames) +
                            " frames";
            }
            if (!t.problem.empty()) continue;
            if (round == 0) {
                std::printf("# %-26s output %.3f GB", t.name.c_str(), bytes / 1e9);
                if (t.mp4 || t.joins) std::printf(", %lld frames", static_cast<long long>(frames));
                if (t.mp4) std::printf(", %.1f s", seconds);
                std::printf("\n");
            }
            std::printf("# round %d %s  %-26s %6.0f MB/s   %.2f s, of which sync %.2f s, CPU %.2f s "
                        "+ %.2f s the kernel's threads, load %.1f\n",
                        round + 1, kCacheName[cache], t.name.c_str(), m.bytes / wall / 1e6, wall, syncing, cpu, kernel,
                        kel_bench::LoadNow());
            std::fflush(stdout);
            t.rates[cache].push_back(m.bytes / wall / 1e6);
            t.cpu[cache].push_back(cpu);
            t.withKernel[cache].push_back(cpu + kernel);
        }
        }
    }
    QDir(QString::fromStdString(Work())).removeRecursively();

    std::printf("saving %zu realistic 1080p recordings of %d s (%.2f GB, %d fps, 8 Mbit/s) from a hard-disk "
                "library medium, %d rounds; each run ends with sync; median (min, max); %s\n",
                m.paths.size(), kRecordingSeconds, m.bytes / 1e9, kFps, rounds, kel_bench::Machine().c_str());
    for (const Tool& t : tools) {
        if (!t.problem.empty()) {
            std::printf("saves.%-26s %s\n", t.name.c_str(), t.problem.c_str());
            continue;
        }
        for (int cache : {kCold, kWarm})
            std::printf("saves.%-26s %s  %s MB/s   CPU %s s, with the kernel's threads %s s\n", t.name.c_str(),
                        kCacheName[cache], Spread(t.rates[cache], "%.0f").c_str(), Spread(t.cpu[cache], "%.1f").c_str(),
                        Spread(t.withKernel[cache], "%.1f").c_str());
    }
    auto find = [&](const std::string& name) -> const Tool* {
        for (const Tool& t : tools)
            if (t.name == name && t.problem.empty() && (!t.rates[kCold].empty() || !t.rates[kWarm].empty())) return &t;
        return nullptr;
    };
    const Tool* cp = find("cp");
    const Tool* raw = find("KEL raw save");
    const Tool* concat = find("ffmpeg -c copy, concat");
    const Tool* each = find("ffmpeg -c copy, per file");
    const Tool* mp4 = find("KEL .mp4 save");
    const bool whole = int(m.paths.size()) == kRecordings;
    int status = 0;
    auto judge = [&](const char* name, const Tool* save, const Tool* ref, double aim) {
        for (int cache : {kCold, kWarm}) {
            // A cache left out by KEL_BENCH_SAVE_CACHE is not judged.
            if (loads[cache].empty()) continue;
            if (!save || !ref || save->rates[cache].empty() || ref->rates[cache].empty()) {
                std::printf("saves.%s.%s   not measured   aim >= %.2f   NOT MET\n", name, kCacheName[cache], aim);
                status = 1;
                continue;
            }
            const std::vector<double> r = Ratios(save->rates[cache], ref->rates[cache]);
            const bool met = kel_bench::Of(r).median >= aim;
            std::printf("saves.%s.%s   %s   aim >= %.2f   %s\n", name, kCacheName[cache],
                        kel_bench::RunRatios(r, loads[cache]).c_str(), aim,
                        whole ? kel_bench::Verdict(met) : "(not judged: part of the hour)");
            const std::vector<double> c = Ratios(save->cpu[cache], ref->cpu[cache]);
            const bool cpuMet = kel_bench::Of(c).median <= kCpuAim;
            std::printf("saves.%s.%s.cpu   %s of the peer's CPU seconds   aim <= %.2f   %s\n", name, kCacheName[cache],
                        kel_bench::RunRatios(c, loads[cache]).c_str(), kCpuAim,
                        whole ? kel_bench::Verdict(cpuMet) : "(not judged: part of the hour)");
            const std::vector<double> k = Ratios(save->withKernel[cache], ref->withKernel[cache]);
            const bool kernelMet = kel_bench::Of(k).median <= kCpuAim;
            std::printf("saves.%s.%s.cpu_with_kernel   %s of the peer's, the kernel's threads counted on both sides   "
                        "aim <= %.2f   %s\n",
                        name, kCacheName[cache], kel_bench::RunRatios(k, loads[cache]).c_str(), kCpuAim,
                        whole ? kel_bench::Verdict(kernelMet) : "(not judged: part of the hour)");
        }
    };
    judge("raw_vs_cp", raw, cp, kRawAim);
    // The least a copy through a program's memory costs, beside cp and the
    // raw save.
    const Tool* loop = find("read + write, 1 MiB");
    auto compare = [&](const char* name, const Tool* a, const Tool* b) {
        if (!a || !b) return;
        for (int cache : {kCold, kWarm})
            if (!a->cpu[cache].empty() && !b->cpu[cache].empty())
                std::printf("saves.%s.%s.cpu   %s of the peer's CPU seconds; with the kernel's threads %s   "
                            "(for comparison; no aim)\n",
                            name, kCacheName[cache],
                            kel_bench::RunRatios(Ratios(a->cpu[cache], b->cpu[cache]), loads[cache]).c_str(),
                            kel_bench::Text(kel_bench::Of(Ratios(a->withKernel[cache], b->withKernel[cache])),
                                            "%.2f").c_str());
    };
    compare("read_write_vs_cp", loop, cp);
    compare("raw_vs_read_write", raw, loop);
    compare("kernel_copy_per_pack_vs_cp", find("headers read, payloads by the kernel"), cp);
    compare("kernel_copy_whole_vs_cp", find("kernel copy, headers rewritten"), cp);
    judge("mp4_vs_ffmpeg_concat", mp4, concat, kMp4Aim);
    if (mp4 && each) {
        for (int cache : {kCold, kWarm})
            if (!mp4->rates[cache].empty() && !each->rates[cache].empty())
                std::printf("saves.mp4_vs_ffmpeg_per_file.%s    %s   (for comparison; no aim)\n", kCacheName[cache],
                            kel_bench::RunRatios(Ratios(mp4->rates[cache], each->rates[cache]), loads[cache]).c_str());
    }
    return status;
}
