// SPDX-License-Identifier: GPL-3.0-or-later
// The player interface over the player library: speeds and decode types,
// snapshots and clips, input while the player is full, played time, vehicle
// data and the sound flag.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/CommonHelpers.h"
#include "storage/OutputFileWriter.h"
#include "Playback/PlaybackGlobals.h"
#include "Playback/PlayerInterface.h"
#include "storage/Settings.h"
#include "storage/SingleFile.h"
#include "kel_test/scoped_mount.h"
#include "kel_test/test_support.h"
#include "platform/fallowin/mp4_probe.h"
#include "platform/vintrel/recording_fixture.h"
#include "module/Playback/stream_frame_times.h"
#include "Playback/StreamSource.h"
#include "recstream/recstream.h"
#include "vintrel/test_hooks.h"
#include "vintrel/vintrel.h"

using APT_QMR::CPlayerInterface;
using APT_QMR::CSingleFile;

namespace {

std::vector<uint8_t> Recording(const char* name, int seconds, uint32_t start = 1709294400u) {
    const std::string path = (kel_test::ProgramFolder() + "/" + name).toStdString();
    vintrel_test::RecordingSpec spec;
    spec.seconds = seconds;
    spec.startTime = start;
    EXPECT_TRUE(vintrel_test::WriteRecording(path, spec));
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::shared_ptr<CSingleFile> Record(int channel, const std::string& device) {
    return std::make_shared<CSingleFile>("file", "disk", 0, 1709294400u, 1709294460u, 0, device, channel);
}

// Reads recordings kept here again for a clip of them, as the stream player
// reads them from their medium: each whole, header first.
CPlayerInterface::StreamReader MemoryReader(std::vector<std::vector<uint8_t>> recordings) {
    auto kept = std::make_shared<std::vector<std::vector<uint8_t>>>(std::move(recordings));
    return [kept](time_t, time_t, int, const CPlayerInterface::StreamSink& sink) {
        for (const std::vector<uint8_t>& r : *kept) {
            if (r.size() < 40 || !sink(1, r.data(), 40)) return true;
            for (size_t at = 40; at < r.size(); at += 8192)
                if (!sink(2, r.data() + at, static_cast<uint32_t>(std::min<size_t>(8192, r.size() - at)))) return true;
        }
        return true;
    };
}

int64_t Ms(const OSTRUM_FILE_TIME& t) {
    return kel_test::CivilMs(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

// Recorder milliseconds of the frame on screen; -1 for none.
int64_t Shown(const CPlayerInterface& player) {
    OSTRUM_FILE_TIME t{};
    return Ostrum_GetPlayedTime(player.GetPort(), &t) ? Ms(t) : -1;
}

class PlayerInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = kel_test::ProgramFolder() + "/out/";
        auto* s = CSettingsStore::GetInstance();
        s->SetValueText(SettingKey::CaptureSavePath, m_folder);
        s->SetValueText(SettingKey::ClipSavePath, m_folder);
        s->SetValueText(SettingKey::CaptureSaveType, "0");
        s->SetValueText(SettingKey::DecodeFrameType, "0");
        s->SetValueText(SettingKey::DownloadVideoType, "0");
        CurrentCapturePage = 0;
        m_window.resize(320, 240);
        m_window.show();
    }
    // Feeds the data after the header from a thread, as the storage reader does.
    void StartFeeding(CPlayerInterface* player, const std::vector<uint8_t>& bytes, size_t from, size_t to) {
        if (m_feeder.joinable()) m_feeder.join();
        m_feeder = std::thread([player, bytes, from, to] {
            for (size_t at = from; at < to;) {
                uint32_t n = static_cast<uint32_t>(std::min<size_t>(8192, to - at));
                if (player->InputData(bytes.data() + at, n) != CPlayerInterface::InputAccepted) return;
                at += n;
            }
        });
    }
    void TearDown() override {
        if (m_feeder.joinable()) m_feeder.join();
    }
    struct ClipEnd {
        QString path;
        bool saved, diskFull;
    };
    // Clips the whole of the recording `bytes` (`seconds` long, 25 pictures
    // a second from `start`) of channel 3, played as a stream on the
    // hand-turned clock to its last picture; `atStop` runs right before the
    // clip is stopped. `ends` receives the clip's end as told.
    void ClipWholeStream(CPlayerInterface& player, const std::vector<uint8_t>& bytes, uint32_t start, int seconds,
                         std::vector<ClipEnd>* ends, const std::function<void()>& atStop = {}) {
        QObject::connect(&player, &CPlayerInterface::signalClipFinished, &player,
                         [ends](QString path, bool saved, bool diskFull) { ends->push_back({path, saved, diskFull}); });
        ASSERT_TRUE(player.OpenStream(bytes.data(), 40, &m_window));
        ASSERT_TRUE(player.StartClip(start, Record(3, ""), MemoryReader({bytes})));
        StartFeeding(&player, bytes, 40, bytes.size());
        m_feeder.join();
        const int64_t lastPicture = int64_t(start + seconds - 1) * 1000 + 960;
        for (int turn = 0; turn < 50 * seconds + 200 && Shown(player) != lastPicture; ++turn)
            vintrel::AdvanceManualClock(40);
        ASSERT_EQ(Shown(player), lastPicture);
        if (atStop) atStop();
        player.StopClip();
        ASSERT_TRUE(kel_test::WaitUntil([&] { return !ends->empty(); }));
        ASSERT_EQ(ends->size(), 1u);
    }
    // The clip folder `folder` holds one file, told as saved (and the drive
    // full or not, `diskFull`): an incomplete clip of channel 3 named after
    // its first and last picture, which plays from its first picture, each
    // picture one of the recording's (`whole`, from `start`) first ones in
    // order. `kept` receives how many pictures it holds.
    void ExpectPartialClip(const CPlayerInterface& player, const QString& folder, const std::vector<ClipEnd>& ends,
                           const kel_test::Mp4Probe& whole, bool raw, uint32_t start, bool diskFull, int* kept) {
        const QStringList all = QDir(folder).entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(all.size(), 1) << all.join('|').toStdString();
        const QString path = folder + "/" + all[0];
        EXPECT_TRUE(ends[0].saved);
        EXPECT_EQ(ends[0].diskFull, diskFull);
        EXPECT_EQ(ends[0].path, path);
        EXPECT_EQ(QString::fromStdString(player.GetLastClipPath()), path);
        // Decoded from its first picture: the recording's first pictures.
        const kel_test::Mp4Probe probe = kel_test::ProbeMp4(path.toStdString(), true, raw);
        ASSERT_TRUE(probe.opened);
        EXPECT_EQ(probe.decodeErrors, 0);
        ASSERT_GT(probe.decodedFrames, 0);
        ASSERT_LT(probe.decodedFrames, whole.decodedFrames);
        EXPECT_NEAR(probe.firstTime, 0.0, 0.001);
        ASSERT_EQ(probe.pictureHashes.size(), static_cast<size_t>(probe.decodedFrames));
        EXPECT_EQ(probe.pictureHashes,
                  std::vector<uint64_t>(whole.pictureHashes.begin(), whole.pictureHashes.begin() + probe.decodedFrames));
        // Named after its first and its last picture (25 a second).
        const int64_t lastKept = int64_t(start) * 1000 + int64_t(probe.decodedFrames - 1) * 40;
        EXPECT_EQ(all[0], QStringLiteral("ch03_%1_%2_partial.mp4")
                              .arg(QString::fromStdString(TimeToString(time_t(start))),
                                   QString::fromStdString(TimeToString(time_t(lastKept / 1000)))));
        *kept = probe.decodedFrames;
    }
    QString m_folder;
    QWidget m_window;
    std::thread m_feeder;
};

}  // namespace

TEST(PlayerInterfaceTables, DecodeTypeBySettingAndSpeed) {
    struct Case {
        int setting, speed, expected;
    } cases[] = {{0, 4, 0}, {1, 1, 0}, {1, 2, 1}, {2, 2, 0}, {2, 3, 1}, {2, 4, 1}, {3, 3, 0}, {3, 4, 1}, {5, 4, -1}, {-1, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CPlayerInterface::DecodeFrameTypeFor(c.setting, c.speed), c.expected) << c.setting << "@" << c.speed;
}

TEST_F(PlayerInterfaceTest, SpeedStepsAndClosedStream) {
    CPlayerInterface player;
    ASSERT_GE(player.GetPort(), 0);
    EXPECT_EQ(player.SetSpeed(2), 0);  // no stream
    EXPECT_EQ(player.GetPlayedTime(), -1);
    auto bytes = Recording("speed.rec", 1);
    ASSERT_TRUE(player.OpenStream(bytes.data(), 40, &m_window));
    EXPECT_EQ(player.SetSpeed(2), 2);
    EXPECT_EQ(player.GetSpeed(), 2);
    EXPECT_EQ(player.SetSpeed(2), 0);
    EXPECT_EQ(player.SetSpeed(5), 0);
    EXPECT_EQ(player.GetSpeed(), 2);
    EXPECT_EQ(player.SetSpeed(-1), -3);
    EXPECT_EQ(player.SetSpeed(4), 5);
    EXPECT_FALSE(player.Fast());
    EXPECT_EQ(player.SetSpeed(-4), -8);
    EXPECT_FALSE(player.Slow());
    EXPECT_TRUE(player.Resume());
    EXPECT_EQ(player.GetSpeed(), 0);
    EXPECT_TRUE(player.SetDisplayRegion(0.5f, 0.5f, 0.2f, 0.9f));  // left >= right: whole picture
    player.CloseStream();
    EXPECT_FALSE(player.IsStreamOpen());
    EXPECT_EQ(player.InputData(bytes.data(), 10), CPlayerInterface::InputNoStream);
}

// Speed, pause and single frames are read from the player library: after a
// step forward the port itself is back at normal speed (so play goes on at
// the speed shown), and a new speed takes a held picture out of its pause.
TEST_F(PlayerInterfaceTest, SpeedPauseAndStepsAreThePortsOwn) {
    CPlayerInterface player;
    auto bytes = Recording("speed_state.rec", 1);
    ASSERT_TRUE(player.OpenStream(bytes.data(), 40, &m_window));
    auto portSpeed = [&] {
        OSTRUM_PLAY_STATE state{};
        EXPECT_TRUE(Ostrum_GetPlayState(player.GetPort(), &state));
        return state.speed;
    };
    EXPECT_EQ(player.SetSpeed(2), 2);
    EXPECT_EQ(portSpeed(), 2);
    ASSERT_TRUE(player.Pause(true));
    EXPECT_TRUE(player.IsPaused());
    EXPECT_EQ(player.GetSpeed(), 2);
    ASSERT_TRUE(player.OneByOne());
    EXPECT_TRUE(player.IsSingleFrame());
    EXPECT_EQ(player.GetSpeed(), 0);
    EXPECT_EQ(portSpeed(), 0);
    ASSERT_TRUE(player.Resume());
    EXPECT_FALSE(player.IsPaused());
    EXPECT_FALSE(player.IsSingleFrame());
    EXPECT_EQ(portSpeed(), 0);

    ASSERT_TRUE(player.Pause(true));
    EXPECT_EQ(player.SetSpeed(-1), -1);
    EXPECT_FALSE(player.IsPaused());
    EXPECT_EQ(portSpeed(), -1);
    player.CloseStream();
    EXPECT_EQ(player.GetSpeed(), 0);
    EXPECT_FALSE(player.IsPaused());
}

TEST_F(PlayerInterfaceTest, FailedOpenKeepsAPortForTheNextOpen) {
    CPlayerInterface player;
    uint8_t junk[40] = {'J', 'U', 'N', 'K'};
    EXPECT_FALSE(player.OpenStream(junk, 40, &m_window));
    EXPECT_GE(player.GetPort(), 0);
    auto bytes = Recording("reopen.rec", 1);
    EXPECT_TRUE(player.OpenStream(bytes.data(), 40, &m_window));
    EXPECT_TRUE(player.IsSameHeader(bytes.data()));
    EXPECT_FALSE(player.IsSameHeader(junk));
}

TEST_F(PlayerInterfaceTest, PlaysWithVehicleDataSnapshotsAndClip) {
    auto bytes = Recording("play.rec", 4);
    // The second of the first frame shown, as the player reports it: read
    // from the screen, a slow machine may already show the next one.
    std::atomic<time_t> firstShown{-1};
    CPlayerInterface player;
    player.SetShownCallback([&firstShown](time_t t) {
        time_t none = -1;
        firstShown.compare_exchange_strong(none, t);
    });
    std::vector<VEH_META_INFO> infos;
    QObject::connect(&player, &CPlayerInterface::signalVehInfo, &player, [&](VEH_META_INFO v) { infos.push_back(v); });
    std::vector<std::pair<QString, bool>> finished;
    QObject::connect(&player, &CPlayerInterface::signalClipFinished, &player,
                     [&](QString path, bool saved) { finished.emplace_back(path, saved); });
    ASSERT_TRUE(player.OpenStream(bytes.data(), 40, &m_window));
    EXPECT_EQ(player.GetPlayedTime(), -1);  // nothing on screen yet: no time, not 1999
    const size_t half = bytes.size() / 2;
    StartFeeding(&player, bytes, 40, half);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return firstShown != -1; }));
    const time_t first = firstShown;
    EXPECT_EQ(first, 1709294400);  // 2024-03-01 12:00:00 (the tests run in UTC)
    ASSERT_TRUE(kel_test::WaitUntil([&] { return player.GetPlayedTime() > first; }));
    ASSERT_TRUE(kel_test::WaitUntil([&] { return !infos.empty(); }));
    EXPECT_EQ(infos.front().time, 1709294400u);

    // Clip from 12:00:00 on, named after that second.
    ASSERT_TRUE(player.StartClip(1709294400, Record(3, ""), MemoryReader({bytes})));
    const std::string clip = player.GetClipPath();
    EXPECT_TRUE(QString::fromStdString(clip).endsWith("Clip/ch03_20240301120000.mp4")) << clip;
    StartFeeding(&player, bytes, half, bytes.size());

    // Two snapshots while playing, in the same second: distinct names.
    ASSERT_TRUE(player.Capture(Record(3, "")));
    const std::string shot1 = player.GetCapturePath();
    ASSERT_TRUE(player.Capture(Record(3, "")));
    const std::string shot2 = player.GetCapturePath();
    EXPECT_NE(shot1, shot2);
    const QRegularExpression name("/Capture/channel3_\\d{14}\\d+\\.jpg$");
    EXPECT_TRUE(name.match(QString::fromStdString(shot1)).hasMatch()) << shot1;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(shot1)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(shot2)));

    // Paused: the snapshot comes from the player's picture, as BMP here.
    CSettingsStore::GetInstance()->SetValueText(SettingKey::CaptureSaveType, "1");
    ASSERT_TRUE(player.Pause(true));
    ASSERT_TRUE(player.Capture(Record(3, "DVR7")));
    const std::string shot3 = player.GetCapturePath();
    EXPECT_TRUE(QString::fromStdString(shot3).contains("/Capture/DVR7_")) << shot3;
    EXPECT_TRUE(QString::fromStdString(shot3).endsWith(".bmp"));
    EXPECT_EQ(QImage(QString::fromStdString(shot3)).size(), QSize(320, 240));
    ASSERT_TRUE(player.Resume());

    if (m_feeder.joinable()) m_feeder.join();
    ASSERT_TRUE(player.Pause(true));
    const int64_t last = Shown(player);
    player.StopClip();
    EXPECT_EQ(player.GetLastClipPath(), clip);
    // Written once it stopped, from the recording read again: its pictures
    // from 12:00:00 (a key frame) to the one on screen, nothing of what was
    // fed ahead of the picture.
    ASSERT_TRUE(kel_test::WaitUntil([&] { return !finished.empty(); }));
    EXPECT_EQ(finished, (std::vector<std::pair<QString, bool>>{{QString::fromStdString(clip), true}}));
    QByteArray written = kel_test::ReadFile(QString::fromStdString(clip));
    ASSERT_GE(written.size(), 40);
    EXPECT_EQ(0, std::memcmp(written.constData(), bytes.data(), 40));   // its key frame's second: the same header
    const kel_test::Mp4Probe probe = kel_test::ProbeMp4(clip, true, true);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.decodeErrors, 0);
    EXPECT_EQ(probe.logErrors, 0);
    const int64_t start = int64_t(1709294400) * 1000;
    EXPECT_EQ(probe.decodedFrames, static_cast<int>((last - start) / 40 + 1));
    EXPECT_NEAR(probe.firstTime, 0.0, 0.001);
    EXPECT_NEAR(probe.lastTime, (last - start) / 1000.0, 0.001);
}

