// SPDX-License-Identifier: GPL-3.0-or-later
// The playback grid with real recordings: splits, maximise, binding from a
// window on, play / pause / speed / frame through the control bar, played time
// reaching the time axis, snapshot and clip files, sync, seeking behind the
// busy indicator, digital zoom and the cell menu.
#include "chart/ChartLayer.h"
#include "storage/OutputFileWriter.h"
#include "Playback/PlayBackInteraction.h"
#include "PlayControlBar/PlayControlBar.h"
#include "PlaybackWindow/PlaybackControlArea.h"
#include "PlaybackWindow/PlaybackGridModel.h"
#include "PlaybackWindow/PlaybackModes.h"
#include "PlaybackWindow/PlaybackWindow.h"
#include "PlaybackWindow/SinglePlaybackWindow.h"
#include "Playback/SynPlaybackInteraction.h"
#include "PlaybackWindow/VideoCutWidget.h"
#include "PlayControlBar/VideoTimeSliderWidget.h"
#include "kel_test/scoped_mount.h"
#include "kel_test/signal_log.h"
#include "media_fixture.h"
#include "platform/fallowin/mp4_probe.h"
#include "recstream/recstream.h"
#include "vintrel/test_hooks.h"
#include "vintrel/vintrel.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QPainter>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QDropEvent>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <sys/statvfs.h>

#include <cstdio>
#include <cstring>

extern "C" int __real_statvfs(const char* path, struct statvfs* buf);
extern "C" int __wrap_statvfs(const char* path, struct statvfs* buf) {
    const int rc = __real_statvfs(path, buf);
    // A small memory file system that the 2 GiB floor lets pass: it fills
    // up while a clip is written.
    if (rc == 0 && path && std::strstr(path, "/tmpfs_small") && buf->f_bsize > 0)
        buf->f_bavail = (uint64_t(8) << 30) / buf->f_bsize;
    return rc;
}

using namespace media_fixture;
using APT_QMR::CPlayBackInteraction;

namespace {

// Six recordings, channels 1 to 6, are written once for the whole suite, and Offer never asks for
// a channel above 6; dropping all six on cell 12 is how a test makes windows run out.
const int kChannels = 6;

// Each test gets a fresh control area of 16 cells over a fresh time slider. The grid reads the
// search panel through lambdas that return the records the test offered. Every dialog the code
// under test raises is caught by the recorder instead of being shown.
class PlaybackGridTest : public ::testing::Test {
protected:
    // The recordings are written here, before any test calls RecordingFolder(0). The folder is
    // cached on first use, so a first call with 0 would make an empty folder and never encode
    // anything. The map dialog factory yields null for every bar.
    static void SetUpTestSuite() {
        RecordingFolder(kChannels);
        PlayControlBar::SetMapDialogFactory([](PlayControlBar*) { return nullptr; });
    }

    // Globals and save folders are reset for each test, because some tests change them: the
    // context menu test sets g_diskSearchMode to 1, and the full-drive and no-room tests overwrite
    // ClipSavePath.
    void SetUp() override {
        SetSaveFolders();
        g_playbackMode = 0;
        g_saveFolderMode = 0;
        g_diskSearchMode = 0;
        Build(0);
    }

    // The control area of a page: 0 playback, 1 evidence.
    void Build(int pageMode) {
        // Build can run again inside a test (the held-window test rebuilds for each page). The old
        // area's players are stopped here, before reset deletes that area.
        if (area) area->stopAll();
        area.reset(new PlaybackControlArea(nullptr, pageMode));
        area->resize(800, 600);
        // The area is replaced first, so the old slider is destroyed only after the old area that
        // used it is gone.
        slider.reset(new VideoTimeSliderWidget);
        area->setTimeSlider(slider.get());
        area->connectTimeUpdate();
        // grid and bar point into the area and are valid only until the area is next reset.
        grid = area->playbackWindow();
        bar = area->controlBar();
        // The grid learns the panel's state only through these callbacks. Each returns a copy of
        // the pointer vector panelRecords, so a later Offer changes what the next drop or double
        // click finds.
        SearchPanelAccess access;
        access.selectedFiles = [this]() { return panelRecords; };
        // The model index is ignored: locating a file always yields the whole current selection.
        access.locateFile = [this](const QModelIndex&) { return panelRecords; };
        // The search range is the whole local day of T, 00:00:00 to 23:59:59, so the 30-second
        // recordings never reach its end. Two tests swap in a range of T to T + 3 to make play end
        // early.
        access.dateTimeRange = [](QDateTime* start, QDateTime* end) {
            *start = QDateTime::fromSecsSinceEpoch(T).date().startOfDay();
            *end = QDateTime(start->date(), QTime(23, 59, 59));
            return true;
        };
        grid->setSearchAccess(access);
        // The area is shown so that visibility, geometry and grab checks see laid-out widgets.
        area->show();
    }

    // Players are stopped before the area is deleted. The panel records are freed only after the
    // area is gone, because the panel owns them and the grid works on copies.
    void TearDown() override {
        area->stopAll();
        area.reset();
        FreeRecords(panelRecords);
    }

    // A new selection replaces the old one. The old records and their file records are freed
    // first, and each new record is allocated by Record.
    void Offer(std::initializer_list<int> channels) {
        FreeRecords(panelRecords);
        for (int ch : channels) panelRecords.append(Record(ch));
    }

    // Returns null for a cell with no binding; the axis test relies on this for row 9 and the
    // close test for cell 1.
    CPlayBackInteraction* Interaction(int i) { return grid->model()->interaction(i); }
    // Null-safe: a cell counts as playing only if it has an interaction, that interaction has a
    // file open, and its state reports playing.
    bool Playing(int i) {
        CPlayBackInteraction* ia = Interaction(i);
        return ia && ia->IsFileOpen() && ia->GetState().playing;
    }
    // Returns -1 for an unbound cell. Since -1 is below T, every wait of the form Played(i) >= T
    // keeps waiting rather than passing on an empty cell.
    time_t Played(int i) { return Interaction(i) ? Interaction(i)->GetPlayedTime() : -1; }
    // Looks the button up by object name among the bar's children, so a renamed button makes the
    // later dereference crash rather than fail an expectation.
    QToolButton* BarButton(const char* name) { return bar->findChild<QToolButton*>(name); }

