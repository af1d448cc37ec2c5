// SPDX-License-Identifier: GPL-3.0-or-later
#include "Quillmere/Quillmere.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "Playback/PlaybackGlobals.h"
#include "Quillmere/OperateSelWidget.h"
#include "Quillmere/PageFactory.h"
#include "Quillmere/TitleBar.h"
#include "common/MapKeyHolder.h"
#include "storage/SetupCipher.h"
#include "ziraz/controls.h"
#include "ziraz/dialogs.h"
#include "ziraz/sharetools.h"
#include "ziraz/ziraz.h"

using namespace QuillmerePages;

// Q_INIT_RESOURCE must be called from a function outside any namespace; it registers this
// library's images so paths under ":/Quillmere/" resolve, and the constructor runs it before
// building anything.
static void InitQuillmereResources() { Q_INIT_RESOURCE(Quillmere); }

namespace {
// The line comes from the caller's __LINE__, the file from this file's __FILE__.
void ReportConnectFailure(int line) {
    ShareTools::debugMessage(
        QString("connect failure! %1:%2 in Quillmere::initConnect").arg(QString::fromLatin1(__FILE__)).arg(line));
}

// A page widget with a grid layout of zero margins, named after the page
// ("logPage": "logPageGrid").
QGridLayout* PageGrid(QWidget* page, bool zeroSpacing) {
    auto* grid = new QGridLayout(page);
    grid->setObjectName(page->objectName() + QLatin1String("Grid"));
    grid->setContentsMargins(0, 0, 0, 0);
    // Without zeroSpacing the grid keeps the style's default spacing.
    if (zeroSpacing) grid->setSpacing(0);
    return grid;
}

// A page of the stack: a grid of zero margins holding either one horizontal
// layout (`right` nullptr) or three areas: the left layout in column 0 and,
// in column 1, the right-top layout above the right-bottom one.
struct PageSpec {
    const char* page;
    bool zeroSpacing;
    // Pages with a bit are placed by addPageWidget through keys built from this bit; the capture
    // page has none and stays empty.
    int pageBit;  // 0: a page no navigation leads to
    const char* left;
    const char* right;
    const char* rightTop;
    const char* rightBottom;
};

// In stack order.
const PageSpec kPages[] = {
    {"playbackPage", true, Quillmere::PagePlayback, "playbackPageLeftLayout", "playbackPageRightLayout",
     "playbackPageRightTopLayout", "playbackPageRightBottomLayout"},
    {"evidencePlaybackPage", true, Quillmere::PageEvidence, "evidencepPlaybackPageLeftLayout",
     "evidencepPlaybackPageRightLayout", "evidencepPlaybackPageRightTopLayout",
     "evidencepPlaybackPageRightBottomLayout"},
    {"TrackPlaybackPage", true, Quillmere::PageTrack, "TrackPlaybackLayout", nullptr, nullptr, nullptr},
    {"logPage", false, Quillmere::PageLog, "logPageLayout", nullptr, nullptr, nullptr},
    {"alarmPage", false, Quillmere::PageAlarm, "alarmPageLayout", nullptr, nullptr, nullptr},
    {"settingPage", false, Quillmere::PageSetting, "settingPageLayout", nullptr, nullptr, nullptr},
    {"capturePlaybackPage", false, 0, "capturePlaybackLeftLayout", "capturePlaybackRightLayout",
     "capturePlaybackRightTopLayout", "capturePlaybackRightBottomLayout"},
};

// Builds the page of `spec` and adds its areas (when it has a page bit) to
// `areas`.
QWidget* MakePage(const PageSpec& spec, QMap<int, QLayout*>& areas) {
    auto* page = new QWidget();
    page->setObjectName(spec.page);
    QGridLayout* grid = PageGrid(page, spec.zeroSpacing);
    auto* left = new QHBoxLayout();
    left->setObjectName(spec.left);
    grid->addLayout(left, 0, 0, 1, 1);
    // Keys are bit OR area: PageLog|AreaLeft is 2|32 = 34. PageAlarm shares the value 32 with
    // AreaLeft, so its left key is just 32; it has no right side, and every key in use stays
    // distinct (33, 34, 36, 40, 48, 32 and 129, 144, 257, 272).
    if (spec.pageBit) areas.insert(spec.pageBit | Quillmere::AreaLeft, left);
    // Track, log, alarm and setting pages end here with only the left layout filling the grid.
    if (!spec.right) return page;
    auto* right = new QVBoxLayout();
    right->setObjectName(spec.right);
    // Zero spacing makes the right-top and right-bottom areas touch.
    right->setSpacing(0);
    auto* rightTop = new QVBoxLayout();
    rightTop->setObjectName(spec.rightTop);
    right->addLayout(rightTop);
    auto* rightBottom = new QVBoxLayout();
    rightBottom->setObjectName(spec.rightBottom);
    right->addLayout(rightBottom);
    grid->addLayout(right, 0, 1, 1, 1);
    // Example: PageEvidence|AreaRightTop is 16|128 = 144 and PageEvidence|AreaRightBottom is
    // 16|256 = 272.
    if (spec.pageBit) {
        areas.insert(spec.pageBit | Quillmere::AreaRightTop, rightTop);
        areas.insert(spec.pageBit | Quillmere::AreaRightBottom, rightBottom);
    }
    return page;
}
}  // namespace

