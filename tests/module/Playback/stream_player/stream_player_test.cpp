// SPDX-License-Identifier: GPL-3.0-or-later
#include "Playback/StreamPlayer.h"

#include "kel_test/short_recordings.h"
#include "kel_test/test_support.h"
#include "module/Playback/stream_frame_times.h"
#include "recmedia/encoder.h"
#include "recstream/recstream.h"
#include "vintrel/test_hooks.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using APT_QMR::CSingleFile;
using APT_QMR::CStreamPlayer;
using APT_QMR::PlayWindow;

using kel_test::Civil;

// Three recordings of one channel: [T, T+3), [T+3, T+6) and, after a gap,
// [T+10, T+13).
const uint32_t T = Civil(2024, 3, 1, 8, 0, 0);
struct Span {
    uint32_t start, seconds;
};
const Span kSpans[3] = {{T, 3}, {T + 3, 3}, {T + 10, 3}};

std::string Folder() { return kel_test::ProgramFolder().toStdString() + "/local"; }

// What the player really shows: the time of every frame, reported by the
// player on its decode thread, with the file index and the speed step in
// force when the frame was shown.
class ShownFrames {
public:
    struct Frame {
        time_t time;
        int index;
        int speed;
        int64_t ms;   // recorder milliseconds
    };
    explicit ShownFrames(CStreamPlayer& player) : m_player(player) {
        player.GetPlayer()->SetShownCallback([this](time_t t) {
            Frame frame{t, m_player.GetCurrentIndex(), m_player.GetPlayer()->GetSpeed(), m_player.GetPlayer()->GetShownMs()};
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(frame);
        });
    }
    ~ShownFrames() { m_player.GetPlayer()->SetShownCallback(nullptr); }
    std::vector<Frame> Frames() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames.size();
    }
    // Frames shown from the `from`-th on.
    std::vector<time_t> TimesFrom(size_t from) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<time_t> times;
        for (size_t i = from; i < m_frames.size(); ++i) times.push_back(m_frames[i].time);
        return times;
    }
    // The times of the frames from the `from`-th to before the `to`-th (the
    // last one for SIZE_MAX) that precede `target`, leaving out those of the
    // stream that played before (they go on from the last frame shown before
    // the `from`-th); empty when there are none.
    std::string Before(size_t from, size_t to, time_t target) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const time_t previous = from > 0 && from <= m_frames.size() ? m_frames[from - 1].time : target;
        std::string early;
        for (size_t i = from; i < std::min(to, m_frames.size()); ++i)
            if (m_frames[i].time < target && m_frames[i].time < previous) early += std::to_string(m_frames[i].time) + " ";
        return early;
    }
    // The time of the first frame shown of each entry of the list.
    std::map<int, time_t> FirstOfEach() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::map<int, time_t> first;
        for (const Frame& f : m_frames) first.emplace(f.index, f.time);
        return first;
    }
    // Frames whose time is earlier than the one shown before them.
    std::string Backwards() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string back;
        for (size_t i = 1; i < m_frames.size(); ++i)
            if (m_frames[i].time < m_frames[i - 1].time)
                back += std::to_string(m_frames[i - 1].time - T) + "->" + std::to_string(m_frames[i].time - T) + " ";
        return back;
    }
    // Waits until a frame from the `from`-th on shows a time in [lo, hi).
    bool WaitForTimeIn(size_t from, time_t lo, time_t hi) {
        return kel_test::WaitUntil([&] {
            for (time_t t : TimesFrom(from))
                if (t >= lo && t < hi) return true;
            return false;
        });
    }

private:
    CStreamPlayer& m_player;
    std::mutex m_mutex;
    std::vector<Frame> m_frames;
};

// Plays the list to its end on the clock turned by hand (a
// vintrel::ScopedManualClock must be in place). The clock moves on, 10 ms at
// a time, only while the window holds a decoded picture not yet shown:
// whatever else is still on its way (read and handed on by the player's own
// threads, decoded by its decoder, or the last picture of a recording read
// whole) comes without it, however slowly a loaded machine brings it, so no
// picture is found behind the clock and passed over (as a window more than
// a second behind passes over to a key frame): every moment is shown. A
// player that needed the clock to move with nothing to show would wait here
// for ever; one that stops before the end of its list (a recording that
// could not be opened or read) ends the wait at once, with its state.
bool PlayOutByHand(CStreamPlayer& player) {
    bool stopped = false;
    const bool ended = kel_test::WaitUntil([&] {
        if (player.IsEndOfList()) return true;
        // The pump has given up: no current file and a failure's state
        // (at the end of the list the state stays that of a player).
        if (player.GetCurrentIndex() == -1 && player.GetState() != CStreamPlayer::StatePlaying) {
            stopped = !player.IsEndOfList();
            return true;
        }
        const int port = player.GetPlayer()->GetPort();
        if (port >= 0 && Ostrum_GetBufferValue(port, OSTRUM_BUF_VIDEO) > 0) vintrel::AdvanceManualClock(10);
        return player.IsEndOfList();
    });
    if (stopped) {
        ADD_FAILURE() << "the player stopped before the end of its list, state " << player.GetState();
        return false;
    }
    if (!ended) {
        const int port = player.GetPlayer()->GetPort();
        ADD_FAILURE() << "the list was not played out: entry " << player.GetCurrentIndex() << ", frames left "
                      << (port >= 0 ? Ostrum_GetBufferValue(port, OSTRUM_BUF_FRAMES_LEFT) : 0) << ", source bytes "
                      << (port >= 0 ? Ostrum_GetBufferValue(port, OSTRUM_BUF_SOURCE) : 0) << ", last picture "
                      << player.GetPlayer()->GetShownMs();
    }
    return ended;
}

