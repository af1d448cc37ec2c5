// SPDX-License-Identifier: GPL-3.0-or-later
#include "Download/PlaybackDownLoad.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSpacerItem>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Download/DataDistributionThread.h"
#include "Download/DownloadFolder.h"
#include "Playback/PlayBackInteraction.h"
#include "common/FormParts.h"
#include "common/InterfaceHelpers.h"
#include "common/SaveDrive.h"
#include "storage/CommonHelpers.h"
#include "storage/DiskEnum.h"
#include "storage/SavedFiles.h"
#include "storage/Settings.h"
#include "ziraz/controls.h"
#include "ziraz/datetimeedit.h"
#include "ziraz/itemviews.h"
#include "ziraz/sharetools.h"

namespace {
// Middle parts of the object names of the four period rows: p = 2 gives "m_pThirdPeriodCheckBox",
// "m_pThirdBeginTime" and so on.
const char* const kPeriodNames[4] = {"First", "Second", "Third", "Four"};
// Header alignment value given to every column under Qt::TextAlignmentRole in InitFrame.
const int kLeftCentred = 129;

// Logs a debug message naming the file, line and method when a connect returned false. Nothing
// else happens, so the dialog goes on without that signal path.
void ReportConnect(bool ok, int line, const char* method) {
    if (!ok)
        ShareTools::debugMessage(QStringLiteral("connect failure!") + QStringLiteral(__FILE__) + ":" +
                                 QString::number(line) + QStringLiteral(" in") + QString::fromLatin1(method));
}
}  // namespace

namespace Ui {

namespace {

// The fixed labels (translation context "CPlaybackDownloadClass"), found
// again by their object names when the texts are set.
constexpr FormCaption kCaptions[] = {
    {"label", QT_TRANSLATE_NOOP("CPlaybackDownloadClass", "Start Time")},
    {"label_2", QT_TRANSLATE_NOOP("CPlaybackDownloadClass", "End Time")},
    {"label_3", QT_TRANSLATE_NOOP("CPlaybackDownloadClass", "All selected files size:")},
    {"label_4", QT_TRANSLATE_NOOP("CPlaybackDownloadClass", "The remaining disk space size:")},
    {"label_5", QT_TRANSLATE_NOOP("CPlaybackDownloadClass", "File Save Path:")},
};

// Only marked for translation here. retranslateUi translates them through Tr, so the context must
// stay the same as in Tr.
const char* const kPeriodTexts[4] = {QT_TRANSLATE_NOOP("CPlaybackDownloadClass", "Time Period 1"),
                                     QT_TRANSLATE_NOOP("CPlaybackDownloadClass", "Time Period 2"),
                                     QT_TRANSLATE_NOOP("CPlaybackDownloadClass", "Time Period 3"),
                                     QT_TRANSLATE_NOOP("CPlaybackDownloadClass", "Time Period 4")};

// Uses the same context as the QT_TRANSLATE_NOOP marks above. A different context would leave
// those texts untranslated.
QString Tr(const char* text) { return QApplication::translate("CPlaybackDownloadClass", text); }

// Sets the object name and hands back the same pointer, so creating, naming and storing a part fit
// in one expression. It takes a QString, so names built at run time fit too.
template <class T>
T* NamedPart(T* object, const QString& name) {
    object->setObjectName(name);
    return object;
}

// Each call makes a new spacer. The layout it is added to takes ownership, so it must not be
// shared between layouts.
QSpacerItem* Stretch() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }

// A grey column caption over the period editors.
void AddColumnCaption(QWidget* tab, QGridLayout* grid, const char* name, int column) {
    // The object name must match an entry of kCaptions, because SetCaptionTexts finds the label by
    // that name. Row 0 holds these captions, and the period rows start at row 1.
    QLabel* caption = Named(new QLabel(tab), name);
    caption->setStyleSheet(QStringLiteral("color: #666666;"));
    grid->addWidget(caption, 0, column, 1, 1);
}

// A line of the summary: a caption and its value, kept to the left.
QLabel* AddValueLine(QWidget* box, QVBoxLayout* column, const char* captionName, const char* valueName) {
    // The caption's text comes later from kCaptions by its object name. Only the value label is
    // returned, so the caller can keep it and fill it.
    auto* row = new QHBoxLayout();
    row->addWidget(Named(new QLabel(box), captionName));
    QLabel* value = Named(new QLabel(box), valueName);
    row->addWidget(value);
    row->addItem(Stretch());
    column->addLayout(row);
    return value;
}

}  // namespace