// The player moves on to the next recording while a clip is recorded: the
// clip goes on with it, its times running forward across the pause between
// the two, in recorder form and as .mp4. The clip ends at the last picture,
// which a player behind the real clock may rightly pass over: the pictures
// are paced on the clock turned by hand, which waits for every one.
TEST_F(PlayerInterfaceTest, ClipGoesOnAcrossRecordings) {
    const uint32_t start = 1709294400u;
    auto first = Recording("first.rec", 2, start);
    auto second = Recording("second.rec", 2, start + 5);
    for (const char* videoType : {"0", "1"}) {
        SCOPED_TRACE(videoType);
        CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, videoType);
        const vintrel::ScopedManualClock manual(1000000);
        CPlayerInterface player;
        bool finished = false;
        QObject::connect(&player, &CPlayerInterface::signalClipFinished, &player, [&](QString, bool saved) {
            EXPECT_TRUE(saved);
            finished = true;
        });
        ASSERT_TRUE(player.OpenStream(first.data(), 40, &m_window));
        ASSERT_TRUE(player.StartClip(start, Record(3, ""), MemoryReader({first, second})));
        const std::string clip = player.GetClipPath();
        StartFeeding(&player, first, 40, first.size());
        m_feeder.join();
        ASSERT_TRUE(player.OpenStream(second.data(), 40, &m_window));
        StartFeeding(&player, second, 40, second.size());
        m_feeder.join();
        // Stopped on the last picture of the second recording. Every turn
        // returns once the player has shown what fell due and decoded what
        // it holds: no picture is late.
        const int64_t lastPicture = int64_t(start + 6) * 1000 + 960;
        for (int turn = 0; turn < 500 && Shown(player) != lastPicture; ++turn) vintrel::AdvanceManualClock(40);
        ASSERT_EQ(Shown(player), lastPicture);
        player.StopClip();
        ASSERT_EQ(player.GetLastClipPath(), clip);
        ASSERT_TRUE(kel_test::WaitUntil([&] { return finished; }));
        const QByteArray written = kel_test::ReadFile(QString::fromStdString(clip));
        if (videoType[0] == '0') {
            recstream::PacketScanner scanner(start, false);
            scanner.Feed(written.constData() + 40, static_cast<size_t>(written.size()) - 40);
            scanner.Finish();
            std::vector<uint32_t> times;
            recstream::Packet packet;
            while (scanner.Next(&packet))
                if (packet.kind == recstream::kPacketPack) times.push_back(packet.time);
            ASSERT_FALSE(times.empty());
            EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
            EXPECT_EQ(times.front(), start);
            EXPECT_EQ(times.back(), start + 6);
            continue;
        }
        const kel_test::Mp4Probe probe = kel_test::ProbeMp4(clip, true);
        ASSERT_TRUE(probe.opened);
        EXPECT_EQ(probe.logErrors, 0);
        EXPECT_EQ(probe.decodedFrames, 4 * 25);
        EXPECT_NEAR(probe.lastTime - probe.firstTime, 6.96, 0.041);   // 0:00.00 to 0:06.96
    }
}