// Breaks the recording at `path` off before its first video pack whose clock
// (90 kHz from the recording's start) is at `pts` or later; the number of
// bytes kept, 0 when no such pack was found or the file could not be
// written.
size_t BreakOffAt(const std::string& path, uint64_t pts) {
    QByteArray bytes = kel_test::ReadFile(QString::fromStdString(path));
    recstream::StreamHeader header;
    if (!recstream::ParseHeader(bytes.constData(), static_cast<size_t>(bytes.size()), &header)) return 0;
    recstream::PacketScanner scanner(header.startTime, false);
    scanner.Feed(bytes.constData() + 40, static_cast<size_t>(bytes.size()) - 40);
    scanner.Finish();
    recstream::Packet packet;
    size_t cut = 0;
    while (cut == 0 && scanner.Next(&packet)) {
        for (const recstream::Pes& pes : packet.pes)
            if (pes.streamId == recstream::kStreamVideo && pes.hasPts && pes.pts >= pts) cut = 40 + packet.offset;
    }
    if (cut <= 40) return 0;
    bytes.truncate(static_cast<int>(cut));
    return kel_test::WriteFile(QString::fromStdString(path), bytes) ? cut : 0;
}

// Pictures not later than the one shown before them, as "before->after "
// in milliseconds from T; empty when every picture follows the one before.
template <typename Frames>
std::string NotAfter(const Frames& frames) {
    std::string out;
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].ms <= frames[i - 1].ms)
            out += std::to_string(frames[i - 1].ms - int64_t(T) * 1000) + "->" +
                   std::to_string(frames[i].ms - int64_t(T) * 1000) + " ";
    return out;
}

class StreamPlayerTest : public ::testing::TestWithParam<bool> {
protected:
    // A small recording of channel 1 over `span`.
    static ::testing::AssertionResult Encode(const Span& span, uint32_t seed, const std::string& path) {
        return kel_test::Encode(Recording(span, seed, path));
    }
    static kel_test::ShortRecording Recording(const Span& span, uint32_t seed, const std::string& path) {
        kel_test::ShortRecording rec;
        rec.start = span.start;
        rec.seconds = span.seconds;
        rec.seed = seed;
        rec.path = path;
        return rec;
    }

    // Each test has a fresh program folder, so the recordings are made per test.
    void SetUp() override {
        kel_test::WriteFile(QString::fromStdString(Folder() + "/.keep"), QByteArray());
        for (int i = 0; i < 3; ++i) {
            char name[128];
            std::snprintf(name, sizeof(name), "/ch01_%u_%u.mp4", kSpans[i].start, kSpans[i].start + kSpans[i].seconds);
            paths[i] = Folder() + name;
            ASSERT_TRUE(Encode(kSpans[i], static_cast<uint32_t>(i + 1), paths[i]));
        }
        window.resize(320, 240);
        window.show();
        // As the search lists them: the seconds of the first and the last picture.
        for (int i = 0; i < 3; ++i)
            files[i] = kel_test::ListedFile(Recording(kSpans[i], static_cast<uint32_t>(i + 1), paths[i]), Folder(), 0);
    }

    // Window, list and route; the caller's records are freed right away: the
    // player keeps copies.
    void Prepare(CStreamPlayer& player, std::vector<CSingleFile*> list) {
        ASSERT_TRUE(player.SetWindow(new PlayWindow{&window, 1}));
        std::vector<std::unique_ptr<CSingleFile>> copies;
        for (auto& f : list) {
            if (!f) continue;
            copies.emplace_back(new CSingleFile(*f));
            f = copies.back().get();
        }
        ASSERT_TRUE(player.SetFileList(list));
        copies.clear();
        player.SetDiskKind(GetParam());
    }

    std::vector<CSingleFile*> All() { return {files[0].get(), files[1].get(), files[2].get()}; }

    std::string paths[3];
    QWidget window;
    std::unique_ptr<CSingleFile> files[3];
};