// Builds every part that retranslateUi and the dialog later dereference. It assigns every member
// pointer before retranslateUi runs at the end.
void CPlaybackDownloadClass::setupUi(QWidget* form) {
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("CPlaybackDownloadClass"));
    form->resize(857, 630);
    form->setStyleSheet(QStringLiteral("font-family: Microsoft YaHei;"));
    QGridLayout* formGrid = Named(new QGridLayout(form), "gridLayout_6");
    QWidget* box = Named(new QWidget(form), "widget_2");
    QVBoxLayout* column = Named(new QVBoxLayout(box), "verticalLayout_3");

    // The two buttons that stand for the pages' tabs.
    QHBoxLayout* tabRow = Named(new QHBoxLayout(), "horizontalLayout_7");
    // Pointers to the member pointers, so one loop creates, names and stores both tab buttons.
    ziraz::ToolButton** tabButtons[2] = {&tab1Btn, &tab2Btn};
    const char* const tabNames[2] = {"tab1Btn", "tab2Btn"};
    for (int i = 0; i < 2; ++i) {
        ziraz::ToolButton* button = *tabButtons[i] = Named(new ziraz::ToolButton(box), tabNames[i]);
        // Checkable so that onTabOne and onTabTwo can show which page is current. The real tab bar
        // is hidden in InitFrame.
        button->setCheckable(true);
        button->setMinimumHeight(30);
        tabRow->addWidget(button);
    }
    tabRow->addItem(Stretch());
    column->addLayout(tabRow);

    m_pDownloadTabWidget = Named(new QTabWidget(box), "m_pDownloadTabWidget");
    QWidget* fileTab = Named(new QWidget(), "tab");
    QGridLayout* fileGrid = Named(new QGridLayout(fileTab), "gridLayout_2");
    m_pFileView = Named(new ziraz::TableView(fileTab), "m_pFileView");
    fileGrid->addWidget(m_pFileView, 0, 0, 1, 1);
    // Page index 0 is the by-file page. retranslateUi, InitFrame and onTabOne refer to it by this
    // index.
    m_pDownloadTabWidget->addTab(fileTab, QString());

    // A row per period: its box, start, end and progress bar.
    QWidget* timeTab = Named(new QWidget(), "tab_2");
    QGridLayout* periods = Named(new QGridLayout(timeTab), "gridLayout_3");
    AddColumnCaption(timeTab, periods, "label", 1);
    AddColumnCaption(timeTab, periods, "label_2", 2);
    // Period p goes into grid row p + 1, under the captions in row 0. Its columns are the check
    // box, start, end and progress bar.
    for (int p = 0; p < 4; ++p) {
        const QString name = QStringLiteral("m_p") + QString::fromLatin1(kPeriodNames[p]);
        periodBox[p] = NamedPart(new ziraz::CheckBox(timeTab), name + QStringLiteral("PeriodCheckBox"));
        periods->addWidget(periodBox[p], p + 1, 0, 1, 1);
        beginTime[p] = NamedPart(new ziraz::DateTimeEdit(timeTab), name + QStringLiteral("BeginTime"));
        // The editors start disabled. The toggled connections below enable them only while the
        // period is ticked.
        beginTime[p]->setEnabled(false);
        periods->addWidget(beginTime[p], p + 1, 1, 1, 1);
        endTime[p] = NamedPart(new ziraz::DateTimeEdit(timeTab), name + QStringLiteral("EndTime"));
        endTime[p]->setEnabled(false);
        periods->addWidget(endTime[p], p + 1, 2, 1, 1);
        progressBar[p] = NamedPart(new QProgressBar(timeTab), name + QStringLiteral("ProgressBar"));
        progressBar[p]->setMaximumHeight(8);
        progressBar[p]->setValue(0);
        progressBar[p]->setTextVisible(false);
        periods->addWidget(progressBar[p], p + 1, 3, 1, 1);
        QObject::connect(periodBox[p], SIGNAL(toggled(bool)), beginTime[p], SLOT(setEnabled(bool)));
        QObject::connect(periodBox[p], SIGNAL(toggled(bool)), endTime[p], SLOT(setEnabled(bool)));
    }
    // Row 5 is the row after the last period, so this spacer pushes the four period rows to the
    // top.
    periods->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0, 1, 1);
    // Page index 1 is the by-time page, used by onTabTwo.
    m_pDownloadTabWidget->addTab(timeTab, QString());
    column->addWidget(m_pDownloadTabWidget);

    m_pAllFileLabel = AddValueLine(box, column, "label_3", "m_pAllFileLabel");
    m_pHardSpaceLabel = AddValueLine(box, column, "label_4", "m_pHardSpaceLabel");
    auto* folderRow = new QHBoxLayout();
    folderRow->addWidget(Named(new ziraz::Label(box), "label_5"));
    folderNameEdit = Named(new ziraz::LineEdit(box), "lineEdit");
    folderRow->addWidget(folderNameEdit);
    savePathBtn = Named(new ziraz::ToolButton(box), "savePathBtn");
    folderRow->addWidget(savePathBtn);
    column->addLayout(folderRow);

    QWidget* bottom = Named(new QWidget(box), "bottomWidget");
    QHBoxLayout* buttons = Named(new QHBoxLayout(bottom), "horizontalLayout");
    buttons->addItem(Stretch());
    ziraz::ToolButton** actions[3] = {&m_pDownloadBtn, &m_pStopBtn, &m_pCancelBtn};
    const char* const actionNames[3] = {"m_pDownloadBtn", "m_pStopBtn", "m_pCancelBtn"};
    for (int i = 0; i < 3; ++i) buttons->addWidget(*actions[i] = Named(new ziraz::ToolButton(bottom), actionNames[i]));
    column->addWidget(bottom);
    formGrid->addWidget(box, 0, 0, 1, 1);
    // Must come last, because it sets texts on every part created above.
    retranslateUi(form);
}

void CPlaybackDownloadClass::retranslateUi(QWidget* form) {
    form->setWindowTitle(Tr("Form"));
    tab1Btn->setText(Tr("Download By File"));
    tab2Btn->setText(Tr("Download By Time"));
    m_pDownloadTabWidget->setTabText(0, Tr("Download By File"));
    m_pDownloadTabWidget->setTabText(1, Tr("Download By Time"));
    // Fills "label" to "label_5" by object name. Renaming one of those labels leaves it without
    // text.
    SetCaptionTexts(form, "CPlaybackDownloadClass", kCaptions);
    for (int p = 0; p < 4; ++p) periodBox[p]->setText(Tr(kPeriodTexts[p]));
    // The two value labels are left empty here. The constructor and InitDownloadFiles put "0" in
    // the file-size label, and refreshFreeSpace fills the disk-space label.
    m_pAllFileLabel->setText(QString());
    m_pHardSpaceLabel->setText(QString());
    m_pDownloadBtn->setText(Tr("DownLoad"));
    m_pStopBtn->setText(Tr("Stop"));
    m_pCancelBtn->setText(Tr("Cannel"));
}

}  // namespace Ui

// The cell accessors are kept together with the window index. Every later look-up of the cell or
// its files goes through them.
CPlaybackDownLoad::CPlaybackDownLoad(DownloadCellAccess cells, uint32_t windowIndex, QWidget* parent)
    : ziraz::BaseDialog(false, false, false, false, true, true, true, parent),
      m_cells(std::move(cells)),
      m_nWindowIndex(windowIndex) {
    setBottomVisible(false);
    InitFrame();
    // Icons handed to every timed warning through warn.
    m_iconPaths << QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_ok_large.png")
                << QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_info_large.png")
                << QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_error_large.png");
    // Set after InitFrame, whose retranslateUi call left the label empty.
    m_ui.m_pAllFileLabel->setText(QStringLiteral("0"));
    ReportConnect(connect(m_ui.savePathBtn, SIGNAL(clicked()), this, SLOT(onChangeFilePath())), __LINE__,
                  "CPlaybackDownLoad::CPlaybackDownLoad");
}

