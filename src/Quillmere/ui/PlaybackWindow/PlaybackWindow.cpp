// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlaybackWindow/PlaybackWindow.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMetaType>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <memory>

#include "storage/RecorderTime.h"
#include "PlaybackWindow/FindPosThread.h"
#include "common/LoadingWidget.h"
#include "Playback/PlayBackInteraction.h"
#include "PlayControlBar/PlayControlBar.h"
#include "PlaybackWindow/PlaybackGridModel.h"
#include "PlaybackWindow/SinglePlaybackWindow.h"
#include "Playback/SynPlaybackInteraction.h"
#include "PlaybackWindow/VideoCutWidget.h"
#include "PlayControlBar/VideoTimeSliderWidget.h"
#include "ziraz/dialogs.h"
#include "ziraz/sharetools.h"

#include "SearchBar/SearchBarWidget.h"
#include "storage/KelLogging.h"

using APT_QMR::CPlayBackInteraction;
using APT_QMR::CSingleFile;

namespace {

// Callers pass __LINE__, so the debug message points at the connect that failed.
void ReportConnectFailure(int line, const char* where) {
    ShareTools::debugMessage(QString("connect failure! %1:%2 in %3").arg(__FILE__).arg(line).arg(where));
}

// A bound window that has not been started yet counts as having no file.
bool HasFile(CPlayBackInteraction* ia) { return ia && ia->GetState().fileOpen; }

// A deep copy of a record and of each of its file records.
ChannelFiles* CopyRecord(const ChannelFiles* record) {
    // Each file pointer in the copy is replaced by a fresh copy, so the model can free the result
    // without touching the search bar's records.
    auto* copy = new ChannelFiles(*record);
    for (auto& f : copy->SingleFileList)
        if (f) f = new CSingleFile(*f);
    return copy;
}

}  // namespace

PlaybackWindow::PlaybackWindow(QWidget* parent, int pageMode) : QFrame(parent), m_pageMode(pageMode) {
    // The model must exist before the cells, because each cell is built with its pointer.
    m_model = new PlaybackGridModel();
    m_finder = new FindPosThread();
    m_layout = new QGridLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Sixteen cells are made here, so ensureCells adds none for split mode 1.
    createDefaultScreen();
    m_splitMode = 1;
    ensureCells();
    relayout();
    m_savedSplitMode = 1;
    m_model->setOwner(this);
    // The model's cell() lookups rely on this list matching m_cells.
    m_model->setCells(m_cells);
    connect(m_model, &PlaybackGridModel::signalSelectionChanged, this, &PlaybackWindow::onModelSelectionChanged);
    connect(m_model, &PlaybackGridModel::signalBinding, this, &PlaybackWindow::onModelBinding);
    connect(m_model, &PlaybackGridModel::signalBound, this, &PlaybackWindow::onModelBound);
    connect(m_model, &PlaybackGridModel::signalReleased, this, &PlaybackWindow::onModelReleased);
    m_alertIcons << ":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_ok_large.png"
                 << ":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_info_large.png"
                 << ":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_error_large.png";
    m_clipDialog = new VideoCutWidget(this);
    m_clipDialog->setFixedSize(400, 250);
    m_endedWindowsTimer = new QTimer(this);
    m_endedWindowsTimer->setSingleShot(true);
    m_endedWindowsTimer->setInterval(ziraz::InformationDlg::kDisplayMs);
    // The ended windows are forgotten once a notice has shown for its display time, so a later end
    // starts a new list.
    connect(m_endedWindowsTimer, &QTimer::timeout, this, [this] { m_endedWindows.clear(); });
}

PlaybackWindow::~PlaybackWindow() {
    // The finder thread must have finished before it is deleted.
    if (m_finder->isRunning()) m_finder->wait();
    delete m_finder;
    // The cells look their interactions up in the model: stop them first.
    for (SinglePlaybackWindow* cell : m_cells) cell->resetOsd();
    delete m_model;
    m_model = nullptr;
    m_alertIcons.clear();
}

SinglePlaybackWindow* PlaybackWindow::makeCell(int index) {
    // Each cell takes the grid's current synchronised and full-screen state, so cells added later
    // by ensureCells match the others.
    auto* cell = new SinglePlaybackWindow(m_model, this);
    cell->setPageMode(m_pageMode);
    cell->setWindowName(QString("pPlaybackWnd%1").arg(index));
    cell->setWindowIndex(index);
    cell->setViewMode(0);
    cell->setSynchronised(m_synchronised);
    cell->setGridFullScreen(m_fullScreen);
    if (!connect(cell, &SinglePlaybackWindow::signalPlayedTime, this, &PlaybackWindow::onCellPlayedTime))
        ReportConnectFailure(__LINE__, "PlaybackWindow::makeCell");
    if (!connect(cell, &SinglePlaybackWindow::signalFullScreen, this, &PlaybackWindow::onFullScreen))
        ReportConnectFailure(__LINE__, "PlaybackWindow::makeCell");
    if (!connect(cell, &SinglePlaybackWindow::signalReachedEnd, this, &PlaybackWindow::onCellReachedEnd))
        ReportConnectFailure(__LINE__, "PlaybackWindow::makeCell");
    return cell;
}