// From the start of the list to its end, across a null entry and a gap,
// at four times normal speed on the real clock. A window that falls behind
// passes over pictures up to a key frame, so only what holds at any speed is
// asserted: the time never goes back, each file begins with its own first
// picture (a recording taken up is shown from its start), and the last
// picture shown is one of the last file.
TEST_P(StreamPlayerTest, PlaysTheListFileAfterFile) {
    CStreamPlayer player;
    Prepare(player, {files[0].get(), nullptr, files[1].get(), files[2].get()});
    ShownFrames shown(player);
    ASSERT_TRUE(player.StartPlayByTime(0));
    EXPECT_EQ(player.GetState(), CStreamPlayer::StatePlaying);
    EXPECT_EQ(player.GetCurrentIndex(), 0);
    EXPECT_EQ(player.SetSpeed(2), 2);
    EXPECT_EQ(player.GetSpeed(), 2);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return player.IsEndOfList(); }));

    const std::vector<ShownFrames::Frame> frames = shown.Frames();
    ASSERT_FALSE(frames.empty());
    for (const ShownFrames::Frame& f : frames) {
        if (f.index == 3) {
            EXPECT_EQ(f.speed, 2);   // the speed step survives the change of file
        }
    }
    EXPECT_EQ(shown.Backwards(), "");
    EXPECT_EQ(shown.FirstOfEach(), (std::map<int, time_t>{{0, T}, {2, T + 3}, {3, T + 10}}));
    EXPECT_GE(frames.back().time, static_cast<time_t>(T + 10));
    EXPECT_LT(frames.back().time, static_cast<time_t>(T + 13));

    EXPECT_EQ(player.GetCurrentIndex(), -1);
    EXPECT_EQ(player.GetPlayedTime(), -1);
    EXPECT_EQ(player.GetSpeed(), 0);
    player.Stop();
}

// Starts inside the second file, then seeks back into the first. Nothing
// that precedes the asked time is ever shown.
TEST_P(StreamPlayerTest, StartsInsideAFileAndSeeksBack) {
    CStreamPlayer player;
    Prepare(player, All());
    ShownFrames shown(player);
    ASSERT_TRUE(player.StartPlayByTime(T + 4));
    EXPECT_EQ(player.GetCurrentIndex(), 1);
    EXPECT_TRUE(player.IsTimeInFile());
    ASSERT_TRUE(kel_test::WaitUntil([&] { return shown.Count() > 0; }));
    const time_t first = shown.TimesFrom(0).front();
    EXPECT_GE(first, static_cast<time_t>(T + 4));
    EXPECT_LE(first, static_cast<time_t>(T + 5));
    EXPECT_FALSE(player.SetWindow(new PlayWindow{&window, 1}));
    EXPECT_FALSE(player.SetFileList(All()));

    const size_t beforeSeek = shown.Count();
    ASSERT_TRUE(player.SeekTo(T + 1));
    EXPECT_EQ(player.GetCurrentIndex(), 0);
    ASSERT_TRUE(shown.WaitForTimeIn(beforeSeek, T, T + 3));
    EXPECT_FALSE(player.SeekTo(-1));

    player.Stop();
    EXPECT_EQ(player.GetCurrentIndex(), -1);
    EXPECT_EQ(player.GetPlayedTime(), -1);
    EXPECT_FALSE(player.SeekTo(T + 1));
    EXPECT_EQ(shown.Before(0, beforeSeek, T + 4), "");
    EXPECT_EQ(shown.Before(beforeSeek, SIZE_MAX, T + 1), "");
}

// Records give whole seconds, both ends included: a recording's last second
// is reachable by time. Seeks to the last second of a recording (the one
// before the next recording's first, and the last of the list) show a
// picture of that second from that recording; a seek to the second after
// it goes on in the next recording, never back in the earlier one.
TEST_P(StreamPlayerTest, SeeksToARecordingsLastSecondShowIt) {
    CStreamPlayer player;
    Prepare(player, {files[0].get(), nullptr, files[1].get(), files[2].get()});
    ShownFrames shown(player);
    ASSERT_TRUE(player.StartPlayByTime(T + 2));   // the first recording's last second
    EXPECT_EQ(player.GetCurrentIndex(), 0);
    EXPECT_TRUE(player.IsTimeInFile());
    ASSERT_TRUE(shown.WaitForTimeIn(0, T + 2, T + 3));
    const struct {
        uint32_t target;
        int index;
    } seeks[] = {
        {T + 5, 2},    // the second recording's last second, before the gap
        {T + 2, 0},    // back to the first one's last second
        {T + 3, 2},    // the second after it: the next recording
        {T + 12, 3},   // the last second of the list
    };
    for (const auto& s : seeks) {
        SCOPED_TRACE(s.target - T);
        const size_t beforeSeek = shown.Count();
        ASSERT_TRUE(player.SeekTo(s.target));
        EXPECT_EQ(player.GetCurrentIndex(), s.index);
        EXPECT_TRUE(player.IsTimeInFile());
        ASSERT_TRUE(shown.WaitForTimeIn(beforeSeek, s.target, s.target + 1));
        // Nothing before the second asked for.
        EXPECT_EQ(shown.Before(beforeSeek, SIZE_MAX, s.target), "");
    }
    player.Stop();
}

