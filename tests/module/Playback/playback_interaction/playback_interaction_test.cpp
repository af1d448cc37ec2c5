// SPDX-License-Identifier: GPL-3.0-or-later
// One play window driven through its interaction (start, pause, single
// frames, speed, seek, clips across a seek, zoom, size estimate) and windows
// played in step by the synchronised group.
#include "Playback/PlayBackInteraction.h"
#include "Playback/SynPlaybackInteraction.h"

#include "storage/CommonHelpers.h"
#include "Playback/PlaybackGlobals.h"
#include "storage/Settings.h"
#include "kel_test/short_recordings.h"
#include "kel_test/test_support.h"
#include "platform/fallowin/mp4_probe.h"
#include "recmedia/encoder.h"
#include "recmedia/track.h"
#include "recstream/recstream.h"
#include "vintrel/test_hooks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using APT_QMR::CChannel;
using APT_QMR::CPlayBackInteraction;
using APT_QMR::CSingleFile;
using APT_QMR::CStreamPlayer;
using APT_QMR::SynPlaybackInteraction;

using kel_test::Civil;

// Per channel 1 and 2: [T, T+3), [T+3, T+6) and, after a gap, [T+10, T+13).
const uint32_t T = Civil(2024, 3, 1, 8, 0, 0);
const uint32_t kSeconds = kel_test::kGappedSeconds;

CChannel Channel(int number) {
    CChannel c;
    c.SetChannelNumber(number);
    c.SetDevice("DVR");
    c.SetRbs(true);
    return c;
}

// The recorder seconds of the frames a window shows, as its player reports
// them, for the lifetime of the object. Waiting for a frame in a span to have
// been shown holds at any speed where polling for the frame on screen would
// miss a span that passed while the test was not running.
class ShownTimes {
public:
    explicit ShownTimes(CPlayBackInteraction& w) : m_window(w) {
        m_window.SetShownCallback([this](time_t t) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_times.push_back(t);
        });
    }
    ~ShownTimes() { m_window.SetShownCallback(nullptr); }
    ShownTimes(const ShownTimes&) = delete;
    ShownTimes& operator=(const ShownTimes&) = delete;

    size_t Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_times.size();
    }
    // Whether a frame from the `from`-th on showed a second in [lo, hi).
    bool ShownIn(size_t from, time_t lo, time_t hi) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = from; i < m_times.size(); ++i)
            if (m_times[i] >= lo && m_times[i] < hi) return true;
        return false;
    }
    // Waits until it does (a window shows the frame it starts or moves to
    // first, however late it is).
    bool WaitShownIn(size_t from, time_t lo, time_t hi) {
        return kel_test::WaitUntil([&] { return ShownIn(from, lo, hi); });
    }

private:
    CPlayBackInteraction& m_window;
    std::mutex m_mutex;
    std::vector<time_t> m_times;
};

class PlaybackInteractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = (kel_test::ProgramFolder() + "/local").toStdString();
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        // Channel 1 with vehicle data.
        for (int ch = 1; ch <= 2; ++ch)
            for (const kel_test::ShortRecording& r :
                 kel_test::WriteGappedRecordings(folder, ch, T, static_cast<uint32_t>(ch * 10), ch == 1))
                files.push_back(kel_test::ListedFile(r, folder, 1000));
        ASSERT_FALSE(HasFailure());
        auto* s = CSettingsStore::GetInstance();
        s->SetValueText(SettingKey::ClipSavePath, kel_test::ProgramFolder() + "/clips/");
        s->SetValueText(SettingKey::DownloadVideoType, "0");
        CurrentSyncGroup = 0;
        CurrentCapturePage = 0;
        for (auto& w : windows) {
            w.reset(new QWidget);
            w->resize(320, 240);
            w->show();
        }
    }

    // Both channels' files, in time order per channel.
    std::vector<CSingleFile*> All() {
        std::vector<CSingleFile*> list;
        for (auto& f : files) list.push_back(f.get());
        return list;
    }

    void Prepare(CPlayBackInteraction& w, int channel) {
        w.SetChannel(Channel(channel));
        w.SetFileList(All());
        w.SetBareDisk(true);
    }

    // Window a plays `list` (channel 1), window b channel 2 of the disk, in
    // step from T at normal speed.
    void PlayInStep(CPlayBackInteraction& a, const std::vector<CSingleFile*>& list, CPlayBackInteraction& b,
                    SynPlaybackInteraction& group) {
        a.SetChannel(Channel(1));
        a.SetFileList(list);
        a.SetBareDisk(true);
        Prepare(b, 2);
        ASSERT_TRUE(group.AddInteraction(&a));
        ASSERT_TRUE(group.AddInteraction(&b));
        ASSERT_TRUE(a.StartPlayback(windows[0].get(), T));
        ASSERT_TRUE(b.StartPlayback(windows[1].get(), T));
        ASSERT_TRUE(group.Start());
        ASSERT_TRUE(group.SetSpeed(1));
    }

    // Channel 1 found on two disks (a second disk mirrors the first one's
    // spans; its recordings are kept in `copies`) and channel 2 on one, as a
    // search lists them: by start, the first disk's before the second's.
    std::vector<CSingleFile*> MirroredChannelOne(std::vector<std::unique_ptr<CSingleFile>>* copies) {
        const std::string mirror = folder + "_disk2";
        EXPECT_TRUE(QDir().mkpath(QString::fromStdString(mirror)));
        std::vector<CSingleFile*> list;
        const std::vector<kel_test::ShortRecording> recs = kel_test::WriteGappedRecordings(mirror, 1, T, 50);
        for (size_t i = 0; i < recs.size(); ++i) {
            copies->push_back(kel_test::ListedFile(recs[i], mirror, 1000));
            list.push_back(files[i].get());
            list.push_back(copies->back().get());
        }
        for (size_t i = 3; i < files.size(); ++i) list.push_back(files[i].get());   // channel 2
        return list;
    }

    // Whether the second `b` one window showed, read between the readings
    // `a1` and `a2` of another window's second, puts the two windows more
    // than a second apart at the moment it was read: true at any speed, also
    // when the test itself got no time between the readings (-1: no picture,
    // nothing to compare).
    static bool SecondsApart(time_t a1, time_t b, time_t a2) {
        return a1 != -1 && b != -1 && a2 != -1 && (b + 1 < a1 || b > a2 + 1);
    }

    // On the clock turned by hand: moves it on 10 ms at a time until `done`
    // holds (false when it still does not after the wait's guard).
    static bool AdvanceUntil(const std::function<bool()>& done) {
        return kel_test::WaitUntil([&] {
            if (done()) return true;
            vintrel::AdvanceManualClock(10);
            return done();
        });
    }

    // Recorder milliseconds of the frame on screen (-1 for none).
    static int64_t ShownMs(CPlayBackInteraction& w) {
        OSTRUM_FILE_TIME t{};
        if (!Ostrum_GetPlayedTime(w.StreamPlayer().GetPlayer()->GetPort(), &t)) return -1;
        return int64_t(Civil(t.year, t.month, t.day, t.hour, t.minute, t.second)) * 1000 + t.millisecond;
    }

    // What a window's clip gave: the frames on screen when it started and
    // when it stopped, its path, the window's last clip path right after
    // the stop, and each end of a clip the window reported.
    struct ClipRun {
        int64_t first = -1, last = -1;
        std::string path, lastPath;
        std::vector<std::pair<QString, bool>> finished;
        QObject receiver;   // the window's reports end with the run
    };

    // Plays `w` (its channel and files set) from `start` + 1 and clips from
    // the frame on screen at 2.2 s to the one at 6.2 s, paused at each end
    // so that the frame is noted; waits for the clip's end. The clock is
    // turned by hand, so those are the frames on screen however busy the
    // machine is. The picture at 2.2 s starts at its key frame.
    void RunClip(CPlayBackInteraction& w, uint32_t start, ClipRun* run) {
        const vintrel::ScopedManualClock manual(8000000);
        QObject::connect(&w, &CPlayBackInteraction::signalClipFinished, &run->receiver,
                         [run](QString path, bool saved) { run->finished.emplace_back(path, saved); });
        ASSERT_TRUE(w.StartPlayback(windows[0].get(), start + 1));
        ASSERT_TRUE(AdvanceUntil([&] { return ShownMs(w) >= int64_t(start) * 1000 + 2200; }));
        ASSERT_TRUE(w.Pause(true));
        run->first = ShownMs(w);
        ASSERT_TRUE(w.StartClip(-1));
        ASSERT_TRUE(w.Resume());
        // Into the second recording, past its first key frame and past what
        // an earlier recording of the channel holds.
        ASSERT_TRUE(AdvanceUntil([&] { return ShownMs(w) >= int64_t(start + 6) * 1000 + 200; }));
        ASSERT_TRUE(w.Pause(true));
        run->last = ShownMs(w);
        run->path = w.StreamPlayer().GetPlayer()->GetClipPath();
        w.StopClip();
        run->lastPath = w.StreamPlayer().GetPlayer()->GetLastClipPath();
        ASSERT_TRUE(kel_test::WaitUntil([&] { return !run->finished.empty(); }));
    }

    std::string folder;
    std::vector<std::unique_ptr<CSingleFile>> files;
    std::unique_ptr<QWidget> windows[3];
};

