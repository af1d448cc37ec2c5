// SPDX-License-Identifier: GPL-3.0-or-later
#include "Lorrimax/BatchDownloadDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "Download/DownloadFolder.h"
#include "common/FormParts.h"
#include "common/InterfaceHelpers.h"
#include "storage/ChannelFiles.h"
#include "storage/CommonHelpers.h"
#include "storage/DiskEnum.h"
#include "storage/HandOverFiles.h"
#include "storage/Settings.h"
#include "common/LeftoverParts.h"
#include "wincompat/drives.h"
#include "ziraz/sharetools.h"
#include "ziraz/ziraz.h"

namespace {

const char* const kTimeFormat = "yyyy-MM-dd hh:mm:ss";
const int kKeyDownloadSavePath = 5;
const int kKeyEvidenceVideoSavePath = 6;
// The options a table view hands its delegate (protected in the view).
struct ViewOptions : QTableView {
    static QStyleOptionViewItem Of(const QTableView* view) { return (view->*(&ViewOptions::viewOptions))(); }
};

std::function<void(int)>& ExitFunction() {
    static std::function<void(int)> fn = [](int code) { std::exit(code); };
    return fn;
}


ziraz::ToolButton* MakeButton(QWidget* parent, const char* name, int minW, int minH) {
    auto* b = new ziraz::ToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(minW, minH);
    return b;
}

}  // namespace

// --- form ---------------------------------------------------------------------

namespace {

// The fixed labels (translation context "CLorrimaxClass"), found again by
// their object names when the texts are set.
constexpr FormCaption kCaptions[] = {
    {"label", QT_TRANSLATE_NOOP("CLorrimaxClass", "Start Time")},
    {"label_2", QT_TRANSLATE_NOOP("CLorrimaxClass", "End Time")},
    {"label_3", QT_TRANSLATE_NOOP("CLorrimaxClass", "All selected files size:")},
    {"label_4", QT_TRANSLATE_NOOP("CLorrimaxClass", "The remaining disk space size:")},
    {"label_5", QT_TRANSLATE_NOOP("CLorrimaxClass", "File Save Path:")},
};

// A period of the by-time page: its box, start, end and progress bar, by
// object name and by member of the form.
struct PeriodRow {
    const char* box;
    const char* begin;
    const char* end;
    const char* bar;
    const char* text;
    ziraz::CheckBox* CLorrimaxClass::*boxMember;
    ziraz::DateTimeEdit* CLorrimaxClass::*beginMember;
    ziraz::DateTimeEdit* CLorrimaxClass::*endMember;
    QProgressBar* CLorrimaxClass::*barMember;
};

const PeriodRow kPeriodRows[4] = {
    {"m_pFirstPeriodCheckBox", "m_pFirstBeginTime", "m_pFirstEndTime", "m_pFirstProgressBar",
     QT_TRANSLATE_NOOP("CLorrimaxClass", "Time Period 1"), &CLorrimaxClass::m_pFirstPeriodCheckBox,
     &CLorrimaxClass::m_pFirstBeginTime, &CLorrimaxClass::m_pFirstEndTime, &CLorrimaxClass::m_pFirstProgressBar},
    {"m_pSecondPeriodCheckBox", "m_pSecondBeginTime", "m_pSecondEndTime", "m_pSecondProgressBar",
     QT_TRANSLATE_NOOP("CLorrimaxClass", "Time Period 2"), &CLorrimaxClass::m_pSecondPeriodCheckBox,
     &CLorrimaxClass::m_pSecondBeginTime, &CLorrimaxClass::m_pSecondEndTime, &CLorrimaxClass::m_pSecondProgressBar},
    {"m_pThirdPeriodCheckBox", "m_pThirdBeginTime", "m_pThirdEndTime", "m_pThirdProgressBar",
     QT_TRANSLATE_NOOP("CLorrimaxClass", "Time Period 3"), &CLorrimaxClass::m_pThirdPeriodCheckBox,
     &CLorrimaxClass::m_pThirdBeginTime, &CLorrimaxClass::m_pThirdEndTime, &CLorrimaxClass::m_pThirdProgressBar},
    {"m_pFourPeriodCheckBox", "m_pFourBeginTime", "m_pFourEndTime", "m_pFourProgressBar",
     QT_TRANSLATE_NOOP("CLorrimaxClass", "Time Period 4"), &CLorrimaxClass::m_pFourPeriodCheckBox,
     &CLorrimaxClass::m_pFourBeginTime, &CLorrimaxClass::m_pFourEndTime, &CLorrimaxClass::m_pFourProgressBar},
};

QString FormTr(const char* text) { return QCoreApplication::translate("CLorrimaxClass", text); }

}  // namespace