// A recorder file used again without being cleared holds, past the end of
// its recording, the later packs of an older recording of the channel. A
// clip of a stream reads the channel's recordings again from their medium;
// what follows a recording's end must never reach the clip, whether the old
// packs' clocks go back into the recording's seconds or jump past them: the
// clip holds the pictures of the two recordings it spans, each once, in
// time order, decoding from its first one.
TEST_F(PlayerInterfaceTest, AClipHoldsNothingThatFollowsARecordingsEnd) {
    const uint32_t start = 1709294400u;
    struct Case {
        const char* name;
        uint32_t olderStart;   // the older recording left in the file
        int olderSeconds;
        double from;           // its packs from this share of it on
    } cases[] = {
        {"clock goes back", start - 60, 2, 0.25},
        {"clock leaves the span", start - 100, 40, 0.5},
    };
    const std::string folder = (kel_test::ProgramFolder() + "/reused").toStdString();
    QDir().mkpath(QString::fromStdString(folder));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> first = Recording("own.rec", 2, start);
        const std::vector<uint8_t> second = Recording("next.rec", 2, start + 5);
        const std::vector<uint8_t> older = Recording("older.rec", c.olderSeconds, c.olderStart);
        const QByteArray olderBytes(reinterpret_cast<const char*>(older.data()), static_cast<int>(older.size()));
        const int tail = olderBytes.indexOf(QByteArray("\x00\x00\x01\xBA", 4),
                                            40 + static_cast<int>((older.size() - 40) * c.from));
        ASSERT_GT(tail, 40);
        const std::string ownPath = folder + "/ch03_20240301120000_20240301120002.mp4";
        const std::string nextPath = folder + "/ch03_20240301120005_20240301120007.mp4";
        const QByteArray own(reinterpret_cast<const char*>(first.data()), static_cast<int>(first.size()));
        const QByteArray next(reinterpret_cast<const char*>(second.data()), static_cast<int>(second.size()));
        ASSERT_TRUE(kel_test::WriteFile(QString::fromStdString(ownPath), own + olderBytes.mid(tail)));
        ASSERT_TRUE(kel_test::WriteFile(QString::fromStdString(nextPath), next));
        // As the search lists them: the seconds of their first and last picture.
        const std::vector<std::shared_ptr<CSingleFile>> files = {
            std::make_shared<CSingleFile>(ownPath, folder, 0, start, start + 1, 0, "", 3),
            std::make_shared<CSingleFile>(nextPath, folder, 0, start + 5, start + 6, 0, "", 3)};
        const CPlayerInterface::StreamReader reader = [files](time_t from, time_t to, int lead,
                                                              const CPlayerInterface::StreamSink& sink) {
            return ReadRecordingSpan(files, true, from, to, lead, sink);
        };

        const vintrel::ScopedManualClock manual(1000000);
        CPlayerInterface player;
        bool finished = false, saved = false;
        QObject::connect(&player, &CPlayerInterface::signalClipFinished, &player, [&](QString, bool ok) {
            saved = ok;
            finished = true;
        });
        // The player is fed what the stream player passes on: each
        // recording's own packs.
        ASSERT_TRUE(player.OpenStream(first.data(), 40, &m_window));
        ASSERT_TRUE(player.StartClip(start, Record(3, ""), reader));
        const std::string clip = player.GetClipPath();
        StartFeeding(&player, first, 40, first.size());
        m_feeder.join();
        ASSERT_TRUE(player.OpenStream(second.data(), 40, &m_window));
        StartFeeding(&player, second, 40, second.size());
        m_feeder.join();
        const int64_t lastPicture = int64_t(start + 6) * 1000 + 960;
        for (int turn = 0; turn < 500 && Shown(player) != lastPicture; ++turn) vintrel::AdvanceManualClock(40);
        ASSERT_EQ(Shown(player), lastPicture);
        player.StopClip();
        ASSERT_TRUE(kel_test::WaitUntil([&] { return finished; }));
        ASSERT_TRUE(saved);

        std::vector<int64_t> expected = kel_test::StreamFrameTimes(own);
        const std::vector<int64_t> nextTimes = kel_test::StreamFrameTimes(next);
        expected.insert(expected.end(), nextTimes.begin(), nextTimes.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(expected.size(), 100u);
        const QByteArray written = kel_test::ReadFile(QString::fromStdString(clip));
        std::vector<int64_t> held = kel_test::StreamFrameTimes(written);
        const std::vector<int64_t> inOrder = held;
        std::sort(held.begin(), held.end());
        EXPECT_EQ(inOrder, held) << "pictures out of their time order";
        EXPECT_EQ(held, expected);
        const kel_test::Mp4Probe probe = kel_test::ProbeMp4(clip, true, true);
        ASSERT_TRUE(probe.opened);
        EXPECT_EQ(probe.decodeErrors, 0);
        EXPECT_EQ(probe.decodedFrames, 100);
        EXPECT_NEAR(probe.firstTime, 0.0, 0.001);
        EXPECT_NEAR(probe.lastTime - probe.firstTime, 6.96, 0.041);
        std::printf("%s: pictures expected %zu, saved %zu, decoded %d\n", c.name, expected.size(), held.size(),
                    probe.decodedFrames);
        QFile::remove(QString::fromStdString(clip));
    }
}