void PlaybackWindow::createDefaultScreen() {
    for (int i = 0; i < 16; ++i) {
        SinglePlaybackWindow* cell = makeCell(i);
        // Titles count from 1: cell 0 is "Window01".
        cell->setTitle(tr("Window") + QString::asprintf("%02d", i + 1));
        const char* where = "PlaybackWindow::createDefaultScreen";
        if (!connect(cell, &SinglePlaybackWindow::signalSelected, this, &PlaybackWindow::onSelectedPlaybackWnd))
            ReportConnectFailure(__LINE__, where);
        if (!connect(cell, &SinglePlaybackWindow::signalAcceptDrop, this, &PlaybackWindow::onAcceptDrop))
            ReportConnectFailure(__LINE__, where);
        if (!connect(cell, &SinglePlaybackWindow::signalUpdateControlBar, this,
                     &PlaybackWindow::onDealSignalWindowsignalUpdateControlBar))
            ReportConnectFailure(__LINE__, where);
        if (!connect(cell, &SinglePlaybackWindow::signalDoubleClicked, this, &PlaybackWindow::onSingleWindowDoubleClick))
            ReportConnectFailure(__LINE__, where);
        if (!connect(cell, &SinglePlaybackWindow::signalPlay, this, &PlaybackWindow::onCellPlay))
            ReportConnectFailure(__LINE__, where);
        // The grid filters each cell's events so that Escape in any cell is handled by
        // eventFilter.
        cell->installEventFilter(this);
        m_cells.append(cell);
    }
}

void PlaybackWindow::onCellPlay() { clearMapTrace(); }

void PlaybackWindow::onCellPlayedTime(int id, time_t t) {
    // A cell is stopped only once its played time reaches the search range's end. With no range,
    // or an invalid end, nothing is stopped.
    if (id < 0 || id >= m_cells.size() || isBeforeSearchEnd(static_cast<uint>(t))) return;
    m_cells[id]->stopAtSearchEnd();
}

// Windows that end close together (all windows played in step, or a grid of
// recordings of one length) are named in one notice: each one that ends
// while it shows replaces it with one that names it too.
void PlaybackWindow::onCellReachedEnd(int id) {
    if (id < 0 || id >= m_cells.size()) return;
    // Keyed by window index, so a window that ends twice is named once, and names come out in
    // index order.
    m_endedWindows[id] = m_cells[id]->titleText();
    // The earlier notice is closed and replaced, not stacked.
    if (m_endNotice) m_endNotice->close();
    const QStringList names = m_endedWindows.values();
    m_endNotice = ziraz::InformationDlg::ShowInformationAtScreenRightBottom(
        tr("The video has reached the end: %1").arg(names.join(QStringLiteral(", "))), this, false, false, true);
    // Restarting the single-shot timer keeps collecting names while notices keep coming.
    m_endedWindowsTimer->start();
}

// ---------------------------------------------------------------- the model's cells

void PlaybackWindow::onModelSelectionChanged(int previous, int current) {
    // cell() returns null for -1, so when there was no previous selection only the new cell is
    // marked.
    if (SinglePlaybackWindow* old = m_model->cell(previous)) old->setSelected(0);
    if (SinglePlaybackWindow* next = m_model->cell(current)) next->setSelected(1);
}

void PlaybackWindow::onModelBinding(int index) {
    // bind emits this before releasing the old interaction, so the channel closes while that
    // interaction still exists.
    if (SinglePlaybackWindow* cell = m_model->cell(index)) cell->closeChannel();
}

void PlaybackWindow::onModelBound(int index, CPlayBackInteraction* interaction, APT_QMR::CChannel channel,
                                  QString device) {
    SinglePlaybackWindow* cell = m_model->cell(index);
    if (!cell) return;
    // These connections belong to the interaction. When release deletes it, Qt drops them, and a
    // rebound cell is wired anew to the new interaction.
    connect(interaction, &CPlayBackInteraction::signalVehInfo, cell, &SinglePlaybackWindow::onUpdateVehInfo);
    connect(interaction, &CPlayBackInteraction::signalClipFinished, cell, &SinglePlaybackWindow::onClipFinished);
    connect(interaction, &CPlayBackInteraction::signalClipEndedBySeek, cell, &SinglePlaybackWindow::onClipEndedBySeek);
    connect(interaction, &CPlayBackInteraction::signalPlayControl, cell, &SinglePlaybackWindow::onPlayControl);
    cell->setChannel(channel);
    // For example, device "A" on channel 3 gives the title "A_Channel3" (with the word
    // translated).
    cell->setChannelTitle(device + "_" + QObject::tr("Channel") + QString::number(channel.GetChannelNumber()));
    cell->setRbs(channel.GetRbs());
}

void PlaybackWindow::onModelReleased(int index) {
    if (!m_timeSlider) return;
    // -1 comes from releaseAll and resets the whole axis; any other index clears only that
    // window's row.
    if (index < 0) m_timeSlider->reset();
    else m_timeSlider->clearRow(index);
}

// ---------------------------------------------------------------- wiring

void PlaybackWindow::setSearchBar(QWidget* searchBar) {
    m_searchBar = searchBar;
    auto* panel = qobject_cast<SearchBarWidget*>(searchBar);
    if (panel) {
        // The QPointer lets each callback notice that the search bar was destroyed and return an
        // empty result instead of calling into it.
        QPointer<SearchBarWidget> guarded(panel);
        m_search.selectedFiles = [guarded]() {
            return guarded ? guarded->getSelectedFiles() : QVector<ChannelFiles*>();
        };
        m_search.locateFile = [guarded](const QModelIndex& index) {
            QVector<ChannelFiles*> records;
            if (guarded) guarded->locateFile(records, index);
            return records;
        };
        // Returns false only when the search bar is gone. The range it fills may still be invalid,
        // which callers check.
        m_search.dateTimeRange = [guarded](QDateTime* start, QDateTime* end) {
            if (!guarded) return false;
            guarded->getDateTimeRange(*start, *end);
            return true;
        };
    }
}

void PlaybackWindow::setVehicleDataWidget(QWidget* panel) {
    m_vehicleData = panel;
    if (!panel) return;
    // The vehicle status panel: the child that re-emits the vehicle records.
    QObject* status = nullptr;
    // The child is found by its signal and slot signatures, not its type. The first child that has
    // both is used.
    for (QObject* child : panel->findChildren<QObject*>()) {
        const QMetaObject* mo = child->metaObject();
        if (mo->indexOfSignal("signalVehInfo(VEH_META_INFO)") >= 0 &&
            mo->indexOfSlot("onUpdateVehicleData1(VEH_META_INFO)") >= 0) {
            status = child;
            break;
        }
    }
    if (!status) return;
    if (!connect(status, SIGNAL(signalVehInfo(VEH_META_INFO)), this, SLOT(onEmitSignalVehicle(VEH_META_INFO))))
        ReportConnectFailure(__LINE__, "PlaybackWindow::setVehicleDataWidget");
}