CPlaybackDownLoad::~CPlaybackDownLoad() {
    // A download still running ends with the dialog (what it holds is kept,
    // as incomplete); its end is not told to a dialog half gone.
    m_downloader.StopDownload(true);
    // The timer is a child of this dialog, so it is only stopped here and is not deleted.
    if (m_pCheckTimer) m_pCheckTimer->stop();
}

// Null when no accessor was given or the accessor finds no cell. Most slots return early on null,
// so a dialog without a cell starts nothing.
APT_QMR::CPlayBackInteraction* CPlaybackDownLoad::playback() const {
    return m_cells.playback ? m_cells.playback(m_nWindowIndex) : nullptr;
}

// The rows are built from this same list in InitDownloadFiles. DownloadByFile relies on row i and
// file i matching, and checks the bounds.
std::vector<APT_QMR::CSingleFile*> CPlaybackDownLoad::cellFiles() const {
    // Without the null entries a list may hold: row i is file i of this list.
    std::vector<APT_QMR::CSingleFile*> files;
    if (m_cells.files)
        for (APT_QMR::CSingleFile* f : m_cells.files(m_nWindowIndex))
            if (f) files.push_back(f);
    return files;
}

std::vector<APT_QMR::CSingleFile*> CPlaybackDownLoad::channelFiles() const {
    // The cell plays one channel: a by-time download takes only its
    // recordings, whatever else the cell's list holds.
    std::vector<APT_QMR::CSingleFile*> files;
    APT_QMR::CPlayBackInteraction* cell = playback();
    if (!cell) return files;
    // Files are matched by ChannelNumber against the cell's current channel. Null entries are
    // skipped.
    const int channel = cell->GetChannel().GetChannelNumber();
    for (APT_QMR::CSingleFile* f : cell->GetFileList())
        if (f && f->ChannelNumber == channel) files.push_back(f);
    return files;
}

void CPlaybackDownLoad::InitFrame() {
    const char* method = "CPlaybackDownLoad::InitFrame";
    // Builds the form inside the widget that BaseDialog provides for content.
    m_ui.setupUi(getSetupUiWidget());
    // Only the two tab buttons switch the pages.
    m_ui.m_pDownloadTabWidget->tabBar()->hide();
    m_ui.m_pFileView->setHorizontalScrollBar(new ziraz::HorScrollBar(m_ui.m_pFileView));
    m_ui.m_pDownloadTabWidget->setCurrentIndex(0);
    m_ui.tab1Btn->setChecked(true);
    // Hidden, but the event handler still sets their values.
    for (QProgressBar* bar : m_ui.progressBar) bar->hide();
    // Enabled only when the downloader reports DownloadStarted, and disabled again by unlock.
    m_ui.m_pStopBtn->setEnabled(false);
    const QDate today = QDate::currentDate();
    for (int p = 0; p < 4; ++p) {
        // Default periods cover today from 00:00:00 to 23:59:59 in UTC. resetFrame restores the
        // same values.
        m_ui.beginTime[p]->setDateTime(QDateTime(today, QTime(0, 0, 0), Qt::UTC));
        m_ui.endTime[p]->setDateTime(QDateTime(today, QTime(23, 59, 59), Qt::UTC));
    }
    // Started at one second when a job starts, stopped by unlock and OnStopDonload. Each tick only
    // refreshes the free-space label.
    m_pCheckTimer = new QTimer(this);
    ReportConnect(connect(m_pCheckTimer, SIGNAL(timeout()), this, SLOT(OnDownLoadCheck())), __LINE__, method);
    // Wide enough for the disk column beside the times, sizes and statuses.
    resize(860, 640);
    ReportConnect(connect(m_ui.m_pDownloadBtn, SIGNAL(clicked()), this, SLOT(OnDownLoad())), __LINE__, method);
    ReportConnect(connect(m_ui.m_pStopBtn, SIGNAL(clicked()), this, SLOT(OnStopDonload())), __LINE__, method);
    ReportConnect(connect(m_ui.m_pCancelBtn, SIGNAL(clicked()), this, SLOT(close())), __LINE__, method);

    m_pModel = new ziraz::StandardItemModel(0, kColumnCount, this);
    const char* const headers[kColumnCount] = {"",          QT_TR_NOOP("Disk"), QT_TR_NOOP("Start Time"),
                                               QT_TR_NOOP("End Time"), QT_TR_NOOP("Size"), QT_TR_NOOP("Status")};
    for (int c = 0; c < kColumnCount; ++c) {
        // Column 0 holds the check boxes and has no header text.
        m_pModel->setHeaderData(c, Qt::Horizontal, c == 0 ? QString() : tr(headers[c]));
        m_pModel->setHeaderData(c, Qt::Horizontal, kLeftCentred, Qt::TextAlignmentRole);
    }
    // Column 0's header carries a check box. headerCheckState reads its state to decide whether a
    // by-file job runs.
    m_pModel->setHeaderData(0, Qt::Horizontal, true, ziraz::HeaderCheckRole);
    m_pModel->setHeaderData(0, Qt::Horizontal, Qt::Unchecked, Qt::CheckStateRole);
    m_ui.m_pFileView->setModel(m_pModel);
    m_ui.m_pFileView->setColumnWidth(0, 60);
    m_ui.m_pFileView->setColumnWidth(kDiskColumn, 120);
    // A long folder name keeps its start and its end in view.
    m_ui.m_pFileView->setTextElideMode(Qt::ElideMiddle);
    // These widths are set by offset from kDiskColumn and kStatusColumn, so they follow those
    // constants.
    m_ui.m_pFileView->setColumnWidth(kDiskColumn + 1, 160);
    m_ui.m_pFileView->setColumnWidth(kDiskColumn + 2, 160);
    m_ui.m_pFileView->setColumnWidth(kStatusColumn - 1, 90);
    m_ui.m_pFileView->setColumnWidth(kStatusColumn, 60);
    m_ui.m_pFileView->checkHeader()->fitSectionsToTitles();
    // Disks, times and statuses show whole, also when a status changes.
    KeepColumnsToContents(m_ui.m_pFileView);

    // Fires for every item change: ticks, and also status texts set during a job. The total is
    // simply summed again each time.
    ReportConnect(connect(m_pModel, SIGNAL(itemChanged(QStandardItem*)), this, SLOT(OnSelectFileSizeChanged())),
                  __LINE__, method);
    // Every report of the downloader (code, index, count) goes through OnPlaybackRemoteEvent.
    ReportConnect(connect(&m_downloader, SIGNAL(DownloadSignal(int, int, int)), this,
                          SLOT(OnPlaybackRemoteEvent(int, int, int))),
                  __LINE__, method);
    // Ticking a period or moving its times recounts the total, so m_nSelectedSize is current when
    // OnDownLoad tests it.
    for (int p = 0; p < 4; ++p) {
        ReportConnect(connect(m_ui.periodBox[p], SIGNAL(stateChanged(int)), this, SLOT(OnSelectFileSizeChanged())),
                      __LINE__, method);
        ReportConnect(connect(m_ui.beginTime[p], SIGNAL(dateTimeChanged(const QDateTime&)), this,
                              SLOT(OnSelectFileSizeChanged())),
                      __LINE__, method);
        ReportConnect(connect(m_ui.endTime[p], SIGNAL(dateTimeChanged(const QDateTime&)), this,
                              SLOT(OnSelectFileSizeChanged())),
                      __LINE__, method);
    }
    ReportConnect(connect(m_ui.tab1Btn, SIGNAL(clicked()), this, SLOT(onTabOne())), __LINE__, method);
    ReportConnect(connect(m_ui.tab2Btn, SIGNAL(clicked()), this, SLOT(onTabTwo())), __LINE__, method);

    m_ui.savePathBtn->hide();
    // The default sub-folder goes to the edit and the downloader. OnDownLoad reads the edit again
    // before each start.
    m_strSaveFolder = DefaultDownloadSubFolder();
    m_ui.folderNameEdit->setText(m_strSaveFolder);
    m_downloader.SetSavePath(m_strSaveFolder);
    m_ui.folderNameEdit->setContextMenuPolicy(Qt::NoContextMenu);
    // The operator may type at most 15 characters of folder name.
    m_ui.folderNameEdit->setMaxLength(15);
    m_ui.m_pFileView->setFocus();
}