// The speed read back is the player's, also when it did not take the one
// asked for (here: its port no longer plays).
TEST_P(StreamPlayerTest, SpeedIsThePlayersEvenWhenRefused) {
    CStreamPlayer player;
    Prepare(player, All());
    ASSERT_TRUE(player.StartPlayByTime(T + 1));
    ASSERT_TRUE(kel_test::WaitUntil([&] { return player.GetPlayer()->IsStreamOpen(); }));
    EXPECT_EQ(player.SetSpeed(2), 2);
    EXPECT_EQ(player.GetSpeed(), 2);
    ASSERT_TRUE(Ostrum_Stop(player.GetPlayer()->GetPort()));
    EXPECT_NE(player.SetSpeed(3), 0);   // the step-by-step form's answer: 3 minus the speed reached
    EXPECT_EQ(player.GetSpeed(), 2);
    player.Stop();
    EXPECT_EQ(player.GetSpeed(), 0);
}

TEST_P(StreamPlayerTest, WhereATimeLeads) {
    CStreamPlayer player;
    Prepare(player, All());
    EXPECT_FALSE(player.StartPlayByTime(-5));
    EXPECT_EQ(player.GetCurrentIndex(), -1);
    EXPECT_EQ(player.GetState(), CStreamPlayer::StatePlaying);

    // A time in the gap starts the following file at its beginning.
    ASSERT_TRUE(player.StartPlayByTime(T + 8));
    EXPECT_EQ(player.GetCurrentIndex(), 2);
    EXPECT_FALSE(player.IsTimeInFile());
    time_t first = -1;
    ASSERT_TRUE(kel_test::WaitUntil([&] { return (first = player.GetPlayedTime()) >= static_cast<time_t>(T); }));
    EXPECT_GE(first, static_cast<time_t>(T + 10));

    // After the end of the last file: nothing to play.
    EXPECT_FALSE(player.StartPlayByTime(T + 100));
    EXPECT_EQ(player.GetState(), CStreamPlayer::StateNoFile);
    EXPECT_EQ(player.GetCurrentIndex(), -1);
}

// The next file cannot be opened: the pump ends, the player is idle with
// state 1 and the end of the list is not claimed.
TEST_P(StreamPlayerTest, NextFileThatCannotBeOpened) {
    CStreamPlayer player;
    CSingleFile missing(Folder() + "/ch01_missing.mp4", Folder(), 0, T + 3, T + 6, 0, "DVR", 1);
    Prepare(player, {files[0].get(), &missing});
    ASSERT_TRUE(player.StartPlayByTime(T + 1));
    EXPECT_EQ(player.SetSpeed(2), 2);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return player.GetCurrentIndex() == -1; }));
    EXPECT_EQ(player.GetState(), CStreamPlayer::StateOpenFailed);
    EXPECT_FALSE(player.IsEndOfList());
    EXPECT_EQ(player.GetPlayedTime(), -1);
    // Started on the missing file itself, the start fails.
    EXPECT_FALSE(player.StartPlayByTime(T + 4));
    EXPECT_EQ(player.GetCurrentIndex(), -1);
}

// Destroyed while playing: the pump, the reader and the player end cleanly.
TEST_P(StreamPlayerTest, DestroyedWhilePlaying) {
    auto player = std::make_unique<CStreamPlayer>();
    Prepare(*player, All());
    ASSERT_TRUE(player->StartPlayByTime(T + 1));
    ASSERT_TRUE(kel_test::WaitUntil([&] { return player->GetPlayedTime() >= static_cast<time_t>(T); }));
    EXPECT_TRUE(player->Pause(true));
    player.reset();
}

// A recording larger than the player's source buffer: the reader is held by
// a full buffer when the start and the seeks move it; each move still lands
// where it was asked, in both directions.
TEST_P(StreamPlayerTest, MovesInARecordingLargerThanThePlayerBuffer) {
    recmedia::RecordingSpec spec;
    spec.channel = 1;
    spec.start = T + 100;
    spec.seconds = 90;
    spec.width = 640;
    spec.height = 480;
    spec.fps = 25;
    spec.gop = 5;
    spec.seed = 9;
    spec.fastRepeat = true;   // the size matters here, not the picture
    spec.path = Folder() + "/ch01_long.mp4";
    std::string error;
    ASSERT_TRUE(recmedia::EncodeRecording(spec, &error)) << error;
    QFileInfo info(QString::fromStdString(spec.path));
    ASSERT_GT(info.size(), 3 * 1024 * 1024);  // well over the player's 2 MiB buffer
    CSingleFile longFile(spec.path, Folder(), static_cast<uint32_t>(info.size()), spec.start, spec.start + spec.seconds, 0,
                         "DVR", 1);

    CStreamPlayer player;
    Prepare(player, {&longFile});
    ShownFrames shown(player);
    // Each move lands inside the asked window, and nothing shown after it
    // precedes the asked time (but what the earlier position still shows on
    // its way out).
    auto move = [&](uint32_t from, uint32_t to, bool start) {
        const size_t before = shown.Count();
        if (start) {
            ASSERT_TRUE(player.StartPlayByTime(from));
        } else {
            ASSERT_TRUE(player.SeekTo(from));
        }
        EXPECT_TRUE(shown.WaitForTimeIn(before, from, to));
        EXPECT_EQ(shown.Before(before, SIZE_MAX, from), "");
    };
    move(spec.start + 80, spec.start + 90, true);
    move(spec.start + 5, spec.start + 20, false);
    move(spec.start + 60, spec.start + 70, false);
    player.Stop();
}