void PlaybackWindow::connectTimeUpdate() {
    // time_t is registered so that queued connections can carry it.
    qRegisterMetaType<time_t>("time_t");
    if (!m_timeSlider) return;
    // UniqueConnection keeps repeated calls, such as the one after every seek, from stacking
    // duplicate connections.
    for (SinglePlaybackWindow* cell : m_cells)
        if (!connect(cell, &SinglePlaybackWindow::signalCurrentTime, m_timeSlider, &VideoTimeSliderWidget::onPlayTime,
                     Qt::UniqueConnection))
            ReportConnectFailure(__LINE__, "PlaybackWindow::connectTimeUpdate");
}

void PlaybackWindow::disconnectTimeUpdate() {
    if (!m_timeSlider) return;
    for (SinglePlaybackWindow* cell : m_cells)
        disconnect(cell, &SinglePlaybackWindow::signalCurrentTime, m_timeSlider, &VideoTimeSliderWidget::onPlayTime);
}

void PlaybackWindow::connectTimeUpdateWhenSync() {
    qRegisterMetaType<time_t>("time_t");
    if (!m_timeSlider) return;
    if (!connect(m_model->syncGroup(), &APT_QMR::SynPlaybackInteraction::signalCurrentTime, m_timeSlider,
                 &VideoTimeSliderWidget::onPlayTime, Qt::UniqueConnection))
        ReportConnectFailure(__LINE__, "PlaybackWindow::connectTimeUpdateWhenSync");
}

void PlaybackWindow::disconnectTimeUpdateWhenSync() {
    if (!m_timeSlider) return;
    disconnect(m_model->syncGroup(), &APT_QMR::SynPlaybackInteraction::signalCurrentTime, m_timeSlider,
               &VideoTimeSliderWidget::onPlayTime);
}

void PlaybackWindow::connectTimeWithShowPicture(QWidget* searchBar) {
    if (!searchBar) return;
    qRegisterMetaType<time_t>("time_t");
    // Only the group's time drives the picture; single windows do not.
    if (!connect(m_model->syncGroup(), SIGNAL(signalCurrentTime(time_t)), searchBar, SLOT(onShowPictureByTime(time_t))))
        ReportConnectFailure(__LINE__, "PlaybackWindow::connectTimeWithShowPicture");
}

void PlaybackWindow::connectVehicleDataUpdate() {
    RegisterVehicleDataTypes();
    QObject* status = nullptr;
    if (m_vehicleData) {
        for (QObject* child : m_vehicleData->findChildren<QObject*>()) {
            // Only the slot is required here, unlike in setVehicleDataWidget, which also needs the
            // signal.
            if (child->metaObject()->indexOfSlot("onUpdateVehicleData1(VEH_META_INFO)") >= 0) {
                status = child;
                break;
            }
        }
    }
    for (SinglePlaybackWindow* cell : m_cells) {
        // Each cell feeds both the status panel and the control bar's map, and either one is
        // skipped when absent.
        if (status && !connect(cell, SIGNAL(signalVehInfo(VEH_META_INFO)), status,
                               SLOT(onUpdateVehicleData1(VEH_META_INFO))))
            ReportConnectFailure(__LINE__, "PlaybackWindow::connectVehicleDataUpdate");
        if (m_controlBar && !connect(cell, &SinglePlaybackWindow::signalVehInfo, m_controlBar,
                                     &PlayControlBar::onVehicleEnviMapShow))
            ReportConnectFailure(__LINE__, "PlaybackWindow::connectVehicleDataUpdate");
    }
}

void PlaybackWindow::clearMapTrace() {
    if (m_controlBar) m_controlBar->clearMapTrace();
}

bool PlaybackWindow::searchRange(QDateTime* start, QDateTime* end) const {
    if (!m_search.dateTimeRange) return false;
    return m_search.dateTimeRange(start, end);
}

bool PlaybackWindow::isBeforeSearchEnd(uint t) const {
    QDateTime start, end;
    // With no usable range every time counts as before the end. With an end of 12:00, 11:59:59 is
    // before it and 12:00:00 is not.
    if (!searchRange(&start, &end) || !end.isValid()) return true;
    return static_cast<qint64>(t) < end.toSecsSinceEpoch();
}

bool PlaybackWindow::isAnyWindowBusy() const {
    // Scans model indexes 0..15, whatever number of cells the split shows.
    for (int i = 0; i < 16; ++i) {
        CPlayBackInteraction* ia = m_model->interaction(i);
        if (ia && ia->HasChannelFiles()) return true;
    }
    return false;
}

void PlaybackWindow::setCover(bool on) {
    for (SinglePlaybackWindow* cell : m_cells) cell->pauseForSeek(on);
}

// Every control-bar update carries the model as its opaque pointer.
void PlaybackWindow::emitUpdate(int id) { emit signalUpdateControlBar(id, m_model); }

void PlaybackWindow::showWarning(int number, const QString& text) {
    // m_alertIcons supplies the ok, info and error images, in that order.
    ziraz::WarningDialog::showWarningDialog(number, 2, text, this, nullptr, nullptr, m_alertIcons, QSize(310, 120));
}

void PlaybackWindow::showFailedToPlay() {
    ziraz::InformationDlg::ShowInformationAtScreenRightBottom(tr("Failed to play video."), this, false, false, true);
}