// One decoded picture: recorder milliseconds, hash, key frame.
struct Picture {
    int64_t ms;
    uint64_t hash;
    bool key;
    bool operator==(const Picture& o) const { return ms == o.ms && hash == o.hash && key == o.key; }
};

std::ostream& operator<<(std::ostream& out, const Picture& p) {
    return out << p.ms << (p.key ? "K" : "") << "#" << (p.hash % 100000);
}

// The pictures of a probed file whose time stamps count from `baseMs`.
std::vector<Picture> Pictures(const kel_test::Mp4Probe& probe, int64_t baseMs) {
    std::vector<Picture> pictures;
    for (size_t i = 0; i < probe.pictureHashes.size(); ++i)
        pictures.push_back({baseMs + std::llround(probe.pictureTimes[i] * 1000), probe.pictureHashes[i], probe.pictureKeys[i]});
    return pictures;
}

// Recorder milliseconds of an .mp4 file's creation time; -1 without one.
int64_t CreationMs(const std::string& text) {
    const QDateTime t = QDateTime::fromString(QString::fromStdString(text).left(19), "yyyy-MM-ddThh:mm:ss");
    return t.isValid() ? QDateTime(t.date(), t.time(), Qt::UTC).toMSecsSinceEpoch() : -1;
}

// What a clip holds: its pictures on the recorder's clock (the clock of
// the .mp4 file's creation time or of the recorder stream's header), and
// that base.
std::vector<Picture> ClipPictures(const std::string& path, bool mp4, int64_t* baseMs, kel_test::Mp4Probe* probe) {
    *probe = kel_test::ProbeMp4(path, true, !mp4);
    if (mp4) {
        *baseMs = CreationMs(probe->creationTime);
    } else {
        const QByteArray bytes = kel_test::ReadFile(QString::fromStdString(path));
        recstream::StreamHeader header;
        *baseMs = recstream::ParseHeader(bytes.constData(), static_cast<size_t>(bytes.size()), &header)
                      ? int64_t(header.startTime) * 1000
                      : -1;
    }
    return Pictures(*probe, *baseMs);
}

TEST_F(PlaybackInteractionTest, PlaysPausesStepsChangesSpeedAndSeeks) {
    CPlayBackInteraction w;
    Prepare(w, 1);
    ShownTimes shown(w);
    int vehicleRecords = 0;
    QObject::connect(&w, &CPlayBackInteraction::signalVehInfo, &w, [&](VEH_META_INFO) { ++vehicleRecords; });

    ASSERT_TRUE(w.StartPlayback(windows[0].get(), T + 1));
    EXPECT_TRUE(w.GetState().playing);
    EXPECT_TRUE(w.IsTimeInFile());
    EXPECT_EQ(w.GetWindow(), windows[0].get());
    EXPECT_EQ(w.StreamPlayer().GetCurrentIndex(), 0);   // the channel's own list
    ASSERT_TRUE(shown.WaitShownIn(0, T + 1, T + 3));
    ASSERT_TRUE(kel_test::WaitUntil([&] { return vehicleRecords > 0; }));

    ASSERT_TRUE(w.Pause(true));
    EXPECT_TRUE(w.GetState().paused);
    EXPECT_FALSE(w.GetState().playing);
    ASSERT_TRUE(w.OneByOne());
    EXPECT_TRUE(w.GetState().singleFrame);
    EXPECT_FALSE(w.GetState().playing);
    ASSERT_TRUE(w.Resume());
    EXPECT_TRUE(w.GetState().playing);
    EXPECT_FALSE(w.GetState().paused);
    EXPECT_FALSE(w.GetState().singleFrame);

    ASSERT_TRUE(w.Fast());
    EXPECT_EQ(w.StreamPlayer().GetSpeed(), 1);
    ASSERT_TRUE(w.Slow());
    EXPECT_EQ(w.StreamPlayer().GetSpeed(), 0);

    const size_t beforeSeek = shown.Count();
    ASSERT_TRUE(w.SeekTo(T + 10));
    EXPECT_EQ(w.StreamPlayer().GetCurrentIndex(), 2);
    ASSERT_TRUE(shown.WaitShownIn(beforeSeek, T + 10, T + 13));

    w.StopPlayback();
    EXPECT_FALSE(w.GetState().playing);
    EXPECT_EQ(w.StreamPlayer().GetCurrentIndex(), -1);
    // The file list stays: the window starts again; a reset empties it.
    ASSERT_TRUE(w.StartPlayback(windows[0].get(), T + 4));
    EXPECT_EQ(w.StreamPlayer().GetCurrentIndex(), 1);
    w.Reset();
    EXPECT_EQ(w.StreamPlayer().GetCurrentIndex(), -1);
    EXPECT_FALSE(w.StartPlayback(windows[0].get(), T));
}

// What the views read of a window, one step after another; the speed goes
// through the interaction's own entry.
TEST_F(PlaybackInteractionTest, StateFollowsEachControl) {
    CPlayBackInteraction w;
    Prepare(w, 1);
    using State = CPlayBackInteraction::State;
    auto same = [](const State& a, const State& b) {
        return a.fileOpen == b.fileOpen && a.playing == b.playing && a.paused == b.paused &&
               a.singleFrame == b.singleFrame && a.speed == b.speed && a.clipping == b.clipping &&
               a.soundOn == b.soundOn && a.volume == b.volume && a.playerState == b.playerState &&
               a.endOfList == b.endOfList;
    };
    auto text = [](const State& s) {
        return QString("open %1 playing %2 paused %3 frame %4 speed %5 clip %6 sound %7/%8 state %9 end %10")
            .arg(s.fileOpen).arg(s.playing).arg(s.paused).arg(s.singleFrame).arg(s.speed).arg(s.clipping)
            .arg(s.soundOn).arg(s.volume).arg(s.playerState).arg(s.endOfList)
            .toStdString();
    };
    // Before a start: nothing open, the player's full volume.
    State idle;
    idle.volume = 65535;
    EXPECT_TRUE(same(w.GetState(), idle)) << text(w.GetState());

    ShownTimes shown(w);
    ASSERT_TRUE(w.StartPlayback(windows[0].get(), T + 1));
    ASSERT_TRUE(shown.WaitShownIn(0, T + 1, T + 3));
    const std::shared_ptr<CSingleFile> file = w.GetCurrentFile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->ChannelNumber, 1);
    EXPECT_EQ(file->EndTime, T + kSeconds - 1);
    struct Step {
        const char* name;
        std::function<bool()> run;
        State expected;
    };
    State playing = idle;
    playing.fileOpen = true;
    playing.playing = true;
    State paused = playing;
    paused.playing = false;
    paused.paused = true;
    // A frame step from a pause leaves the pause flag as it was.
    State frame = paused;
    frame.singleFrame = true;
    State twice = playing;
    twice.speed = 2;
    State sound = twice;
    sound.soundOn = true;
    sound.volume = 32767;
    // The player keeps the volume it last set.
    State quiet = twice;
    quiet.volume = 32767;
    State stopped;
    stopped.volume = 32767;
    const Step steps[] = {
        {"started", [] { return true; }, playing},
        {"pause", [&] { return w.Pause(true); }, paused},
        {"one frame", [&] { return w.OneByOne(); }, frame},
        {"resume", [&] { return w.Resume(); }, playing},
        {"speed 2", [&] { return w.SetSpeed(2) == 2; }, twice},
        {"speed 2 again changes nothing", [&] { return w.SetSpeed(2) == 0; }, twice},
        {"speed 5 is refused", [&] { return w.SetSpeed(5) == 0; }, twice},
        {"sound on", [&] { return w.PlaySound(); }, sound},
        {"sound off", [&] { return w.StopSound(); }, quiet},
        {"stop", [&] { w.StopPlayback(); return true; }, stopped},
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(step.run()) << step.name;
        EXPECT_TRUE(same(w.GetState(), step.expected)) << step.name << ": " << text(w.GetState());
    }
    EXPECT_EQ(w.GetPlayedTime(), -1);
}