void CLorrimaxClass::setupUi(QWidget* form) {
    form->setObjectName(QStringLiteral("CLorrimaxClass"));
    auto* root = new QVBoxLayout(form);
    root->setContentsMargins(10, 0, 10, 0);
    root->setSpacing(6);

    auto* tabs = new QHBoxLayout;
    tab1Btn = MakeButton(form, "tab1Btn", 0, 30);
    tab2Btn = MakeButton(form, "tab2Btn", 0, 30);
    tab1Btn->setCheckable(true);
    tab2Btn->setCheckable(true);
    tabs->addWidget(tab1Btn);
    tabs->addWidget(tab2Btn);
    tabs->addStretch();
    root->addLayout(tabs);

    m_pDownloadTabWidget = Named(new QTabWidget(form), "m_pDownloadTabWidget");
    m_pDownloadTabWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pDownloadTabWidget->setElideMode(Qt::ElideNone);

    QWidget* fileTab = Named(new QWidget, "tabFile");
    auto* fileLayout = new QVBoxLayout(fileTab);
    m_pFileView = Named(new ziraz::TableView(fileTab), "m_pFileView");
    m_pFileView->verticalHeader()->hide();  // column 0 carries the numbers
    fileLayout->addWidget(m_pFileView);
    m_pDownloadTabWidget->addTab(fileTab, QString());

    QWidget* timeTab = Named(new QWidget, "tabTime");
    // The channel boxes are 100 pixels wide: keep "Channel24" inside them.
    timeTab->setStyleSheet(QStringLiteral("QCheckBox { font-size: 12px; }"));
    auto* timeLayout = new QVBoxLayout(timeTab);
    auto* periods = new QGridLayout;
    // Grey captions over the start and the end column.
    for (int column : {1, 2}) {
        QLabel* caption = Named(new QLabel(timeTab), column == 1 ? "label" : "label_2");
        caption->setStyleSheet(QStringLiteral("color: #666666;"));
        periods->addWidget(caption, 0, column);
    }
    for (int i = 0; i < 4; ++i) {
        const PeriodRow& row = kPeriodRows[i];
        auto* box = this->*row.boxMember = Named(new ziraz::CheckBox(timeTab), row.box);
        auto* begin = this->*row.beginMember = Named(new ziraz::DateTimeEdit(timeTab), row.begin);
        auto* end = this->*row.endMember = Named(new ziraz::DateTimeEdit(timeTab), row.end);
        for (auto* e : {begin, end}) {
            e->setEnabled(false);
            e->setMinimumWidth(187);
            e->setDisplayFormat(QString::fromLatin1(kTimeFormat));
        }
        auto* bar = this->*row.barMember = Named(new QProgressBar(timeTab), row.bar);
        bar->setMaximumHeight(8);
        bar->setValue(0);
        bar->setTextVisible(false);
        QObject::connect(box, &QCheckBox::toggled, begin, &QWidget::setEnabled);
        QObject::connect(box, &QCheckBox::toggled, end, &QWidget::setEnabled);
        periods->addWidget(box, 1 + 2 * i, 0);
        periods->addWidget(begin, 1 + 2 * i, 1);
        periods->addWidget(end, 1 + 2 * i, 2);
        periods->addWidget(bar, 2 + 2 * i, 1, 1, 2);
    }
    timeLayout->addLayout(periods);
    auto* channels = new QGridLayout;
    allChannelsBox = Named(new ziraz::CheckBox(timeTab), "checkBox");
    allChannelsBox->setFixedWidth(100);
    channels->addWidget(allChannelsBox, 0, 0);
    for (int i = 0; i < 24; ++i) {
        auto* b = new ziraz::CheckBox(timeTab);
        b->setObjectName(QStringLiteral("checkBox%1").arg(i + 1));
        b->setFixedWidth(100);
        channels->addWidget(b, 1 + i / 6, i % 6);
        channelBoxes[i] = b;
    }
    timeLayout->addLayout(channels);
    m_pTimeJobView = Named(new ziraz::TableView(timeTab), "m_pTimeJobView");
    m_pTimeJobView->setSelectionMode(QAbstractItemView::NoSelection);
    m_pTimeJobView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    timeLayout->addWidget(m_pTimeJobView, 1);
    m_pDownloadTabWidget->addTab(timeTab, QString());
    root->addWidget(m_pDownloadTabWidget, 1);

    // The selected size and the free space, each after its caption.
    auto* sizes = new QGridLayout;
    QLabel* sizeLabels[4] = {};
    const char* const sizeNames[4] = {"label_3", "m_pAllFileLabel", "label_4", "m_pHardSpaceLabel"};
    for (int i = 0; i < 4; ++i) {
        sizeLabels[i] = Named(new QLabel(form), sizeNames[i]);
        sizes->addWidget(sizeLabels[i], i / 2, i % 2);
    }
    m_pAllFileLabel = sizeLabels[1];
    m_pHardSpaceLabel = sizeLabels[3];
    sizes->setColumnStretch(1, 1);
    root->addLayout(sizes);

    auto* path = new QHBoxLayout;
    auto* folderCaption = Named(new ziraz::Label(form), "label_5");
    folderNameEdit = Named(new ziraz::LineEdit(form), "lineEdit");
    folderNameEdit->setFixedHeight(30);
    savePathBtn = MakeButton(form, "savePathBtn", 30, 30);
    savePathBtn->setFixedSize(30, 30);
    path->addWidget(folderCaption);
    path->addWidget(folderNameEdit, 1);
    path->addWidget(savePathBtn);
    root->addLayout(path);

    QWidget* bottomWidget = Named(new QWidget(form), "bottomWidget");
    bottomWidget->setFixedHeight(56);
    auto* bottom = new QHBoxLayout(bottomWidget);
    bottom->addStretch();
    m_pDownloadBtn = MakeButton(bottomWidget, "m_pDownloadBtn", 90, 30);
    m_pStopBtn = MakeButton(bottomWidget, "m_pStopBtn", 90, 30);
    m_pCancelBtn = MakeButton(bottomWidget, "m_pCancelBtn", 90, 30);
    m_pDownloadBtn->setEnabled(false);
    m_pStopBtn->setEnabled(false);
    bottom->addWidget(m_pDownloadBtn);
    bottom->addWidget(m_pStopBtn);
    bottom->addWidget(m_pCancelBtn);
    root->addWidget(bottomWidget);

    retranslateUi(form);
    m_pDownloadTabWidget->setCurrentIndex(0);
}