void Quillmere::Form::setupUi(QWidget* widget) {
    widget->resize(833, 636);
    auto* grid = new QGridLayout(widget);
    grid->setObjectName("gridLayout");
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    titleLayout = new QHBoxLayout();
    titleLayout->setObjectName("titleLayout");
    grid->addLayout(titleLayout, 0, 0, 1, 1);

    auto* body = new QHBoxLayout();
    body->setObjectName("horizontalLayout_3");
    body->setSpacing(0);
    operateSelLayout = new QHBoxLayout();
    operateSelLayout->setObjectName("operateSelLayout");
    body->addLayout(operateSelLayout);
    stackedWidget = new ziraz::StackedWidget(widget);
    stackedWidget->setObjectName("stackedWidget");
    stackedWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    stackedWidget->setMinimumSize(0, 0);
    body->addWidget(stackedWidget);
    grid->addLayout(body, 1, 0, 1, 1);

    // Clearing first means a repeated setupUi does not keep layouts of pages that were replaced.
    areas.clear();
    // The order of kPages fixes the stack indexes: playback 0, evidence 1, track 2, log 3, alarm
    // 4, setting 5, capture 6. onTabChanged uses the buttons' index directly as the stack index,
    // so this order and the buttons' "s" values must agree.
    for (const PageSpec& spec : kPages) stackedWidget->addWidget(MakePage(spec, areas));

    retranslateUi(widget);
    // Index 4 is the alarm page; initUi switches to index 0 after the bars are placed.
    stackedWidget->setCurrentIndex(4);
}

void Quillmere::Form::retranslateUi(QWidget* widget) {
    widget->setWindowTitle(QCoreApplication::translate("QQuillmereClass", "Quillmere"));
}

// The order matters: readMapKey decrypts with the keys checkDESetup installs, and initConnect
// needs the widgets initUi creates.
Quillmere::Quillmere(QWidget* parent) : ziraz::MainWindow(parent, Qt::WindowFlags()), m_form(new Form) {
    InitQuillmereResources();
    checkDESetup();
    readMapKey();
    initUi();
    initConnect();
}

// Each widget deleted here is removed from its Qt parent first; the control areas, search bars and
// central widget are left to parent destruction.
Quillmere::~Quillmere() {
    delete m_titleBar;
    m_titleBar = nullptr;
    delete m_operateSel;
    m_operateSel = nullptr;
    delete m_settingPage;
    m_settingPage = nullptr;
    delete m_logPage;
    m_logPage = nullptr;
    delete m_trackPage;
    m_trackPage = nullptr;
    delete m_vehicleData;
    m_vehicleData = nullptr;
    delete m_evidenceTimeAxis;
    m_evidenceTimeAxis = nullptr;
    delete m_alarmPage;
    m_alarmPage = nullptr;
    m_pageLayouts.clear();
    delete m_form;
    m_form = nullptr;
}