    // Declared first, so the recorder is constructed before the area and destroyed after it, and
    // dialogs raised while the area is torn down are still caught.
    DialogRecorder dialogs;
    std::unique_ptr<PlaybackControlArea> area;
    std::unique_ptr<VideoTimeSliderWidget> slider;
    PlaybackWindow* grid = nullptr;
    PlayControlBar* bar = nullptr;
    QVector<ChannelFiles*> panelRecords;
};

// The threads the seek started the cells' windows on, in order (a cell
// tells a started window by signalTimerStart, right after its start).
class StartThreads {
public:
    // Direct connections make the lambda run on the thread that emits signalTimerStart, which
    // records where each started window was started. Each cell is the connection's context, so a
    // deleted cell drops its connection.
    StartThreads(PlaybackWindow* grid, std::initializer_list<int> cells) {
        for (int i : cells)
            m_connections << QObject::connect(grid->cells()[i], &SinglePlaybackWindow::signalTimerStart,
                                              grid->cells()[i], [this] { m_threads << QThread::currentThread(); },
                                              Qt::DirectConnection);
    }
    // The lambdas capture this, and the object lives on a test's stack while the cells live on.
    // Disconnecting here keeps a later start from writing into a destroyed list.
    ~StartThreads() {
        for (const QMetaObject::Connection& c : m_connections) QObject::disconnect(c);
    }
    // One entry per start in emission order. A seek that restarts only window 0 yields one entry,
    // and a seek in step that restarts windows 0 and 1 yields two.
    QList<QThread*> threads() const { return m_threads; }

private:
    QList<QMetaObject::Connection> m_connections;
    QList<QThread*> m_threads;
};

// A new grid has 16 cells named pPlaybackWnd0 to pPlaybackWnd15, titled Window01 to Window16
// (index + 1, two digits), with only the first four visible. This four-cell layout reports split
// mode 1.
TEST_F(PlaybackGridTest, SixteenCellsTitledAndFourShown) {
    ASSERT_EQ(grid->cells().size(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(grid->cells()[i]->objectName(), QString("pPlaybackWnd%1").arg(i));
        EXPECT_EQ(grid->cells()[i]->titleText(), QString::asprintf("Window%02d", i + 1));
        EXPECT_EQ(grid->cells()[i]->isVisibleTo(grid), i < 4) << i;
    }
    EXPECT_EQ(grid->splitMode(), 1);
    // The grid sits above the bar without margins.
    EXPECT_EQ(grid->geometry().bottom() + 1, bar->geometry().top());
    EXPECT_EQ(grid->x(), 0);
}

TEST_F(PlaybackGridTest, CellPicturesAreAvailable) {
    // The cell's pause button must have received its icon from the resources.
    EXPECT_FALSE(grid->cells()[0]->findChild<QToolButton*>("PlayBottom_PauseBtn")->icon().isNull());
    for (const char* path : {":/Playback/preview/Images/PlayBack/Preview/eZoom.png",
                             ":/Quillmere/Images/PlayBack/Preview/CloseView.png",
                             ":/Quillmere/Images/PlayBack/Windows/record.png"})
        EXPECT_FALSE(QPixmap(path).isNull()) << path;
    // With KEL_GRAB set to a file path, three channels play from cell 0. Cell 0 is sped up once
    // cell 2 is at least 2 seconds in, and the whole area is saved as a picture. Otherwise this
    // part is skipped.
    if (qEnvironmentVariableIsSet("KEL_GRAB")) {
        Offer({1, 2, 3});
        grid->onAcceptDrop(0);
        kel_test::WaitUntil([&] { return Played(2) >= static_cast<time_t>(T) + 2; });
        grid->cells()[0]->onFast();
        area->grab().save(qEnvironmentVariable("KEL_GRAB"));
    }
}

TEST_F(PlaybackGridTest, SplitsFitAndMaximise) {
    // fitSplitToCount only ever grows the layout. From the 16-cell layout, 3 windows leave mode 3;
    // from the one-cell layout, 3 windows move to mode 1, and 10 windows move to mode 3.
    grid->sixteenScreenSplit();
    grid->fitSplitToCount(3);
    EXPECT_EQ(grid->splitMode(), 3);
    grid->oneScreenSplit();
    grid->fitSplitToCount(3);
    EXPECT_EQ(grid->splitMode(), 1);
    grid->fitSplitToCount(10);
    EXPECT_EQ(grid->splitMode(), 3);
    // A split number above the largest layout is asked for, and the grid is expected to report 4.
    grid->setSplitMode(7);
    EXPECT_EQ(grid->splitMode(), 4);

    grid->oneScreenSplit();
    // A double click maximises a cell and a second one restores it. Restoring returns to the
    // one-cell layout, mode 0, that was active before.
    grid->onSingleWindowDoubleClick(0);
    EXPECT_TRUE(grid->isMaximised());
    grid->onSingleWindowDoubleClick(0);
    EXPECT_FALSE(grid->isMaximised());
    EXPECT_EQ(grid->splitMode(), 0);

    // Maximising cell 5 of nine hides the other cells. Picking a new layout ends the maximise and
    // shows cell 0 again.
    grid->nineScreenSplit();
    grid->onSingleWindowDoubleClick(5);
    EXPECT_TRUE(grid->cells()[5]->isVisibleTo(grid));
    EXPECT_FALSE(grid->cells()[0]->isVisibleTo(grid));
    grid->fourScreenSplit();
    EXPECT_FALSE(grid->isMaximised());
    EXPECT_TRUE(grid->cells()[0]->isVisibleTo(grid));
}

TEST_F(PlaybackGridTest, EscapeIsConsumedAndLeavesFullScreen) {
    // The cell must consume Escape (sendEvent returns true) both when it has nothing to leave and
    // when it leaves full screen. Leaving full screen also clears the frameless flag that full
    // screen set.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(QCoreApplication::sendEvent(grid->cells()[0], &esc));
    EXPECT_FALSE(grid->isFullScreenMode());
    grid->onFullScreen();
    EXPECT_TRUE(grid->isFullScreenMode());
    EXPECT_TRUE(grid->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(QCoreApplication::sendEvent(grid->cells()[0], &esc));
    EXPECT_FALSE(grid->isFullScreenMode());
    EXPECT_FALSE(grid->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(PlaybackGridTest, DropPastTheLastWindowPlaysWhatFitsAndWarns) {
    // Six channels dropped on cell 12 fill only cells 12 to 15: four bindings, the 16-cell layout
    // (mode 3) to make them visible, and cell 12 selected. A single warning then lists the two
    // channels left out, with the fields the recorder captured.
    Offer({1, 2, 3, 4, 5, 6});
    grid->onAcceptDrop(12);
    for (int i = 12; i < 16; ++i) EXPECT_NE(Interaction(i), nullptr) << i;
    EXPECT_EQ(grid->model()->interactionMap().size(), 4);
    EXPECT_EQ(grid->splitMode(), 3);
    EXPECT_EQ(grid->model()->selectedIndex(), 12);
    const ziraz::DialogCall* warning = dialogs.find(ziraz::DialogKind::Warning);
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text, "Some channel not play because not enough window.");
    EXPECT_EQ(warning->number, 3000);
    EXPECT_EQ(warning->pictureType, 2);
    EXPECT_EQ(warning->icons.size(), 3);
    EXPECT_EQ(warning->size, QSize(310, 120));
    // Waiting for the first and last bound cells is enough to know that all four started.
    EXPECT_TRUE(kel_test::WaitUntil([&] { return Playing(12) && Playing(15); }));
    EXPECT_TRUE(area->isAnyWindowBusy());
    // The panel's records stay the panel's; the grid played copies.
    EXPECT_EQ(panelRecords.size(), 6);
    // stopAllWindows must report success and leave no window busy.
    EXPECT_TRUE(area->stopAllWindows());
    EXPECT_FALSE(area->isAnyWindowBusy());
}

// One channel in cell 0 is driven only through the control bar and the area's key signals. The
// test checks the bar's enabled buttons and tool tips against the window's state at each step.
TEST_F(PlaybackGridTest, ControlBarDrivesTheSelectedWindow) {
    Offer({1});
    QSignalSpy update(grid, &PlaybackWindow::signalUpdateControlBar);
    QSignalSpy vehicle(grid->cells()[0], &SinglePlaybackWindow::signalVehInfo);
    grid->onDoubleClickPlay(QModelIndex(), 0);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0); }));
    SinglePlaybackWindow* cell = grid->cells()[0];
    EXPECT_TRUE(cell->isOsdTimerActive());
    EXPECT_FALSE(update.isEmpty());

    // The played time advances, shows in the title band and reaches the axis.
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Played(0) >= static_cast<time_t>(T); }));
    // The first played time is taken only once it has reached T, so a later value 2 seconds on
    // shows real progress rather than a jump from -1.
    const time_t first = Played(0);
    EXPECT_TRUE(kel_test::WaitUntil([&] { return Played(0) >= first + 2; }));
    // The title band's time label starts out as all zeros and changes once a played time is shown.
    EXPECT_TRUE(kel_test::WaitUntil([&] { return cell->timeLabel()->text() != "0000-00-00 00:00:00"; }));
    EXPECT_TRUE(kel_test::WaitUntil([&] { return slider->currentTime() >= static_cast<time_t>(T); }));
    // The stream's vehicle data come out of the cell.
    EXPECT_TRUE(kel_test::WaitUntil([&] { return vehicle.count() > 0; }));
    // The picture shows in the cell's video area.
    EXPECT_TRUE(kel_test::WaitUntil([&] {
        // A grab of the video widget whose centre pixel is not black shows that a decoded picture
        // reached the screen.
        const QImage shown = cell->videoWidget()->grab().toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2) != QColor(Qt::black);
    }));

    // The bar shows the playing window.
    QToolButton* start = BarButton("btnStart");
    ASSERT_TRUE(start->isEnabled());
    EXPECT_EQ(start->toolTip(), "Pause");
    EXPECT_TRUE(BarButton("btnStop")->isEnabled());
    EXPECT_TRUE(BarButton("btnSync")->isEnabled());
    EXPECT_FALSE(BarButton("btnUnSync")->isEnabled());
    EXPECT_TRUE(BarButton("closeAllBtn")->isEnabled());
    EXPECT_TRUE(BarButton("pauseAllBtn")->isEnabled());

    // Pause, resume, faster, slower, one frame. Paused, the window's time
    // stops being polled once its player waits for the next control; play
    // starts it again.
    start->click();
    EXPECT_TRUE(Interaction(0)->GetState().paused);
    EXPECT_EQ(start->toolTip(), "Start");
    EXPECT_TRUE(BarButton("restoreAllBtn")->isEnabled());
    EXPECT_TRUE(kel_test::WaitUntil([&] { return !cell->isOsdTimerActive(); }));
    const QString pausedAt = cell->timeLabel()->text();
    // The label frozen at the pause must match the interaction's played second formatted in local
    // time, so the label and the player agree on the paused position.
    EXPECT_EQ(pausedAt, QDateTime::fromSecsSinceEpoch(Played(0)).toString("yyyy-MM-dd hh:mm:ss"));
    start->click();
    EXPECT_TRUE(Playing(0));
    EXPECT_TRUE(cell->isOsdTimerActive());
    // Speed steps from 0. Fast gives 1 (picture beishu_2), and two slows give -1 (beishu_1_2). The
    // key signal then steps by one like Fast, back to 0.
    BarButton("btnFast")->click();
    EXPECT_EQ(Interaction(0)->StreamPlayer().GetSpeed(), 1);
    EXPECT_EQ(bar->speedPicture(), "beishu_2.png");
    BarButton("btnSlow")->click();
    BarButton("btnSlow")->click();
    EXPECT_EQ(Interaction(0)->StreamPlayer().GetSpeed(), -1);
    EXPECT_EQ(bar->speedPicture(), "beishu_1_2.png");
    // A key relayed signal to signal works like the button.
    emit area->signalKeyFast();
    EXPECT_EQ(Interaction(0)->StreamPlayer().GetSpeed(), 0);
    // The frame button leaves play for single frames, so singleFrame is set and playing is
    // cleared. The play/pause key resumes normal play.
    BarButton("singleFrameBtn")->click();
    EXPECT_TRUE(Interaction(0)->GetState().singleFrame);
    EXPECT_FALSE(Interaction(0)->GetState().playing);
    emit area->signalKeyPlayAndPause();
    EXPECT_TRUE(Playing(0));

    // Stop closes the file, stops the OSD timer and resets the label to zeros. It also enables
    // Play All.
    BarButton("btnStop")->click();
    EXPECT_FALSE(Interaction(0)->IsFileOpen());
    EXPECT_FALSE(cell->isOsdTimerActive());
    EXPECT_EQ(cell->timeLabel()->text(), "0000-00-00 00:00:00");
    EXPECT_TRUE(BarButton("playAllBtn")->isEnabled());
    // Start again from the window's earliest recording.
    start->click();
    EXPECT_TRUE(kel_test::WaitUntil([&] { return Playing(0); }));
}