// One channel found on two disks: the second disk holds a mirror of the
// first recording and one that overlaps the second recording and the gap
// after it. Played from the start (at four times normal speed, on the real
// clock: what is asserted holds at any speed), no moment is shown twice and
// the time never goes back: the overlapping recording begins after the last
// picture the first disk's showed.
TEST_P(StreamPlayerTest, AChannelOnTwoDisksPlaysEachMomentOnce) {
    const Span second[2] = {{T, 3}, {T + 4, 4}};
    std::unique_ptr<CSingleFile> other[2];
    for (int i = 0; i < 2; ++i) {
        const std::string path = Folder() + "/disk2_ch01_" + std::to_string(i) + ".mp4";
        ASSERT_TRUE(Encode(second[i], static_cast<uint32_t>(11 + i), path));
        other[i].reset(new CSingleFile(path, Folder() + "2", 0, second[i].start,
                                       second[i].start + second[i].seconds - 1, 0, "DVR", 1));
    }
    // In time order, as the search lists a channel of two disks.
    const vintrel::ScopedManualClock manual(1000000);
    CStreamPlayer player;
    Prepare(player, {files[0].get(), other[0].get(), files[1].get(), other[1].get(), files[2].get()});
    ShownFrames shown(player);
    ASSERT_TRUE(player.StartPlayByTime(0));
    EXPECT_EQ(player.SetSpeed(2), 2);
    ASSERT_TRUE(PlayOutByHand(player));

    const std::vector<ShownFrames::Frame> frames = shown.Frames();
    ASSERT_FALSE(frames.empty());
    // The overlapping recording shows only what the first disk did not
    // show: each picture is later than the one before it. (Where the first
    // disk's recording ends before its very last picture is shown, the
    // overlapping one shows that moment, T+5.9.)
    EXPECT_EQ(shown.Backwards(), "");
    EXPECT_EQ(NotAfter(frames), "");
    // The mirror adds nothing.
    std::map<int, time_t> first = shown.FirstOfEach();
    EXPECT_TRUE(first[3] == static_cast<time_t>(T + 5) || first[3] == static_cast<time_t>(T + 6)) << first[3] - T;
    first.erase(3);
    EXPECT_EQ(first, (std::map<int, time_t>{{0, T}, {2, T + 3}, {4, T + 10}}));
    EXPECT_GE(frames.back().time, static_cast<time_t>(T + 10));
    EXPECT_LT(frames.back().time, static_cast<time_t>(T + 13));
}

// One channel on two disks whose recordings overlap by part of their
// length, listed as a search gives them (whole seconds, both ends
// included): the first holds T to T+3.9, the second T+2 to T+5.9. Played
// from the start, each frame is shown once, in time order (the second
// disk's frames of T+2 to T+3.9 are the first one's moments), and the
// second disk's moments after them are all shown.
TEST_P(StreamPlayerTest, PartlyOverlappingDisksShowEachMomentOnce) {
    const Span spans[2] = {{T, 4}, {T + 2, 4}};
    std::unique_ptr<CSingleFile> rec[2];
    for (int i = 0; i < 2; ++i) {
        const std::string path = Folder() + "/disk" + std::to_string(i + 1) + "_ch01.mp4";
        ASSERT_TRUE(Encode(spans[i], static_cast<uint32_t>(21 + i), path));
        rec[i].reset(new CSingleFile(path, Folder() + std::to_string(i + 1), 0, spans[i].start,
                                     spans[i].start + spans[i].seconds - 1, 0, "DVR", 1));
    }
    const vintrel::ScopedManualClock manual(1000000);
    CStreamPlayer player;
    Prepare(player, {rec[0].get(), rec[1].get()});
    ShownFrames shown(player);
    ASSERT_TRUE(player.StartPlayByTime(0));
    EXPECT_EQ(player.SetSpeed(2), 2);
    ASSERT_TRUE(PlayOutByHand(player));

    const std::vector<ShownFrames::Frame> frames = shown.Frames();
    ASSERT_FALSE(frames.empty());
    std::set<time_t> seconds;
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_GE(frames[i].ms, 0) << i;
        seconds.insert(frames[i].time);
    }
    EXPECT_EQ(NotAfter(frames), "");
    EXPECT_EQ(frames.front().ms, int64_t(T) * 1000);
    EXPECT_EQ(seconds, (std::set<time_t>{T, T + 1, T + 2, T + 3, T + 4, T + 5}));
}