// Returns false only when a missing setup file cannot be created from the benchmark copy; an
// existing setup file is used as it stands.
bool Quillmere::checkDESetup() {
    const QString folder = ziraz::GetTargetPath();
    const QString setupPath = folder + "DESetup.xml";
    const QString benchmarkPath = folder + "maintain/DESetup.xml.benchmark";
    const QString maintainPath = folder + "maintain/DESetup.xml";
    DESetupConfig* config = DESetupConfig::instance();

    if (!QFileInfo::exists(setupPath)) {
        if (!QFile::copy(benchmarkPath, setupPath)) return false;
        // The copy carries the segments of the benchmark, which every
        // installation shares; without fresh ones it must not stay, or later
        // starts would take it as this installation's own file.
        if (!config->WriteNewSegments(setupPath)) {
            QFile::remove(setupPath);
            return false;
        }
    }
    // The maintain file is optional and is loaded before the setup file, which is always loaded;
    // only then are the keys taken from the config.
    if (QFileInfo::exists(maintainPath)) config->Load(maintainPath);
    config->Load(setupPath);
    SetupCipher::GetInstance()->SwapKeys(config->GetKeys());
    return true;
}

// An unreadable or missing file leaves the text empty, and the decrypted result of that text is
// still stored in MapKeyHolder.
void Quillmere::readMapKey() {
    QFile file(ziraz::GetTargetPath() + "map/api.txt");
    QString text;
    if (file.open(QIODevice::ReadOnly)) {
        text = QString::fromUtf8(file.readAll());
        file.close();
    }
    std::string plain;
    SetupCipher::GetInstance()->DecryptString(plain, text.toStdString());
    MapKeyHolder::instance()->setKey(QString::fromStdString(plain));
}