// Stores the file type in both places. Type 0 changes how by-time files are announced and is the
// only type for which prepareTimeFile makes a folder.
void CPlaybackDownLoad::setChannel(int downloadFileType) {
    m_nDownloadFileType = downloadFileType;
    m_downloader.SetDownLoadFileType(downloadFileType);
}

// m_strSaveFolder is left as it is. OnDownLoad takes the folder from the edit, so the new name
// counts from the next start.
void CPlaybackDownLoad::setSavePath(const QString& folder) {
    m_downloader.SetSavePath(folder);
    m_ui.folderNameEdit->setText(folder);
}

// Keeps the suffix and shows it in brackets: suffix "3" gives the translated "Files download"
// followed by "(3)".
void CPlaybackDownLoad::setTitleSuffix(const QString& suffix) {
    m_strTitleSuffix = suffix;
    setTitle(tr("Files download") + "(" + suffix + ")");
}

// Unticking a period disables its editors through toggled and recounts the total through
// stateChanged. The file rows are not touched.
void CPlaybackDownLoad::resetFrame() {
    const QDate today = QDate::currentDate();
    for (int p = 0; p < 4; ++p) {
        m_ui.progressBar[p]->setValue(0);
        m_ui.periodBox[p]->setChecked(false);
        m_ui.beginTime[p]->setDateTime(QDateTime(today, QTime(0, 0, 0), Qt::UTC));
        m_ui.endTime[p]->setDateTime(QDateTime(today, QTime(23, 59, 59), Qt::UTC));
    }
}

// Reads the free bytes of the drive that holds the folder. A failed read shows and returns 0, so
// the kMinFreeBytes tests refuse to go on.
uint64_t CPlaybackDownLoad::refreshFreeSpace(const QString& folder) {
    uint64_t freeBytes = 0;
    if (!GetFreeDiskBytes(SaveDriveRoot(folder), &freeBytes, nullptr)) freeBytes = 0;
    m_ui.m_pHardSpaceLabel->setText(FormatFileSize(freeBytes));
    return freeBytes;
}

// Checked and partly checked both count as "files chosen" in startNextDownload; only Unchecked
// does not.
Qt::CheckState CPlaybackDownLoad::headerCheckState() const {
    return static_cast<Qt::CheckState>(m_pModel->headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt());
}

// Without a save-path setting it returns before clearing anything, so the old rows stay.
void CPlaybackDownLoad::InitDownloadFiles() {
    const char* method = "CPlaybackDownLoad::InitDownloadFiles";
    QString folder;
    if (!CSettingsStore::GetInstance()->GetValueText(SettingKey::DownloadSavePath, &folder)) return;
    refreshFreeSpace(folder);
    // Clears the rows, the header tick and the total before the rows are built again.
    m_pModel->removeRows(0, m_pModel->rowCount());
    m_pModel->setHeaderData(0, Qt::Horizontal, Qt::Unchecked, Qt::CheckStateRole);
    m_ui.m_pAllFileLabel->setText(QStringLiteral("0"));
    if (!playback()) return;

    {
        // The scope ends the progress dialog and the builder before the rows are used below.
        ziraz::Progress progress(this);
        CDataDistributionThread builder(cellFiles(), this);
        // Queued, because the builder reports from its own thread.
        ReportConnect(connect(&builder, SIGNAL(SignalProgressChanged(int, int)), &progress,
                              SLOT(OnProgressChanged(int, int)), Qt::QueuedConnection),
                      __LINE__, method);
        // Each batch of items received is answered with SignalFinishedRev, which reaches the
        // builder's OnStartNow.
        ReportConnect(connect(this, SIGNAL(SignalFinishedRev()), &builder, SLOT(OnStartNow())), __LINE__, method);
        // SendFinished confirms the progress dialog, which ends the exec call below.
        ReportConnect(connect(&builder, SIGNAL(SendFinished()), &progress, SLOT(onConfirmButtonClicked())), __LINE__,
                      method);
        ReportConnect(connect(&builder, SIGNAL(SignalSendItems(const QList<QStandardItem*>&)), this,
                              SLOT(OnRevItems(const QList<QStandardItem*>&))),
                      __LINE__, method);
        builder.startThread();
        // At 1 x 1 pixels the progress dialog is barely seen, while exec still runs its event loop
        // until the builder finishes.
        progress.setFixedSize(1, 1);
        progress.exec();
    }
    TakeRowsOnTheirWay(this);
    OnUpdateDownloadBtnState();
}