TEST_F(PlaybackInteractionTest, StartWithoutFilesOfTheChannel) {
    CPlayBackInteraction w;
    w.SetChannel(Channel(1));
    EXPECT_FALSE(w.StartPlayback(windows[0].get(), T));
    EXPECT_EQ(w.StreamPlayer().GetState(), CStreamPlayer::StateOpenFailed);
    EXPECT_FALSE(w.GetState().playing);

    Prepare(w, 3);   // files of channels 1 and 2 only
    EXPECT_FALSE(w.StartPlayback(windows[0].get(), T));
    EXPECT_EQ(w.StreamPlayer().GetState(), CStreamPlayer::StateNoFile);
    EXPECT_FALSE(w.GetState().playing);
}

// A seek while a clip runs finishes that clip (announced to the operator)
// and starts a new one at the seek time; clips are converted when
// "DownloadVideoType" asks for it. The first recording is larger than the
// player's 2 MiB buffer, which runs far ahead of the picture; the seek goes
// into a small second one, all of which may enter the player before the new
// clip starts, and the new clip runs on into the third (small) recording.
// Each clip starts at its own key frame's second and decodes.
TEST_F(PlaybackInteractionTest, SeekDuringAClipCutsItInTwo) {
    const uint32_t start = T + 100;
    const uint32_t later = T + 400;
    auto encode = [&](uint32_t from, uint32_t seconds, int width, int height, int fps) {
        recmedia::RecordingSpec spec;
        spec.channel = 3;
        spec.start = from;
        spec.seconds = seconds;
        spec.width = width;
        spec.height = height;
        spec.fps = fps;
        spec.fastRepeat = true;
        spec.seed = from;
        spec.path = folder + "/" + TimeToString(from) + "_" + TimeToString(from + seconds) + "_3.mp4";
        std::string error;
        EXPECT_TRUE(recmedia::EncodeRecording(spec, &error)) << error;
        return spec.path;
    };
    const std::string big = encode(start, 200, 1280, 720, 10);
    ASSERT_GT(QFile(QString::fromStdString(big)).size(), 3 * 1024 * 1024);
    const std::string small = encode(later, 3, 160, 120, 10);
    const std::string last = encode(later + 3, 3, 160, 120, 10);
    CSingleFile first(big, folder, 1000, start, start + 199, 0, "DVR", 3);
    CSingleFile second(small, folder, 1000, later, later + 2, 0, "DVR", 3);
    CSingleFile third(last, folder, 1000, later + 3, later + 5, 0, "DVR", 3);

    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, "1");
    CPlayBackInteraction w;
    std::vector<QString> notices;
    QObject::connect(&w, &CPlayBackInteraction::signalClipEndedBySeek, &w,
                     [&](QString path) { notices.push_back(path); });
    std::vector<std::pair<QString, bool>> finished;
    QObject::connect(&w, &CPlayBackInteraction::signalClipFinished, &w,
                     [&](QString path, bool saved) { finished.emplace_back(path, saved); });
    w.SetChannel(Channel(3));
    w.SetFileList({&first, &second, &third});
    w.SetBareDisk(true);
    ShownTimes shown(w);
    ASSERT_TRUE(w.StartPlayback(windows[0].get(), start));
    ASSERT_TRUE(shown.WaitShownIn(0, start, start + 10));
    const time_t clipStart = w.GetPlayedTime();
    ASSERT_TRUE(w.StartClip(-1));
    // Two seconds played: at least one key frame has entered the clip.
    ASSERT_TRUE(kel_test::WaitUntil([&] { return w.GetPlayedTime() >= clipStart + 2; }));

    const size_t beforeSeek = shown.Count();
    ASSERT_TRUE(w.SeekTo(later + 1));
    const QString folderOfClips = kel_test::ProgramFolder() + "/clips/Clip/";
    const QString firstClip = folderOfClips + "ch03_" + QString::fromStdString(TimeToString(clipStart)) + ".mp4";
    const QString secondClip = folderOfClips + "ch03_" + QString::fromStdString(TimeToString(later + 1)) + ".mp4";
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], firstClip);
    EXPECT_TRUE(w.StreamPlayer().IsClipping());
    // Into the third recording: its first frame is shown however late the
    // window is.
    ASSERT_TRUE(shown.WaitShownIn(beforeSeek, later + 3, later + 6));
    w.StopClip();
    EXPECT_EQ(w.StreamPlayer().GetPlayer()->GetLastClipPath(), secondClip.toStdString());
    ASSERT_TRUE(kel_test::WaitUntil([&] { return finished.size() == 2; }));
    std::sort(finished.begin(), finished.end());
    EXPECT_EQ(finished, (std::vector<std::pair<QString, bool>>{{firstClip, true}, {secondClip, true}}));
    struct Expected {
        QString clip;
        time_t key;   // the second of the key frame it starts with (one a second)
    } clipsMade[] = {{firstClip, clipStart}, {secondClip, later + 1}};
    for (const Expected& e : clipsMade) {
        SCOPED_TRACE(e.clip.toStdString());
        const QByteArray bytes = kel_test::ReadFile(e.clip);
        ASSERT_GT(bytes.size(), 8);
        EXPECT_EQ(bytes.mid(4, 4), QByteArray("ftyp"));
        const kel_test::Mp4Probe probe = kel_test::ProbeMp4(e.clip.toStdString(), true);
        ASSERT_TRUE(probe.opened);
        EXPECT_EQ(probe.logErrors, 0);
        EXPECT_EQ(probe.decodeErrors, 0);
        EXPECT_EQ(probe.decodedFrames, probe.videoPackets);
        ASSERT_FALSE(probe.pictureKeys.empty());
        EXPECT_TRUE(probe.pictureKeys.front());
        EXPECT_EQ(CreationMs(probe.creationTime), int64_t(e.key) * 1000);
        EXPECT_NEAR(probe.firstTime, 0.0, 0.001);
    }
    EXPECT_EQ(QDir(folderOfClips).entryList(QDir::Files).size(), 2);
    w.StopPlayback();
}