void Quillmere::initUi() {
    // The window has no system frame; the TitleBar supplies minimise, maximise and close.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);

    m_centralWidget = new ziraz::Widget(this);
    m_centralWidget->setObjectName("Quillmere__tCenterWidget");
    m_form->setupUi(m_centralWidget);
    setCentralWidget(m_centralWidget);

    // Both bars are created with this window as parent; adding them to the form's layouts below
    // moves them into the central widget.
    m_operateSel = new OperateSelWidget(this);
    m_operateSel->setObjectName("Quillmere_OperateSelWidget");
    m_titleBar = new TitleBar(this);
    m_titleBar->setObjectName("Quillmere_TitleBar");
    m_form->titleLayout->addWidget(m_titleBar);
    m_form->operateSelLayout->addWidget(m_operateSel);
    // Shows the playback page at start, matching m_navIndex's initial 0.
    m_form->stackedWidget->setCurrentIndex(0);

    // The name given here replaces the one the factory set.
    m_trackPage = CreateTrackPage(this);
    m_trackPage->setObjectName("Quillmere_TrackPlaybackWidget");
    addPageWidget(PageTrack, AreaLeft, m_trackPage);

    m_settingPage = CreateSettingPage(this);
    m_settingPage->setObjectName("Quillmere_SettingWidget");
    addPageWidget(PageSetting, AreaLeft, m_settingPage);

    m_logPage = CreateLogPage(this);
    m_logPage->setObjectName("Quillmere_LogWidget");
    addPageWidget(PageLog, AreaLeft, m_logPage);

    m_alarmPage = CreateAlarmPage(this);
    m_alarmPage->setObjectName("Quillmere_AlarmWidget");
    addPageWidget(PageAlarm, AreaLeft, m_alarmPage);

    // Mode 0 marks the playback page's area; its search bar is set to panel mode 0 to match.
    m_playbackArea = CreateControlArea(this, 0);
    addPageWidget(PagePlayback, AreaRightTop, m_playbackArea);

    m_vehicleData = CreateVehicleDataPanel(this);
    // The fixed heights (180 here, 157 for the evidence axis) keep the bottom areas from taking
    // space from the playback windows above.
    m_vehicleData->setFixedHeight(180);
    addPageWidget(PagePlayback, AreaRightBottom, m_vehicleData);

    m_playbackSearchBar = CreateSearchBar(this);
    SetSearchBarPanelMode(m_playbackSearchBar, 0);
    m_playbackSearchBar->setObjectName("Quillmere_SearchBar");
    m_playbackSearchBar->setFixedWidth(315);
    addPageWidget(PagePlayback, AreaLeft, m_playbackSearchBar);

    // Ties the search bar's busy check and stop to the windows of this page only.
    SetSearchBarControlArea(m_playbackSearchBar, m_playbackArea);

    // These limits match the restore sizes the TitleBar sets.
    setMinimumSize(1270, 760);
    setMaximumSize(10000, 10000);

    ControlAreaSetSearchBar(m_playbackArea, m_playbackSearchBar);
    // The playback page has no separate time axis; its slider is the one inside the vehicle data
    // panel, and null is passed when the panel holds none.
    ControlAreaSetTimeSlider(m_playbackArea, VehicleDataTimeAxis(m_vehicleData));
    ControlAreaSetVehicleDataWidget(m_playbackArea, m_vehicleData);
    ControlAreaConnectTimeUpdate(m_playbackArea);
    // Only the playback area gets vehicle data updates; the evidence page has no vehicle data
    // panel.
    ControlAreaConnectVehicleDataUpdate(m_playbackArea);

    initEvidencePage();

    setWindowIcon(QIcon(":/Quillmere/Images/Title/logo_256.png"));
}

// Built like the playback page, but with mode 1, a standalone time axis in place of the vehicle
// data panel, and pictures shown as time changes.
void Quillmere::initEvidencePage() {
    m_evidenceArea = CreateControlArea(this, 1);
    addPageWidget(PageEvidence, AreaRightTop, m_evidenceArea);

    m_evidenceTimeAxis = CreateWindowTimeAxis(this);
    m_evidenceTimeAxis->setFixedHeight(157);
    addPageWidget(PageEvidence, AreaRightBottom, m_evidenceTimeAxis);

    m_evidenceSearchBar = CreateSearchBar(this);
    SetSearchBarPanelMode(m_evidenceSearchBar, 1);
    m_evidenceSearchBar->setObjectName("Quillmere_SearchBar");
    m_evidenceSearchBar->setFixedWidth(315);
    addPageWidget(PageEvidence, AreaLeft, m_evidenceSearchBar);
    SetSearchBarControlArea(m_evidenceSearchBar, m_evidenceArea);

    setMinimumSize(1270, 760);
    setMaximumSize(10000, 10000);

    ControlAreaSetSearchBar(m_evidenceArea, m_evidenceSearchBar);
    ControlAreaSetTimeSlider(m_evidenceArea, m_evidenceTimeAxis);
    ControlAreaConnectTimeUpdate(m_evidenceArea);
    ControlAreaConnectTimeWithShowPicture(m_evidenceArea, m_evidenceSearchBar);
}

// The first call copies the form's areas. An unknown key or a null widget leaves the area
// untouched; otherwise ShareTools::clearLayout runs on the area before the widget is added.
// Example: PagePlayback with AreaRightBottom looks up key 1|256 = 257.
void Quillmere::addPageWidget(int pageBit, int area, QWidget* widget) {
    if (m_pageLayouts.isEmpty()) m_pageLayouts = m_form->areas;
    QLayout* layout = m_pageLayouts.value(pageBit | area, nullptr);
    if (!layout || !widget) return;
    ShareTools::clearLayout(layout);
    layout->addWidget(widget);
}