// A window closed right after its recording stopped does not wait for its
// clip: the recording is read again (here: held back until the player has
// gone) and the clip written without the player.
TEST_F(PlayerInterfaceTest, ClipIsWrittenAfterItsPlayerWent) {
    const auto bytes = Recording("gone.rec", 2);
    struct Gate {
        std::mutex lock;
        std::condition_variable opened;
        bool open = false;
    };
    auto gate = std::make_shared<Gate>();
    const CPlayerInterface::StreamReader memory = MemoryReader({bytes});
    const CPlayerInterface::StreamReader held = [gate, memory](time_t from, time_t to, int lead,
                                                              const CPlayerInterface::StreamSink& sink) {
        {
            std::unique_lock<std::mutex> guard(gate->lock);
            gate->opened.wait(guard, [&] { return gate->open; });
        }
        return memory(from, to, lead, sink);
    };
    std::string clip;
    {
        CPlayerInterface player;
        ASSERT_TRUE(player.OpenStream(bytes.data(), 40, &m_window));
        ASSERT_TRUE(player.StartClip(1709294400, Record(3, ""), held));
        clip = player.GetClipPath();
        player.StopClip();
    }
    {
        std::lock_guard<std::mutex> guard(gate->lock);
        gate->open = true;
    }
    gate->opened.notify_all();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return QFile::exists(QString::fromStdString(clip)); }));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(clip + ".part")));
    const kel_test::Mp4Probe probe = kel_test::ProbeMp4(clip, true, true);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.decodeErrors, 0);
    EXPECT_EQ(probe.decodedFrames, 1);   // nothing was shown after its first picture
}