// A clip of a recorder stream holds what was on screen while it ran: from
// the key frame at or before the frame shown when it started (key frames
// here come every 1.5 s, off the whole seconds) to the frame shown when it
// stopped, across the two recordings it ran through, each picture at its
// recorder time, the clip's recorder time that of its key frame, from its
// first picture decodable; raw and as .mp4, read straight from the files
// and through the storage layer, plain and enciphered. The player is fed far
// ahead of the picture: the clip is cut from the recordings read again once
// it stopped.
TEST_F(PlaybackInteractionTest, ClipHoldsThePicturesShownFromTheirKeyFrame) {
    const uint32_t start = T + 200;
    const char* const key = "kel-clip-key";
    // The same pictures plain and enciphered, each in a folder of its own.
    std::vector<std::unique_ptr<CSingleFile>> recordings[2];
    std::vector<Picture> source;   // every picture of the two recordings
    for (uint32_t from : {start, start + 5}) {
        for (int enciphered = 0; enciphered < 2; ++enciphered) {
            const std::string dir = folder + (enciphered ? "/enciphered" : "/plain");
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
            recmedia::RecordingSpec spec;
            spec.channel = 4;
            spec.start = from;
            spec.seconds = 5;
            spec.width = 160;
            spec.height = 120;
            spec.fps = 10;
            spec.gop = 15;
            spec.seed = from;
            spec.key = enciphered ? key : "";
            spec.track = recmedia::MakeTrack(4, from, spec.seconds);
            spec.path = dir + "/" + TimeToString(from) + "_" + TimeToString(from + 5) + "_4.mp4";
            std::string error;
            ASSERT_TRUE(recmedia::EncodeRecording(spec, &error)) << error;
            recordings[enciphered].emplace_back(new CSingleFile(spec.path, dir, 1000, from, from + 4, 0, "DVR", 4));
            if (enciphered) continue;
            const kel_test::Mp4Probe probe = kel_test::ProbeMp4(spec.path, true, true);
            ASSERT_EQ(probe.decodedFrames, 50);
            for (const Picture& p : Pictures(probe, int64_t(from) * 1000)) source.push_back(p);
        }
    }
    const QString clips = kel_test::ProgramFolder() + "/clips/Clip/";
    struct Case {
        bool direct;           // read straight from the files, else through the storage layer
        const char* videoType;
        bool enciphered;
    } cases[] = {{true, "0", false}, {true, "1", false}, {false, "0", false}, {false, "1", true}};
    auto* settings = CSettingsStore::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.direct ? "direct " : "storage ") + c.videoType + (c.enciphered ? " enciphered" : ""));
        const bool mp4 = c.videoType[0] == '1';
        settings->SetValueText(SettingKey::DownloadVideoType, c.videoType);
        settings->SetValueText(SettingKey::SecretKey, c.enciphered ? key : "");
        QDir(clips).removeRecursively();
        CPlayBackInteraction w;
        w.SetChannel(Channel(4));
        w.SetFileList({recordings[c.enciphered][0].get(), recordings[c.enciphered][1].get()});
        w.SetBareDisk(c.direct);
        // From second 1 on: the picture starts at its key frame at 1.5 s.
        ClipRun run;
        ASSERT_NO_FATAL_FAILURE(RunClip(w, start, &run));
        const int64_t first = run.first, last = run.last;
        const std::string& path = run.path;
        const auto& finished = run.finished;
        EXPECT_EQ(run.lastPath, path);
        ASSERT_EQ(first, int64_t(start) * 1000 + 2200);
        ASSERT_EQ(last, int64_t(start + 6) * 1000 + 200);
        // Named after its first picture: the key frame at 1.5 s, a second
        // before the frame on screen.
        auto firstKey = std::find_if(source.rbegin(), source.rend(), [&](const Picture& p) { return p.key && p.ms <= first; });
        ASSERT_NE(firstKey, source.rend());
        ASSERT_LT(firstKey->ms / 1000, first / 1000);
        EXPECT_EQ(QString::fromStdString(path), clips + "ch04_" + QString::fromStdString(TimeToString(firstKey->ms / 1000)) + ".mp4");
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0], std::make_pair(QString::fromStdString(path), true));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path) + ".part"));
        w.StopPlayback();

        // The pictures of the recordings from the key frame of the first
        // frame shown to the last one shown.
        auto key = std::find_if(source.rbegin(), source.rend(), [&](const Picture& p) { return p.key && p.ms <= first; });
        ASSERT_NE(key, source.rend());
        std::vector<Picture> expected;
        for (const Picture& p : source)
            if (p.ms >= key->ms && p.ms <= last) expected.push_back(p);
        ASSERT_EQ(expected.front().ms, int64_t(start) * 1000 + 1500);
        ASSERT_GT(expected.back().ms, int64_t(start + 5) * 1000);

        int64_t base = -1;
        kel_test::Mp4Probe probe;
        const std::vector<Picture> pictures = ClipPictures(path, mp4, &base, &probe);
        ASSERT_TRUE(probe.opened);
        EXPECT_EQ(probe.format.find("mp4") != std::string::npos, mp4) << probe.format;
        EXPECT_EQ(probe.logErrors, 0);
        EXPECT_EQ(probe.decodeErrors, 0);
        EXPECT_EQ(probe.decodedFrames, probe.videoPackets);   // from the first picture on
        EXPECT_EQ(base, key->ms / 1000 * 1000);               // the key frame's recorder second
        EXPECT_EQ(pictures, expected);
    }
    settings->SetValueText(SettingKey::DownloadVideoType, "0");
    settings->SetValueText(SettingKey::SecretKey, "");
}

// A clip that runs from one disk's recording into another disk's that
// overlaps its last seconds (records T+200 to T+204 and T+203 to T+207, as a
// search gives them): the recordings read again hold those seconds twice;
// the clip holds each picture once, in time order, from the key frame of
// the first frame shown to the last one shown, raw and as .mp4, read
// straight from the files and through the storage layer.
TEST_F(PlaybackInteractionTest, AClipOverPartlyOverlappingDisksHoldsEachMomentOnce) {
    const uint32_t start = T + 200;
    std::vector<std::unique_ptr<CSingleFile>> recordings;
    std::vector<Picture> source;   // the first one's pictures, then the second one's after them
    for (int d = 0; d < 2; ++d) {
        const std::string dir = folder + "/disk" + std::to_string(d + 1);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
        recmedia::RecordingSpec spec;
        spec.channel = 4;
        spec.start = start + 3 * d;
        spec.seconds = 5;
        spec.width = 160;
        spec.height = 120;
        spec.fps = 10;
        spec.seed = 300 + d;
        spec.path = dir + "/" + TimeToString(spec.start) + "_" + TimeToString(spec.start + 4) + "_4.mp4";
        std::string error;
        ASSERT_TRUE(recmedia::EncodeRecording(spec, &error)) << error;
        recordings.emplace_back(new CSingleFile(spec.path, dir, 1000, spec.start, spec.start + 4, 0, "DVR", 4));
        const kel_test::Mp4Probe probe = kel_test::ProbeMp4(spec.path, true, true);
        ASSERT_EQ(probe.decodedFrames, 50);
        for (const Picture& p : Pictures(probe, int64_t(spec.start) * 1000))
            if (source.empty() || p.ms > source.back().ms) source.push_back(p);
    }
    ASSERT_EQ(source.size(), 80u);
    const QString clips = kel_test::ProgramFolder() + "/clips/Clip/";
    auto* settings = CSettingsStore::GetInstance();
    for (const bool direct : {true, false})
        for (const char* videoType : {"0", "1"}) {
            SCOPED_TRACE(std::string(direct ? "direct " : "storage ") + videoType);
            const bool mp4 = videoType[0] == '1';
            settings->SetValueText(SettingKey::DownloadVideoType, videoType);
            QDir(clips).removeRecursively();
            CPlayBackInteraction w;
            w.SetChannel(Channel(4));
            w.SetFileList({recordings[0].get(), recordings[1].get()});
            w.SetBareDisk(direct);
            // Into the second disk's recording, past what the first one holds.
            ClipRun run;
            ASSERT_NO_FATAL_FAILURE(RunClip(w, start, &run));
            const int64_t first = run.first, last = run.last;
            const std::string& path = run.path;
            const auto& finished = run.finished;
            ASSERT_EQ(finished.size(), 1u);
            EXPECT_TRUE(finished[0].second);
            w.StopPlayback();

            auto key = std::find_if(source.rbegin(), source.rend(), [&](const Picture& p) { return p.key && p.ms <= first; });
            ASSERT_NE(key, source.rend());
            std::vector<Picture> expected;
            for (const Picture& p : source)
                if (p.ms >= key->ms && p.ms <= last) expected.push_back(p);
            int64_t base = -1;
            kel_test::Mp4Probe probe;
            const std::vector<Picture> pictures = ClipPictures(path, mp4, &base, &probe);
            ASSERT_TRUE(probe.opened);
            EXPECT_EQ(probe.logErrors, 0);
            EXPECT_EQ(probe.decodeErrors, 0);
            EXPECT_EQ(pictures, expected);
            // Named after the second of its first picture.
            ASSERT_FALSE(pictures.empty());
            const QString named = QFileInfo(QString::fromStdString(path)).completeBaseName();
            EXPECT_TRUE(named.endsWith("_" + QString::fromStdString(TimeToString(time_t(pictures.front().ms / 1000)))))
                << named.toStdString();
        }
    settings->SetValueText(SettingKey::DownloadVideoType, "0");
}