// A file of a local folder that is there but cannot be played is named in a
// message box; other failures get the notice.
void PlaybackWindow::showFailedToPlay(SinglePlaybackWindow* cell) {
    CPlayBackInteraction* ia = cell ? cell->interaction() : nullptr;
    std::shared_ptr<APT_QMR::CSingleFile> file = ia ? ia->GetCurrentFile() : nullptr;
    const QString name =
        file ? QDir::toNativeSeparators(QString::fromLocal8Bit(file->FileName.c_str())) : QString();
    // The message box is used only for a bare-disk cell whose current file failed to open and
    // still exists as a regular file. Every other case, including no cell or no file, gets the
    // generic notice.
    if (!cell || !cell->isRbs() || !file || ia->GetState().playerState != APT_QMR::CStreamPlayer::StateOpenFailed ||
        !QFileInfo(name).isFile()) {
        showFailedToPlay();
        return;
    }
    ziraz::WarningDlg::ShowMessageInfo(
        tr("Error"), tr("The file %1 cannot be played: it is damaged or it is not a video file.").arg(name), this);
}

// ---------------------------------------------------------------- layout

int PlaybackWindow::windowCountOfSplit(int mode) {
    // Unknown modes count as four windows, including the 4 that setSplitMode stores for bad input.
    switch (mode) {
        case 0: return 1;
        case 1: return 4;
        case 2: return 9;
        case 3: return 16;
        default: return 4;
    }
}

void PlaybackWindow::ensureCells() {
    // Mode 4 adds no cells.
    if (m_splitMode < 0 || m_splitMode > 3) return;
    const int need = windowCountOfSplit(m_splitMode);
    while (m_cells.size() < need) {
        m_cells.append(makeCell(m_cells.size()));
        // The model is updated after each addition so that its lookups cover the new cell.
        m_model->setCells(m_cells);
    }
}

void PlaybackWindow::relayout() {
    // Every cell is taken out first, so no cell keeps its old grid position.
    for (SinglePlaybackWindow* cell : m_cells) m_layout->removeWidget(cell);
    // In mode 4 the cells leave the layout, but their visibility is left unchanged.
    if (m_splitMode < 0 || m_splitMode > 3) return;
    // Mode m gives an (m+1)×(m+1) grid. For example, mode 2 places cells 0..8 at row i/3, column
    // i%3, and hides cells 9..15.
    const int side = m_splitMode + 1;
    const int n = side * side;
    for (int i = 0; i < n && i < m_cells.size(); ++i) m_layout->addWidget(m_cells[i], i / side, i % side);
    for (int i = 0; i < m_cells.size(); ++i) m_cells[i]->setVisible(i < n);
}

void PlaybackWindow::setSplitMode(int mode) {
    // Modes outside 0..3 become 4, which ensureCells and relayout treat as no grid.
    m_splitMode = (mode >= 0 && mode <= 3) ? mode : 4;
    ensureCells();
    relayout();
}

void PlaybackWindow::setDefaultSplit() {
    setSplitMode(1);
    m_savedSplitMode = 1;
}

void PlaybackWindow::fitSplitToCount(int n) {
    // Mode 4 counts as room for one window, so two or more records pick a real grid.
    const int capacity = m_splitMode == 4 ? 1 : windowCountOfSplit(m_splitMode);
    if (n <= capacity) return;
    // The split only grows, to the smallest grid holding n: 2–4 gives four, 5–9 gives nine, and
    // more gives sixteen.
    int mode = 3;
    if (n < 2) mode = 0;
    else if (n < 5) mode = 1;
    else if (n <= 9) mode = 2;
    setSplitMode(mode);
}

void PlaybackWindow::oneScreenSplit() {
    setSplitMode(0);
    // Picking a split leaves the single-window view; the saved mode is kept.
    m_maximised = false;
}
void PlaybackWindow::fourScreenSplit() {
    setSplitMode(1);
    m_maximised = false;
}
void PlaybackWindow::nineScreenSplit() {
    setSplitMode(2);
    m_maximised = false;
}
void PlaybackWindow::sixteenScreenSplit() {
    setSplitMode(3);
    m_maximised = false;
}

void PlaybackWindow::onSingleWindowDoubleClick(int id) {
    // While maximised, a double-click on any cell restores the split saved when maximising.
    if (m_maximised) {
        setSplitMode(m_savedSplitMode);
        m_maximised = false;
        return;
    }
    if (id < 0 || id >= m_cells.size()) return;
    m_savedSplitMode = m_splitMode;
    // The layout is untouched; the other cells are only hidden.
    for (int i = 0; i < m_cells.size(); ++i)
        if (i != id) m_cells[i]->hide();
    m_cells[id]->show();
    m_maximised = true;
}

void PlaybackWindow::onFullScreen() {
    if (!m_fullScreen) {
        m_fullScreen = true;
        // As a frameless top-level dialog the frame can cover a whole screen. That is the screen
        // under its centre, or the primary screen if there is none.
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        QScreen* screen = QGuiApplication::screenAt(mapToGlobal(rect().center()));
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) move(screen->geometry().topLeft());
        showFullScreen();
    } else {
        m_fullScreen = false;
        // Back as a SubWindow, it returns to its embedded place.
        setWindowFlags(Qt::SubWindow);
        showNormal();
    }
    for (SinglePlaybackWindow* cell : m_cells) cell->setGridFullScreen(m_fullScreen);
}

void PlaybackWindow::setFullScreen(bool on) {
    // false toggles only when full screen is on, so it can never turn full screen on.
    if (on) onFullScreen();
    else if (m_fullScreen) onFullScreen();
}

bool PlaybackWindow::eventFilter(QObject* watched, QEvent* event) {
    // Escape is consumed for every filtered cell, even when not full screen, so the cells never
    // receive it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (m_fullScreen) onFullScreen();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void PlaybackWindow::onShowHideTitle() {
    m_titlesHidden = !m_titlesHidden;
    for (SinglePlaybackWindow* cell : m_cells) cell->setTitleHidden(m_titlesHidden);
}

// ---------------------------------------------------------------- control-bar slots