// One channel on two disks that mirror each other (T to T+3.9), where the
// first disk's recording breaks off after T+1.9 while its record still says
// T+3: played from the start, with either disk ticked first, every second
// of the channel is shown once, in time order, the rest from the other
// disk's copy after the last frame shown.
TEST_P(StreamPlayerTest, AMirrorGoesOnWhereARecordingBreaksOff) {
    const Span span{T, 4};
    for (const bool brokenFirst : {true, false}) {
        SCOPED_TRACE(brokenFirst ? "the broken disk ticked first" : "the mirror ticked first");
        std::unique_ptr<CSingleFile> rec[2];
        for (int i = 0; i < 2; ++i) {
            const std::string path = Folder() + "/mirror" + std::to_string(i + 1) + "_ch01.mp4";
            ASSERT_TRUE(Encode(span, 41, path));
            rec[i].reset(new CSingleFile(path, Folder() + std::to_string(i + 1), 0, span.start,
                                         span.start + span.seconds - 1, 0, "DVR", 1));
        }
        // Disk 1's recording ends with the last pack before T+2 (a key
        // frame begins each second).
        ASSERT_GT(BreakOffAt(rec[0]->FileName, 2 * 90000), 0u);

        const vintrel::ScopedManualClock manual(1000000);
        CStreamPlayer player;
        Prepare(player, brokenFirst ? std::vector<CSingleFile*>{rec[0].get(), rec[1].get()}
                                    : std::vector<CSingleFile*>{rec[1].get(), rec[0].get()});
        ShownFrames shown(player);
        ASSERT_TRUE(player.StartPlayByTime(0));
        EXPECT_EQ(player.SetSpeed(2), 2);
        ASSERT_TRUE(PlayOutByHand(player));

        const std::vector<ShownFrames::Frame> frames = shown.Frames();
        ASSERT_FALSE(frames.empty());
        std::set<time_t> seconds;
        for (const ShownFrames::Frame& f : frames) seconds.insert(f.time);
        EXPECT_EQ(NotAfter(frames), "");
        EXPECT_EQ(frames.front().ms, int64_t(T) * 1000);
        EXPECT_EQ(seconds, (std::set<time_t>{T, T + 1, T + 2, T + 3}));
    }
}

// The same where the first disk's recording breaks off inside a second,
// after its picture at T+1.4 (a key frame begins each second, 10 pictures a
// second): the mirror is fed from its key frame at T+1 and shows nothing up
// to T+1.4, so every picture of the channel, T to T+3.9, is shown once, in
// time order (up to T+3.8: the list may end before its very last picture is
// shown); none waits for the mirror's key frame at T+2. On the clock turned
// by hand: no picture is passed over for lateness.
TEST_P(StreamPlayerTest, AMirrorGoesOnInsideASecondFromItsKeyFrame) {
    const Span span{T, 4};
    std::unique_ptr<CSingleFile> rec[2];
    for (int i = 0; i < 2; ++i) {
        const std::string path = Folder() + "/inside" + std::to_string(i + 1) + "_ch01.mp4";
        ASSERT_TRUE(Encode(span, 51, path));
        rec[i].reset(new CSingleFile(path, Folder() + std::to_string(i + 1), 0, span.start,
                                     span.start + span.seconds - 1, 0, "DVR", 1));
    }
    ASSERT_GT(BreakOffAt(rec[0]->FileName, 15 * 9000), 0u);
    ASSERT_EQ(kel_test::StreamFrameTimes(kel_test::ReadFile(QString::fromStdString(rec[0]->FileName))).size(), 15u);

    const vintrel::ScopedManualClock manual(2000000);
    CStreamPlayer player;
    Prepare(player, {rec[0].get(), rec[1].get()});
    ShownFrames shown(player);
    ASSERT_TRUE(player.StartPlayByTime(0));
    ASSERT_TRUE(PlayOutByHand(player));
    // (The list may end before its very last picture, T+3.9, is shown.)
    const std::vector<ShownFrames::Frame> frames = shown.Frames();
    std::string times;
    for (const ShownFrames::Frame& f : frames)
        if (f.ms < int64_t(T) * 1000 + 3900) times += std::to_string(f.ms - int64_t(T) * 1000) + " ";
    std::string expected;
    for (int ms = 0; ms < 3900; ms += 100) expected += std::to_string(ms) + " ";
    std::printf("a mirror going on inside a second: pictures expected 40, shown %zu\n", frames.size());
    EXPECT_EQ(times, expected);
    player.Stop();
}

// Pictures shown, as milliseconds from T, below `before`.
std::string ShownBelow(const std::vector<ShownFrames::Frame>& frames, int64_t before) {
    std::string out;
    for (const ShownFrames::Frame& f : frames)
        if (f.ms < int64_t(T) * 1000 + before) out += std::to_string(f.ms - int64_t(T) * 1000) + " ";
    return out;
}

// Every picture (10 a second) from `from` to before `to`, as ShownBelow gives them.
std::string PicturesFromTo(int from, int to) {
    std::string out;
    for (int ms = from; ms < to; ms += 100) out += std::to_string(ms) + " ";
    return out;
}