TEST_F(PlaybackInteractionTest, ZoomRegionsNest) {
    CPlayBackInteraction w;
    float r[4];
    w.GetDisplayRegion(r);
    EXPECT_EQ(std::vector<float>(r, r + 4), (std::vector<float>{0, 0, 1, 1}));
    // Nothing plays, so the player refuses the region; it is kept anyway.
    EXPECT_FALSE(w.SetDisplayRegion(0.25f, 0.25f, 0.75f, 0.75f));
    w.SetDisplayRegion(0.25f, 0.25f, 0.75f, 0.75f);
    w.GetDisplayRegion(r);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r[i], i < 2 ? 0.375f : 0.625f);
    w.SetDisplayRegion(0.5f, 0.1f, 0.5f, 0.9f);   // left equal to right: whole picture
    w.GetDisplayRegion(r);
    EXPECT_EQ(std::vector<float>(r, r + 4), (std::vector<float>{0, 0, 1, 1}));
}

TEST(PlaybackInteractionEstimate, BytesOfASpan) {
    // 100-second files of 1000 bytes: 0..99, 100..199, and after a gap 300..399.
    CSingleFile a("a", "d", 1000, 0, 99, 0, "", 1);
    CSingleFile b("b", "d", 1000, 100, 199, 0, "", 1);
    CSingleFile c("c", "d", 1000, 300, 399, 0, "", 1);
    CPlayBackInteraction w;
    w.SetFileList({&a, &b, &c});
    struct Case {
        time_t start, end;
        uint64_t bytes;
    } cases[] = {
        {50, 99, 500},     // the second half of the first file
        {0, 99, 1000},
        {50, 149, 1000},   // the last 50 seconds of a, the first 50 of b
        {0, 399, 3000},
        {250, 349, 500},   // the gap counts nothing
        {99, 50, 0},       // end before start
        {400, 500, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(w.EstimateDownloadSize(k.start, k.end), k.bytes) << k.start << ".." << k.end;

    // The window's channel only, and a copy of its recording on a second
    // disk counts once.
    CSingleFile mirror("a2", "e", 1000, 0, 99, 0, "", 1);
    CSingleFile other("o", "d", 1000, 0, 99, 0, "", 2);
    w.SetChannel(Channel(1));
    w.SetFileList({&a, &mirror, &other, &b, &c});
    EXPECT_EQ(w.EstimateDownloadSize(0, 399), 3000u);
}

TEST(PlaybackInteractionSearch, SearchDaysOfTheChannelFiles) {
    CPlayBackInteraction w;
    EXPECT_FALSE(w.HasChannelFiles());
    EXPECT_EQ(w.GetSearchStartTime(), -1);
    auto* record = new ChannelFiles;
    record->StartTime = QDate(2024, 3, 1);
    record->EndTime = QDate(2024, 3, 2);
    w.SetChannelFiles(record);
    EXPECT_TRUE(w.HasChannelFiles());
    EXPECT_EQ(w.GetSearchStartTime(), static_cast<time_t>(Civil(2024, 3, 1, 0, 0, 0)));
    EXPECT_EQ(w.GetSearchEndTime(), static_cast<time_t>(Civil(2024, 3, 2, 23, 59, 59)));
}

// Two windows in the page's sync group play together; the ticker reports
// the time; the group pauses, steps, changes speed, seeks and stops.
TEST_F(PlaybackInteractionTest, WindowsInAGroupAdvanceTogether) {
    CPlayBackInteraction a, b;
    Prepare(a, 1);
    Prepare(b, 2);
    ShownTimes shownA(a), shownB(b);
    SynPlaybackInteraction group;
    std::vector<time_t> ticks;
    QObject::connect(&group, &SynPlaybackInteraction::signalCurrentTime, &group, [&](time_t t) { ticks.push_back(t); });
    EXPECT_FALSE(group.Stop());   // never started
    ASSERT_TRUE(group.AddInteraction(&a));
    ASSERT_TRUE(group.AddInteraction(&b));
    EXPECT_FALSE(group.AddInteraction(&a));
    EXPECT_FALSE(group.AddInteraction(nullptr));
    EXPECT_FALSE(group.HasActiveWindow());
    EXPECT_EQ(group.GetCurrentTime(), -1);

    ASSERT_TRUE(a.StartPlayback(windows[0].get(), T));
    ASSERT_TRUE(b.StartPlayback(windows[1].get(), T));
    ASSERT_TRUE(group.Start());
    EXPECT_TRUE(group.IsPlaying());
    ASSERT_TRUE(kel_test::WaitUntil([&] { return ticks.size() >= 2; }));
    for (time_t t : ticks) {
        EXPECT_GE(t, static_cast<time_t>(T));
        EXPECT_LT(t, static_cast<time_t>(T + 13));
    }
    for (int i = 0; i < 5; ++i) {
        const time_t ta = a.GetPlayedTime();
        const time_t tb = b.GetPlayedTime();
        const time_t ta2 = a.GetPlayedTime();
        EXPECT_FALSE(SecondsApart(ta, tb, ta2)) << ta - T << "/" << tb - T << "/" << ta2 - T;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    ASSERT_TRUE(group.Pause(true));
    EXPECT_TRUE(group.IsPaused());
    EXPECT_FALSE(group.IsPlaying());
    EXPECT_TRUE(a.GetState().paused && b.GetState().paused);
    // Held on their pictures, the ticker, the windows' pumps and their
    // decode threads wait until a control wakes them.
    EXPECT_TRUE(kel_test::WaitUntil([&] {
        return group.IsWaitingForWake() && a.StreamPlayer().IsWaitingForWake() &&
               b.StreamPlayer().IsWaitingForWake() &&
               vintrel::WaitsUntilTold(a.StreamPlayer().GetPlayer()->GetPort()) &&
               vintrel::WaitsUntilTold(b.StreamPlayer().GetPlayer()->GetPort());
    }));
    ASSERT_TRUE(group.OneByOne());
    EXPECT_TRUE(group.IsSingleFrame());
    EXPECT_TRUE(a.GetState().singleFrame && b.GetState().singleFrame);
    ASSERT_TRUE(group.Play());
    EXPECT_TRUE(a.GetState().playing && b.GetState().playing);
    EXPECT_TRUE(kel_test::WaitUntil([&] { return !group.IsWaitingForWake() && !a.StreamPlayer().IsWaitingForWake(); }));

    ASSERT_TRUE(group.SetSpeed(1));
    EXPECT_EQ(group.GetSpeed(), 1);
    EXPECT_FALSE(group.SetSpeed(1));   // no window changes
    ASSERT_TRUE(group.Slow());
    EXPECT_EQ(group.GetSpeed(), 0);

    const size_t beforeSeek[2] = {shownA.Count(), shownB.Count()};
    ASSERT_TRUE(group.SeekTo(T + 10));
    ASSERT_TRUE(shownA.WaitShownIn(beforeSeek[0], T + 10, T + 13));
    ASSERT_TRUE(shownB.WaitShownIn(beforeSeek[1], T + 10, T + 13));
    ticks.clear();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return !ticks.empty() && ticks.back() >= static_cast<time_t>(T + 10); }));

    ASSERT_TRUE(group.Stop());
    EXPECT_FALSE(group.Stop());
    EXPECT_FALSE(group.HasActiveWindow());   // the set is empty
    EXPECT_FALSE(group.SeekTo(T));
    a.StopPlayback();
    b.StopPlayback();
}