// The clip drive fills up while a clip of a stream is written, recorder
// stream or .mp4: what reached the disk whole is kept as an incomplete clip
// named after its first and last picture, which plays from its first
// picture, each picture one of the recording's first ones in order; the
// end tells the name kept, that the drive is full, and leaves no ".part".
TEST_F(PlayerInterfaceTest, AFullDriveKeepsWhatWasClippedAsPartial) {
    const uint32_t start = 1709294400u;
    const std::vector<uint8_t> bytes = Recording("fullclip.rec", 4, start);
    const std::string source = (kel_test::ProgramFolder() + "/fullclip.rec").toStdString();
    const kel_test::Mp4Probe whole = kel_test::ProbeMp4(source, true, true);
    ASSERT_TRUE(whole.opened);
    ASSERT_EQ(whole.decodedFrames, 100);
    // Room for about half of the clip.
    const unsigned long room = (static_cast<unsigned long>(bytes.size()) / 2) & ~4095ul;
    ASSERT_GE(room, 8192ul);
    for (const char* videoType : {"0", "1"}) {
        SCOPED_TRACE(videoType);
        CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, videoType);
        const QString base = kel_test::ProgramFolder() + "/fullclip" + videoType + "/";
        QDir().mkpath(base + "Clip");
        kel_test::ScopedMount disk = kel_test::ScopedMount::Tmpfs((base + "Clip").toStdString(), room);
        if (!disk.ok()) GTEST_SKIP() << disk.why();
        CSettingsStore::GetInstance()->SetValueText(SettingKey::ClipSavePath, base);

        const vintrel::ScopedManualClock manual(1000000);
        CPlayerInterface player;
        std::vector<ClipEnd> ends;
        ClipWholeStream(player, bytes, start, 4, &ends);
        if (HasFatalFailure()) return;
        int kept = 0;
        ExpectPartialClip(player, base + "Clip", ends, whole, videoType[0] == '0', start, true, &kept);
        std::printf("full clip drive, type %s: pictures of the clip %d, kept %d, decoded %d\n", videoType,
                    whole.decodedFrames, kept, kept);
        player.CloseStream();
    }
}

// The clip drive fails a write (EIO) while a clip of a stream is written,
// early or late, recorder stream or .mp4: what reached the drive whole is
// kept as an incomplete clip named after its first and last picture, which
// plays from its first picture, each picture the recording's own in order;
// the end tells the name kept (not a full drive) and leaves no ".part".
TEST_F(PlayerInterfaceTest, AWriteErrorKeepsWhatReachedTheDriveAsPartial) {
    const uint32_t start = 1709294400u;
    const std::vector<uint8_t> bytes = Recording("eioclip.rec", 8, start);
    const std::string source = (kel_test::ProgramFolder() + "/eioclip.rec").toStdString();
    const kel_test::Mp4Probe whole = kel_test::ProbeMp4(source, true, true);
    ASSERT_TRUE(whole.opened);
    ASSERT_EQ(whole.decodedFrames, 200);
    // The program folder's drive, a memory file system and a FAT card (the
    // last two cannot insert the container's head in front of the body).
    for (const char* drive : {"local", "memory", "fat"})
    for (const char* videoType : {"0", "1"}) {
        // The drive fails once about two seconds, or four, have reached it.
        for (const uint64_t failAt : {uint64_t(bytes.size() / 4), uint64_t(bytes.size() / 2)}) {
            SCOPED_TRACE(std::string(drive) + ", type " + videoType + ", write error at " + std::to_string(failAt));
            CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, videoType);
            const QString base =
                kel_test::ProgramFolder() + QStringLiteral("/eio_%1_%2_%3/").arg(drive, videoType).arg(failAt);
            ASSERT_TRUE(QDir().mkpath(base + "Clip"));
            const std::string clipFolder = (base + "Clip").toStdString();
            std::unique_ptr<kel_test::ScopedMount> mount;
            if (drive[0] == 'm') mount.reset(new kel_test::ScopedMount(kel_test::ScopedMount::Tmpfs(clipFolder, 64ul << 20)));
            if (drive[0] == 'f') mount.reset(new kel_test::ScopedMount(kel_test::ScopedMount::FuseFat(clipFolder, 64ul << 20)));
            if (mount && !mount->ok()) {
                std::printf("%s drive not mounted: %s\n", drive, mount->why().c_str());
                continue;
            }
            CSettingsStore::GetInstance()->SetValueText(SettingKey::ClipSavePath, base);

            const vintrel::ScopedManualClock manual(1000000);
            CPlayerInterface player;
            std::vector<ClipEnd> ends;
            ClipWholeStream(player, bytes, start, 8, &ends, [failAt] { SetOutputWriteFault(failAt, EIO); });
            SetOutputWriteFault(0, 0);
            if (HasFatalFailure()) return;
            int kept = 0;
            ExpectPartialClip(player, base + "Clip", ends, whole, videoType[0] == '0', start, false, &kept);
            // At least the second whose bytes lay before the failing one.
            EXPECT_GE(kept, 25);
            std::printf("clip write error at %llu, %s drive, type %s: pictures of the clip %d, kept %d\n",
                        static_cast<unsigned long long>(failAt), drive, videoType, whole.decodedFrames, kept);
            player.CloseStream();
        }
    }
}