// A null sender or receiver is skipped without a report; SIGNAL and SLOT strings are only matched
// at run time, so a wrong name shows up as a false return and is reported with the caller's line.
void Quillmere::connectPages(QObject* sender, const char* signal, QObject* receiver, const char* member, int line) {
    if (!sender || !receiver) return;
    if (!connect(sender, signal, receiver, member)) ReportConnectFailure(line);
}

void Quillmere::initConnect() {
    // A signal-to-signal connection: the title bar's update request leaves through this window's
    // own signal.
    if (!connect(m_titleBar, &TitleBar::signalCheckUpdate, this, &Quillmere::signalCheckUpdate))
        ReportConnectFailure(__LINE__);
    // Only six navigation buttons exist; the capture page at index 6 has none. button() gives null
    // for other indexes, and a connect from null fails and is reported.
    for (int index : {0, 3, 4, 5, 2, 1}) {
        if (!connect(m_operateSel->button(index), &QToolButton::clicked, this, &Quillmere::onTabChanged))
            ReportConnectFailure(__LINE__);
    }
    // The string form can reach onKeyF1Pressed even though it is a private slot of TitleBar.
    if (!connect(this, SIGNAL(signalGetHelp()), m_titleBar, SLOT(onKeyF1Pressed()))) ReportConnectFailure(__LINE__);

    QWidget* vehicleTimeAxis = VehicleDataTimeAxis(m_vehicleData);
    // Skipped when the vehicle data panel holds no time slider.
    if (vehicleTimeAxis) {
        connectPages(vehicleTimeAxis, SIGNAL(signalMouseClick(int, time_t)), m_playbackArea,
                     SLOT(onVideoTimeClicked(int, time_t)), __LINE__);
        connectPages(vehicleTimeAxis, SIGNAL(signalDrag(time_t)), m_playbackArea, SLOT(onVideoTimeDrag(time_t)),
                     __LINE__);
    }
    connectPages(m_evidenceTimeAxis, SIGNAL(signalMouseClick(int, time_t)), m_evidenceArea,
                 SLOT(onVideoTimeClicked(int, time_t)), __LINE__);
    connectPages(m_evidenceTimeAxis, SIGNAL(signalDrag(time_t)), m_evidenceArea, SLOT(onVideoTimeDrag(time_t)),
                 __LINE__);
    // singalTabChanged is emitted when the user leaves the setting page, so the setting page can
    // check for unsaved changes.
    connectPages(this, SIGNAL(singalTabChanged()), m_settingPage, SLOT(isNeedSave()), __LINE__);
    connectPages(m_playbackSearchBar, SIGNAL(signalItemDoubleClickedMessage(QModelIndex)), m_playbackArea,
                 SLOT(onDoubleClickedPlay(QModelIndex)), __LINE__);
    connectPages(m_evidenceSearchBar, SIGNAL(signalItemDoubleClickedMessage(QModelIndex)), m_evidenceArea,
                 SLOT(onDoubleClickedPlay(QModelIndex)), __LINE__);
    connectPages(m_playbackSearchBar, SIGNAL(signalCover(bool)), this, SLOT(onEnableCover(bool)), __LINE__);
    connectPages(m_evidenceSearchBar, SIGNAL(signalCover(bool)), this, SLOT(onEnableCover(bool)), __LINE__);
    // Connecting a signal to a signal makes each control area re-emit the setting page's map
    // reload.
    connectPages(m_settingPage, SIGNAL(signalReloadMap()), m_playbackArea, SIGNAL(signalReloadMap()), __LINE__);
    connectPages(m_settingPage, SIGNAL(signalReloadMap()), m_evidenceArea, SIGNAL(signalReloadMap()), __LINE__);
    // A disk reload from either search bar reaches both the track page and the log page.
    connectPages(m_playbackSearchBar, SIGNAL(signalReloadDisk()), m_trackPage, SLOT(onReloadDisk()), __LINE__);
    connectPages(m_evidenceSearchBar, SIGNAL(signalReloadDisk()), m_trackPage, SLOT(onReloadDisk()), __LINE__);
    connectPages(m_playbackSearchBar, SIGNAL(signalReloadDisk()), m_logPage, SLOT(onReloadDisk()), __LINE__);
    connectPages(m_evidenceSearchBar, SIGNAL(signalReloadDisk()), m_logPage, SLOT(onReloadDisk()), __LINE__);
    // Every key signal goes to both control areas, whichever page is showing.
    connectPages(this, SIGNAL(signalKeyFast()), m_playbackArea, SIGNAL(signalKeyFast()), __LINE__);
    connectPages(this, SIGNAL(signalKeySlow()), m_playbackArea, SIGNAL(signalKeySlow()), __LINE__);
    connectPages(this, SIGNAL(signalKeyPlayAndPause()), m_playbackArea, SIGNAL(signalKeyPlayAndPause()), __LINE__);
    connectPages(this, SIGNAL(signalKeyFast()), m_evidenceArea, SIGNAL(signalKeyFast()), __LINE__);
    connectPages(this, SIGNAL(signalKeySlow()), m_evidenceArea, SIGNAL(signalKeySlow()), __LINE__);
    connectPages(this, SIGNAL(signalKeyPlayAndPause()), m_evidenceArea, SIGNAL(signalKeyPlayAndPause()), __LINE__);
}