// Three copies of one recording (records T to T+5 each, 10 pictures a
// second): L's data break off after T+2.4, J's after T+2.0, R holds all. In
// every order the disks can be ticked in, played from the start on the
// clock turned by hand, every picture T to T+5.8 is shown once, in time
// order: where L ends the copy that holds the next picture goes on, and a
// copy that adds nothing (J, whose data end before L's) is passed by for
// the next one.
TEST_P(StreamPlayerTest, ThreeCopiesGoOnInEveryTickOrder) {
    const Span span{T, 6};
    struct Copy {
        const char* disk;
        uint64_t breakAt;   // 90 kHz from T; 0: whole
    };
    const Copy copies[3] = {{"L", 25 * 9000}, {"J", 21 * 9000}, {"R", 0}};
    std::unique_ptr<CSingleFile> rec[3];
    for (int i = 0; i < 3; ++i) {
        const std::string path = Folder() + "/" + copies[i].disk + "_ch01.mp4";
        ASSERT_TRUE(Encode(span, 71, path));
        if (copies[i].breakAt) {
            ASSERT_GT(BreakOffAt(path, copies[i].breakAt), 0u);
        }
        rec[i].reset(new CSingleFile(path, Folder() + "/" + copies[i].disk, 0, span.start,
                                     span.start + span.seconds - 1, 0, "DVR", 1));
    }
    ASSERT_EQ(kel_test::StreamFrameTimes(kel_test::ReadFile(QString::fromStdString(rec[0]->FileName))).size(), 25u);
    ASSERT_EQ(kel_test::StreamFrameTimes(kel_test::ReadFile(QString::fromStdString(rec[1]->FileName))).size(), 21u);
    int order[3] = {0, 1, 2};
    do {
        const std::string name = std::string(copies[order[0]].disk) + copies[order[1]].disk + copies[order[2]].disk;
        SCOPED_TRACE("ticked " + name);
        const vintrel::ScopedManualClock manual(1000000);
        CStreamPlayer player;
        Prepare(player, {rec[order[0]].get(), rec[order[1]].get(), rec[order[2]].get()});
        ShownFrames shown(player);
        ASSERT_TRUE(player.StartPlayByTime(0));
        ASSERT_TRUE(PlayOutByHand(player));
        const std::vector<ShownFrames::Frame> frames = shown.Frames();
        std::printf("three copies ticked %s: pictures expected 60 (T to T+5.9), shown %zu\n", name.c_str(),
                    frames.size());
        EXPECT_EQ(ShownBelow(frames, 5900), PicturesFromTo(0, 5900));
        player.Stop();
    } while (std::next_permutation(order, order + 3));
}

// Played from the start on the clock turned by hand, at normal speed and at
// four times it, across the hand-over from the first recording to the
// second: every picture of both (10 a second, T to T+5.9), the last one of
// each included, is shown once, in time order. The clock stands while no
// decoded picture waits, as for a machine that takes any time at all to
// bring the rest: the last picture of a recording read whole reaches the
// window without the clock (it is not kept until half a second of the clock
// has passed, and then shown late or, more than a second late, passed over).
TEST_P(StreamPlayerTest, EachRecordingsLastPictureComesWhileTheClockStands) {
    for (const int speed : {0, 2}) {
        SCOPED_TRACE("speed step " + std::to_string(speed));
        const vintrel::ScopedManualClock manual(1000000);
        CStreamPlayer player;
        Prepare(player, {files[0].get(), files[1].get()});
        ShownFrames shown(player);
        ASSERT_TRUE(player.StartPlayByTime(0));
        if (speed != 0) {
            EXPECT_EQ(player.SetSpeed(speed), speed);
        }
        ASSERT_TRUE(PlayOutByHand(player));
        const std::vector<ShownFrames::Frame> frames = shown.Frames();
        EXPECT_EQ(ShownBelow(frames, 6000), PicturesFromTo(0, 6000));
        EXPECT_EQ(NotAfter(frames), "");
        player.Stop();
    }
}

// A channel on two disks, X (records T to T+5, data break off after
// T+1.4) and Z (T+3 to T+8, whole), listed in time order as a search lists
// them: played from T+4, the window shows T+4 on from Z, where X has
// nothing, and goes on to Z's end.
TEST_P(StreamPlayerTest, StartsFromAnotherCopyWhereTheFirstEndsEarly) {
    const Span spans[2] = {{T, 6}, {T + 3, 6}};
    std::unique_ptr<CSingleFile> rec[2];
    for (int i = 0; i < 2; ++i) {
        const std::string path = Folder() + "/" + (i ? "Z" : "X") + "_ch01.mp4";
        ASSERT_TRUE(Encode(spans[i], 81, path));
        rec[i].reset(new CSingleFile(path, Folder() + (i ? "/Z" : "/X"), 0, spans[i].start,
                                     spans[i].start + spans[i].seconds - 1, 0, "DVR", 1));
    }
    ASSERT_GT(BreakOffAt(rec[0]->FileName, 15 * 9000), 0u);
    const vintrel::ScopedManualClock manual(1000000);
    CStreamPlayer player;
    Prepare(player, {rec[0].get(), rec[1].get()});
    ShownFrames shown(player);
    ASSERT_TRUE(player.StartPlayByTime(T + 4));
    ASSERT_TRUE(PlayOutByHand(player));
    const std::vector<ShownFrames::Frame> frames = shown.Frames();
    std::printf("started where the first copy has ended: pictures expected 50 (T+4 to T+8.9), shown %zu\n",
                frames.size());
    EXPECT_EQ(ShownBelow(frames, 8900), PicturesFromTo(4000, 8900));
    EXPECT_EQ(NotAfter(frames), "");
    player.Stop();
}