// The snapshot, announced in a SnapshotInfo notice, must exist under the capture folder. The
// clip's name, its header and its decoded frames must then agree with what was on screen.
TEST_F(PlaybackGridTest, SnapshotAndClipFilesAreWritten) {
    Offer({2});
    grid->onDoubleClickPlay(QModelIndex(), 1);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(1) && Played(1) >= static_cast<time_t>(T); }));
    SinglePlaybackWindow* cell = grid->cells()[1];

    cell->onSnapshot();
    const ziraz::DialogCall* shot = dialogs.find(ziraz::DialogKind::SnapshotInfo);
    ASSERT_NE(shot, nullptr) << (dialogs.calls.empty() ? std::string() : dialogs.calls.back().text.toStdString());
    EXPECT_TRUE(QFileInfo::exists(shot->text)) << shot->text.toStdString();
    EXPECT_TRUE(shot->text.startsWith(kel_test::ProgramFolder() + "/capture/"));

    // The clip of the recorder stream (raw): from the key frame of the frame
    // on screen at the start (one a second) to the frame on screen at the
    // stop, written once it stopped.
    const int port = Interaction(1)->StreamPlayer().GetPlayer()->GetPort();
    // Reads the port's current picture time as UTC milliseconds, or -1 if the player cannot tell.
    // Unlike Played, it resolves single frames, which is what the frame count needs.
    auto shown = [port]() -> int64_t {
        OSTRUM_FILE_TIME t{};
        if (!Ostrum_GetPlayedTime(port, &t)) return -1;
        return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC)
                   .toMSecsSinceEpoch() + t.millisecond;
    };
    QSignalSpy finished(Interaction(1), &CPlayBackInteraction::signalClipFinished);
    const int64_t before = shown();
    cell->onRecord();
    const int64_t after = shown();
    EXPECT_TRUE(dialogs.saw(ziraz::DialogKind::Information, "start recording."));
    EXPECT_TRUE(Interaction(1)->StreamPlayer().IsClipping());
    // At least 2000 ms of pictures are recorded before the pause freezes the last frame.
    ASSERT_TRUE(kel_test::WaitUntil([&] { return shown() >= after + 2000; }));
    cell->onPause();
    const int64_t last = shown();
    dialogs.calls.clear();
    cell->onRecord();
    EXPECT_FALSE(Interaction(1)->StreamPlayer().IsClipping());
    const ziraz::DialogCall* clip = dialogs.find(ziraz::DialogKind::Information);
    ASSERT_NE(clip, nullptr);
    const QString folder = kel_test::ProgramFolder() + "/clips/Clip/ch02_";
    ASSERT_TRUE(clip->text.startsWith(folder) && clip->text.endsWith(".mp4")) << clip->text.toStdString();
    // The 14 digits after ch02_ name the key frame's second. It cannot be earlier than the second
    // on screen just before recording started (before floored to whole seconds) and cannot be
    // later than the picture shown just after. For example, before = 08:00:05.700 allows a key at
    // 08:00:05.000 at the earliest.
    const int64_t key = QDateTime::fromString(clip->text.mid(folder.size(), 14), "yyyyMMddhhmmss").toMSecsSinceEpoch();
    EXPECT_GE(key, before / 1000 * 1000);
    EXPECT_LE(key, after);
    // The clip ends asynchronously, so the test waits for exactly one finished signal carrying the
    // same path and a true flag.
    ASSERT_TRUE(kel_test::WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(finished.at(0).at(0).toString(), clip->text);
    EXPECT_TRUE(finished.at(0).at(1).toBool());

    const QByteArray bytes = kel_test::ReadFile(clip->text);
    ASSERT_GT(bytes.size(), 40);
    recstream::StreamHeader header;
    ASSERT_TRUE(recstream::ParseHeader(bytes.constData(), 40, &header));
    // The raw header's start second must name the same key frame as the file name.
    EXPECT_EQ(int64_t(header.startTime) * 1000, key);   // the key frame's recorder second
    const kel_test::Mp4Probe probe = kel_test::ProbeMp4(clip->text.toStdString(), true, true);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.logErrors, 0);
    EXPECT_EQ(probe.decodeErrors, 0);
    // At 10 pictures a second, frames run every 100 ms from key to last, both ends included. A key
    // at 08:00:05.000 and a last frame at 08:00:07.300 give 2300 / 100 + 1 = 24 frames, and every
    // video packet decodes to a picture.
    EXPECT_EQ(probe.decodedFrames, static_cast<int>((last - key) / 100 + 1));
    EXPECT_EQ(probe.decodedFrames, probe.videoPackets);
    ASSERT_FALSE(probe.pictureKeys.empty());
    EXPECT_TRUE(probe.pictureKeys.front());
    EXPECT_NEAR(probe.firstTime, 0.0, 0.001);
    // Timestamps start at 0 and end at last - key, 2.3 s in that example, so the clip keeps the
    // recorder's spacing.
    EXPECT_NEAR(probe.lastTime, (last - key) / 1000.0, 0.001);
}

// The clip drive fills up while the clip of a window's clip button is
// written: what reached the disk whole is kept as an incomplete clip that
// decodes from its first picture, and the window tells its name, that it is
// incomplete and that the drive is full.
TEST_F(PlaybackGridTest, AFullDriveKeepsWhatWasClippedAndSaysSo) {
    // The small mount's path contains /tmpfs_small, so the statvfs wrapper above reports plenty of
    // free room for it. The free-space check then lets the clip start even though the mount itself
    // fills up.
    const QString small = kel_test::ProgramFolder() + "/tmpfs_small";
    QDir().mkpath(small + "/Clip");
    kel_test::ScopedMount disk = kel_test::ScopedMount::Tmpfs((small + "/Clip").toStdString(), 12 * 1024);
    // The test is skipped, with the mount's own reason, wherever the memory mount cannot be made.
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    CSettingsStore::GetInstance()->SetValueText(SettingKey::ClipSavePath, small + "/");
    Offer({2});
    grid->onDoubleClickPlay(QModelIndex(), 1);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(1) && Played(1) >= static_cast<time_t>(T); }));
    SinglePlaybackWindow* cell = grid->cells()[1];
    QSignalSpy finished(Interaction(1), &CPlayBackInteraction::signalClipFinished);
    const time_t from = Played(1);
    cell->onRecord();
    ASSERT_TRUE(Interaction(1)->StreamPlayer().IsClipping());
    // Four played seconds are recorded so that more reaches the disk than the mount holds.
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Played(1) >= from + 4; }));
    cell->onPause();
    cell->onRecord();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return finished.count() == 1; }));

    const QStringList all = QDir(small + "/Clip").entryList(QDir::Files, QDir::Name);
    // Only the kept partial file may remain in the clip folder, so no temporary file is left
    // behind.
    ASSERT_EQ(all.size(), 1) << all.join('|').toStdString();
    const QString kept = small + "/Clip/" + all[0];
    EXPECT_TRUE(all[0].startsWith("ch02_") && all[0].endsWith("_partial.mp4")) << all[0].toStdString();
    EXPECT_EQ(finished.at(0).at(0).toString(), kept);
    // The finished signal carries the kept path and two flags, both of which must be true.
    EXPECT_TRUE(finished.at(0).at(1).toBool());
    EXPECT_TRUE(finished.at(0).at(2).toBool());
    const kel_test::Mp4Probe probe = kel_test::ProbeMp4(kept.toStdString(), true, true);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.decodeErrors, 0);
    EXPECT_GT(probe.decodedFrames, 0);
    EXPECT_NEAR(probe.firstTime, 0.0, 0.001);
    std::printf("full clip drive: kept %d pictures in %s\n", probe.decodedFrames, all[0].toStdString().c_str());
    // The notice is waited for because it arrives after the finished signal. Its text joins the
    // disk-full title, the explanation and the kept path.
    ASSERT_TRUE(kel_test::WaitUntil([&] {
        return dialogs.saw(ziraz::DialogKind::Information,
                           "Disk full, incomplete file kept\nThe download is incomplete. What was saved up to its end: " +
                               kept);
    }));
}