QString Quillmere::version() const { return m_titleBar ? m_titleBar->version() : QString(); }

// The page index comes from the clicked button's "s" property; toInt() gives 0 when it is missing.
// Example: on index 5, clicking the button with "s" 3 emits singalTabChanged, stores 3 and shows
// the log page.
void Quillmere::onTabChanged() {
    QObject* from = sender();
    if (!from) return;
    const int index = from->property("s").toInt();
    if (m_navIndex == 5 && index != 5) emit singalTabChanged();
    m_navIndex = index;
    switch (index) {
    case 0:
    case 1:
        // Only the two playback pages update these globals, always to the same value as the index:
        // 0 for playback, 1 for evidence.
        g_playbackMode = index;
        g_saveFolderMode = index;
        CurrentSyncGroup.store(index);
        CurrentCapturePage.store(index);
        m_form->stackedWidget->setCurrentIndex(index);
        break;
    case 2:
    case 3:
    case 4:
    case 5: m_form->stackedWidget->setCurrentIndex(index); break;
    // An index outside 0 to 5 is still stored in m_navIndex but leaves the stack unchanged.
    default: break;
    }
}

void Quillmere::onEnableCover(bool on) {
    // Only the playback control area receives setCover; the evidence area is not told.
    if (m_playbackArea) ControlAreaSetCover(m_playbackArea, on);
    if (on) enableCover();
    else disableCover();
}

// Each key is tested on its own; keys other than these four are neither handled nor passed to the
// base class.
void Quillmere::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_F1) emit signalGetHelp();
    if (key == Qt::Key_Space) emit signalKeyPlayAndPause();
    if (key == Qt::Key_Right) emit signalKeyFast();
    if (key == Qt::Key_Left) emit signalKeySlow();
}

void Quillmere::resizeEvent(QResizeEvent* event) { ziraz::MainWindow::resizeEvent(event); }

void Quillmere::closeEvent(QCloseEvent* event) {
    // The cover is shown while the question is open.
    enableCover();
    const int answer = ziraz::WarningDlg::CheckMessageInfo(tr("Exit"), tr("Exit the KEL4.0 software?"), this);
    // 1 means the user confirmed; the windows of both pages are stopped before the close is
    // accepted. Any other answer ignores the event, so the window stays open.
    if (answer == 1) {
        ControlAreaStopAll(m_playbackArea);
        ControlAreaStopAll(m_evidenceArea);
        event->accept();
    } else {
        disableCover();
        event->ignore();
    }
    disableCover();
}