// Recorder milliseconds of every picture of a recording file.
std::set<int64_t> PictureTimes(const QByteArray& bytes) {
    const std::vector<int64_t> times = kel_test::StreamFrameTimes(bytes);
    return std::set<int64_t>(times.begin(), times.end());
}

// A recorder file used again without being cleared: past the end of the
// recording (T to T+3.9) lie the later packs of an older recording of the
// channel, their clocks going back, or lying past the recording's end. Played from the start with the next
// recording of the channel after it, on the clock turned by hand, the older
// pictures are never shown: the recording's pictures are shown in time
// order from its start, then the next recording's from its start.
TEST_P(StreamPlayerTest, OlderDataAfterARecordingsEndIsNotShown) {
    // The older packs' clocks count from the older recording's start, so
    // taken from far enough into it they read as moments past the end.
    struct Case {
        const char* name;
        Span older;    // the older recording left in the file
        int quarters;  // its packs from this many quarters of it on
    } cases[] = {
        {"clock goes back", {T - 60, 4}, 1},
        {"clock leaves the span past its end", {T - 100, 40}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Span spans[3] = {{T, 4}, c.older, {T + 5, 2}};   // the recording, the older one, the next
        std::string path[3];
        QByteArray bytes[3];
        for (int i = 0; i < 3; ++i) {
            path[i] = Folder() + "/reused" + std::to_string(i) + "_ch01.mp4";
            ASSERT_TRUE(Encode(spans[i], static_cast<uint32_t>(61 + i), path[i]));
            bytes[i] = kel_test::ReadFile(QString::fromStdString(path[i]));
        }
        const std::set<int64_t> own = PictureTimes(bytes[0]);
        const std::set<int64_t> next = PictureTimes(bytes[2]);
        ASSERT_EQ(own.size(), 40u);
        ASSERT_EQ(next.size(), 20u);
        // The older recording's packs from there on, at a pack start.
        const int from =
            bytes[1].indexOf(QByteArray("\x00\x00\x01\xBA", 4), 40 + (bytes[1].size() - 40) / 4 * c.quarters);
        ASSERT_GT(from, 40);
        ASSERT_TRUE(kel_test::WriteFile(QString::fromStdString(path[0]), bytes[0] + bytes[1].mid(from)));

        std::unique_ptr<CSingleFile> rec[2];
        rec[0].reset(
            new CSingleFile(path[0], Folder(), 0, spans[0].start, spans[0].start + spans[0].seconds - 1, 0, "DVR", 1));
        rec[1].reset(
            new CSingleFile(path[2], Folder(), 0, spans[2].start, spans[2].start + spans[2].seconds - 1, 0, "DVR", 1));
        const vintrel::ScopedManualClock manual(1000000);
        CStreamPlayer player;
        Prepare(player, {rec[0].get(), rec[1].get()});
        ShownFrames shown(player);
        ASSERT_TRUE(player.StartPlayByTime(0));
        EXPECT_EQ(player.SetSpeed(2), 2);
        ASSERT_TRUE(PlayOutByHand(player));

        const std::vector<ShownFrames::Frame> frames = shown.Frames();
        ASSERT_FALSE(frames.empty());
        std::string foreign;
        std::set<int64_t> ownShown, nextShown;
        for (size_t i = 0; i < frames.size(); ++i) {
            const std::set<int64_t>& source = frames[i].index == 0 ? own : next;
            if (!source.count(frames[i].ms))
                foreign += std::to_string(frames[i].index) + "@" + std::to_string(frames[i].ms - int64_t(T) * 1000) + " ";
            (frames[i].index == 0 ? ownShown : nextShown).insert(frames[i].ms);
        }
        std::printf("older data after the end (%s): pictures expected %zu + %zu, shown %zu + %zu\n", c.name,
                    own.size(), next.size(), ownShown.size(), nextShown.size());
        EXPECT_EQ(NotAfter(frames), "");
        EXPECT_EQ(foreign, "");
        // Each recording is shown from its first picture on without a hole,
        // into its last second. (The last pictures of a stream may still
        // wait in the player as the next one takes over.)
        const auto head = [](const std::set<int64_t>& all, size_t n) {
            return std::set<int64_t>(all.begin(), std::next(all.begin(), static_cast<long>(std::min(n, all.size()))));
        };
        EXPECT_EQ(ownShown, head(own, ownShown.size()));
        EXPECT_EQ(nextShown, head(next, nextShown.size()));
        ASSERT_FALSE(ownShown.empty());
        ASSERT_FALSE(nextShown.empty());
        EXPECT_GE(*ownShown.rbegin(), int64_t(T + 3) * 1000);
        EXPECT_GE(*nextShown.rbegin(), int64_t(T + 6) * 1000);
        EXPECT_EQ(shown.FirstOfEach(), (std::map<int, time_t>{{0, T}, {1, T + 5}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, StreamPlayerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "DirectReader" : "StorageLayer");
                         });

}  // namespace