void PlaybackWindow::onDealSignalWindowsignalUpdateControlBar(int id, void* ptr) {
    // The bar shows the selected window, the group played in step and what
    // "Play All", "Pause All", "Normal All" and "Close All" can do: a change
    // of any window (one that ends while another is selected) changes that,
    // so every report goes on, as one of the selected window.
    Q_UNUSED(id);
    emit signalUpdateControlBar(m_model->selectedIndex(), ptr);
}

void PlaybackWindow::onSelectedPlaybackWnd(int) {
    // Any selection ends a drag in progress on the time axis.
    if (m_timeSlider) m_timeSlider->setDragging(false);
}

void PlaybackWindow::onPlayAll() {
    clearMapTrace();
    // In step with no window still active, Play All restarts the whole group from its earliest
    // start.
    if (m_synchronised && !m_model->syncGroup()->HasActiveWindow()) {
        restartGroup();
        emitUpdate(m_model->selectedIndex());
        return;
    }
    for (int i = 0; i < m_cells.size(); ++i) {
        CPlayBackInteraction* ia = m_model->interaction(i);
        // Only bound windows without an open file are started; windows already open, playing or
        // paused, are left alone.
        if (ia && ia->HasChannelFiles() && !HasFile(ia)) m_cells[i]->onStartOrPause();
    }
    emitUpdate(m_model->selectedIndex());
}

void PlaybackWindow::onPauseAll() {
    if (m_synchronised) {
        // Without step mode, only windows reported as playing are paused.
        m_model->syncGroup()->Pause(true);
    } else {
        for (int i = 0; i < m_cells.size(); ++i) {
            CPlayBackInteraction* ia = m_model->interaction(i);
            if (ia && ia->HasChannelFiles() && ia->GetState().playing) m_cells[i]->onPause();
        }
    }
    emitUpdate(m_model->selectedIndex());
}

void PlaybackWindow::onRestoreAll() {
    if (m_synchronised) {
        APT_QMR::SynPlaybackInteraction* group = m_model->syncGroup();
        // The speed is read before Play and applied again after it, so resuming keeps the group's
        // speed.
        const int speed = group->GetSpeed();
        group->Play();
        group->SetSpeed(speed);
    } else {
        for (int i = 0; i < m_cells.size(); ++i) {
            CPlayBackInteraction* ia = m_model->interaction(i);
            if (!ia || !ia->HasChannelFiles()) continue;
            const CPlayBackInteraction::State state = ia->GetState();
            // Paused or single-frame windows return to normal play; playing ones are untouched.
            if (state.paused || state.singleFrame) m_cells[i]->onNormal();
        }
    }
    emitUpdate(m_model->selectedIndex());
}

void PlaybackWindow::onCloseAll() {
    APT_QMR::SynPlaybackInteraction* group = m_model->syncGroup();
    // The group stops and loses its context before the cells close their channels and the model
    // frees the interactions.
    if (group->IsStarted()) {
        group->Stop();
        group->SetContext(0);
    }
    for (SinglePlaybackWindow* cell : m_cells) cell->closeChannel();
    // Step mode is cleared before releaseAll, so no cell is left marked synchronised.
    setSynchronised(false);
    m_model->releaseAll();
    emitUpdate(m_model->selectedIndex());
}

void PlaybackWindow::onBtnStartClick() {
    clearMapTrace();
    const int sel = m_model->selectedIndex();
    CPlayBackInteraction* ia = m_model->selectedInteraction();
    APT_QMR::SynPlaybackInteraction* group = m_model->syncGroup();
    if (ia && !m_synchronised) {
        if (sel >= 0 && sel < m_cells.size()) {
            SinglePlaybackWindow* cell = m_cells[sel];
            if (!HasFile(ia)) {
                // An unopened selected window starts at its earliest segment; on failure the
                // cell's error is shown.
                if (!cell->playFrom(m_model->earliestStart(sel))) showFailedToPlay(cell);
            } else if (!ia->GetState().playing) {
                // The speed read before onNormal is applied again after it.
                const int speed = ia->GetState().speed;
                cell->onNormal();
                cell->onCtrlSpeed(speed);
            } else {
                cell->onPause();
            }
        }
    } else if (m_synchronised && !group->HasActiveWindow()) {
        // In step with every window ended, Start restarts the group just as Play All does.
        restartGroup();
    } else if (m_synchronised) {
        // Otherwise Start toggles the group between pause and play.
        if (group->IsPlaying()) {
            group->Pause(true);
        } else {
            const int speed = group->GetSpeed();
            group->Play();
            group->SetSpeed(speed);
        }
    }
    emitUpdate(sel);
}

void PlaybackWindow::onBtnStopClick() {
    const int sel = m_model->selectedIndex();
    if (!m_synchronised) {
        if (sel >= 0 && sel < m_cells.size()) m_cells[sel]->onStop();
    } else {
        // The loop walks a copy of the map, taken before any cell is stopped.
        const QMap<int, CPlayBackInteraction*> copy = m_model->interactionMap();
        for (auto it = copy.cbegin(); it != copy.cend(); ++it)
            if (it.key() >= 0 && it.key() < m_cells.size()) m_cells[it.key()]->onStop();
    }
    emitUpdate(sel);
}

void PlaybackWindow::onFrameClick() {
    const int sel = m_model->selectedIndex();
    // In step, frame, fast and slow act on the whole group; otherwise they act only on the
    // selected cell.
    if (m_synchronised) m_model->syncGroup()->OneByOne();
    else if (sel >= 0 && sel < m_cells.size()) m_cells[sel]->onSingleFrame();
    emitUpdate(sel);
}

void PlaybackWindow::onFastClick() {
    const int sel = m_model->selectedIndex();
    if (m_synchronised) m_model->syncGroup()->Fast();
    else if (sel >= 0 && sel < m_cells.size()) m_cells[sel]->onFast();
    emitUpdate(sel);
}

void PlaybackWindow::onSlowClick() {
    const int sel = m_model->selectedIndex();
    if (m_synchronised) m_model->syncGroup()->Slow();
    else if (sel >= 0 && sel < m_cells.size()) m_cells[sel]->onSlow();
    emitUpdate(sel);
}