TEST_F(PlaybackGridTest, ClipWithoutRoomIsRefused) {
    Offer({2});
    grid->onDoubleClickPlay(QModelIndex(), 0);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0); }));
    // An empty clip path is one whose free space cannot be measured. Starting a clip is then
    // refused with the 2G notice, and no clipping begins.
    CSettingsStore::GetInstance()->SetValueText(SettingKey::ClipSavePath, QString());  // cannot be measured
    grid->cells()[0]->onRecord();
    EXPECT_TRUE(dialogs.saw(ziraz::DialogKind::Information, "At least 2G disk space is need."));
    EXPECT_FALSE(Interaction(0)->StreamPlayer().IsClipping());
}

// The keys step the speed of a held window even though its Fast and Slow
// buttons are off; the port then plays on, and the window's state, the bar's
// Start button and the cell's own button say so, on both pages, for a window
// alone and for windows in step, paused or in single frames.
TEST_F(PlaybackGridTest, AKeyOnAHeldWindowPlaysAndTheScreenSaysSo) {
    // The cases cover both pages, both keys, a window alone and two windows in step, each starting
    // from a pause or from single frames. They are not every combination.
    struct Case {
        int page;
        bool right;
        bool inStep;
        bool singleFrame;
    };
    const Case cases[] = {{0, true, false, false}, {0, false, false, true}, {1, true, false, true},
                          {1, false, false, false}, {0, true, true, false}, {1, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << (c.right ? " Right" : " Left")
                                        << (c.inStep ? " in step" : " alone")
                                        << (c.singleFrame ? " single frames" : " paused"));
        // Each case rebuilds the area for its page. Build stops the previous case's players first.
        Build(c.page);
        Offer(c.inStep ? std::initializer_list<int>{1, 2} : std::initializer_list<int>{1});
        grid->onAcceptDrop(0);
        ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0) && (!c.inStep || Playing(1)); }));
        grid->model()->select(0);
        if (c.inStep) {
            BarButton("btnSync")->click();
            ASSERT_TRUE(grid->isSynchronised());
        }
        ASSERT_TRUE(kel_test::WaitUntil([&] { return Played(0) >= static_cast<time_t>(T); }));
        QToolButton* start = BarButton("btnStart");
        // A hold is made either way, and both must leave Start offering Start and Fast turned off
        // before the key is pressed.
        if (c.singleFrame) BarButton("singleFrameBtn")->click();
        else start->click();
        ASSERT_EQ(start->toolTip(), "Start");
        ASSERT_FALSE(BarButton("btnFast")->isEnabled());

        if (c.right) emit area->signalKeyFast();
        else emit area->signalKeySlow();

        // The port plays: the time on screen runs on.
        CPlayBackInteraction* ia = Interaction(0);
        EXPECT_FALSE(ia->StreamPlayer().GetPlayer()->IsPaused());
        EXPECT_FALSE(ia->StreamPlayer().GetPlayer()->IsSingleFrame());
        // The key steps the speed one way from normal: Right gives 1 and Left gives -1.
        EXPECT_EQ(ia->GetSpeed(), c.right ? 1 : -1);
        const time_t from = Played(0);
        EXPECT_TRUE(kel_test::WaitUntil([&] { return Played(0) >= from + 2; }));
        // And the screen says it plays.
        const CPlayBackInteraction::State state = ia->GetState();
        EXPECT_TRUE(state.playing);
        EXPECT_FALSE(state.paused);
        EXPECT_FALSE(state.singleFrame);
        // In step, the group as a whole, not just window 0, must leave its hold, and the second
        // window must play too.
        if (c.inStep) {
            EXPECT_TRUE(grid->model()->syncGroup()->IsPlaying());
            EXPECT_FALSE(grid->model()->syncGroup()->IsPaused());
            EXPECT_FALSE(grid->model()->syncGroup()->IsSingleFrame());
            EXPECT_TRUE(Interaction(1)->GetState().playing);
        }
        EXPECT_EQ(start->toolTip(), "Pause");
        EXPECT_TRUE(BarButton("btnFast")->isEnabled());
        EXPECT_EQ(bar->speedPicture(), c.right ? "beishu_2.png" : "beishu_1_2.png");
        EXPECT_EQ(grid->cells()[0]->findChild<QToolButton*>("PlayBottom_PauseBtn")->toolTip(), "Pause");
        // One press of Start pauses it, as the button promised.
        start->click();
        // When windows are in step, the pause may be recorded on the group rather than on the
        // window. The port itself must hold in both cases.
        EXPECT_TRUE(ia->GetState().paused || (c.inStep && grid->model()->syncGroup()->IsPaused()));
        EXPECT_TRUE(ia->StreamPlayer().GetPlayer()->IsPaused());
        EXPECT_EQ(start->toolTip(), "Start");
        // Unsync and a stop are done at the end of each case, so the next Build starts without a
        // group.
        if (c.inStep) BarButton("btnUnSync")->click();
        area->stopAll();
    }
}

TEST_F(PlaybackGridTest, SyncPlaysWindowsInStepAndFeedsTheAxis) {
    // Sync with no playing window only warns. Unsync while not in step changes nothing.
    grid->model()->select(0);
    grid->onBtnSyncClick();
    EXPECT_TRUE(dialogs.saw(ziraz::DialogKind::Warning, "Please select a playing window to sync."));
    EXPECT_FALSE(grid->isSynchronised());
    grid->onBtnUnSyncClick();  // not in step: nothing
    EXPECT_FALSE(grid->isSynchronised());

    Offer({1, 2});
    grid->onAcceptDrop(0);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0) && Playing(1); }));
    grid->model()->select(0);
    // The log counts the group's time ticks. At least two ticks must arrive before the axis is
    // read.
    kel_test::SignalLog ticks(grid->model()->syncGroup(), &APT_QMR::SynPlaybackInteraction::signalCurrentTime);
    BarButton("btnSync")->click();
    EXPECT_TRUE(grid->isSynchronised());
    EXPECT_TRUE(grid->model()->isSyncRunning());
    EXPECT_TRUE(BarButton("btnUnSync")->isEnabled());
    EXPECT_FALSE(BarButton("btnSync")->isEnabled());
    EXPECT_TRUE(kel_test::WaitUntil([&] { return ticks.count() >= 2; }));
    const time_t axis = slider->currentTime();
    EXPECT_GE(axis, static_cast<time_t>(T));

    // The group pauses and resumes from the play button.
    BarButton("btnStart")->click();
    EXPECT_FALSE(grid->model()->syncGroup()->IsPlaying());
    // Start on the bar pauses and resumes the whole group, not just the selected window.
    BarButton("btnStart")->click();
    EXPECT_TRUE(grid->model()->syncGroup()->IsPlaying());

    // A seek in step moves every window, and the group's ticks reach the
    // axis again afterwards.
    const time_t target = T + 20;
    // A seek in step restarts both windows, and both starts happen on the GUI thread.
    const StartThreads starts(grid, {0, 1});
    grid->onVideoTimeClicked(0, target);
    EXPECT_EQ(starts.threads(), QList<QThread*>({qApp->thread(), qApp->thread()}));
    EXPECT_TRUE(kel_test::WaitUntil([&] { return Played(0) >= target && Played(1) >= target; }));
    EXPECT_TRUE(kel_test::WaitUntil([&] { return slider->currentTime() >= target; }));

    // A window dropped on during play in step joins the group at its time.
    Offer({3});
    // Dropping onto cell 2 during step play keeps the grid synchronised and starts the new window
    // at or past the group's time.
    grid->onAcceptDrop(2);
    EXPECT_TRUE(grid->isSynchronised());
    EXPECT_TRUE(kel_test::WaitUntil([&] { return Playing(2) && Played(2) >= target; }));
    // Stop in step closes every window's file. Play All then starts all three again.
    grid->onBtnStopClick();  // in step: every window stops
    EXPECT_FALSE(Interaction(0)->IsFileOpen());
    EXPECT_FALSE(Interaction(2)->IsFileOpen());
    grid->onPlayAll();
    EXPECT_TRUE(kel_test::WaitUntil([&] { return Playing(0) && Playing(1) && Playing(2); }));

    BarButton("btnUnSync")->click();
    EXPECT_FALSE(grid->isSynchronised());
    EXPECT_FALSE(grid->model()->isSyncRunning());
}