void CPlaybackDownLoad::OnRevItems(const QList<QStandardItem*>& listItems) {
    // With no model the items have no owner, so they are deleted here. appendRow gives them to the
    // model otherwise.
    if (!m_pModel) {
        qDeleteAll(listItems);
        return;
    }
    m_pModel->appendRow(listItems);
    // Tells the builder that this batch is in.
    emit SignalFinishedRev();
}

void CPlaybackDownLoad::OnUpdateDownloadBtnState() {
    // With no cell the buttons are left as they are.
    if (!playback()) return;
    // Not while this dialog's job runs, nor after the downloader ended it
    // until its end has been heard here: a second start would only be
    // refused by the downloader, or be taken for the first job by its end.
    const bool busy = m_downloader.IsDownloading() || !m_bJobEnded;
    m_ui.m_pDownloadBtn->setEnabled(!busy);
    m_ui.savePathBtn->setEnabled(!busy);
}

// Sums the stored sizes of the ticked file rows, then adds an estimate for each ticked period.
// Rows of 100 and 200 bytes plus a period estimated at 50 give 350.
void CPlaybackDownLoad::OnSelectFileSizeChanged() {
    uint64_t total = 0;
    for (int row = 0; row < m_pModel->rowCount(); ++row) {
        QStandardItem* item = m_pModel->item(row, 0);
        if (!item || item->checkState() == Qt::Unchecked) continue;
        total += item->data(CDataDistributionThread::kFileSizeRole).toUInt();
    }
    if (playback()) {
        // What a period's download copies: the cell's channel, each moment once.
        const std::vector<APT_QMR::CSingleFile*> files = channelFiles();
        for (int p = 0; p < 4; ++p) {
            if (!m_ui.periodBox[p]->isChecked()) continue;
            total += APT_QMR::CStreamDownloader::EstimateFilesSize(
                files, static_cast<time_t>(m_ui.beginTime[p]->dateTime().toSecsSinceEpoch()),
                static_cast<time_t>(m_ui.endTime[p]->dateTime().toSecsSinceEpoch()));
        }
    }
    m_ui.m_pAllFileLabel->setText(FormatFileSize(total));
    // Kept for OnDownLoad, which refuses to start at 0.
    m_nSelectedSize = total;
    OnUpdateDownloadBtnState();
}

// The two checkable buttons are kept exclusive by hand, in both slots.
void CPlaybackDownLoad::onTabOne() {
    m_ui.m_pDownloadTabWidget->setCurrentIndex(0);
    m_ui.tab1Btn->setChecked(true);
    m_ui.tab2Btn->setChecked(false);
}

void CPlaybackDownLoad::onTabTwo() {
    m_ui.m_pDownloadTabWidget->setCurrentIndex(1);
    m_ui.tab2Btn->setChecked(true);
    m_ui.tab1Btn->setChecked(false);
}

void CPlaybackDownLoad::onChangeFilePath() {}

// Shows a warning that closes itself after displayMs milliseconds, sized 310 x 120.
void CPlaybackDownLoad::warn(int displayMs, const QString& text) {
    ziraz::WarningDialog::showWarningDialog(displayMs, 2, text, this, nullptr, nullptr, m_iconPaths, QSize(310, 120));
}

// Returns true after it has shown a warning, and the caller then stops. Returns false when all
// ticked periods are valid.
bool CPlaybackDownLoad::checkTimePeriods() {
    QVector<TimePeriod> periods;
    for (int p = 0; p < 4; ++p) {
        if (!m_ui.periodBox[p]->isChecked()) continue;
        const QDateTime start = m_ui.beginTime[p]->dateTime();
        const QDateTime end = m_ui.endTime[p]->dateTime();
        // Whole seconds, both ends included: start == end is one second.
        if (start > end) {
            // Switches to the time page, so the period named in the warning is in view.
            onTabTwo();
            warn(2000, tr("The segment") + QStringLiteral(" %1, ").arg(p + 1) +
                           tr("the start time should be earlier than end time."));
            return true;
        }
        periods.append({start, end});
    }
    // Each ordered pair is tested, so containment is also caught: 10:00–12:00 and 09:00–13:00 fail
    // when the first's start is found inside the second.
    for (int a = 0; a < periods.size(); ++a) {
        for (int b = 0; b < periods.size(); ++b) {
            if (a == b) continue;
            const TimePeriod& pa = periods[a];
            const TimePeriod& pb = periods[b];
            // Ends touch too: 10:00–11:00 and 11:00–12:00 cross, since both ends are included.
            const bool startIn = pb.start >= pa.start && pb.start <= pa.end;
            const bool endIn = pb.end >= pa.start && pb.end <= pa.end;
            if (startIn || endIn) {
                onTabTwo();
                warn(2000, tr("The time cross."));
                return true;
            }
        }
    }
    return false;
}

// Checks run in this order: cell, periods, a non-zero total, save-path setting, free space. Only
// then are the disk kind and name parts set and the first job started.
void CPlaybackDownLoad::OnDownLoad() {
    m_strSaveFolder = m_ui.folderNameEdit->text().trimmed();
    m_downloader.SetSavePath(m_strSaveFolder);
    m_ui.m_pDownloadBtn->setFocus();
    if (!playback()) return;
    m_strAnnouncedFile.clear();
    m_fileNotices.clear();
    // Emitted before the checks, so it is heard even when a check then refuses.
    emit SignalBeginDownLoad();
    for (QProgressBar* bar : m_ui.progressBar) bar->setValue(0);
    if (checkTimePeriods()) return;
    if (m_nSelectedSize == 0) {
        warn(2500, tr("No file to download."));
        return;
    }
    QString folder;
    if (!CSettingsStore::GetInstance()->GetValueText(SettingKey::DownloadSavePath, &folder)) return;
    if (refreshFreeSpace(folder) < kMinFreeBytes) {
        warn(2500, tr("At least 2G disk space is need."));
        return;
    }
    m_downloader.SetDiskKind(m_bDiskKind);
    // Copies of one recording from two disks tell their disk by name, as the
    // batch downloader's do.
    const std::vector<APT_QMR::CSingleFile*> files = cellFiles();
    // A copy of the cell's files, built from the iterator range, goes to DiskNameParts.
    m_downloader.SetNamePart(DiskNameParts({files.begin(), files.end()}));
    startNextDownload();
}