void PlaybackWindow::onBtnSyncClick() {
    if (m_synchronised) return;
    const int sel = m_model->selectedIndex();
    CPlayBackInteraction* selected = m_model->selectedInteraction();
    // The selected window must have an open file, because its played time is where the group seeks
    // to.
    if (!HasFile(selected)) {
        showWarning(1000, tr("Please select a playing window to sync."));
        emitUpdate(sel);
        return;
    }
    QList<int> recording;
    for (int i = 0; i < m_cells.size(); ++i) {
        CPlayBackInteraction* ia = m_model->interaction(i);
        // Running clips are stopped, their path is shown, and their windows are remembered so the
        // clips restart at the group's time.
        if (HasFile(ia) && ia->GetState().clipping) {
            ia->StopClip();
            ziraz::InformationDlg::ShowInformationAtScreenRightBottom(ia->GetLastClipPath(), this, true, false, true);
            recording << i;
        }
    }
    APT_QMR::SynPlaybackInteraction* group = m_model->syncGroup();
    // The group gets every bound interaction, in cell order.
    group->SetInteractions(m_model->interactions());
    const QMap<int, CPlayBackInteraction*> map = m_model->interactionMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (!HasFile(it.value()) && it.key() < m_cells.size()) m_cells[it.key()]->playFrom(0);
    group->Play();
    group->Start();
    // The context is the selected index plus one, with 0 meaning none, as in seekTo.
    group->SetContext(sel + 1);
    const time_t t = selected->GetPlayedTime();
    // Clips restart only if the seek succeeded and the window is playing afterwards.
    if (group->SeekTo(t)) {
        for (int i : recording) {
            CPlayBackInteraction* ia = m_model->interaction(i);
            if (ia && ia->GetState().playing) ia->StartClip(t);
        }
    }
    setSynchronised(true);
    emitUpdate(sel);
}

time_t PlaybackWindow::groupSpanStart() const {
    // -1 means nothing found yet. Windows whose earliest start is 0 (no segments) are skipped.
    time_t first = -1;
    const QMap<int, CPlayBackInteraction*>& map = m_model->interactionMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.value() || !it.value()->HasChannelFiles()) continue;
        const time_t t = m_model->earliestStart(it.key());
        if (t > 0 && (first < 0 || t < first)) first = t;
    }
    // Not before the search range the axis shows, when the windows reach
    // into it.
    QDateTime start, end;
    // Example: windows start at 06:00 and the search range is 08:00–18:00, so the group starts at
    // 08:00. If the range starts before 06:00, or its end is not after its start, 06:00 stays.
    if (first >= 0 && searchRange(&start, &end) && start.isValid() && start.toSecsSinceEpoch() > first &&
        (!end.isValid() || start.toSecsSinceEpoch() < end.toSecsSinceEpoch()))
        first = static_cast<time_t>(start.toSecsSinceEpoch());
    return first < 0 ? 0 : first;
}

void PlaybackWindow::restartGroup() {
    const time_t t = groupSpanStart();
    APT_QMR::SynPlaybackInteraction* group = m_model->syncGroup();
    const QMap<int, CPlayBackInteraction*> map = m_model->interactionMap();
    bool any = false;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.value() || !it.value()->HasChannelFiles()) continue;
        SinglePlaybackWindow* cell = m_model->cell(it.key());
        // Each window starts at the common time before it joins. A window that fails is reported
        // and left out.
        if (!cell || !cell->playFrom(t)) {
            showFailedToPlay(cell);
            continue;
        }
        group->AddInteraction(it.value());
        any = true;
    }
    // Play runs only if at least one window joined.
    if (any) group->Play();
}

void PlaybackWindow::endSync() {
    APT_QMR::SynPlaybackInteraction* group = m_model->syncGroup();
    group->Stop();
    group->SetContext(0);
    // The group is emptied before the cells are marked unsynchronised.
    group->Clear();
    setSynchronised(false);
    emitUpdate(m_model->selectedIndex());
}

void PlaybackWindow::setSynchronised(bool on) {
    m_synchronised = on;
    for (SinglePlaybackWindow* cell : m_cells) cell->setSynchronised(on);
}

void PlaybackWindow::onBtnUnSyncClick() {
    if (!m_synchronised) return;
    // Once every window in step has ended there is nothing to pick: the
    // step simply ends.
    if (m_model->syncGroup()->HasActiveWindow() && !HasFile(m_model->selectedInteraction())) {
        showWarning(1000, tr("Please select a playing window to unsync."));
        emitUpdate(m_model->selectedIndex());
        return;
    }
    endSync();
}

void PlaybackWindow::onVoiceStateChanged(bool state) {
    const int sel = m_model->selectedIndex();
    if (sel >= 0 && sel < m_cells.size()) {
        // Turning sound on mutes every window first, so only the selected one plays sound.
        if (state) {
            for (SinglePlaybackWindow* cell : m_cells) cell->onSetVoiceState(false);
            m_cells[sel]->onSetVoiceState(true);
        } else {
            m_cells[sel]->onSetVoiceState(false);
        }
    }
    emitUpdate(sel);
}

void PlaybackWindow::onVoiceValueChanged(int value) {
    qCDebug(lcKelUi) << "Voice " << value;
    const int sel = m_model->selectedIndex();
    if (sel >= 0 && sel < m_cells.size()) m_cells[sel]->onSetVoiceValue(value);
    emitUpdate(sel);
}

void PlaybackWindow::onEmitSignalVehicle(VEH_META_INFO info) { emit signalVehicle(info); }

bool PlaybackWindow::playWindowAt(int index, time_t t) {
    if (index < 0 || index >= m_cells.size()) return false;
    return m_cells[index]->playFrom(t);
}

void PlaybackWindow::setWindowSpeed(int index, int speed) {
    if (index >= 0 && index < m_cells.size()) m_cells[index]->onCtrlSpeed(speed);
}