// Quick clicks on the bar's Frame button: each click shows one more frame,
// in one window and in windows played in step (where a window just moved to
// the group's time shows nothing yet when the clicks begin).
TEST_F(PlaybackGridTest, QuickFrameClicksAllArrive) {
    // The same steps run once for a window alone and once for two windows in step. Each round
    // offers fresh records, and each ends with unsync and a stop so the next starts clean.
    for (const bool inStep : {false, true}) {
        SCOPED_TRACE(inStep ? "in step" : "one window");
        Offer({1, 2});
        grid->onAcceptDrop(0);
        ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0) && Playing(1); }));
        ASSERT_TRUE(kel_test::WaitUntil(
            [&] { return Played(0) >= static_cast<time_t>(T) && Played(1) >= static_cast<time_t>(T); }));
        grid->model()->select(0);
        if (inStep) {
            BarButton("btnSync")->click();
            ASSERT_TRUE(grid->isSynchronised());
        }
        // The first click leaves play for single frames, the others step.
        BarButton("singleFrameBtn")->click();
        // The played seconds are read after the first click, which only enters single frames. The
        // 25 clicks that follow are 2.5 s at 10 fps, which must move each counted window on by at
        // least 2 whole seconds.
        const time_t before[2] = {Played(0), Played(1)};
        for (int c = 0; c < 25; ++c) BarButton("singleFrameBtn")->click();   // 2.5 s at 10 fps
        EXPECT_TRUE(kel_test::WaitUntil([&] { return Played(0) >= before[0] + 2; }))
            << Played(0) << " from " << before[0];
        // Alone, only window 0 is stepped, so only its time is checked. In step, the group steps
        // window 1 too.
        if (inStep) {
            EXPECT_TRUE(kel_test::WaitUntil([&] { return Played(1) >= before[1] + 2; }))
                << Played(1) << " from " << before[1];
        }
        if (inStep) BarButton("btnUnSync")->click();
        area->stopAll();
    }
}

TEST_F(PlaybackGridTest, SoundIsOnInOneWindowOnly) {
    Offer({1, 2, 3, 4, 5, 6});
    grid->onAcceptDrop(0);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(3) && Playing(5); }));
    // Sound goes to one window at a time. Turning it on for window 5 turns it off in window 3, and
    // a cell's own voice action moves it to that cell.
    auto soundOn = [&](int i) { return Interaction(i)->StreamPlayer().GetPlayer()->IsSoundOn(); };
    grid->model()->select(3);
    grid->onVoiceStateChanged(true);
    EXPECT_TRUE(soundOn(3));
    grid->model()->select(5);
    grid->onVoiceStateChanged(true);
    EXPECT_TRUE(soundOn(5));
    EXPECT_FALSE(soundOn(3));
    grid->cells()[2]->onVoiceActionClicked();
    EXPECT_TRUE(soundOn(2));
    EXPECT_FALSE(soundOn(5));
}

TEST_F(PlaybackGridTest, ClickOnTheAxisSeeksThatWindow) {
    Offer({1, 2});
    grid->onAcceptDrop(0);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0) && Playing(1); }));
    // Window 1 is paused before the target, so the clicked row's seek can be told apart from the
    // selection: only window 0, on row 0, restarts and lands within 8 seconds after T + 20.
    grid->cells()[1]->onPause();  // holds window 1 before the target
    grid->model()->select(1);
    const time_t target = T + 20;
    const StartThreads starts(grid, {0, 1});
    grid->onVideoTimeClicked(0, target);
    EXPECT_EQ(starts.threads(), QList<QThread*>({qApp->thread()}));   // window 0 alone
    EXPECT_TRUE(kel_test::WaitUntil([&] { return Played(0) >= target && Played(0) < target + 8; }));
    EXPECT_LT(Played(1), target);
    EXPECT_TRUE(grid->cells()[0]->isOsdTimerActive());

    // A drag seeks the selected window.
    grid->onVideoTimeDrag(target);
    EXPECT_TRUE(kel_test::WaitUntil([&] { return Played(1) >= target && Played(1) < target + 8; }));

    // A row without a window binding does nothing.
    grid->onVideoTimeClicked(9, target);
    EXPECT_EQ(Interaction(9), nullptr);

    // A time with no recording: the window is told so and resets, with no
    // picture and no stale time left.
    SinglePlaybackWindow* cell = grid->cells()[0];
    dialogs.calls.clear();
    // T + 300 is far past the 30-second recording, so the window must report Cannot find file,
    // close it and clear its time label.
    grid->onVideoTimeClicked(0, T + 10 * kSeconds);
    EXPECT_TRUE(kel_test::WaitUntil([&] { return dialogs.saw(ziraz::DialogKind::Information, "Cannot find file."); }));
    EXPECT_TRUE(kel_test::WaitUntil([&] { return !cell->isOsdTimerActive(); }));
    EXPECT_FALSE(Interaction(0)->IsFileOpen());
    EXPECT_EQ(cell->timeLabel()->text(), "0000-00-00 00:00:00");
}

TEST_F(PlaybackGridTest, DigitalZoomSelectsARegion) {
    SinglePlaybackWindow* cell = grid->cells()[0];
    // Without an open file, zoom cannot be entered.
    cell->onDigitalZoom();  // no file: nothing
    EXPECT_FALSE(cell->isDigitalZoom());

    Offer({1});
    grid->onDoubleClickPlay(QModelIndex(), 0);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0); }));
    QWidget* video = cell->videoWidget();
    ASSERT_GT(video->width(), 20);

    // A release without a press changes nothing.
    QTest::mouseRelease(video, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    float region[4];
    Interaction(0)->GetDisplayRegion(region);
    EXPECT_FLOAT_EQ(region[2], 1.0f);

    cell->onDigitalZoom();
    ASSERT_TRUE(cell->isDigitalZoom());
    // The drag starts near the top-left corner and moves to twice the widget's width at half its
    // height. The selection end is kept in fractions of the widget, so x is clamped to 1.0 and y
    // is about 0.5.
    QTest::mousePress(video, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(video->width() * 2, video->height() / 2.0), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(video, &move);
    EXPECT_DOUBLE_EQ(cell->selectionEnd().x(), 1.0);  // clamped
    EXPECT_NEAR(cell->selectionEnd().y(), 0.5, 0.02);
    // The release applies the selection and clears its start to (-1, -1). The region's indices 2
    // and 3 then follow the clamped end.
    QTest::mouseRelease(video, Qt::LeftButton, Qt::NoModifier, QPoint(video->width() / 2, video->height() / 2));
    EXPECT_EQ(cell->selectionStart(), QPointF(-1, -1));
    Interaction(0)->GetDisplayRegion(region);
    EXPECT_NEAR(region[2], 1.0f, 0.02f);
    EXPECT_NEAR(region[3], 0.5f, 0.02f);

    // Leaving zoom resets the region to the whole picture: 0 at index 0 and 1 at index 3.
    cell->onDigitalZoom();  // leaving restores the whole picture
    EXPECT_FALSE(cell->isDigitalZoom());
    Interaction(0)->GetDisplayRegion(region);
    EXPECT_FLOAT_EQ(region[0], 0.0f);
    EXPECT_FLOAT_EQ(region[3], 1.0f);
}

TEST_F(PlaybackGridTest, ContextMenuEntriesFollowTheWindowState) {
    SinglePlaybackWindow* cell = grid->cells()[0];
    // An empty cell offers no menu at all.
    EXPECT_EQ(cell->buildContextMenu(), nullptr);

    Offer({1});
    grid->onDoubleClickPlay(QModelIndex(), 0);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0); }));
    cell->onStop();
    // A stopped window after a disk search enables only DownLoad and Full Screen.
    g_diskSearchMode = 1;
    QMenu* menu = cell->buildContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "SinglePlaybackWin_RightClick_Menu");
    QStringList enabled;
    for (QAction* a : menu->actions())
        if (a->isEnabled()) enabled << a->text();
    EXPECT_EQ(enabled, QStringList({"DownLoad", "Full Screen"}));

    g_diskSearchMode = 0;
    cell->onStartOrPause();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0); }));
    menu = cell->buildContextMenu();
    // After a folder search (mode 0) the menu has five actions and no DownLoad, and all five are
    // enabled while the window plays.
    ASSERT_EQ(menu->actions().size(), 5);  // no "DownLoad" after a folder search
    for (QAction* a : menu->actions()) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

    cell->onPause();
    menu = cell->buildContextMenu();
    // Paused, the record entry (third action) is turned off while the first stays on.
    EXPECT_FALSE(menu->actions()[2]->isEnabled());  // record: not while paused
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
}