// Chosen files go before periods. Once a job ends with DownloadAllDone this runs again, so a
// by-file job is followed by the ticked periods, one at a time.
void CPlaybackDownLoad::startNextDownload() {
    if (headerCheckState() != Qt::Unchecked) {
        DownloadByFile();
        return;
    }
    for (ziraz::CheckBox* box : m_ui.periodBox) {
        if (box->isChecked()) {
            DownloadByTime();
            return;
        }
    }
}

// Builds the selection from the ticked rows in row order. m_statusItems keeps the same order, so
// the downloader's index i means m_statusItems[i].
void CPlaybackDownLoad::DownloadByFile() {
    const char* method = "CPlaybackDownLoad::DownloadByFile";
    m_nDownloadMode = 0;
    m_statusItems.clear();
    const std::vector<APT_QMR::CSingleFile*> files = cellFiles();
    std::vector<APT_QMR::CSingleFile*> selection;
    std::vector<int> positions;
    std::vector<int> resume;
    for (int row = 0; row < m_pModel->rowCount(); ++row) {
        QStandardItem* number = m_pModel->item(row, 0);
        if (!number || number->checkState() == Qt::Unchecked) continue;
        // A row past the cell's list (the list changed since the rows were
        // built) has no file to download.
        if (row >= static_cast<int>(files.size()) || !files[static_cast<size_t>(row)]) continue;
        selection.push_back(files[static_cast<size_t>(row)]);
        QStandardItem* status = m_pModel->item(row, kStatusColumn);
        m_statusItems.append(status);
        if (status) {
            const QVariant mark = status->data(kResumeRole);
            // The -1 that the event handler stores reads back through toUInt as 4294967295, so
            // those rows carry no resume position. Example: rows 0, 2 and 5 ticked, row 2 marked
            // 7, gives positions {1} and resume {7}.
            if (mark.isValid() && mark.toUInt() != 4294967295u) {
                positions.push_back(static_cast<int>(selection.size()) - 1);
                resume.push_back(static_cast<int>(mark.toUInt()));
            }
        }
    }
    APT_QMR::CPlayBackInteraction* cell = playback();
    // The status list is already rebuilt when a missing cell ends the start here.
    if (!cell) return;
    // Connected again at every start: the earlier connection goes first.
    disconnect(&m_downloader, SIGNAL(DownloadFiles(QString)), this, SLOT(OnGetFiles(QString)));
    ReportConnect(connect(&m_downloader, SIGNAL(DownloadFiles(QString)), this, SLOT(OnGetFiles(QString))),
                  __LINE__, method);
    // Deleted here only when SetParam refuses it. After a successful SetParam this code no longer
    // deletes it.
    auto* param = new APT_QMR::CStreamDownloaderParam(cell->GetChannel().GetChannelNumber());
    m_downloader.SetDiskKind(m_bDiskKind);
    if (!m_downloader.SetParam(param)) {
        delete param;
        return;
    }
    // Cleared before the start, so the button state sees the job and its events are not taken as
    // late reports.
    m_bJobEnded = false;
    m_strLastFile.clear();   // a job names only the files it made
    if (m_downloader.DownloadByFile(selection, positions, resume)) {
        m_pCheckTimer->start(1000);
        OnUpdateDownloadBtnState();
    } else {
        startFailed();
    }
}

void CPlaybackDownLoad::startFailed() {
    // The first recording could not be opened or gave nothing: no job runs
    // and none reports, so the failure is told here.
    m_bJobEnded = true;
    unlock();
    tellFailure(false);
}

// A failed job is told with why it failed ("recording missing", as the
// batch rows say it) and stays on screen until the operator clicks it away.
// What a failed write kept of its file is an incomplete file: the operator
// is told which one. Returns the text for the job's row.
QString CPlaybackDownLoad::tellFailure(bool keptFile) {
    const QString reason = failureReason();
    const QString failed = reason.isEmpty() ? tr("Download Exception") : tr("Download Exception: %1").arg(reason);
    QString text = reason.isEmpty() ? tr("DownLoad Exception.") : failed;
    if (keptFile && APT_QMR::CStreamDownloader::IsIncompleteFile(m_strLastFile) && QFile::exists(m_strLastFile))
        text += QLatin1Char('\n') + APT_QMR::CStreamDownloader::FileNotice(m_strLastFile);
    ziraz::InformationDlg::ShowInformationAtScreenRightBottom(text, this, false, true, false);
    return failed;
}

// Two digits at least: 7 gives "07", 12 gives "12", and no cell gives "00".
QString CPlaybackDownLoad::channelText() const {
    APT_QMR::CPlayBackInteraction* cell = playback();
    const int number = cell ? cell->GetChannel().GetChannelNumber() : 0;
    return (number < 10 ? QStringLiteral("0") : QString()) + QString::number(number);
}

// True when a file of the cell's channel shares at least one second with the period. Period
// 10:00:00–10:59:59 and a file starting at 10:59:59 overlap.
bool CPlaybackDownLoad::periodHasRecording(int period) const {
    APT_QMR::CPlayBackInteraction* cell = playback();
    if (!cell) return false;
    const qint64 a = m_ui.beginTime[period]->dateTime().toSecsSinceEpoch();
    const qint64 b = m_ui.endTime[period]->dateTime().toSecsSinceEpoch();
    // As the downloader takes them: a recording holds its first and its
    // last second (records give whole seconds, both ends included), as the
    // period holds its own.
    for (const APT_QMR::CSingleFile* file : channelFiles()) {
        const qint64 fs = file->StartTime;
        const qint64 fe = file->EndTime;
        if (fe >= a && fs <= b) return true;
    }
    return false;
}

// Its path is no longer used: the downloader names the file after the
// pictures it holds (SavedVideoName); only the folder it makes is.
QString CPlaybackDownLoad::prepareTimeFile(const QDateTime& start, const QDateTime& end, int fileType,
                                           const QString& channel) {
    // Only type 0 makes a folder. Other types return empty and create nothing.
    if (fileType != 0) return QString();
    // An empty result means the folder could not be made.
    const std::string folder = MakeSaveFolder(SaveFolderSetting(SettingKey::DownloadSavePath, m_strSaveFolder));
    if (folder.empty()) return QString();
    // A file of that name from before stays: the downloader writes beside it.
    return QString::fromLocal8Bit(folder.c_str()) +
           QString::fromStdString(SavedVideoName(channel.toInt(), static_cast<time_t>(start.toSecsSinceEpoch()),
                                                 static_cast<time_t>(end.toSecsSinceEpoch())) +
                                  kSavedVideoExtension);
}