// A clip whose program was ended while it was cut leaves its "<name>.part":
// the next clip of that second is named as if it were not there (no
// finished file has the name) and the leftover stays as it was; a ".part"
// whose writer still writes it keeps the name, and the clip takes the next.
TEST_F(PlayerInterfaceTest, AClipAfterAKilledClipTakesTheNameAndKeepsTheLeftover) {
    const uint32_t start = 1709294400u;
    const std::vector<uint8_t> bytes = Recording("afterkill.rec", 2, start);
    const std::string source = (kel_test::ProgramFolder() + "/afterkill.rec").toStdString();
    const kel_test::Mp4Probe whole = kel_test::ProbeMp4(source, true, true);
    ASSERT_EQ(whole.decodedFrames, 50);
    const struct {
        const char* name;
        bool writerAlive;
        const char* clipName;
    } cases[] = {
        {"killed", false, "ch03_20240301120000.mp4"},
        {"writing", true, "ch03_20240301120000 (1).mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = kel_test::ProgramFolder() + "/afterkill_" + c.name + "/";
        ASSERT_TRUE(QDir().mkpath(base + "Clip"));
        CSettingsStore::GetInstance()->SetValueText(SettingKey::ClipSavePath, base);
        const std::string leftover = (base + "Clip/ch03_20240301120000.mp4.part").toStdString();
        const QByteArray leftoverBytes(22000, 'k');
        int held = -1;
        if (c.writerAlive) {
            // Claimed by a save that is writing it now (it holds it open).
            const std::string claimed = ClaimOutputPath((base + "Clip/ch03_20240301120000.mp4").toStdString(), &held);
            ASSERT_EQ(claimed + ".part", leftover);
            ASSERT_EQ(::write(held, leftoverBytes.constData(), size_t(leftoverBytes.size())), leftoverBytes.size());
            EXPECT_EQ(GetOutputPartState(leftover), OutputPartState::Writing);
        } else {
            // Claimed and written by a program that is then killed.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const int fd = ::open(leftover.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                struct flock lock {};
                lock.l_type = F_WRLCK;
                lock.l_whence = SEEK_SET;
                if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0 ||
                    ::write(fd, leftoverBytes.constData(), size_t(leftoverBytes.size())) != leftoverBytes.size())
                    ::_exit(1);
                ::kill(::getpid(), SIGKILL);
                ::_exit(2);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            EXPECT_EQ(GetOutputPartState(leftover), OutputPartState::Abandoned);
        }
        for (const char* videoType : {"0", "1"}) {
            SCOPED_TRACE(videoType);
            CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, videoType);
            const vintrel::ScopedManualClock manual(1000000);
            CPlayerInterface player;
            std::vector<ClipEnd> ends;
            ClipWholeStream(player, bytes, start, 2, &ends);
            if (HasFatalFailure()) return;
            const QString expected = base + "Clip/" + c.clipName;
            EXPECT_EQ(ends[0].path.toStdString(), expected.toStdString());
            EXPECT_TRUE(ends[0].saved);
            const kel_test::Mp4Probe probe = kel_test::ProbeMp4(expected.toStdString(), true, videoType[0] == '0');
            ASSERT_TRUE(probe.opened);
            EXPECT_EQ(probe.decodeErrors, 0);
            EXPECT_EQ(probe.pictureHashes, whole.pictureHashes);
            std::printf("clip after a %s clip, type %s: pictures %d of %d\n", c.name, videoType,
                        probe.decodedFrames, whole.decodedFrames);
            // The leftover is as it was; nothing else is left beside the clip.
            EXPECT_EQ(kel_test::ReadFile(QString::fromStdString(leftover)), leftoverBytes);
            QStringList all = QDir(base + "Clip").entryList(QDir::Files, QDir::Name);
            all.removeAll(QStringLiteral("ch03_20240301120000.mp4.part"));
            EXPECT_EQ(all, QStringList{c.clipName}) << all.join('|').toStdString();
            player.CloseStream();
            QFile::remove(expected);
        }
        if (held >= 0) ::close(held);
    }
}

TEST_F(PlayerInterfaceTest, CaptureFailsWithoutFolderSettingOrFrame) {
    auto bytes = Recording("nocap.rec", 1);
    CPlayerInterface player;
    ASSERT_TRUE(player.OpenStream(bytes.data(), 40, &m_window));
    EXPECT_FALSE(player.Capture(Record(1, "")));  // no frame on screen yet
    CurrentCapturePage = 2;
    EXPECT_FALSE(player.StartClip(1709294400, Record(1, ""), MemoryReader({bytes})));
    CurrentCapturePage = 0;
    // A clip of a stream is cut from its recordings read again: without a
    // reader of them none starts, and no name is taken.
    EXPECT_FALSE(player.StartClip(1709294400, Record(1, "")));
    EXPECT_FALSE(player.IsClipping());
    EXPECT_FALSE(QDir(m_folder + "Clip/").exists("ch01_20240301120000.mp4.part"));
}