// ---------------------------------------------------------------- playing records

void PlaybackWindow::onDoubleClickedPlay(QModelIndex index) {
    if (m_timeSlider) m_timeSlider->setDragging(false);
    const int sel = m_model->selectedIndex();
    // A selection outside 0..15, such as -1 for none, plays into window 0.
    onDoubleClickPlay(index, (sel >= 0 && sel < 16) ? sel : 0);
}

void PlaybackWindow::onAcceptDrop(int id) {
    if (!m_search.selectedFiles) return;
    playRecords(m_search.selectedFiles(), id, false);
}

void PlaybackWindow::onDoubleClickPlay(QModelIndex index, int id) {
    if (!m_search.locateFile) return;
    playRecords(m_search.locateFile(index), id, true);
}

void PlaybackWindow::playRecords(const QVector<ChannelFiles*>& source, int id, bool doubleClick) {
    if (doubleClick) clearMapTrace();
    // The target window becomes the selection before anything is bound.
    m_model->select(id);
    if (!doubleClick && m_timeSlider) m_timeSlider->setDragging(false);

    QVector<ChannelFiles*> records;
    // Null records are skipped, so the rest fill consecutive windows. The model gets the copies,
    // and the search bar keeps its own records.
    for (const ChannelFiles* r : source)
        if (r) records.append(CopyRecord(r));
    const int count = records.size();
    APT_QMR::SynPlaybackInteraction* group = m_model->syncGroup();

    bool synchronisedForm = false;
    time_t groupTime = 0;
    int groupSpeed = 0;
    if (m_synchronised) {
        // In step with a window still active, the new records join the group at its current time
        // and speed.
        if (group->HasActiveWindow()) {
            groupTime = group->GetCurrentTime();
            groupSpeed = group->GetSpeed();
            // A group time of 0 or less leaves no time to join at, so the copies are freed and
            // nothing is bound.
            if (groupTime <= 0) {
                for (ChannelFiles* r : records) {
                    for (CSingleFile* f : r->SingleFileList) delete f;
                    delete r;
                }
                emitUpdate(id);
                return;
            }
            synchronisedForm = true;
        } else {
            // If every window in the group has ended, step mode ends before binding, and
            // signalSyn(false) tells listeners.
            emit signalSyn(false);
            endSync();
        }
    }

    m_model->bind(records, id);
    refreshTimeAxis();
    // Example: id 14 with three records gives end 16. Windows 14 and 15 play, and bind frees the
    // third record.
    const int end = std::min(16, id + count);
    // The count passed is end, so the split grows until window end-1 is shown.
    fitSplitToCount(end);

    if (!synchronisedForm) {
        qint64 rangeStart = -1;
        if (doubleClick) {
            QDateTime start, stop;
            if (searchRange(&start, &stop) && start.isValid()) rangeStart = start.toSecsSinceEpoch();
        }
        for (int i = id; i < end; ++i) {
            time_t t = m_model->earliestStart(i);
            // From a double-click, recordings that begin before the search range start at its
            // start: recordings from 06:00 with a range from 08:00 start at 08:00.
            if (doubleClick && rangeStart > static_cast<qint64>(t)) t = static_cast<time_t>(rangeStart);
            SinglePlaybackWindow* cell = m_model->cell(i);
            if (!cell || !cell->playFrom(t)) showFailedToPlay(cell);
        }
    } else {
        // The group plays at its old speed before the windows join. Each joining window starts at
        // the group's current time.
        group->Play();
        group->SetSpeed(groupSpeed);
        for (int i = id; i < end; ++i) {
            group->AddInteraction(m_model->interaction(i));
            SinglePlaybackWindow* cell = m_model->cell(i);
            if (!cell || !cell->playFrom(group->GetCurrentTime())) {
                showFailedToPlay(cell);
                continue;
            }
            // Every window that joins takes the group's speed.
            cell->onCtrlSpeed(groupSpeed);
        }
    }
    // Records remain beyond window 15: the warning is numbered 5000 in step and 3000 otherwise.
    if (id + count > 16)
        showWarning(synchronisedForm ? 5000 : 3000, tr("Some channel not play because not enough window."));
    emitUpdate(id);
}

void PlaybackWindow::refreshTimeAxis() {
    if (!m_timeSlider) return;
    time_t first = -1;
    time_t last = -1;
    const QMap<int, CPlayBackInteraction*>& map = m_model->interactionMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const time_t s = it.value()->GetSearchStartTime();
        const time_t e = it.value()->GetSearchEndTime();
        // The axis spans the earliest non-negative search start and the latest search end over all
        // bound interactions.
        if (s >= 0 && (first < 0 || s < first)) first = s;
        if (e >= 0 && e > last) last = e;
    }
    QDateTime rangeStart, rangeEnd;
    // The search bar's range takes precedence. Without it the range comes from the interactions,
    // or is invalid when there are none.
    if (!searchRange(&rangeStart, &rangeEnd)) {
        rangeStart = first >= 0 ? RecorderDateTime(first) : QDateTime();
        rangeEnd = last >= 0 ? RecorderDateTime(last) : QDateTime();
    }
    m_timeSlider->setSearchRange(rangeStart, rangeEnd);
    // Days are set only when both bounds were found.
    if (first >= 0 && last >= 0)
        m_timeSlider->setDays(RecorderDateTime(first).date(), RecorderDateTime(last).date());
    QMap<uint, QList<CDateTimePair>> rows;
    const auto& segments = m_model->segmentsPerCell();
    for (auto it = segments.cbegin(); it != segments.cend(); ++it) {
        rows[static_cast<uint>(it.key())] = it.value();
        // The axis adds what it is given: a refresh must not show a window's
        // recordings twice.
        m_timeSlider->clearRowRecords(it.key());
    }
    m_timeSlider->setAllRecords(rows);
}

// ---------------------------------------------------------------- seeking