void CLorrimaxClass::retranslateUi(QWidget* form) {
    form->setWindowTitle(FormTr("Form"));
    tab1Btn->setText(FormTr("Download By File"));
    tab2Btn->setText(FormTr("Download By Time"));
    m_pDownloadTabWidget->setTabText(0, FormTr("Download By File"));
    m_pDownloadTabWidget->setTabText(1, FormTr("Download By Time"));
    for (const PeriodRow& row : kPeriodRows) (this->*row.boxMember)->setText(FormTr(row.text));
    SetCaptionTexts(form, "CLorrimaxClass", kCaptions);
    allChannelsBox->setText(FormTr("All"));
    for (int i = 0; i < 24; ++i) channelBoxes[i]->setText(FormTr("Channel") + QString::number(i + 1));
    m_pDownloadBtn->setText(FormTr("DownLoad"));
    m_pStopBtn->setText(FormTr("Stop"));
    m_pCancelBtn->setText(FormTr("Cannel"));
}

// --- dialog -------------------------------------------------------------------

#define LORRIMAX_CONNECT(...) Connect(static_cast<bool>(connect(__VA_ARGS__)), __LINE__, __func__)

Lorrimax::Lorrimax(QWidget* parent) : ziraz::BaseDialog(false, false, false, false, true, true, true, parent) {
    setBottomVisible(false);
    InitFrame();
    m_icons << QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_ok_large.png")
            << QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_info_large.png")
            << QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_error_large.png");
    ui.m_pAllFileLabel->setText(QStringLiteral("0"));
    LORRIMAX_CONNECT(ui.savePathBtn, &QAbstractButton::clicked, this, &Lorrimax::onChangeFilePath);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

Lorrimax::~Lorrimax() {
    // The downloader works on copies of the records, but stop it before the
    // records go so nothing reads them any more.
    if (m_downloader.IsDownloading()) m_downloader.StopDownload(false);
    m_entries.clear();
    FreeRecords();
}

void Lorrimax::Connect(bool ok, int line, const char* method) {
    if (ok) return;
    ShareTools::debugMessage(QStringLiteral("connect failure! %1:%2 in %3")
                                 .arg(QString::fromLatin1(__FILE__))
                                 .arg(line)
                                 .arg(QString::fromLatin1(method)));
}

std::function<void(int)> Lorrimax::setExitFunction(std::function<void(int)> fn) {
    std::function<void(int)> old = ExitFunction();
    ExitFunction() = fn ? std::move(fn) : [](int code) { std::exit(code); };
    return old;
}

void Lorrimax::InitFrame() {
    ui.setupUi(getSetupUiWidget());
    ui.m_pDownloadTabWidget->tabBar()->hide();
    ui.m_pFileView->setHorizontalScrollBar(new ziraz::HorScrollBar(ui.m_pFileView));
    ui.m_pDownloadTabWidget->setCurrentIndex(0);
    ui.tab1Btn->setChecked(true);
    m_periods[0] = {ui.m_pFirstPeriodCheckBox, ui.m_pFirstBeginTime, ui.m_pFirstEndTime, ui.m_pFirstProgressBar};
    m_periods[1] = {ui.m_pSecondPeriodCheckBox, ui.m_pSecondBeginTime, ui.m_pSecondEndTime, ui.m_pSecondProgressBar};
    m_periods[2] = {ui.m_pThirdPeriodCheckBox, ui.m_pThirdBeginTime, ui.m_pThirdEndTime, ui.m_pThirdProgressBar};
    m_periods[3] = {ui.m_pFourPeriodCheckBox, ui.m_pFourBeginTime, ui.m_pFourEndTime, ui.m_pFourProgressBar};
    for (Period& p : m_periods) p.bar->hide();
    ui.m_pStopBtn->setEnabled(false);

    const QDate today = QDate::currentDate();
    for (Period& p : m_periods) {
        p.begin->setDateTime(QDateTime(today, QTime(0, 0, 0), Qt::UTC));
        p.end->setDateTime(QDateTime(today, QTime(23, 59, 59), Qt::UTC));
    }

    m_pCheckTimer = new QTimer(this);
    LORRIMAX_CONNECT(m_pCheckTimer, &QTimer::timeout, this, &Lorrimax::OnDownLoadCheck);
    resize(650, 640);

    LORRIMAX_CONNECT(ui.m_pDownloadBtn, &QAbstractButton::clicked, this, &Lorrimax::OnDownLoad);
    LORRIMAX_CONNECT(ui.m_pStopBtn, &QAbstractButton::clicked, this, &Lorrimax::OnStopDonload);
    LORRIMAX_CONNECT(ui.m_pCancelBtn, &QAbstractButton::clicked, this, &QWidget::close);

    // The rows are data over the records (BatchFileModel): a batch of any
    // size is listed at once, its texts made as rows come into view.
    static_assert(BatchFileModel::kHeaderCheckRole == ziraz::HeaderCheckRole, "the header's check box role");
    m_pModel = new BatchFileModel(ui.m_pFileView);
    m_pModel->setHeaderData(0, Qt::Horizontal, QString());
    const QStringList headers = {tr("Disk"), tr("Channel"), tr("Start Time"), tr("End Time"), tr("Size"), tr("Status")};
    for (int i = 0; i < headers.size(); ++i) m_pModel->setHeaderData(i + 1, Qt::Horizontal, headers[i]);
    for (int i = 0; i < BatchFileModel::ColumnCount; ++i)
        m_pModel->setHeaderData(i, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    ui.m_pFileView->setModel(m_pModel);
    // All rows are alike: one height for all, so that the view never
    // measures rows it does not show.
    ui.m_pFileView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FitColumnsToTexts();

    m_pTimeJobModel = new QStandardItemModel(0, 5, ui.m_pTimeJobView);
    const QStringList jobHeaders = {tr("Time Period"), tr("Channel"), tr("Start Time"), tr("End Time"), tr("Status")};
    m_pTimeJobModel->setHorizontalHeaderLabels(jobHeaders);
    for (int i = 0; i < jobHeaders.size(); ++i)
        m_pTimeJobModel->setHeaderData(i, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    ui.m_pTimeJobView->setModel(m_pTimeJobModel);
    KeepColumnsToContents(ui.m_pTimeJobView, true);

    LORRIMAX_CONNECT(m_pModel, &BatchFileModel::checkedChanged, this, &Lorrimax::OnSelectFileSizeChanged);
    LORRIMAX_CONNECT(&m_downloader, &APT_QMR::CStreamDownloader::DownloadSignal, this,
                     &Lorrimax::OnPlaybackRemoteEvent);
    LORRIMAX_CONNECT(&m_downloader, &APT_QMR::CStreamDownloader::DownloadFiles, this, &Lorrimax::OnGetFiles);
    for (Period& p : m_periods) {
        LORRIMAX_CONNECT(p.box, &QCheckBox::stateChanged, this, &Lorrimax::OnSelectFileSizeChanged);
        LORRIMAX_CONNECT(p.begin, &QDateTimeEdit::dateTimeChanged, this, &Lorrimax::OnSelectFileSizeChanged);
        LORRIMAX_CONNECT(p.end, &QDateTimeEdit::dateTimeChanged, this, &Lorrimax::OnSelectFileSizeChanged);
    }
    LORRIMAX_CONNECT(ui.tab1Btn, &QAbstractButton::clicked, this, &Lorrimax::onTabOne);
    LORRIMAX_CONNECT(ui.tab2Btn, &QAbstractButton::clicked, this, &Lorrimax::onTabTwo);

    ui.savePathBtn->hide();
    m_subFolder = DefaultDownloadSubFolder();
    ui.folderNameEdit->setText(m_subFolder);
    m_downloader.SetSavePath(m_subFolder);
    ui.folderNameEdit->setContextMenuPolicy(Qt::NoContextMenu);
    ui.folderNameEdit->setMaxLength(15);
    ui.m_pFileView->setFocus();

    for (int i = 0; i < 24; ++i) m_channelBoxes.append(ui.channelBoxes[i]);
    ui.allChannelsBox->setChecked(true);
    for (QCheckBox* b : m_channelBoxes) {
        b->setChecked(true);
        LORRIMAX_CONNECT(b, &QCheckBox::stateChanged, this, &Lorrimax::onSigleCheckedStateChanged);
        LORRIMAX_CONNECT(b, &QCheckBox::stateChanged, this, &Lorrimax::OnSelectFileSizeChanged);
    }
    LORRIMAX_CONNECT(ui.allChannelsBox, &QCheckBox::stateChanged, this, &Lorrimax::onAllCheckedStateChanged);
}

void Lorrimax::setTitleSuffix(const QString& suffix) {
    m_titleSuffix = suffix;
    setTitle(tr("Files download") + "(" + suffix + ")");
}

void Lorrimax::setDiskKind(bool bareDisk) { m_bDiskKind = bareDisk; }

void Lorrimax::setDownLoadFileType(int mode) {
    m_nMode = mode;
    m_downloader.SetDownLoadFileType(mode);
}

void Lorrimax::makeTopMost() {
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    show();
    raise();
}

void Lorrimax::reject() {
    // The base dialog would only hide the window, and the program would end
    // under a running download: close, which asks first.
    close();
}

void Lorrimax::SetNameParts() {
    std::vector<const APT_QMR::CSingleFile*> files;
    for (const DownloadListEntry& e : m_entries) files.insert(files.end(), e.files.begin(), e.files.end());
    m_downloader.SetNamePart(DiskNameParts(files));
}

void Lorrimax::FreeRecords() {
    m_records.clear();
    m_files.clear();
}

// --- hand-over ----------------------------------------------------------------

void Lorrimax::LoadSearchedFiles() {
    m_pModel->clear();
    ui.m_pAllFileLabel->setText(QStringLiteral("0"));
    m_loadErrors.clear();

    // Disks first (judged before any record is used), then the channel
    // records. The dialog owns them and their file records; records whose
    // times are missing or reversed are left out.
    HandOverBatch batch = ReadHandOverBatch(ziraz::GetTargetPath());
    if (batch.disksUnreadable) {
        m_loadErrors << tr("The disk list \"%1\" cannot be read.").arg(QStringLiteral("DiskFile.xml"));
        ShareTools::debugMessage(QStringLiteral("Lorrimax: ") + batch.disksError);
    }
    m_judgedDisks = batch.disks;
    m_entries.clear();
    FreeRecords();
    m_records = std::move(batch.records);
    m_files = std::move(batch.files);
    if (batch.channelsUnreadable) {
        m_loadErrors << tr("The search result \"%1\" cannot be read.").arg(QStringLiteral("SearchedFile.xml"));
        ShareTools::debugMessage(QStringLiteral("Lorrimax: ") + batch.channelsError);
    }
    if (batch.unknownEntries > 0)
        m_loadErrors << tr("%1 unknown entries of the search result were left out.").arg(batch.unknownEntries);
    if (batch.unusableFiles > 0)
        m_loadErrors << tr("%1 files with invalid times were left out.").arg(batch.unusableFiles);

    for (const auto& r : m_records) {
        DownloadListEntry e;
        e.diskName = r->DiskName;
        e.deviceName = r->DeviceName;
        e.channelNumber = r->ChannelInfo.GetChannelNumber();
        e.files = r->SingleFileList;
        m_entries.append(e);
    }
    for (const QString& e : m_loadErrors) ShareTools::debugMessage(QStringLiteral("Lorrimax: ") + e);
    if (!m_downloader.IsDownloading()) SetNameParts();

    InitDownloadFiles();
    if (!m_loadErrors.isEmpty()) Warn(2000, m_loadErrors.join(QLatin1Char('\n')));
    TellLeftoverParts();
}

void Lorrimax::TellLeftoverParts() {
    // A download that did not end (the program was ended, the machine went
    // down) leaves its file under "<name>.part". It is not removed here: it
    // holds what was saved. The operator is told; one that a save running
    // now (of this program or the main one) is writing is not named.
    QString folder;
    if (LookupSaveFolder(&folder)) LeftoverParts::Tell(this, {folder});
}

bool Lorrimax::LookupSaveFolder(QString* folder) const {
    return CSettingsStore::GetInstance()->GetValueText(m_nMode == 1 ? kKeyEvidenceVideoSavePath : kKeyDownloadSavePath,
                                                       folder);
}

void Lorrimax::InitDownloadFiles() {
    QString folder;
    if (!LookupSaveFolder(&folder)) return;
    CheckDiskSpace(folder);

    // One row per record, numbered on across the channels, none ticked.
    m_pModel->setEntries(m_entries);
    ui.m_pAllFileLabel->setText(QStringLiteral("0"));
    FitColumnsToTexts();
    SetDownloadButtonsFromState();
}

void Lorrimax::FitColumnsToTexts() {
    // Each column is as wide as the widest text it can show: the statuses
    // with their reasons included, so that a status never needs a sideways
    // scroll and the columns do not move while a download runs.
    if (!m_pModel) return;  // not set up yet
    QTableView* view = ui.m_pFileView;
    view->ensurePolished();
    // Measured as the view's delegate measures its cells: a text in a cell
    // of a scratch model, with the options the view hands its delegate.
    const QStyleOptionViewItem option = ViewOptions::Of(view);
    QStandardItemModel scratch(1, 1);
    QStandardItem* cell = scratch.item(0, 0) ? scratch.item(0, 0) : new QStandardItem;
    if (!scratch.item(0, 0)) scratch.setItem(0, 0, cell);
    const auto textWidth = [&](const QString& text, bool check) {
        cell->setText(text);
        cell->setCheckable(check);
        if (check) cell->setCheckState(Qt::Unchecked);
        return view->itemDelegate()->sizeHint(option, scratch.index(0, 0)).width();
    };
    // Texts of numbers: the pattern with each digit in every place, the
    // digits of a font not all being alike.
    const auto anyDigits = [](const QStringList& patterns) {
        QStringList out;
        for (const QString& pattern : patterns) {
            for (char d = '0'; d <= '9'; ++d) {
                QString t = pattern;
                for (QChar& c : t)
                    if (c.isDigit()) c = QLatin1Char(d);
                out << t;
            }
        }
        return out;
    };
    QVector<QStringList> texts(BatchFileModel::ColumnCount);
    texts[BatchFileModel::NumberColumn] = anyDigits({QString::number(std::max(m_pModel->rowCount(), 1))});
    texts[BatchFileModel::DiskColumn] = m_pModel->diskTexts();
    QSet<int> channels;
    for (const DownloadListEntry& e : m_entries) channels.insert(e.channelNumber);
    for (int c : channels) texts[BatchFileModel::ChannelColumn] << QString::number(c);
    texts[BatchFileModel::StartColumn] = anyDigits({RowTimeText(0)});
    texts[BatchFileModel::EndColumn] = texts[BatchFileModel::StartColumn];
    texts[BatchFileModel::SizeColumn] = anyDigits(m_pModel->widestSizeTexts());
    texts[BatchFileModel::StatusColumn] = StatusTexts();
    QHeaderView* header = view->horizontalHeader();
    int total = 0;
    for (int c = 0; c < BatchFileModel::ColumnCount; ++c) {
        int width = header->sectionSizeHint(c);
        // A cell is its column less the grid line.
        const int grid = view->showGrid() ? 1 : 0;
        for (const QString& t : texts[c])
            width = std::max(width, textWidth(t, c == BatchFileModel::NumberColumn) + grid);
        header->resizeSection(c, width);
        total += width;
    }
    // The window takes the width of the table (with its frame and a scroll
    // bar) and of what lies around it, at least kMinimumWidth. (Some 900
    // pixels in all: any screen the programs are made for has them.)
    if (layout()) layout()->activate();
    const int around = width() - view->viewport()->width() +
                       (view->verticalScrollBar()->isVisible() ? 0 : view->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    setFixedWidth(std::max(kMinimumWidth, total + around));
}

void Lorrimax::SetDownloadButtonsFromState() {
    // Idle once the downloader has stopped and its end has been told here:
    // until then its last events are still on their way to this window.
    const bool idle = !m_runOpen && !m_downloader.IsDownloading();
    ui.m_pDownloadBtn->setEnabled(idle);
    ui.savePathBtn->setEnabled(idle);
}

void Lorrimax::OnUpdateDownloadBtnState() { SetDownloadButtonsFromState(); }

void Lorrimax::OnSelectFileSizeChanged() {
    const uint64_t total =
        ui.m_pDownloadTabWidget->currentIndex() == 1 ? TimePeriodsSize() : SelectedFilesSize();
    ui.m_pAllFileLabel->setText(FormatFileSize(total));
    m_nSelectedSize = total;
    SetDownloadButtonsFromState();
}

void Lorrimax::onTabOne() {
    ui.m_pDownloadTabWidget->setCurrentIndex(0);
    ui.tab1Btn->setChecked(true);
    ui.tab2Btn->setChecked(false);
    OnSelectFileSizeChanged();
}

void Lorrimax::onTabTwo() {
    ui.m_pDownloadTabWidget->setCurrentIndex(1);
    ui.tab2Btn->setChecked(true);
    ui.tab1Btn->setChecked(false);
    OnSelectFileSizeChanged();
}

void Lorrimax::onChangeFilePath() {}

void Lorrimax::onAllCheckedStateChanged() {
    for (QCheckBox* b : m_channelBoxes)
        disconnect(b, &QCheckBox::stateChanged, this, &Lorrimax::onSigleCheckedStateChanged);
    const bool on = ui.allChannelsBox->checkState() != Qt::Unchecked;
    if (on) ui.allChannelsBox->setCheckState(Qt::Checked);
    for (QCheckBox* b : m_channelBoxes) b->setChecked(on);
    for (QCheckBox* b : m_channelBoxes)
        LORRIMAX_CONNECT(b, &QCheckBox::stateChanged, this, &Lorrimax::onSigleCheckedStateChanged);
}

void Lorrimax::onSigleCheckedStateChanged() {
    disconnect(ui.allChannelsBox, &QCheckBox::stateChanged, this, &Lorrimax::onAllCheckedStateChanged);
    int checked = 0;
    for (QCheckBox* b : m_channelBoxes)
        if (b->isChecked()) ++checked;
    ui.allChannelsBox->setCheckState(checked == 0                       ? Qt::Unchecked
                                     : checked == m_channelBoxes.size() ? Qt::Checked
                                                                        : Qt::PartiallyChecked);
    LORRIMAX_CONNECT(ui.allChannelsBox, &QCheckBox::stateChanged, this, &Lorrimax::onAllCheckedStateChanged);
}

void Lorrimax::OnGetFiles(QString text) { m_currentFile = text; }

void Lorrimax::OnStopDonload() {
    // Between two downloads of a run the downloader is idle and the stop
    // would reach nothing: the run itself remembers it.
    if (m_runOpen) m_stopAsked = true;
    m_downloader.StopDownload(false);
    m_pCheckTimer->stop();
}

void Lorrimax::OnDownLoadCheck() {
    ShowRowProgress();
    QString folder;
    if (!LookupSaveFolder(&folder)) return;
    CheckDiskSpace(folder);
}

void Lorrimax::ShowRowProgress() {
    // 100 only once the file is finished.
    const auto percentOf = [](uint64_t done, uint64_t size) { return int(std::min<uint64_t>(size ? done * 100 / size : 0, 99)); };
    if (m_bByTime != 0) {
        if (m_timeJob >= m_timeJobs.size() || !m_downloader.IsDownloading()) return;
        SetTimeJobStatus(m_timeJob, BatchFileModel::Downloading, int(std::min<uint32_t>(m_downloader.GetTotalProgress(), 99)));
        return;
    }
    if (m_downloadingIndex < 0 || m_downloadingIndex >= m_downloadRows.size()) return;
    const int row = m_downloadRows[m_downloadingIndex];
    const APT_QMR::CSingleFile* file = m_pModel->file(row);
    m_pModel->setStatus(row, BatchFileModel::Downloading,
                        percentOf(m_downloader.CurrentFileBytes(), file ? file->FileSize : 0));
}

void Lorrimax::SetRowStatus(int row, BatchFileModel::Status status, const QString& reason) {
    m_pModel->setStatus(row, status, 0, reason);
    if (status != BatchFileModel::Waiting && status != BatchFileModel::Downloading) m_pModel->setChecked(row, false);
}

// --- starting -----------------------------------------------------------------

bool Lorrimax::IsSafeFolderName(const QString& name) {
    static const QString kBad = QStringLiteral("/\\:*?\"<>|");
    for (const QChar c : name)
        if (kBad.contains(c) || c.unicode() < 0x20) return false;
    // "." and ".." (and any name made of dots only) would leave the folder.
    if (!name.isEmpty() && name.count(QLatin1Char('.')) == name.size()) return false;
    return true;
}

void Lorrimax::OnDownLoad() {
    const QString name = ui.folderNameEdit->text().trimmed();
    ui.m_pDownloadBtn->setFocus();
    // The downloader reads its sub-folder while it works: change it only
    // when it is idle. A run whose end has not been told yet is not over:
    // its last events would land in the next one.
    if (m_runOpen || m_downloader.IsDownloading()) return;
    if (!IsSafeFolderName(name)) {
        Warn(2000, tr("The folder name must not contain \\ / : * ? \" < > | or be only dots."));
        return;
    }
    m_subFolder = name;
    m_downloader.SetSavePath(m_subFolder);

    m_failedRows = 0;
    m_incompleteRows = 0;
    m_completedRows = 0;
    m_batchRows.clear();
    m_timeJobs.clear();
    m_timeJob = 0;
    m_failureLines.clear();
    m_downloadingIndex = -1;
    emit SignalBeginDownLoad();
    for (Period& p : m_periods) p.bar->setValue(0);
    if (checkTimePeriods()) return;
    if (m_nSelectedSize == 0) {
        Warn(2500, tr("No file to download."));
        return;
    }
    QString folder;
    if (!LookupSaveFolder(&folder)) return;
    if (CheckDiskSpace(folder) == 2) {
        Warn(2500, tr("At least 2G disk space is need."));
        return;
    }
    m_downloader.SetDiskKind(m_bDiskKind ? 1 : 0);
    m_nStartPage = ui.m_pDownloadTabWidget->currentIndex();
    // A row keeps what its last run did until it is in a run again (see
    // DownloadByFile).
    StartDownload();
}

bool Lorrimax::checkTimePeriods() {
    QVector<QPair<qint64, qint64>> spans;
    for (int i = 0; i < 4; ++i) {
        const Period& p = m_periods[i];
        if (!p.box->isChecked()) continue;
        const qint64 s = p.begin->dateTime().toSecsSinceEpoch();
        const qint64 e = p.end->dateTime().toSecsSinceEpoch();
        // Whole seconds, both ends included: a period of one second
        // (start == end) holds that second.
        if (s > e) {
            onTabTwo();
            Warn(2000, tr("The segment") + QStringLiteral(" %1, ").arg(i + 1) +
                           tr("the start time should be earlier than end time."));
            return true;
        }
        spans.append(qMakePair(s, e));
    }
    for (int p = 0; p < spans.size(); ++p) {
        for (int q = 0; q < spans.size(); ++q) {
            if (p == q) continue;
            const auto in = [&](qint64 t) { return t >= spans[p].first && t <= spans[p].second; };
            if (in(spans[q].first) || in(spans[q].second)) {
                onTabTwo();
                Warn(2000, tr("The time cross."));
                return true;
            }
        }
    }
    return false;
}

int Lorrimax::CheckDiskSpace(const QString& folder) {
    // The free space of the file system that holds the folder (drive paths
    // such as "D:/Video" go through the drive table).
    uint64_t freeBytes = 0;
    if (!GetFreeDiskBytes(folder, &freeBytes, nullptr)) freeBytes = 0;
    ui.m_pHardSpaceLabel->setText(FormatFileSize(freeBytes));
    return freeBytes >= kMinFreeBytes ? 0 : 2;
}

bool Lorrimax::HeaderChecked() const {
    return m_pModel->headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt() != 0;
}

bool Lorrimax::HasSelection() const {
    if (HeaderChecked()) return true;
    for (const Period& p : m_periods)
        if (p.box->isChecked()) return true;
    return false;
}

void Lorrimax::StartDownload() {
    // The run stays open until its end is told (EnableStart), and shows as
    // busy from now on: the downloader tells its start only once its first
    // data are in, and may even have ended by then; until then Stop must
    // already reach it, and nothing may look idle.
    m_runOpen = true;
    SetBusy(true);
    SetDownloadButtonsFromState();
    if (m_nStartPage == 0 && HeaderChecked()) {
        DownloadByFile();
        return;
    }
    if (m_nStartPage == 1) {
        for (const Period& p : m_periods) {
            if (p.box->isChecked()) {
                DownloadByTime();
                return;
            }
        }
    }
    EndDownload();
    EnableStart();
}

void Lorrimax::DownloadByFile() {
    m_bByTime = 0;
    m_downloadRows.clear();
    std::vector<APT_QMR::CSingleFile*> files;
    for (int row = 0; row < m_pModel->rowCount(); ++row) {
        if (!m_pModel->isChecked(row)) continue;
        files.push_back(m_pModel->file(row));
        m_downloadRows.append(row);
        m_batchRows.insert(row);
        // In this run: what an earlier run did with it goes, so that the
        // table and the summary agree.
        m_pModel->setStatus(row, BatchFileModel::Waiting);
    }
    m_downloadingIndex = -1;
    auto* param = new APT_QMR::CStreamDownloaderParam(0);
    m_downloader.SetDiskKind(m_bDiskKind ? 1 : 0);
    if (!m_downloader.SetParam(param)) {
        delete param;
        return;
    }
    while (!files.empty()) {
        if (m_downloader.DownloadByFile(files, {}, {})) {
            m_pCheckTimer->start(1000);
            return;
        }
        // The first file could not be started: that row failed, the rest
        // go on without it.
        MarkFailedRow(m_downloadRows.first(), m_downloader.LastFailure());
        m_downloadRows.removeFirst();
        files.erase(files.begin());
    }
    EndDownload();
    AnnounceEnd();
    EnableStart();
}

void Lorrimax::showEvent(QShowEvent* event) {
    ziraz::BaseDialog::showEvent(event);
    FitColumnsToTexts();
}

void Lorrimax::changeEvent(QEvent* event) {
    ziraz::BaseDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) FitColumnsToTexts();
}

void Lorrimax::closeEvent(QCloseEvent* event) {
    // A run is on until its end is told: between two downloads of it the
    // downloader itself may be idle.
    if (m_runOpen || m_downloader.IsDownloading()) {
        Warn(2000, tr("Downloading, please wait or stop."));
        event->ignore();
        return;
    }
    event->accept();
    ExitFunction()(0);
}