// A snapshot onto a disk that is full is told as failed and leaves no file
// (not an empty or short picture reported as saved); what was on the disk
// stays. With room again both kinds are saved whole.
TEST_F(PlayerInterfaceTest, ASnapshotOnAFullDiskIsToldAndLeavesNothing) {
    const QString base = kel_test::ProgramFolder() + "/fullshots/";
    QDir().mkpath(base + "Capture");
    kel_test::ScopedMount disk = kel_test::ScopedMount::Tmpfs((base + "Capture").toStdString(), 64 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    CSettingsStore::GetInstance()->SetValueText(SettingKey::CaptureSavePath, base);
    const std::string filler = disk.path() + "/filler.bin";
    {
        std::ofstream out(filler, std::ios::binary);
        const std::vector<char> block(4096, 'x');
        while (out.write(block.data(), block.size())) out.flush();
    }
    const auto sizeOf = [](const std::string& path) {
        return std::ifstream(path, std::ios::binary | std::ios::ate).tellg();
    };
    const std::streamoff fillerSize = sizeOf(filler);
    ASSERT_GT(fillerSize, 0);
    const auto entries = [&] { return QDir(QString::fromStdString(disk.path())).entryList(QDir::Files); };

    auto bytes = Recording("fullshot.rec", 3);
    std::atomic<bool> shown{false};
    CPlayerInterface player;
    player.SetShownCallback([&shown](time_t) { shown = true; });
    ASSERT_TRUE(player.OpenStream(bytes.data(), 40, &m_window));
    StartFeeding(&player, bytes, 40, bytes.size());
    ASSERT_TRUE(kel_test::WaitUntil([&] { return shown.load(); }));

    for (const char* type : {"0", "1"}) {
        CSettingsStore::GetInstance()->SetValueText(SettingKey::CaptureSaveType, type);
        EXPECT_FALSE(player.Capture(Record(2, ""))) << "playing, type " << type;
        EXPECT_EQ(entries().join(",").toStdString(), "filler.bin") << "playing, type " << type;
    }
    ASSERT_TRUE(player.Pause(true));
    for (const char* type : {"0", "1"}) {
        CSettingsStore::GetInstance()->SetValueText(SettingKey::CaptureSaveType, type);
        EXPECT_FALSE(player.Capture(Record(2, ""))) << "paused, type " << type;
        EXPECT_EQ(entries().join(",").toStdString(), "filler.bin") << "paused, type " << type;
    }
    EXPECT_EQ(sizeOf(filler), fillerSize);

    // Room again: the paused picture, then the next one drawn, saved whole.
    ASSERT_EQ(::unlink(filler.c_str()), 0);
    CSettingsStore::GetInstance()->SetValueText(SettingKey::CaptureSaveType, "0");
    ASSERT_TRUE(player.Capture(Record(2, "")));
    EXPECT_EQ(QImage(QString::fromStdString(player.GetCapturePath())).size(), QSize(320, 240));
    ASSERT_TRUE(player.Resume());
    ASSERT_TRUE(player.Capture(Record(2, "")));
    EXPECT_FALSE(QImage(QString::fromStdString(player.GetCapturePath())).isNull()) << player.GetCapturePath();
    if (m_feeder.joinable()) m_feeder.join();
    player.CloseStream();
}

// A snapshot while playing is the next picture drawn; where none is drawn
// within its wait (a machine too busy, a stream at a standstill: here the
// hand-turned clock stands), it is the picture on screen.
TEST_F(PlayerInterfaceTest, ASnapshotWhileNothingIsDrawnTakesThePictureOnScreen) {
    const vintrel::ScopedManualClock manual(1000000);
    auto bytes = Recording("standstill.rec", 2);
    CPlayerInterface player;
    ASSERT_TRUE(player.OpenStream(bytes.data(), 40, &m_window));
    StartFeeding(&player, bytes, 40, bytes.size());
    m_feeder.join();
    for (int turn = 0; turn < 200 && Shown(player) < 0; ++turn) vintrel::AdvanceManualClock(40);
    const int64_t shown = Shown(player);
    ASSERT_GE(shown, 0);
    for (const char* type : {"0", "1"}) {
        SCOPED_TRACE(type);
        CSettingsStore::GetInstance()->SetValueText(SettingKey::CaptureSaveType, type);
        ASSERT_TRUE(player.Capture(Record(2, "")));
        EXPECT_EQ(Shown(player), shown);
        EXPECT_EQ(QImage(QString::fromStdString(player.GetCapturePath())).size(), QSize(320, 240));
    }
    player.CloseStream();
}

TEST_F(PlayerInterfaceTest, BlockedInputGivesUpWhenAsked) {
    auto bytes = Recording("full.rec", 4);
    CPlayerInterface player;
    ASSERT_TRUE(player.OpenStream(bytes.data(), 40, &m_window));
    ASSERT_TRUE(player.Pause(true));
    ASSERT_EQ(player.InputData(bytes.data() + 40, static_cast<uint32_t>(bytes.size() - 40)),
              CPlayerInterface::InputAccepted);
    std::atomic<int> result{-1};
    std::atomic<int> accepted{0};
    const uint32_t kBlock = 512 * 1024;
    ASSERT_NE(Ostrum_GetLastError(player.GetPort()), static_cast<uint32_t>(OSTRUM_ERR_BUF_FULL));
    std::thread t([&] {
        std::vector<uint8_t> block(kBlock, 0);
        for (int i = 0; i < 16; ++i) {
            int r = player.InputData(block.data(), kBlock);
            if (r != CPlayerInterface::InputAccepted) {
                result = r;
                return;
            }
            ++accepted;
        }
        result = 100;  // never blocked
    });
    // Paused, the player takes no more than its buffer holds: the input
    // blocks once the player has refused a block as the buffer is full.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (result == -1 && Ostrum_GetLastError(player.GetPort()) != static_cast<uint32_t>(OSTRUM_ERR_BUF_FULL) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(result.load(), -1);   // still waiting for room
    player.SetStopInput(true);
    t.join();
    EXPECT_EQ(result.load(), CPlayerInterface::InputGivenUp);
    EXPECT_LT(accepted.load(), 16);
}

// A held player takes nothing: its blocked feeder sleeps until a control or
// room in the player wakes it, and offers the block once for each wake.
TEST_F(PlayerInterfaceTest, BlockedInputSleepsUntilRoomOrControl) {
    auto bytes = Recording("held.rec", 1);
    CPlayerInterface player;
    ASSERT_TRUE(player.OpenStream(bytes.data(), 40, &m_window));
    ASSERT_TRUE(player.Pause(true));
    ASSERT_EQ(player.InputData(bytes.data() + 40, static_cast<uint32_t>(bytes.size() - 40)),
              CPlayerInterface::InputAccepted);
    const uint32_t kBlock = 512 * 1024;
    const int kBlocks = 8;   // 4 MiB, twice the player's buffer
    std::atomic<int> accepted{0};
    std::atomic<int> result{-1};
    std::thread feeder([&] {
        std::vector<uint8_t> block(kBlock, 0);
        for (int i = 0; i < kBlocks; ++i) {
            const int r = player.InputData(block.data(), kBlock);
            if (r != CPlayerInterface::InputAccepted) {
                result = r;
                return;
            }
            ++accepted;
        }
        result = CPlayerInterface::InputAccepted;
    });
    struct Ending {   // a feeder still blocked when an assertion fails gives up
        CPlayerInterface& player;
        std::thread& feeder;
        ~Ending() {
            player.SetStopInput(true);
            if (feeder.joinable()) feeder.join();
        }
    } ending{player, feeder};
    auto waitFor = [](const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    // Full and held: the feeder waits with nothing to wake it, not on a timer.
    ASSERT_TRUE(waitFor([&] { return player.InputWaitsUntilTold(); }));
    EXPECT_EQ(result.load(), -1);
    const uint64_t offers = player.InputOffers();
    const int taken = accepted.load();
    EXPECT_LT(taken, kBlocks);

    // A control that leaves the player held: the feeder offers again and,
    // refused, sleeps again. (How many offers that takes depends on how far
    // the held player's decoder had got with what it holds, so only "at
    // least one" is a fact at any speed.)
    ASSERT_TRUE(player.Pause(true));
    ASSERT_TRUE(waitFor([&] { return player.InputWaitsUntilTold() && player.InputOffers() > offers; }));
    EXPECT_LT(accepted.load(), kBlocks);
    EXPECT_GE(accepted.load(), taken);
    EXPECT_TRUE(player.IsPaused());

    // Playing again, the player takes the bytes and tells the feeder of
    // room each time until every block is in.
    ASSERT_TRUE(player.Resume());
    ASSERT_TRUE(waitFor([&] { return result.load() != -1; }));
    EXPECT_EQ(result.load(), CPlayerInterface::InputAccepted);
    EXPECT_EQ(accepted.load(), kBlocks);
}

TEST_F(PlayerInterfaceTest, TakingTheSoundClearsTheOtherPlayersFlag) {
    auto bytes = Recording("sound.rec", 1);
    CPlayerInterface a, b;
    ASSERT_TRUE(a.OpenStream(bytes.data(), 40, nullptr));
    ASSERT_TRUE(b.OpenStream(bytes.data(), 40, nullptr));
    EXPECT_EQ(a.GetVolume(), 65535);
    EXPECT_TRUE(a.PlaySound());
    EXPECT_TRUE(a.IsSoundOn());
    EXPECT_EQ(a.GetVolume(), 32767);
    EXPECT_TRUE(b.PlaySound());
    EXPECT_TRUE(b.IsSoundOn());
    EXPECT_FALSE(a.IsSoundOn());
    EXPECT_FALSE(a.SetVolume(100));
    EXPECT_TRUE(b.SetVolume(100));
    EXPECT_EQ(b.GetVolume(), 100);
    EXPECT_TRUE(b.StopSound());
    EXPECT_FALSE(b.IsSoundOn());
}

namespace {

// A recording converted to .mp4 by the output file writer, as a download
// with the .mp4 setting saves it.
std::string Converted(const char* name, const std::vector<uint8_t>& bytes) {
    const std::string path = (kel_test::ProgramFolder() + "/" + name).toStdString();
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, "1");
    CStreamFileWriter w;
    bool ok = w.Open(path, false);
    for (size_t at = 0; ok && at < bytes.size();) {
        const uint32_t n = static_cast<uint32_t>(at == 0 ? 40 : std::min<size_t>(8192, bytes.size() - at));
        ok = w.Write(bytes.data() + at, n) == n;
        at += n;
    }
    ok = w.Close() && ok;
    CSettingsStore::GetInstance()->SetValueText(SettingKey::DownloadVideoType, "0");
    EXPECT_TRUE(ok);
    return path;
}

}  // namespace

// A converted file played by the library: the clip runs from the key frame
// of the first frame shown to the last one shown, is cut on a thread of its
// own (its end arrives through the event loop), and is an .mp4 file as the
// converter writes them, each picture at its recorder time.
TEST_F(PlayerInterfaceTest, ClipOfAPlayedConvertedFile) {
    const uint32_t start = 1709294400u;   // 12:00:00, key frames every second
    const std::string source = Converted("played.mp4", Recording("played.rec", 6, start));
    CPlayerInterface player;
    std::vector<std::pair<QString, bool>> finished;
    QObject::connect(&player, &CPlayerInterface::signalClipFinished, &player,
                     [&](QString path, bool saved) { finished.emplace_back(path, saved); });
    ASSERT_TRUE(player.OpenFile(source, &m_window, -1));
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Shown(player) >= int64_t(start) * 1000 + 1300; }));
    ASSERT_TRUE(player.Pause(true));   // the frame on screen stays
    const int64_t first = Shown(player);
    ASSERT_TRUE(player.StartClip(-1, Record(3, "")));
    EXPECT_TRUE(player.IsClipping());
    const std::string clip = player.GetClipPath();
    const std::string name = "Clip/ch03_" + TimeToString(static_cast<time_t>(first / 1000)) + ".mp4";
    EXPECT_TRUE(QString::fromStdString(clip).endsWith(QString::fromStdString(name))) << clip;

    ASSERT_TRUE(player.Resume());
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Shown(player) >= first + 2000; }));
    ASSERT_TRUE(player.Pause(true));
    const int64_t last = Shown(player);
    player.StopClip();
    EXPECT_FALSE(player.IsClipping());
    EXPECT_EQ(player.GetLastClipPath(), clip);
    // The clip is cut on its own thread: its end comes through the event
    // loop, which has not run since.
    EXPECT_TRUE(finished.empty());
    ASSERT_TRUE(kel_test::WaitUntil([&] { return !finished.empty(); }));
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].first, QString::fromStdString(clip));
    EXPECT_TRUE(finished[0].second);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(clip + ".part")));

    const int64_t key = first / 1000 * 1000;   // the key frame the first frame shown was decoded from
    const kel_test::Mp4Probe probe = kel_test::ProbeMp4(clip, true);
    ASSERT_TRUE(probe.opened);
    EXPECT_NE(probe.format.find("mp4"), std::string::npos);
    EXPECT_EQ(probe.logErrors, 0);
    EXPECT_EQ(probe.decodeErrors, 0);
    const int pictures = static_cast<int>((last - key) / 40 + 1);
    EXPECT_EQ(probe.videoPackets, pictures);
    EXPECT_EQ(probe.decodedFrames, pictures);   // from its first picture on
    EXPECT_EQ(probe.creationTime, QDateTime::fromMSecsSinceEpoch(key, Qt::UTC)
                                      .toString("yyyy-MM-ddThh:mm:ss.000000Z").toStdString());
    EXPECT_NEAR(probe.firstTime, 0.0, 0.001);
    EXPECT_NEAR(probe.lastTime, (last - key) / 1000.0, 0.001);
    EXPECT_NEAR(probe.duration, (last - key + 40) / 1000.0, 0.001);   // what was shown, and its key frame's lead
}