void PlaybackWindow::onVideoTimeClicked(int index, time_t currentTime) { seekTo(index, currentTime, true); }

// A drag seeks the selected window, or the whole group in step.
void PlaybackWindow::onVideoTimeDrag(time_t currentTime) { seekTo(m_model->selectedIndex(), currentTime, false); }

// The finder thread restarts the windows at t while a modal loading dialog waits here. The unnamed
// bool is not read.
void PlaybackWindow::seekTo(int index, time_t t, bool) {
    clearMapTrace();
    qCDebug(lcKelUi) << "seek to" << RecorderDateTime(t);

    QMap<int, CPlayBackInteraction*> windows;
    QMap<int, SinglePlaybackWindow*> cells;
    QList<int> recording;
    const bool sync = m_synchronised;
    // Stopping a clip shows its saved path and remembers the window, so the clip restarts at t
    // afterwards.
    auto stopClipOf = [this, &recording](int i, CPlayBackInteraction* ia) {
        ia->StopClip();
        ziraz::InformationDlg::ShowInformationAtScreenRightBottom(ia->GetLastClipPath(), this, true, false, true);
        recording << i;
    };
    if (sync) {
        const QMap<int, CPlayBackInteraction*>& map = m_model->interactionMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // In step, every bound window is sought, and clipping is checked without HasFile.
            if (it.value()->GetState().clipping) stopClipOf(it.key(), it.value());
            windows[it.key()] = it.value();
            cells[it.key()] = m_model->cell(it.key());
        }
        disconnectTimeUpdateWhenSync();
    } else {
        CPlayBackInteraction* ia = m_model->interaction(index);
        // An unbound window returns before anything is disconnected or stopped.
        if (!ia) return;
        if (HasFile(ia) && ia->GetState().clipping) stopClipOf(index, ia);
        windows[index] = ia;
        cells[index] = m_model->cell(index);
        disconnectTimeUpdate();
    }

    // The display timers of the windows being sought would read (and on a
    // passing stop state, stop) their players while the finder restarts them
    // on its thread: they rest until each window has started again.
    QList<int> timed;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        if (!it.value()) continue;
        if (it.value()->isOsdTimerActive()) timed << it.key();
        it.value()->stopOsdTimer();
    }

    auto* busy = new LoadingWidget(this);
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    busy->move(origin + QPoint(width() / 2 - busy->width() / 2, height() / 2 - busy->height() / 2));
    // finished closes the dialog, which ends exec. wait then makes sure the thread is done before
    // its results are read.
    connect(m_finder, SIGNAL(finished()), busy, SLOT(onCloseDialog()));
    m_finder->setTargets(windows, cells, t);
    m_finder->start(QThread::InheritPriority);
    busy->exec();
    m_finder->wait();

    // Only windows the finder restarted are wired up again below.
    const QMap<int, bool> started = m_finder->startedWindows();
    if (sync) {
        int context = 0;
        // The context becomes the first restarted interaction's index plus one, or 0 when none
        // started.
        if (CPlayBackInteraction* first = m_finder->firstInsideInteraction()) {
            const int key = m_model->interactionMap().key(first, -1);
            if (key >= 0) context = key + 1;
        }
        m_model->syncGroup()->SetContext(context);
        connectTimeUpdateWhenSync();
    } else {
        connectTimeUpdate();
    }

    for (auto it = started.cbegin(); it != started.cend(); ++it) {
        const int i = it.key();
        CPlayBackInteraction* ia = m_model->interaction(i);
        SinglePlaybackWindow* cell = m_model->cell(i);
        if (!ia || !cell) continue;
        // Clips stopped before the seek resume at the sought time.
        if (recording.contains(i)) ia->StartClip(t);
        // The draw callback is set again on the restarted interaction, with the cell as its
        // pointer.
        ia->SetDrawCallback(&SinglePlaybackWindow::DrawCallback, cell);
        cell->startOsdTimer();
        cell->refreshControls();
    }
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        if (started.contains(it.key()) || !it.value()) continue;
        // A window that could not start at the time (no recording there)
        // keeps its display timer, which reads the player's state, tells the
        // operator and resets the window.
        if (timed.contains(it.key())) it.value()->startOsdTimer();
        it.value()->refreshControls();
    }
    if (sync) {
        m_model->syncGroup()->SetPlayState(false, false, false);
        emitUpdate(m_model->selectedIndex());
    }
    // The finished connection goes with the dialog, so each seek adds and removes exactly one.
    disconnect(m_finder, nullptr, busy, nullptr);
    delete busy;
}

// ---------------------------------------------------------------- clip dialog

void PlaybackWindow::onVideoCut() {
    const int sel = m_model->selectedIndex();
    // An unbound or -1 selection gives an empty list and the warning.
    const std::vector<CSingleFile*> files = m_model->files(sel);
    if (files.empty() || !files.front()) {
        showWarning(2000, tr("No video in selected window."));
        return;
    }
    if (sel < m_cells.size() && m_clipDialog) {
        // The time range offered is that of the window's first file only.
        m_clipDialog->setTimeRange(RecorderDateTime(files.front()->StartTime),
                                   RecorderDateTime(files.front()->EndTime));
        m_clipDialog->setSelectedWindow(sel);
        m_clipDialog->setWindowFiles(m_model->filesPerCell());
        VideoCutWidget::WindowChannels channels;
        // Channels of every bound window are passed, keyed by window index, along with their
        // files.
        for (auto it = m_model->interactionMap().cbegin(); it != m_model->interactionMap().cend(); ++it)
            if (it.value()) channels[it.key()] = it.value()->GetChannel();
        m_clipDialog->setWindowChannels(channels);
        m_clipDialog->setDownLoadFileType(m_pageMode);
        m_clipDialog->setDiskKind(m_cells[sel]->isRbs());
        // The dialog is reused, so earlier input is cleared before the modal exec.
        m_clipDialog->resetInput();
        m_clipDialog->exec();
    }
}