// Stops any running job first. Only the first ticked period that has a recording is started; the
// others wait for DownloadAllDone.
void CPlaybackDownLoad::DownloadByTime() {
    const char* method = "CPlaybackDownLoad::DownloadByTime";
    APT_QMR::CPlayBackInteraction* cell = playback();
    if (!cell) return;
    OnStopDonload();
    // Connected again at every start: the earlier connection goes first.
    disconnect(&m_downloader, SIGNAL(DownloadFiles(QString)), this, SLOT(OnGetFiles(QString)));
    ReportConnect(connect(&m_downloader, SIGNAL(DownloadFiles(QString)), this, SLOT(OnGetFiles(QString))),
                  __LINE__, method);
    m_nDownloadMode = 1;
    auto* param = new APT_QMR::CStreamDownloaderParam(cell->GetChannel().GetChannelNumber());
    m_downloader.SetDiskKind(m_bDiskKind);
    const QString channel = channelText();

    for (int p = 0; p < 4; ++p) {
        if (!m_ui.periodBox[p]->isChecked()) continue;
        const QDateTime start = m_ui.beginTime[p]->dateTime();
        const QDateTime end = m_ui.endTime[p]->dateTime();
        // The first period makes the folder before its recording check. The later periods make it
        // only once one of them has a recording.
        if (p == 0) prepareTimeFile(start, end, m_nDownloadFileType, channel);
        if (!periodHasRecording(p)) {
            // Unticking disables its editors and recounts the total. firstTickedPeriod then no
            // longer sees this period.
            m_ui.periodBox[p]->setChecked(false);
            continue;
        }
        if (p != 0) prepareTimeFile(start, end, m_nDownloadFileType, channel);
        const qint64 s = start.toSecsSinceEpoch();
        const qint64 e = end.toSecsSinceEpoch();
        // A negative start ends the loop, and the unused param is deleted below.
        if (s < 0) break;
        if (!m_downloader.SetParam(param)) {
            delete param;
            return;
        }
        param = nullptr;
        m_bJobEnded = false;
        m_strLastFile.clear();   // a job names only the files it made
        if (m_downloader.DownloadByTime(channelFiles(), static_cast<time_t>(s), static_cast<time_t>(e))) {
            m_pCheckTimer->start(1000);
            OnUpdateDownloadBtnState();
        } else {
            startFailed();
        }
        return;
    }
    // Reached when nothing started. The param was never handed over.
    delete param;
}

// The screen is unlocked when DownloadStopped arrives, not here.
void CPlaybackDownLoad::OnStopDonload() {
    if (!playback()) return;
    m_downloader.StopDownload(false);
    m_pCheckTimer->stop();
}

// The latest path the downloader reported. It is cleared at each start and read when files are
// announced and failures told.
void CPlaybackDownLoad::OnGetFiles(QString path) { m_strLastFile = path; }

// Returns -1 when none is ticked. Done and empty periods get unticked, so the first ticked one is
// the period the current by-time job runs.
int CPlaybackDownLoad::firstTickedPeriod() const {
    for (int p = 0; p < 4; ++p)
        if (m_ui.periodBox[p]->isChecked()) return p;
    return -1;
}

// Undoes the lock set on DownloadStarted. The editors come back only for ticked periods, matching
// the toggled connections.
void CPlaybackDownLoad::unlock() {
    m_pCheckTimer->stop();
    m_ui.m_pFileView->setEnabled(true);
    for (int p = 0; p < 4; ++p) {
        m_ui.periodBox[p]->setEnabled(true);
        const bool on = m_ui.periodBox[p]->isChecked();
        m_ui.beginTime[p]->setEnabled(on);
        m_ui.endTime[p]->setEnabled(on);
    }
    m_ui.m_pStopBtn->setEnabled(false);
    OnUpdateDownloadBtnState();
}

// A saved file, once: its own report and the end of the job both name it.
// Only a file that is there is told: a by-time file is named after what it
// holds as it is finished, and the name it had while written is gone.
void CPlaybackDownLoad::announce(const QString& path) {
    if (!path.isEmpty() && !QFile::exists(path)) return;
    m_fileNotices.tell(this, path, path);
}