TEST_F(PlaybackGridTest, ClipDialogOpensForTheSelectedWindow) {
    grid->model()->select(0);
    // With no video in the selected window, only a warning is raised and no modal dialog runs.
    grid->onVideoCut();
    EXPECT_TRUE(dialogs.saw(ziraz::DialogKind::Warning, "No video in selected window."));
    EXPECT_EQ(dialogs.find(ziraz::DialogKind::Modal), nullptr);

    Offer({3});
    grid->onAcceptDrop(0);
    VideoCutWidget* shown = nullptr;
    // The modal hook captures the dialog instead of running it. The dialog must be the grid's clip
    // dialog, preset to the record's first and last seconds (T and T + 29), with one recording
    // chosen.
    dialogs.onModal = [&](const ziraz::DialogCall& call) {
        shown = qobject_cast<VideoCutWidget*>(call.dialog);
        return 0;
    };
    grid->onVideoCut();
    ASSERT_EQ(shown, grid->clipDialog());
    EXPECT_EQ(shown->beginEdit()->dateTime().toSecsSinceEpoch(), T);
    EXPECT_EQ(shown->endEdit()->dateTime().toSecsSinceEpoch(), kLastSecond);
    EXPECT_EQ(shown->chosenRecordings().size(), 1u);
    EXPECT_EQ(shown->size(), QSize(400, 250));
}

TEST_F(PlaybackGridTest, TimeAxisShowsEachWindowsRecordingsOnce) {
    Offer({1});
    grid->onAcceptDrop(0);
    // Row 0 is read after the first drop. A drop on another cell must not add the same recordings
    // to row 0 again.
    ASSERT_NE(slider->findRow(0), nullptr);
    const int first = slider->findRow(0)->rectCount();
    EXPECT_GT(first, 0);
    Offer({2});
    grid->onAcceptDrop(1);
    EXPECT_EQ(slider->findRow(0)->rectCount(), first);
    EXPECT_GT(slider->findRow(1)->rectCount(), 0);
    // Closing a cell empties its row and unbinds it. Close All empties the remaining rows.
    grid->cells()[1]->onCloseClicked();
    EXPECT_EQ(slider->findRow(1)->rectCount(), 0);
    EXPECT_EQ(Interaction(1), nullptr);
    grid->onCloseAll();
    EXPECT_EQ(slider->findRow(0)->rectCount(), 0);
}

TEST_F(PlaybackGridTest, DownloadDialogOfACell) {
    Offer({2});
    grid->onAcceptDrop(4);
    SinglePlaybackWindow* cell = grid->cells()[4];
    grid->model()->select(0);
    QDialog* run = nullptr;
    dialogs.onModal = [&](const ziraz::DialogCall& call) {
        run = call.dialog;
        return 0;
    };
    // Asking a cell to download selects that cell (4) even though cell 0 was selected.
    cell->onDownLoad();
    EXPECT_EQ(grid->model()->selectedIndex(), 4);
    // The test is skipped when no modal dialog ran, since then there is no download dialog to
    // check.
    if (!run) GTEST_SKIP() << "the download dialog is not part of this program";
    EXPECT_TRUE(run->inherits("CPlaybackDownLoad"));
    EXPECT_EQ(run->parent(), cell);
    QDialog* first = run;
    run = nullptr;
    // The second request runs the same dialog object again, parented to the cell.
    cell->onDownLoad();  // made once, run again
    EXPECT_EQ(run, first);
    cell->closeChannel();
}

TEST_F(PlaybackGridTest, SeekWhileRecordingStartsANewClipAtTheTarget) {
    Offer({1});
    grid->onAcceptDrop(0);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0) && Played(0) >= static_cast<time_t>(T); }));
    // A seek while recording ends the current clip at once, announcing its path under the clips
    // folder. Clipping carries on from the target until the window stops.
    grid->cells()[0]->onRecord();
    ASSERT_TRUE(Interaction(0)->StreamPlayer().IsClipping());
    dialogs.calls.clear();
    grid->onVideoTimeClicked(0, T + 20);
    const ziraz::DialogCall* cut = dialogs.find(ziraz::DialogKind::Information);
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(cut->flags[0]);  // shown as a path
    EXPECT_TRUE(cut->text.startsWith(kel_test::ProgramFolder() + "/clips/")) << cut->text.toStdString();
    EXPECT_TRUE(Interaction(0)->StreamPlayer().IsClipping());
    EXPECT_TRUE(kel_test::WaitUntil([&] { return Played(0) >= static_cast<time_t>(T) + 20; }));
    grid->cells()[0]->onStop();
    EXPECT_FALSE(Interaction(0)->StreamPlayer().IsClipping());
}

TEST_F(PlaybackGridTest, PlayStopsAtTheEndOfTheSearchRange) {
    // A search range of only T to T + 3 replaces the whole-day one, so play runs into the range's
    // end within a few seconds. The cell then names itself in an end notice and closes its file.
    SearchPanelAccess access;
    access.selectedFiles = [this]() { return panelRecords; };
    access.dateTimeRange = [](QDateTime* start, QDateTime* end) {
        *start = QDateTime::fromSecsSinceEpoch(T);
        *end = QDateTime::fromSecsSinceEpoch(T + 3);
        return true;
    };
    grid->setSearchAccess(access);
    Offer({1});
    grid->onAcceptDrop(0);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0); }));
    const QString ended = "The video has reached the end: " + grid->cells()[0]->titleText();
    EXPECT_TRUE(kel_test::WaitUntil([&] { return dialogs.saw(ziraz::DialogKind::Information, ended); }));
    EXPECT_TRUE(kel_test::WaitUntil([&] { return !Interaction(0)->IsFileOpen(); }));
}