// Windows set playing first and put in step afterwards, as the grid's sync
// button does, go by the group's clock (turned by hand here): the window
// whose decoder needs 120 ms for a picture of a 10 fps recording shows its
// pictures while they are less than a frame late, and once it drops a
// picture more than two frames late and later than the one dropped before,
// it decodes nothing up to the key frame at the group's time: a lower frame
// rate, each picture within two frames of the group's time (what the other
// window shows), instead of every picture later and later.
TEST_F(PlaybackInteractionTest, AStarvedWindowSyncedWhilePlayingKeepsTheGroupsTime) {
    const vintrel::ScopedManualClock manual(5000000);
    CPlayBackInteraction a, b;
    Prepare(a, 1);
    Prepare(b, 2);
    ASSERT_TRUE(a.StartPlayback(windows[0].get(), T + 1));
    ASSERT_TRUE(b.StartPlayback(windows[1].get(), T + 1));
    ASSERT_TRUE(kel_test::WaitUntil([&] { return ShownMs(a) >= 0 && ShownMs(b) >= 0; }));
    vintrel::SetDecodeCost(b.StreamPlayer().GetPlayer()->GetPort(), 120);
    SynPlaybackInteraction group;
    ASSERT_TRUE(group.SetInteractions({&a, &b}));
    ASSERT_TRUE(group.Play());
    ASSERT_TRUE(group.Start());
    ASSERT_TRUE(group.SeekTo(T));
    // Both show the key frame moved to (the clock stands until turned).
    const int64_t start = int64_t(T) * 1000;
    ASSERT_TRUE(kel_test::WaitUntil([&] { return ShownMs(a) == start && ShownMs(b) == start; }));
    vintrel::SetDecodeCost(b.StreamPlayer().GetPlayer()->GetPort(), 120);   // on the port the move opened
    vintrel::AdvanceManualClock(0);
    std::string apart;
    int shownA = 0, shownB = 0;
    int64_t lastA = start, lastB = start;
    // 2.7 s of the 3 s recording: its last two pictures come out of the
    // decoder only once the window's reader has handed on the recording's
    // end, which it does on a thread of its own, in real time.
    for (int step = 1; step <= 270; ++step) {
        vintrel::AdvanceManualClock(10);
        const int64_t ta = ShownMs(a), tb = ShownMs(b);
        if (ta != lastA) ++shownA;
        if (tb != lastB) {
            ++shownB;
            if (std::llabs(tb - ta) > 200) apart += std::to_string(tb - start) + "/" + std::to_string(ta - start) + " ";
        }
        lastA = ta;
        lastB = tb;
    }
    EXPECT_EQ(apart, "");
    EXPECT_EQ(lastA, start + 2700);
    EXPECT_EQ(shownA, 27);
    // 100 to 400 ms (20 to 80 ms late); 500 to 1100 ms dropped (100 to
    // 220 ms late); nothing decoded up to the key frame at 2 s (the one at
    // 1 s was already late), which is decoded 680 ms early, and the pictures
    // after it up to 2.7 s, each decoded 20 ms less early.
    EXPECT_EQ(shownB, 12);
    ASSERT_TRUE(group.Stop());
    a.StopPlayback();
    b.StopPlayback();
}

// Channel 1 found on two disks (the second mirrors the first one's spans),
// channel 2 on one, played in step: the first window's time never goes
// back when its recording changes, and the two stay within a second.
TEST_F(PlaybackInteractionTest, AChannelOnTwoDisksStaysInStep) {
    std::vector<std::unique_ptr<CSingleFile>> copies;
    const std::vector<CSingleFile*> list = MirroredChannelOne(&copies);
    ASSERT_FALSE(HasFailure());

    CPlayBackInteraction a, b;
    SynPlaybackInteraction group;
    ASSERT_NO_FATAL_FAILURE(PlayInStep(a, list, b, group));
    // Watched until the first window is well into its second recording.
    time_t lastA = -1;
    std::string back, apart;
    ASSERT_TRUE(kel_test::WaitUntil([&] {
        const time_t ta = a.GetPlayedTime();
        const time_t tb = b.GetPlayedTime();
        const time_t ta2 = a.GetPlayedTime();
        if (ta != -1 && lastA != -1 && ta < lastA)
            back += std::to_string(lastA - T) + "->" + std::to_string(ta - T) + " ";
        if (ta != -1) lastA = ta;
        if (SecondsApart(ta, tb, ta2)) {
            const std::string pair =
                std::to_string(ta - T) + "/" + std::to_string(tb - T) + "/" + std::to_string(ta2 - T) + " ";
            if (apart.size() < pair.size() || apart.compare(apart.size() - pair.size(), pair.size(), pair) != 0)
                apart += pair;   // each distinct pair once
        }
        return ta >= static_cast<time_t>(T + 5);
    }));
    EXPECT_EQ(back, "");
    EXPECT_EQ(apart, "");
    ASSERT_TRUE(group.Stop());
    a.StopPlayback();
    b.StopPlayback();
}

// The same channels in step on the clock turned by hand, the first window's
// decoder stalled for three seconds of the clock just as its recording hands
// over to the next one (as a loaded machine stalls it): the group waits for
// it. Its time never moves back nor leaps a second ahead of what it showed,
// it shows the next recording's first second, and the two windows' seconds
// are never more than one apart, while it stalls or after.
TEST_F(PlaybackInteractionTest, AStalledHandOverHoldsTheGroup) {
    const vintrel::ScopedManualClock manual(7000000);
    std::vector<std::unique_ptr<CSingleFile>> copies;
    const std::vector<CSingleFile*> list = MirroredChannelOne(&copies);
    ASSERT_FALSE(HasFailure());
    CPlayBackInteraction a, b;
    SynPlaybackInteraction group;
    ASSERT_NO_FATAL_FAILURE(PlayInStep(a, list, b, group));
    const int64_t t0 = int64_t(T) * 1000;
    int64_t lastA = -1;
    std::string back, leaps, apart;
    bool shownSecondThree = false;
    auto watch = [&] {
        const int64_t ta = ShownMs(a), tb = ShownMs(b);
        if (ta >= 0 && lastA >= 0 && ta < lastA) back += std::to_string(lastA - t0) + "->" + std::to_string(ta - t0) + " ";
        if (ta >= 0 && lastA >= 0 && ta - lastA > 1000)
            leaps += std::to_string(lastA - t0) + "->" + std::to_string(ta - t0) + " ";
        if (ta >= 0) lastA = ta;
        if (ta / 1000 == int64_t(T + 3)) shownSecondThree = true;
        // A window handing over still shows the last picture it showed.
        if (lastA >= 0 && tb >= 0 && std::llabs(lastA / 1000 - tb / 1000) > 1) {
            const std::string pair = std::to_string(lastA - t0) + "/" + std::to_string(tb - t0) + " ";
            if (apart.size() < pair.size() || apart.compare(apart.size() - pair.size(), pair.size(), pair) != 0)
                apart += pair;
        }
    };
    ASSERT_TRUE(kel_test::WaitUntil([&] { return ShownMs(a) >= t0 && ShownMs(b) >= t0; }));
    // To 2.7 s of the first recording. The clock stands while the window
    // reads the rest of it: its last two pictures are all that is to come,
    // and no byte of it waits for the decoder. Then its decoder is held.
    ASSERT_TRUE(AdvanceUntil([&] {
        watch();
        return lastA >= t0 + 2700;
    }));
    const int port = a.StreamPlayer().GetPlayer()->GetPort();
    ASSERT_TRUE(kel_test::WaitUntil([&] {
        return Ostrum_GetBufferValue(port, OSTRUM_BUF_FRAMES_LEFT) == 2 &&
               Ostrum_GetBufferValue(port, OSTRUM_BUF_SOURCE) == 0;
    }));
    vintrel::HoldDecoder(port, true);
    struct Release {
        int port;
        ~Release() { vintrel::HoldDecoder(port, false); }
    } release{port};
    // Both windows go on with their next recordings (the first one's on the
    // same port, its decoder held before the first picture). A look at the
    // time waits for a hand-over under way.
    ASSERT_TRUE(AdvanceUntil([&] {
        watch();
        return a.StreamPlayer().GetCurrentIndex() == 2 && b.StreamPlayer().GetCurrentIndex() == 1;
    }));
    a.GetPlayedTime();
    b.GetPlayedTime();
    ASSERT_EQ(a.StreamPlayer().GetPlayer()->GetPort(), port);
    ASSERT_GE(lastA, t0 + 2700);
    const int64_t handedOver = lastA;
    for (int step = 0; step < 300; ++step) {
        vintrel::AdvanceManualClock(10);
        watch();
    }
    EXPECT_EQ(lastA, handedOver) << "the stalled window showed something";
    vintrel::HoldDecoder(port, false);
    ASSERT_TRUE(AdvanceUntil([&] {
        watch();
        return lastA >= t0 + 5000;
    }));
    EXPECT_EQ(back, "");
    EXPECT_EQ(leaps, "");
    EXPECT_EQ(apart, "");
    EXPECT_TRUE(shownSecondThree);
    ASSERT_TRUE(group.Stop());
    a.StopPlayback();
    b.StopPlayback();
}