// In by-file mode, index is a position in m_statusItems and isRow guards every use of it. By-time
// events use the first ticked period instead.
void CPlaybackDownLoad::OnPlaybackRemoteEvent(int code, int index, int count) {
    const bool byFile = m_nDownloadMode == 0;
    const bool isRow = index >= 0 && index < m_statusItems.size();
    auto enableStart = [this] {
        // Enabled unless a job still runs (its own end enables it again).
        m_ui.m_pDownloadBtn->setEnabled(!m_downloader.IsDownloading());
        m_ui.savePathBtn->setEnabled(m_ui.m_pDownloadBtn->isEnabled());
    };
    // However the event is handled below: once it ended the job, a new one
    // may be started.
    const auto enableAtEnd = qScopeGuard([&] {
        if (m_bJobEnded) enableStart();
    });
    // The start's own reports (DownloadStarted, the first path) come through the
    // downloader's queue and may arrive after the end of a short job: a late
    // start report of a job that is over changes nothing, and a missing path
    // is taken from the downloader.
    if (m_strLastFile.isEmpty()) m_strLastFile = m_downloader.CurrentFilePath();
    switch (code) {
    // A start report that arrives after its job has ended changes nothing.
    case APT_QMR::DownloadStarted:
        if (m_bJobEnded) break;
        m_ui.m_pFileView->setEnabled(false);
        for (int p = 0; p < 4; ++p) {
            m_ui.periodBox[p]->setEnabled(false);
            m_ui.beginTime[p]->setEnabled(false);
            m_ui.endTime[p]->setEnabled(false);
        }
        m_ui.m_pStopBtn->setEnabled(true);
        OnUpdateDownloadBtnState();
        // Set directly as well, because OnUpdateDownloadBtnState changes nothing when the cell is
        // gone.
        m_ui.m_pDownloadBtn->setEnabled(false);
        m_ui.savePathBtn->setEnabled(false);
        break;
    case APT_QMR::DownloadStopped:
        m_bJobEnded = true;
        unlock();
        if (byFile) {
            if (!isRow) return;
            m_statusItems[index]->setText(tr("Manual Stop"));
            // -1 clears the resume mark, so DownloadByFile gives this row no resume position.
            m_statusItems[index]->setData(-1, kResumeRole);
        } else {
            const int p = firstTickedPeriod();
            // The period stays ticked after a stop. Only its bar shows how far the job got.
            if (p >= 0) m_ui.progressBar[p]->setValue(count);
        }
        announceFile();
        enableStart();
        break;
    case APT_QMR::DownloadAllDone: {
        m_bJobEnded = true;
        unlock();
        if (!byFile) {
            const int p = firstTickedPeriod();
            if (p >= 0) {
                m_ui.progressBar[p]->setValue(count);
                // Unticking the finished period lets the call below start the next ticked period.
                m_ui.periodBox[p]->setChecked(false);
            }
        }
        // A job that starts here sets m_bJobEnded to false again, which holds back the
        // announcement below.
        if (headerCheckState() != Qt::Unchecked || firstTickedPeriod() >= 0) startNextDownload();
        // Nothing more runs (no job left, or the next one found nothing to
        // copy or could not start): the last file is told.
        if (m_bJobEnded) {
            announceFile();
            enableStart();
        }
        break;
    }
    case APT_QMR::DownloadFailed: {
        m_bJobEnded = true;
        unlock();
        // A failure is always reported, also one before the first file.
        const QString failed = tellFailure(true);
        if (byFile && !isRow) return;
        if (byFile) m_statusItems[index]->setText(failed);
        enableStart();
        break;
    }
    case APT_QMR::DownloadNextFile:
        if (m_bJobEnded) break;
        if (byFile) {
            // index names the file just finished, so the next row is marked: index -1 marks row 0.
            if (index + 1 < 0 || index + 1 >= m_statusItems.size()) return;
            m_statusItems[index + 1]->setText(tr("Downloading"));
        }
        m_ui.m_pDownloadBtn->setEnabled(false);
        m_ui.savePathBtn->setEnabled(false);
        break;
    case APT_QMR::DownloadFileDone:
        if (byFile) {
            if (!isRow) return;
            QStandardItem* status = m_statusItems[index];
            status->setText(tr("Download Completed"));
            status->setData(-1, kResumeRole);
            // Unticking the row emits itemChanged, which lowers the total. A second start skips
            // this row.
            if (QStandardItem* number = m_pModel->item(status->row(), 0)) number->setCheckState(Qt::Unchecked);
            announce(m_strLastFile);
        } else if (m_nDownloadFileType == 0) {
            // By-time type 0 waits until the path changes. With reports for A, A, then B, A is
            // told when B arrives, and B at the end of the job.
            if (m_strAnnouncedFile.isEmpty()) {
                m_strAnnouncedFile = m_strLastFile;
            } else if (m_strAnnouncedFile != m_strLastFile) {
                announce(m_strAnnouncedFile);
                m_strAnnouncedFile = m_strLastFile;
            }
        } else {
            announce(m_strLastFile);
        }
        break;
    case APT_QMR::DownloadFileIncomplete:
        if (byFile && isRow) {
            QStandardItem* status = m_statusItems[index];
            status->setText(tr("Download Incomplete"));
            status->setData(-1, kResumeRole);
            // The row is unticked like a finished one and loses its resume mark.
            if (QStandardItem* number = m_pModel->item(status->row(), 0)) number->setCheckState(Qt::Unchecked);
        }
        announceFile();
        break;
    case APT_QMR::DownloadDiskSpaceLow: {
        m_bJobEnded = true;
        unlock();
        // What was saved of the file the drive filled up in is kept as an
        // incomplete file: the operator is told which one.
        const bool kept = APT_QMR::CStreamDownloader::IsIncompleteFile(m_strLastFile) && QFile::exists(m_strLastFile);
        // The row first: it is seen behind the message.
        if (byFile && isRow)
            m_statusItems[index]->setText(kept ? APT_QMR::CStreamDownloader::DiskFullKeptText()
                                               : tr("Download Exception"));
        QString text = tr("Disk space is not enough. At least 2G disk space is need.");
        if (kept) text += QLatin1Char('\n') + APT_QMR::CStreamDownloader::FileNotice(m_strLastFile);
        ziraz::WarningDlg::ShowMessageInfo(tr("Error"), text, this);
        // The early return skips enableStart, but the scope guard still enables the buttons since
        // the job has ended.
        if (byFile && !isRow) return;
        enableStart();
        break;
    }
    default:
        break;
    }
}

// room is true only when the path setting reads and the drive has at least kMinFreeBytes. The call
// also refreshes the free-space label.
QString CPlaybackDownLoad::failureReason() {
    QString folder;
    const bool room = CSettingsStore::GetInstance()->GetValueText(SettingKey::DownloadSavePath, &folder) &&
                      refreshFreeSpace(folder) >= kMinFreeBytes;
    return APT_QMR::CStreamDownloader::FailureText(m_downloader.LastFailure(), m_downloader.LastFailureError(), room);
}

// Unlike announce, the message is the downloader's notice text for the file, not the bare path.
void CPlaybackDownLoad::announceFile() {
    if (!m_strLastFile.isEmpty() && !QFile::exists(m_strLastFile)) return;
    m_fileNotices.tell(this, m_strLastFile, APT_QMR::CStreamDownloader::FileNotice(m_strLastFile));
}

// A timer tick only refreshes the free-space label. It does not stop a job when space runs low.
void CPlaybackDownLoad::OnDownLoadCheck() {
    QString folder;
    if (CSettingsStore::GetInstance()->GetValueText(SettingKey::DownloadSavePath, &folder)) refreshFreeSpace(folder);
}

// Cancel is connected to close, so Cancel is refused as well while a job runs.
void CPlaybackDownLoad::closeEvent(QCloseEvent* event) {
    if (m_downloader.IsDownloading()) {
        warn(2000, tr("Downloading, please wait or stop."));
        event->ignore();
        return;
    }
    event->accept();
}

// Dismissing the dialog through reject is refused in the same way while a job runs.
void CPlaybackDownLoad::reject() {
    if (m_downloader.IsDownloading()) {
        warn(2000, tr("Downloading, please wait or stop."));
        return;
    }
    ziraz::BaseDialog::reject();
}