// A clip never replaces a file: one started in the same second as an
// earlier one, of a stream or of a file, is written beside it.
TEST_F(PlayerInterfaceTest, ClipsOfOneSecondKeepEachOther) {
    const uint32_t start = 1709294400u;
    const auto bytes = Recording("twice.rec", 2, start);
    const std::string source = Converted("twice.mp4", bytes);
    const std::string folder = (m_folder + "Clip/").toStdString();
    QDir(QString::fromStdString(folder)).removeRecursively();
    struct Case {
        bool fromFile;
        std::vector<std::string> names;   // of the clips started one after the other
    } cases[] = {
        {false, {"ch03_20240301120000.mp4", "ch03_20240301120000 (1).mp4"}},
        {true, {"ch03_20240301120000 (2).mp4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromFile ? "file" : "stream");
        CPlayerInterface player;
        size_t ended = 0;
        QObject::connect(&player, &CPlayerInterface::signalClipFinished, &player, [&](QString, bool) { ++ended; });
        if (c.fromFile) {
            ASSERT_TRUE(player.OpenFile(source, &m_window, -1));
            ASSERT_TRUE(kel_test::WaitUntil([&] { return Shown(player) >= 0; }));
        } else {
            ASSERT_TRUE(player.OpenStream(bytes.data(), 40, &m_window));
        }
        for (const std::string& name : c.names) {
            ASSERT_TRUE(player.StartClip(start, Record(3, ""), MemoryReader({bytes})));
            EXPECT_EQ(player.GetClipPath(), folder + name);
            player.StopClip();
        }
        ASSERT_TRUE(kel_test::WaitUntil([&] { return ended == c.names.size(); }));
    }
    // Each is there with its own contents: the picture at 12:00:00 (the
    // stream's clips showed nothing after it).
    for (const char* name : {"ch03_20240301120000.mp4", "ch03_20240301120000 (1).mp4", "ch03_20240301120000 (2).mp4"}) {
        SCOPED_TRACE(name);
        const bool mp4 = std::string(name).find("(2)") != std::string::npos;
        const kel_test::Mp4Probe probe = kel_test::ProbeMp4(folder + name, true, !mp4);
        ASSERT_TRUE(probe.opened);
        EXPECT_EQ(probe.decodeErrors, 0);
        EXPECT_EQ(probe.decodedFrames, probe.videoPackets);
        EXPECT_GE(probe.decodedFrames, 1);
        if (!mp4) {
            EXPECT_EQ(probe.decodedFrames, 1);
        }
    }
}