// Two windows in step on the clock turned by hand, the first one late
// showing its pictures for three seconds of the clock (its decoder has them
// ready, but its threads get no time, as on a machine loaded several times
// over): the group waits for it. The other window never runs more than a
// second ahead of the picture the late one shows, the late one's played time
// is the picture it shows, and once it gets time again both go on together.
TEST_F(PlaybackInteractionTest, AWindowLateShowingHoldsTheGroup) {
    const vintrel::ScopedManualClock manual(9000000);
    CPlayBackInteraction a, b;
    SynPlaybackInteraction group;
    ASSERT_NO_FATAL_FAILURE(PlayInStep(a, All(), b, group));
    const int64_t t0 = int64_t(T) * 1000;
    int64_t lastA = -1, lastB = -1;
    std::string back, apart;
    auto watch = [&] {
        const int64_t ta = ShownMs(a), tb = ShownMs(b);
        if (ta >= 0 && lastA >= 0 && ta < lastA) back += "a " + std::to_string(lastA - t0) + "->" + std::to_string(ta - t0) + " ";
        if (tb >= 0 && lastB >= 0 && tb < lastB) back += "b " + std::to_string(lastB - t0) + "->" + std::to_string(tb - t0) + " ";
        if (ta >= 0) lastA = ta;
        if (tb >= 0) lastB = tb;
        // A window between two recordings still shows the last picture it showed.
        if (lastA >= 0 && lastB >= 0 &&
            (std::llabs(lastA / 1000 - lastB / 1000) > 1 || std::llabs(lastA - lastB) >= 1000)) {
            const std::string pair = std::to_string(lastA - t0) + "/" + std::to_string(lastB - t0) + " ";
            if (apart.size() < pair.size() || apart.compare(apart.size() - pair.size(), pair.size(), pair) != 0)
                apart += pair;
        }
    };
    ASSERT_TRUE(kel_test::WaitUntil([&] { return ShownMs(a) >= t0 && ShownMs(b) >= t0; }));
    ASSERT_TRUE(AdvanceUntil([&] {
        watch();
        return lastA >= t0 + 1000;
    }));
    const int port = a.StreamPlayer().GetPlayer()->GetPort();
    vintrel::HoldShowing(port, true);
    struct Release {
        int port;
        ~Release() { vintrel::HoldShowing(port, false); }
    } release{port};
    const int64_t heldAt = lastA;
    std::string played;
    for (int step = 0; step < 300; ++step) {   // 3 s of the clock, 6 s of the recordings at 2x
        vintrel::AdvanceManualClock(10);
        watch();
        const time_t reported = a.GetPlayedTime();
        if (reported != -1 && int64_t(reported) != lastA / 1000 && played.size() < 64)
            played += std::to_string(reported - T) + "/" + std::to_string(lastA - t0) + " ";
    }
    EXPECT_EQ(lastA, heldAt) << "the held window showed something";
    EXPECT_EQ(played, "") << "played time reported / shown";
    // The other window stood within a second of it.
    EXPECT_GT(lastB, heldAt);
    EXPECT_LT(lastB, heldAt + 1000);
    vintrel::HoldShowing(port, false);
    ASSERT_TRUE(AdvanceUntil([&] {
        watch();
        return lastA >= t0 + 2500 && lastB >= t0 + 2500;
    }));
    EXPECT_EQ(back, "");
    EXPECT_EQ(apart, "") << "a/b apart (ms from the start)";
    ASSERT_TRUE(group.Stop());
    a.StopPlayback();
    b.StopPlayback();
}

// Two windows in step on the clock turned by hand; the second one's decoder
// stops (its machine gives it no time) after the pictures it has ready up to
// the middle of a second, while the first one has the next second ready: the
// windows change seconds together. The first one shows the end of the
// second and waits there; once the second one decodes again both show the
// next second.
TEST_F(PlaybackInteractionTest, WindowsInStepChangeSecondsTogether) {
    const vintrel::ScopedManualClock manual(10000000);
    CPlayBackInteraction a, b;
    SynPlaybackInteraction group;
    ASSERT_NO_FATAL_FAILURE(PlayInStep(a, All(), b, group));
    const int64_t t0 = int64_t(T) * 1000;
    ASSERT_TRUE(kel_test::WaitUntil([&] { return ShownMs(a) >= t0 && ShownMs(b) >= t0; }));
    ASSERT_TRUE(AdvanceUntil([&] { return ShownMs(b) >= t0 + 1000; }));
    const int port = b.StreamPlayer().GetPlayer()->GetPort();
    vintrel::HoldDecoder(port, true);
    struct Release {
        int port;
        ~Release() { vintrel::HoldDecoder(port, false); }
    } release{port};
    std::string early;
    int64_t lastA = -1, lastB = -1;
    for (int step = 0; step < 200; ++step) {   // 2 s of the clock
        vintrel::AdvanceManualClock(10);
        lastA = ShownMs(a);
        lastB = ShownMs(b);
        if (lastA / 1000 != lastB / 1000 && early.size() < 64)
            early += std::to_string(lastA - t0) + "/" + std::to_string(lastB - t0) + " ";
    }
    EXPECT_EQ(early, "") << "a/b in ms from the start, seconds apart";
    // Both stand at the end of the second (what the second window had
    // ready), the first one at its last picture of it.
    EXPECT_EQ(lastA, t0 + 1900);
    EXPECT_LT(lastB, t0 + 2000);
    vintrel::HoldDecoder(port, false);
    ASSERT_TRUE(AdvanceUntil([&] { return ShownMs(a) >= t0 + 2000 && ShownMs(b) >= t0 + 2000; }));
    EXPECT_EQ(ShownMs(a) / 1000, ShownMs(b) / 1000);
    ASSERT_TRUE(group.Stop());
    a.StopPlayback();
    b.StopPlayback();
}