// Windows played in step that all reach the end of the search range leave
// the bar offering only what can still be done, and each of those works:
// Start plays them again in step from the beginning of what they cover, and
// Unsync leaves the step without asking for a playing window. While they
// play, Unsync is offered only with one of them picked. The players go by a
// clock turned by hand, so the windows stand where they were started.
TEST_F(PlaybackGridTest, EndOfPlayInStepOffersOnlyWhatWorks) {
    // The players follow a clock that moves only when the test moves it, so a restarted window
    // stays exactly at its starting time. This is what lets the later checks compare Played with T
    // for equality.
    const vintrel::ScopedManualClock manual(7000000);
    SearchPanelAccess access;
    access.selectedFiles = [this]() { return panelRecords; };
    access.dateTimeRange = [](QDateTime* start, QDateTime* end) {
        *start = QDateTime::fromSecsSinceEpoch(T);
        *end = QDateTime::fromSecsSinceEpoch(T + 3);
        return true;
    };
    grid->setSearchAccess(access);
    Offer({1, 2});
    grid->onAcceptDrop(0);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0) && Playing(1); }));
    grid->model()->select(0);
    BarButton("btnSync")->click();
    ASSERT_TRUE(grid->isSynchronised());
    EXPECT_TRUE(BarButton("btnUnSync")->isEnabled());
    // Unsync is offered only while one of the synchronised windows is picked. Cell 3 is outside
    // the group, and cell 1 is inside it.
    QTest::mouseClick(grid->cells()[3], Qt::LeftButton);  // a window outside the step
    EXPECT_FALSE(BarButton("btnUnSync")->isEnabled());
    QTest::mouseClick(grid->cells()[1], Qt::LeftButton);
    EXPECT_TRUE(BarButton("btnUnSync")->isEnabled());

    // The manual clock is advanced by 100 on each poll until both windows have closed their files
    // at the range's end.
    auto bothEnded = [&] {
        const bool ended =
            !Interaction(0)->IsFileOpen() && !Interaction(1)->IsFileOpen();
        if (!ended) vintrel::AdvanceManualClock(100);
        return ended;
    };
    ASSERT_TRUE(kel_test::WaitUntil(bothEnded));
    // One notice names both windows, and none without a name.
    const QString ended = "The video has reached the end: " + grid->cells()[0]->titleText() + ", " +
                          grid->cells()[1]->titleText();
    EXPECT_TRUE(dialogs.saw(ziraz::DialogKind::Information, ended));
    EXPECT_FALSE(dialogs.saw(ziraz::DialogKind::Information, "The video has reach the end."));
    QCoreApplication::processEvents();
    // After both windows have ended, only Start, Unsync and Play All stay enabled.
    struct Expect {
        const char* button;
        bool enabled;
    } expected[] = {{"btnStart", true},      {"btnStop", false},     {"singleFrameBtn", false},
                    {"btnSlow", false},      {"btnFast", false},     {"btnSync", false},
                    {"btnUnSync", true},     {"pauseAllBtn", false}, {"restoreAllBtn", false},
                    {"closeAllBtn", false},  {"playAllBtn", true}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.button);
        EXPECT_EQ(BarButton(e.button)->isEnabled(), e.enabled);
    }
    EXPECT_EQ(BarButton("btnStart")->toolTip(), "Start");

    const size_t before = dialogs.calls.size();
    // Start plays both again in step from the beginning of what they cover. Because the clock is
    // still, their played time is exactly T.
    BarButton("btnStart")->click();
    EXPECT_TRUE(Playing(0) && Playing(1));
    EXPECT_TRUE(grid->model()->syncGroup()->HasActiveWindow());
    EXPECT_TRUE(kel_test::WaitUntil([&] { return Played(0) == time_t(T) && Played(1) == time_t(T); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(BarButton("btnStart")->toolTip(), "Pause");
    EXPECT_TRUE(BarButton("btnStop")->isEnabled());

    // The same again through Play All.
    ASSERT_TRUE(kel_test::WaitUntil(bothEnded));
    // Play All, after the windows end again, must restart them in the same way.
    BarButton("playAllBtn")->click();
    EXPECT_TRUE(kel_test::WaitUntil([&] { return Played(0) == time_t(T) && Played(1) == time_t(T); }));

    ASSERT_TRUE(kel_test::WaitUntil(bothEnded));
    QCoreApplication::processEvents();
    // Unsync after the end leaves the step without needing a playing window. From the Start press
    // on, no warning may be raised and play may not fail.
    ASSERT_TRUE(BarButton("btnUnSync")->isEnabled());
    BarButton("btnUnSync")->click();
    EXPECT_FALSE(grid->isSynchronised());
    EXPECT_FALSE(grid->model()->isSyncRunning());
    EXPECT_TRUE(BarButton("btnSync")->isEnabled());
    EXPECT_FALSE(BarButton("btnUnSync")->isEnabled());
    for (size_t i = before; i < dialogs.calls.size(); ++i)
        EXPECT_NE(dialogs.calls[i].kind, ziraz::DialogKind::Warning) << dialogs.calls[i].text.toStdString();
    EXPECT_FALSE(dialogs.saw(ziraz::DialogKind::Information, "Failed to play video."));
}

TEST_F(PlaybackGridTest, DropOnACellPlaysThePanelsSelection) {
    Offer({3});
    SinglePlaybackWindow* cell = grid->cells()[2];
    QSignalSpy dropped(cell, &SinglePlaybackWindow::signalAcceptDrop);
    // Only the mime data's presence matters to the cell. The drop must emit the cell's own index
    // (2), bind it and select it.
    QMimeData mime;
    mime.setText("files");
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cell, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cell, &drop);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toInt(), 2);
    EXPECT_NE(Interaction(2), nullptr);
    EXPECT_EQ(grid->model()->selectedIndex(), 2);
}

TEST_F(PlaybackGridTest, CellButtonsAndSpeedOverTheVideo) {
    SinglePlaybackWindow* cell = grid->cells()[0];
    auto button = [&](const char* name) { return cell->findChild<QToolButton*>(name); };
    // The cell's pause button is off while the cell is empty.
    EXPECT_FALSE(button("PlayBottom_PauseBtn")->isEnabled());
    Offer({1});
    grid->onAcceptDrop(0);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0); }));
    // Entering the cell shows its bottom bar and close button, with every playback button enabled
    // while it plays.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(cell, &enter);
    EXPECT_TRUE(cell->bottomBar()->isVisibleTo(cell));
    EXPECT_TRUE(cell->closeButton()->isVisibleTo(cell));
    for (const char* name : {"PlayBottom_PauseBtn", "PlayBottom_StopBtn", "PlayBottom_SlowBtn", "PlayBottom_FastBtn",
                             "PlayBottom_FrameBtn", "PlayBottom_CaptureBtn", "PlayBottom_RecordBtn"})
        EXPECT_TRUE(button(name)->isEnabled()) << name;
    EXPECT_EQ(cell->speedLabel()->text(), "1x");
    // Speed levels are powers of two: 4 shows 16x and turns off Fast at the top, and -4 shows
    // 1/16x and turns off Slow.
    cell->onCtrlSpeed(4);
    EXPECT_EQ(cell->speedLabel()->text(), "16x");
    EXPECT_FALSE(button("PlayBottom_FastBtn")->isEnabled());
    cell->onCtrlSpeed(-4);
    EXPECT_EQ(cell->speedLabel()->text(), "1/16x");
    EXPECT_FALSE(button("PlayBottom_SlowBtn")->isEnabled());
    EXPECT_TRUE(button("PlayBottom_FastBtn")->isEnabled());
    // Paused, the frame and record buttons are off and the pause button offers Start.
    cell->onPause();
    EXPECT_FALSE(button("PlayBottom_FrameBtn")->isEnabled());
    EXPECT_FALSE(button("PlayBottom_RecordBtn")->isEnabled());
    EXPECT_EQ(button("PlayBottom_PauseBtn")->toolTip(), "Start");
    // Leaving the cell hides its speed label and close button.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(cell, &leave);
    EXPECT_FALSE(cell->speedLabel()->isVisibleTo(cell));
    EXPECT_FALSE(cell->closeButton()->isVisibleTo(cell));
}

TEST_F(PlaybackGridTest, MissingRecordingReportsFailedToPlay) {
    ChannelFiles* missing = Record(1);
    // The record points at a file that does not exist, so the drop's play fails with the generic
    // notice, and a later Start on the selected cell fails the same way.
    missing->SingleFileList.front()->FileName = RecordingFolder(0) + "/gone.mp4";
    panelRecords.append(missing);
    grid->onAcceptDrop(2);
    EXPECT_TRUE(dialogs.saw(ziraz::DialogKind::Information, "Failed to play video."));
    EXPECT_FALSE(Interaction(2)->IsFileOpen());
    dialogs.calls.clear();
    grid->onBtnStartClick();  // window 2 is selected: the start fails again
    EXPECT_TRUE(dialogs.saw(ziraz::DialogKind::Information, "Failed to play video."));
}

TEST_F(PlaybackGridTest, LocalFileThatCannotBePlayedIsNamedInAMessageBox) {
    // 30000 bytes of filler under a recorder-style name make a file that exists but cannot be
    // decoded. It must be named in an Error message box, not reported with the generic failure.
    const std::string path = RecordingFolder(0) + "/ch01_20240301080000_20240301080030.mp4";
    ASSERT_TRUE(kel_test::WriteFile(QString::fromStdString(path), QByteArray(30000, 'x')));
    ChannelFiles* damaged = Record(1);
    damaged->SingleFileList.front()->FileName = path;
    panelRecords.append(damaged);
    // With no cell given, the double click plays into cell 0.
    grid->onDoubleClickedPlay(QModelIndex());
    const ziraz::DialogCall* box = dialogs.find(ziraz::DialogKind::MessageInfo);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title, "Error");
    EXPECT_EQ(box->text, "The file " + QString::fromStdString(path) +
                             " cannot be played: it is damaged or it is not a video file.");
    EXPECT_FALSE(dialogs.saw(ziraz::DialogKind::Information, "Failed to play video."));
    EXPECT_FALSE(Interaction(0)->IsFileOpen());
}