// Channel 1 on two disks whose recordings overlap by part of their length
// (records as a search gives them, whole seconds with both ends included:
// T to T+2 and T+1 to T+4), channel 2 on one, played in step: the first
// window shows each moment once (its time, to the millisecond, only ever
// moves on), goes on with the second disk's seconds after the first one's
// end, and the two stay within a second. (Whether it shows the very last
// pictures depends on the machine: a window late on a busy one passes over
// pictures to a key frame, and the recording may end before the next one;
// its group waits for it meanwhile, so the key frame it goes for is at most
// a second past what it showed.)
TEST_F(PlaybackInteractionTest, APartlyOverlappingChannelShowsEachMomentOnceInStep) {
    const std::string other = folder + "_disk2";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(other)));
    recmedia::RecordingSpec spec;
    spec.channel = 1;
    spec.start = T + 1;
    spec.seconds = 4;
    spec.width = 160;
    spec.height = 120;
    spec.fps = 10;
    spec.seed = 77;
    spec.path = other + "/" + TimeToString(spec.start) + "_" + TimeToString(spec.start + 3) + "_1.mp4";
    std::string error;
    ASSERT_TRUE(recmedia::EncodeRecording(spec, &error)) << error;
    CSingleFile first(*files[0]);
    CSingleFile second(spec.path, other, 1000, spec.start, spec.start + 3, 0, "DVR", 1);
    std::vector<CSingleFile*> list{&first, &second};
    for (size_t i = 3; i < files.size(); ++i) list.push_back(files[i].get());   // channel 2

    CPlayBackInteraction a, b;
    SynPlaybackInteraction group;
    ASSERT_NO_FATAL_FAILURE(PlayInStep(a, list, b, group));
    int64_t lastA = -1;
    std::string back, apart;
    ASSERT_TRUE(kel_test::WaitUntil([&] {
        const int64_t ta = ShownMs(a);
        const time_t tb = b.GetPlayedTime();
        const int64_t ta2 = ShownMs(a);
        if (ta >= 0 && lastA >= 0 && ta < lastA)
            back += std::to_string(lastA - int64_t(T) * 1000) + "->" + std::to_string(ta - int64_t(T) * 1000) + " ";
        if (ta >= 0) lastA = ta;
        if (ta >= 0 && ta2 >= 0 && SecondsApart(time_t(ta / 1000), tb, time_t(ta2 / 1000))) {
            const std::string pair = std::to_string(ta / 1000 - T) + "/" + std::to_string(tb - T) + "/" +
                                     std::to_string(ta2 / 1000 - T) + " ";
            if (apart.size() < pair.size() || apart.compare(apart.size() - pair.size(), pair.size(), pair) != 0)
                apart += pair;
        }
        return ta >= int64_t(T + 4) * 1000 + 500 || a.StreamPlayer().IsEndOfList();
    }));
    EXPECT_EQ(back, "");
    EXPECT_EQ(apart, "");
    EXPECT_GE(lastA, int64_t(T + 3) * 1000);
    ASSERT_TRUE(group.Stop());
    a.StopPlayback();
    b.StopPlayback();
}

// Windows more than a second ahead of the earliest wait (paused) while the
// others step one frame. Each window stands at its first picture (on the
// clock turned by hand) until it is paused, however long starting the
// others takes.
TEST_F(PlaybackInteractionTest, GroupSingleFrameKeepsWindowsTogether) {
    const vintrel::ScopedManualClock manual(6000000);
    CPlayBackInteraction w[3];
    const uint32_t at[3] = {T, T + 1, T + 4};
    for (int i = 0; i < 3; ++i) {
        Prepare(w[i], 1);
        ASSERT_TRUE(w[i].StartPlayback(windows[i].get(), at[i]));
        ASSERT_TRUE(
            kel_test::WaitUntil([&] { return w[i].GetPlayedTime() >= static_cast<time_t>(at[i]); }));
        ASSERT_TRUE(w[i].Pause(true));
    }
    time_t shown[3];
    for (int i = 0; i < 3; ++i) shown[i] = w[i].GetPlayedTime();
    ASSERT_LE(shown[1] - shown[0], 1);
    ASSERT_GT(shown[2] - shown[0], 1);

    SynPlaybackInteraction group;
    ASSERT_TRUE(group.SetInteractions({&w[0], &w[1], &w[2]}));
    // Out of their own pause again (the clock stands, so their pictures
    // stay): what pauses the window ahead now is the group's step.
    for (auto& x : w) ASSERT_TRUE(x.Pause(false));
    ASSERT_TRUE(group.OneByOne());
    EXPECT_TRUE(w[0].GetState().singleFrame);
    EXPECT_TRUE(w[1].GetState().singleFrame);
    EXPECT_FALSE(w[2].GetState().singleFrame);
    EXPECT_TRUE(w[2].GetState().paused);
    EXPECT_FALSE(w[2].GetState().playing);
    for (auto& x : w) x.StopPlayback();
}

// Quick clicks on Frame: every click of the group shows one more frame in
// each window. The clicks all come before the pictures do, however fast the
// machine shows them: the windows stand at their first picture (the clock is
// turned by hand and stays) and their decoders are held until the last
// click. (Were one window's pictures to come far sooner than the other's, it
// would be more than a second ahead and rightly wait for the other.)
TEST_F(PlaybackInteractionTest, QuickGroupFrameStepsAllArrive) {
    const vintrel::ScopedManualClock manual(6000000);
    CPlayBackInteraction w[2];
    std::atomic<int> shown[2] = {{0}, {0}};
    for (int i = 0; i < 2; ++i) {
        Prepare(w[i], i + 1);
        ASSERT_TRUE(w[i].StartPlayback(windows[i].get(), T));
        ASSERT_TRUE(kel_test::WaitUntil([&] { return ShownMs(w[i]) >= int64_t(T) * 1000; }));
    }
    SynPlaybackInteraction group;
    ASSERT_TRUE(group.SetInteractions({&w[0], &w[1]}));
    ASSERT_TRUE(group.Pause(true));
    for (int i = 0; i < 2; ++i) {
        w[i].SetShownCallback([&shown, i](time_t) { ++shown[i]; });
        vintrel::HoldDecoder(w[i].StreamPlayer().GetPlayer()->GetPort(), true);
    }
    const time_t before[2] = {w[0].GetPlayedTime(), w[1].GetPlayedTime()};
    const int kClicks = 25;   // 2.5 s of 10 fps recordings of 3 s each
    for (int c = 0; c < kClicks; ++c) ASSERT_TRUE(group.OneByOne()) << "click " << c;
    for (int i = 0; i < 2; ++i) vintrel::HoldDecoder(w[i].StreamPlayer().GetPlayer()->GetPort(), false);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(kel_test::WaitUntil([&] { return shown[i] >= kClicks; })) << "window " << i << " showed " << shown[i];
        EXPECT_GE(w[i].GetPlayedTime(), before[i] + 2) << "window " << i;
    }
    for (int i = 0; i < 2; ++i) w[i].SetShownCallback(nullptr);
    for (auto& x : w) x.StopPlayback();
}

// A group started without windows runs only its ticker, which reports
// nothing.
TEST(PlaybackInteractionGroup, EmptyGroupTicksNothing) {
    SynPlaybackInteraction group;
    int ticks = 0;
    QObject::connect(&group, &SynPlaybackInteraction::signalCurrentTime, &group, [&](time_t) { ++ticks; });
    const uint64_t passes = group.TickerPasses();
    ASSERT_TRUE(group.Start());
    EXPECT_TRUE(group.IsStarted());
    // Two passes of the ticker, each of which would have emitted before it
    // counted; what they emitted is delivered once the ticker has ended.
    ASSERT_TRUE(kel_test::WaitUntil([&] { return group.TickerPasses() >= passes + 2; }));
    EXPECT_TRUE(group.Stop());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(group.GetSpeed(), 0);
    EXPECT_FALSE(group.IsStarted());
}

}  // namespace