// The downloader's .mp4 of a recording, found in a local folder, plays in a
// cell: played time, pause, a move on the time axis and the end of the file.
TEST_F(PlaybackGridTest, SavedMp4PlaysInACell) {
    // SaveAsMp4 copies the recording with the .mp4 download setting and restores the raw setting
    // afterwards. An empty path means the copy failed.
    const std::string path = SaveAsMp4(2, "ch02_saved.mp4");
    ASSERT_FALSE(path.empty());
    ChannelFiles* saved = Record(2);
    saved->SingleFileList.front()->FileName = path;
    panelRecords.append(saved);
    grid->onDoubleClickedPlay(QModelIndex());
    // No message box may appear: the saved file must open like a recording.
    EXPECT_EQ(dialogs.find(ziraz::DialogKind::MessageInfo), nullptr);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0) && Played(0) >= static_cast<time_t>(T) + 1; }));

    grid->cells()[0]->onPause();
    ASSERT_TRUE(kel_test::WaitUntil([&] { return !Interaction(0)->GetState().playing; }));
    const time_t held = Played(0);
    grid->model()->select(0);
    const time_t target = T + 20;
    const StartThreads starts(grid, {0, 1});
    // Window 0 is paused and selected. The axis click restarts only it, landing within 8 seconds
    // after T + 20, and moves it away from the held second.
    grid->onVideoTimeClicked(0, target);
    EXPECT_EQ(starts.threads(), QList<QThread*>({qApp->thread()}));   // window 0 alone
    EXPECT_TRUE(kel_test::WaitUntil([&] { return Played(0) >= target && Played(0) < target + 8; }));
    EXPECT_NE(Played(0), held);
    // From T + 20 the sped-up window soon reaches the file's end, and the end notice names the
    // cell.
    grid->cells()[0]->onFast();
    // The pump notices the end of the file, the cell tells and stops.
    const QString ended = "The video has reached the end: " + grid->cells()[0]->titleText();
    EXPECT_TRUE(kel_test::WaitUntil([&] { return dialogs.saw(ziraz::DialogKind::Information, ended); }));
    EXPECT_FALSE(Interaction(0)->IsFileOpen());
}

// Recording while a saved .mp4 plays: the clip holds the frames shown from
// the key frame of the first (a key frame each second) to the last one shown
// before recording stopped; it is cut while the window goes on (its end
// comes through the event loop) and is an .mp4 file that decodes from its
// first picture, at its recorder time.
TEST_F(PlaybackGridTest, RecordingWhileASavedMp4PlaysCutsItsClip) {
    const std::string path = SaveAsMp4(2, "ch02_recorded.mp4");
    ASSERT_FALSE(path.empty());
    ChannelFiles* saved = Record(2);
    saved->SingleFileList.front()->FileName = path;
    panelRecords.append(saved);
    grid->onDoubleClickedPlay(QModelIndex());
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0) && Played(0) >= static_cast<time_t>(T) + 1; }));
    SinglePlaybackWindow* cell = grid->cells()[0];
    const int port = Interaction(0)->StreamPlayer().GetPlayer()->GetPort();
    auto shown = [port]() -> int64_t {
        OSTRUM_FILE_TIME t{};
        if (!Ostrum_GetPlayedTime(port, &t)) return -1;
        return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC)
                   .toMSecsSinceEpoch() + t.millisecond;
    };
    QSignalSpy finished(Interaction(0), &CPlayBackInteraction::signalClipFinished);

    // The same window and frame arithmetic as the raw clip test is applied to a saved .mp4. Frames
    // 100 ms apart from key to last give (last - key) / 100 + 1 pictures.
    const int64_t before = shown();
    cell->onRecord();
    const int64_t after = shown();
    EXPECT_TRUE(dialogs.saw(ziraz::DialogKind::Information, "start recording."));
    EXPECT_TRUE(Interaction(0)->StreamPlayer().IsClipping());
    ASSERT_TRUE(kel_test::WaitUntil([&] { return shown() >= after + 2000; }));
    cell->onPause();   // recording stops at the frame left on screen
    const int64_t last = shown();
    dialogs.calls.clear();
    cell->onRecord();
    EXPECT_FALSE(Interaction(0)->StreamPlayer().IsClipping());
    const ziraz::DialogCall* note = dialogs.find(ziraz::DialogKind::Information);
    ASSERT_NE(note, nullptr);
    const QString clip = note->text;
    // Named after the second of the frame on screen when recording started.
    const QString folder = kel_test::ProgramFolder() + "/clips/Clip/ch02_";
    ASSERT_TRUE(clip.startsWith(folder) && clip.endsWith(".mp4")) << clip.toStdString();
    const int64_t key = QDateTime::fromString(clip.mid(folder.size(), 14), "yyyyMMddhhmmss").toMSecsSinceEpoch();
    EXPECT_GE(key, before / 1000 * 1000);
    EXPECT_LE(key, after);
    // Right after the stop the finished signal has not come yet: the clip is finished through the
    // event loop while the window goes on.
    EXPECT_EQ(finished.count(), 0);   // not waited for
    ASSERT_TRUE(kel_test::WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(finished.at(0).at(0).toString(), clip);
    EXPECT_TRUE(finished.at(0).at(1).toBool());

    const kel_test::Mp4Probe probe = kel_test::ProbeMp4(clip.toStdString(), true);
    ASSERT_TRUE(probe.opened);
    EXPECT_EQ(probe.logErrors, 0);
    EXPECT_EQ(probe.decodeErrors, 0);
    EXPECT_EQ(probe.decodedFrames, static_cast<int>((last - key) / 100 + 1));
    EXPECT_EQ(probe.decodedFrames, probe.videoPackets);
    // The clip's creation time is the key frame's second in UTC, with zero fractional digits.
    EXPECT_EQ(probe.creationTime, QDateTime::fromMSecsSinceEpoch(key, Qt::UTC)
                                      .toString("yyyy-MM-ddThh:mm:ss.000000Z").toStdString());
    EXPECT_NEAR(probe.firstTime, 0.0, 0.001);
    // The duration includes the last picture's own 100 ms. A key at 08:00:05.000 and a last frame
    // at 08:00:07.300 give 2.4 s.
    EXPECT_NEAR(probe.duration, (last - key + 100) / 1000.0, 0.001);
}

// A clip of a file that went away while it was recorded cannot be cut: the
// window says so and nothing of it stays.
TEST_F(PlaybackGridTest, ClipOfAVanishedMp4IsReportedAndLeavesNothing) {
    const std::string path = SaveAsMp4(3, "ch03_vanishing.mp4");
    ASSERT_FALSE(path.empty());
    ChannelFiles* saved = Record(3);
    saved->SingleFileList.front()->FileName = path;
    panelRecords.append(saved);
    grid->onDoubleClickedPlay(QModelIndex());
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0) && Played(0) >= static_cast<time_t>(T); }));
    SinglePlaybackWindow* cell = grid->cells()[0];
    cell->onRecord();
    ASSERT_TRUE(Interaction(0)->StreamPlayer().IsClipping());
    // The clip path is taken while recording, so the test can later check that nothing under that
    // name is left.
    const QString clip = QString::fromStdString(Interaction(0)->StreamPlayer().GetPlayer()->GetClipPath());
    // Removing the source .mp4 before the stop leaves the clip nothing to be cut from. Its notice
    // must name the clip, and neither the clip nor its .part file may remain.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
    cell->onRecord();
    const QString text = "The clip " + clip + " could not be saved.";
    ASSERT_TRUE(kel_test::WaitUntil([&] { return dialogs.saw(ziraz::DialogKind::Information, text); }));
    EXPECT_FALSE(QFile::exists(clip));
    EXPECT_FALSE(QFile::exists(clip + ".part"));
}

TEST_F(PlaybackGridTest, CoverPausesPlayingWindowsAndResumesThem) {
    Offer({1, 2});
    grid->onAcceptDrop(0);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0) && Playing(1); }));
    // Window 1 is paused by hand before the cover goes up. Covering pauses window 0, and
    // uncovering resumes only that window, leaving window 1 paused.
    grid->cells()[1]->onPause();
    area->setCover(true);
    EXPECT_TRUE(Interaction(0)->GetState().paused);
    EXPECT_FALSE(Interaction(0)->GetState().playing);
    area->setCover(false);
    EXPECT_TRUE(Playing(0));
    EXPECT_TRUE(Interaction(1)->GetState().paused);  // paused by the operator: stays paused
}

TEST_F(PlaybackGridTest, ZoomOverlayIsDrawnOverThePicture) {
    Offer({1});
    grid->onDoubleClickPlay(QModelIndex(), 0);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return Playing(0); }));
    SinglePlaybackWindow* cell = grid->cells()[0];
    QWidget* video = cell->videoWidget();
    cell->onDigitalZoom();
    // The selection runs from near the top-left corner to the middle of the video. The overlay is
    // painted onto a black image through the cell's draw callback, with the cell as its user data.
    QTest::mousePress(video, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(video->width() / 2.0, video->height() / 2.0), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(video, &move);

    QImage image(video->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        SinglePlaybackWindow::DrawCallback(0, &painter, cell);
    }
    // The grey selection frame runs along the top edge to the middle.
    auto greyNearTop = [&](int x) {
        for (int y = 0; y < 3; ++y)
            if (image.pixelColor(x, y) == QColor(172, 168, 168)) return true;
        return false;
    };
    EXPECT_TRUE(greyNearTop(video->width() / 4));
    EXPECT_FALSE(greyNearTop(video->width() * 3 / 4));
    // The release ends the drag so the cell does not keep a selection in progress.
    QTest::mouseRelease(video, Qt::LeftButton, Qt::NoModifier, QPoint(video->width() / 2, video->height() / 2));
}

}  // namespace
