// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmPage/AlarmWidget.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSaveFile>
#include <QSpacerItem>
#include <QTextStream>
#include <QToolButton>
#include <QTreeView>

#include <ctime>
#include <initializer_list>
#include <utility>

#include "storage/RecorderTime.h"
#include "search/AlarmClipSearchThread.h"
#include "AlarmPage/AlarmModels.h"
#include "search/AlarmSearch.h"
#include "AlarmPage/CaptureView.h"
#include "AlarmPage/CustomPlayerFrame.h"
#include "storage/DiskEnum.h"
#include "storage/Settings.h"
#include "common/InterfaceHelpers.h"
#include "common/MultiCheckCombox.h"
#include "search/PicSearchThread.h"
#include "Playback/PlayBackInteraction.h"
#include "ziraz/datetimeedit.h"
#include "ziraz/dialogs.h"
#include "ziraz/mainwindow.h"
#include "ziraz/sharetools.h"
#include "storage/KelLogging.h"

namespace Ui {

namespace {

// With a null `on` the grid has no parent and must be nested into another layout; a negative
// horizontal or vertical value keeps the spacing set just before.
QGridLayout* MakeGrid(QWidget* on, const char* name, int spacing, int horizontal, int vertical) {
    auto* grid = on ? new QGridLayout(on) : new QGridLayout();
    grid->setObjectName(QLatin1String(name));
    grid->setSpacing(spacing);
    if (horizontal >= 0) grid->setHorizontalSpacing(horizontal);
    if (vertical >= 0) grid->setVerticalSpacing(vertical);
    return grid;
}

QHBoxLayout* MakeRow(const char* name, int spacing) {
    auto* row = new QHBoxLayout();
    row->setObjectName(QLatin1String(name));
    row->setSpacing(spacing);
    return row;
}

// A filter's caption: 96 x 32 (the page widens it to its text), right aligned.
template <class Label>
Label* MakeCaption(QWidget* top, const char* name) {
    auto* caption = new Label(top);
    caption->setObjectName(QLatin1String(name));
    caption->setFixedSize(96, 32);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return caption;
}

// Built without a parent and reparented afterwards; its height is fixed at 32 while its width may
// range from 200 to 310.
CMultiCheckCombox* MakeSelector(QWidget* top, const char* name) {
    auto* selector = new CMultiCheckCombox();
    selector->setParent(top);
    selector->setObjectName(QLatin1String(name));
    selector->setFixedHeight(32);
    selector->setMinimumWidth(200);
    selector->setMaximumWidth(310);
    return selector;
}

// A filter: its caption and its field, 8 pixels apart.
QHBoxLayout* FilterRow(const char* name, QWidget* caption, QWidget* field) {
    QHBoxLayout* row = MakeRow(name, 8);
    row->addWidget(caption);
    row->addWidget(field);
    return row;
}

}  // namespace

void AlarmWidget::setupUi(QWidget* form) {
    EnsureAlarmPageResources();
    // An object name already set by the caller is kept.
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("AlarmWidget"));
    form->resize(1670, 883);
    // setupUi must run before initUi, which fits the widgets made here to their translated texts.
    QGridLayout* pageGrid = MakeGrid(form, "gridLayout_3", 0, -1, -1);
    pageGrid->setContentsMargins(11, 11, 11, 11);
    auto* container = new QWidget(form);
    container->setObjectName(QStringLiteral("m_pContainerWidget"));
    QGridLayout* containerGrid = MakeGrid(container, "gridLayout_4", 6, 0, 20);
    containerGrid->setContentsMargins(11, 11, 11, 11);
    // The filters and the buttons above the table.
    auto* top = new QWidget(container);
    top->setObjectName(QStringLiteral("m_pTopWidget"));
    top->setFixedHeight(122);
    QGridLayout* topGrid = MakeGrid(top, "gridLayout_2", 0, -1, -1);
    topGrid->setContentsMargins(11, 11, 11, 11);
    // Created unparented and nested into topGrid further down.
    QGridLayout* filters = MakeGrid(nullptr, "gridLayout", 6, 0, 20);

    QHBoxLayout* firstRow = MakeRow("horizontalLayout_6", 12);
    QHBoxLayout* firstFilters = MakeRow("horizontalLayout_5", 16);
    m_pStartStopTimeLabel = MakeCaption<ziraz::Label>(top, "m_pStartStopTimeLabel");
    m_pRangeDateTimeEdit = new ziraz::RangeDateTimeEdit(top);
    m_pRangeDateTimeEdit->setObjectName(QStringLiteral("m_pRangeDateTimeEdit"));
    m_pRangeDateTimeEdit->setFixedSize(310, 32);
    firstFilters->addLayout(FilterRow("horizontalLayout_3", m_pStartStopTimeLabel, m_pRangeDateTimeEdit));
    m_pChannelLabel = MakeCaption<QLabel>(top, "m_pChannelLabel");
    m_pChannelWidget = MakeSelector(top, "m_pChannelWidget");
    firstFilters->addLayout(FilterRow("horizontalLayout_2", m_pChannelLabel, m_pChannelWidget));
    firstRow->addLayout(firstFilters);
    firstRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QHBoxLayout* buttons = MakeRow("horizontalLayout", 8);
    // A table of pointers to members lets one loop create the three buttons, store each in its
    // member and give it its object name.
    const std::pair<QToolButton * AlarmWidget::*, const char*> kButtons[] = {
        {&AlarmWidget::m_pQueryBtn, "m_pQueryBtn"},
        {&AlarmWidget::m_pResetBtn, "m_pResetBtn"},
        {&AlarmWidget::m_pExportBtn, "m_pExportBtn"},
    };
    for (const auto& [member, name] : kButtons) {
        QToolButton* button = this->*member = new QToolButton(top);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(96, 32);
        buttons->addWidget(button);
    }
    firstRow->addLayout(buttons);
    filters->addLayout(firstRow, 0, 0, 1, 2);

    m_pAlarmTypeLabel = MakeCaption<QLabel>(top, "m_pAlarmTypeLabel");
    m_pAlarmTypeWidget = MakeSelector(top, "m_pAlarmTypeWidget");
    // Kept in alarmTypeRow so that initUi can add a stretch and change its spacing once the texts
    // are set.
    alarmTypeRow = FilterRow("horizontalLayout_4", m_pAlarmTypeLabel, m_pAlarmTypeWidget);
    filters->addLayout(alarmTypeRow, 1, 0, 1, 1);
    filters->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1, 1, 1);
    topGrid->addLayout(filters, 0, 0, 1, 1);
    containerGrid->addWidget(top, 0, 0, 1, 1);

    m_pMultiPageTreeView = new ziraz::CMultiPageTableView(container);
    m_pMultiPageTreeView->setObjectName(QStringLiteral("m_pMultiPageTreeView"));
    m_pMultiPageTreeView->setMinimumSize(0, 0);
    containerGrid->addWidget(m_pMultiPageTreeView, 1, 0, 1, 1);
    pageGrid->addWidget(container, 0, 0, 1, 1);
    // Called last because it sets texts on widgets created above.
    retranslateUi(form);
}

void AlarmWidget::retranslateUi(QWidget* form) {
    form->setWindowTitle(QApplication::translate("AlarmWidget", "AlarmWidget", nullptr));
    m_pStartStopTimeLabel->setText(QApplication::translate("AlarmWidget", "StartstopTimeeWuzHqGN", nullptr));
    m_pChannelLabel->setText(QApplication::translate("AlarmWidget", "Channel", nullptr));
    m_pQueryBtn->setText(QApplication::translate("AlarmWidget", "Query", nullptr));
    m_pResetBtn->setText(QApplication::translate("AlarmWidget", "Reset", nullptr));
    m_pExportBtn->setText(QApplication::translate("AlarmWidget", "Export", nullptr));
    m_pAlarmTypeLabel->setText(QApplication::translate("AlarmWidget", "AlarmType", nullptr));
}

}  // namespace Ui

namespace {

// String-based connects fail only at run time, by returning false; the failure is logged with the
// label the caller passes, and nothing else happens.
void ReportButton(bool ok, const char* line) {
    if (!ok)
        ShareTools::debugMessage(QStringLiteral("connect failure! ") +
                                 QStringLiteral("..\\..\\..\\src\\Quillmere\\ui\\AlarmPage\\AlarmWidget") + ":" +
                                 QString::fromLatin1(line) + QStringLiteral(" in ") +
                                 QStringLiteral("CAlarmWidget::initUi"));
}

// One CSV field: quoted when it holds a separator, a quote or a line break.
QString CsvField(const QString& text) {
    // Example: a,b is written as "a,b" and say "hi" as "say ""hi"""; text without any of these
    // characters is written as it stands.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

CAlarmWidget::CAlarmWidget(QWidget* parent) : ziraz::Widget(parent) {
    m_pUi = new Ui::AlarmWidget;
    m_pUi->setupUi(this);
    // setupUi comes first because initUi works on the widgets and texts it creates; the clip
    // search thread is created afterwards and connected to onSearchFilesFinished.
    RegisterAlarmRecordMetaTypes();
    initUi();
    m_pAlarmSearchThread = new CAlarmSearchThread();
    connect(m_pAlarmSearchThread, &CAlarmSearchThread::signalSendWriteOver, this, &CAlarmWidget::onSearchFilesFinished);
    // Each delivery of a query's search is forwarded through this signal to onReceiveData on the
    // page.
    connect(this, &CAlarmWidget::signalAlarmWidgetInfo, this, &CAlarmWidget::onReceiveData);
}

CAlarmWidget::~CAlarmWidget() {
    delete m_pUi;
    m_pUi = nullptr;
    // A search under way ends first; what it found and never reported is
    // freed with the rest.
    m_pAlarmSearchThread->StopSearch();
    // Waiting before GetResults lets the thread finish, so the collected records are complete
    // before they are freed.
    m_pAlarmSearchThread->wait();
    QVector<ChannelFiles*> unreported;
    m_pAlarmSearchThread->GetResults(unreported);
    // Records already held are skipped so releaseChannelFiles deletes none twice.
    for (ChannelFiles* record : unreported)
        if (!m_vecChannelFiles.contains(record)) m_vecChannelFiles << record;
    releaseChannelFiles();
    delete m_pAlarmSearchThread;
    m_pAlarmSearchThread = nullptr;
    delete m_pPicSearchThread;
    m_pPicSearchThread = nullptr;
}

void CAlarmWidget::releaseChannelFiles() {
    // Playback is reset first because onSearchFilesFinished handed it file pointers from these
    // records, which the loop then deletes.
    if (APT_QMR::CPlayBackInteraction* playback = m_videoView.playback()) playback->Reset();
    for (ChannelFiles* record : m_vecChannelFiles) {
        for (APT_QMR::CSingleFile* file : record->SingleFileList) delete file;
        delete record;
    }
    m_vecChannelFiles.clear();
}

void CAlarmWidget::initUi() {
    m_pUi->m_pRangeDateTimeEdit->SetButtonPixmap(1, QPixmap(QStringLiteral(":/Quillmere/Images/PlayBack/Search/date.png")));
    const QDate today = QDate::currentDate();
    // The default range is the whole current day, 00:00:00 to 23:59:59, expressed in UTC like the
    // table's times.
    m_pUi->m_pRangeDateTimeEdit->setDateTimeRange(QDateTime(today, QTime(0, 0, 0), Qt::UTC), QDateTime(today, QTime(23, 59, 59), Qt::UTC));
    // The texts are set: let the labels, buttons and the range grow to show
    // them whole.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pUi->m_pStartStopTimeLabel, m_pUi->m_pChannelLabel,
                                                      m_pUi->m_pAlarmTypeLabel, m_pUi->m_pQueryBtn, m_pUi->m_pResetBtn,
                                                      m_pUi->m_pExportBtn})
        FitToContent(w, 96, 32);
    FitToContent(m_pUi->m_pRangeDateTimeEdit, 310, 32);
    // The two rows start in one column: the labels before the range and
    // before the alarm types are as wide as the wider of them, and the
    // alarm types stay at the left of their row.
    const int labelWidth =
        qMax(m_pUi->m_pStartStopTimeLabel->minimumWidth(), m_pUi->m_pAlarmTypeLabel->minimumWidth());
    for (QWidget* label : {static_cast<QWidget*>(m_pUi->m_pStartStopTimeLabel), static_cast<QWidget*>(m_pUi->m_pAlarmTypeLabel)})
        label->setFixedWidth(labelWidth);
    m_pUi->alarmTypeRow->addStretch(1);
    // The selector's field starts 4 pixels into it: the field of the second
    // row lines up with the range above it.
    m_pUi->alarmTypeRow->setSpacing(4);
    // Each model is made once and parented to the page, so it is deleted with it; a repeated
    // initUi keeps the existing models and their checks.
    if (!m_pChannelModel) {
        m_pChannelModel = new CChannelCheckedModel(this);
        m_pUi->m_pChannelWidget->setModel(m_pChannelModel);
    }
    if (!m_pAlarmTypeModel) {
        m_pAlarmTypeModel = new CAlarmTypeCheckedModel(this);
        m_pUi->m_pAlarmTypeWidget->setModel(m_pAlarmTypeModel);
    }
    if (!m_pAlarmModel) {
        m_pAlarmModel = new CAlarmCheckedModel(this);
        m_pUi->m_pMultiPageTreeView->SetModel(m_pAlarmModel);
        m_pUi->m_pMultiPageTreeView->SetSortingEnabled(true, 0);
    }
    QTreeView* view = m_pUi->m_pMultiPageTreeView->GetTableView();
    QHeaderView* header = view->header();
    // Column 1 holds the zero-padded time range, so ascending text order there is chronological;
    // column 0, the check box, keeps a fixed width.
    header->setSortIndicator(1, Qt::AscendingOrder);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    // Starting widths per column; WidenColumnsToContents may then make them wider.
    const int widths[5] = {60, 240, 250, 260, 270};
    for (int c = 0; c < 5; ++c) view->setColumnWidth(c, widths[c]);
    WidenColumnsToContents(view);

    connect(m_pUi->m_pMultiPageTreeView, &ziraz::CMultiPageTableView::SignalClicked, this, &CAlarmWidget::onClickAction);
    ReportButton(connect(m_pUi->m_pQueryBtn, SIGNAL(clicked()), this, SLOT(onQueryBtn())), "119");
    ReportButton(connect(m_pUi->m_pResetBtn, SIGNAL(clicked()), this, SLOT(onResetBtn())), "120");
    ReportButton(connect(m_pUi->m_pExportBtn, SIGNAL(clicked()), this, SLOT(onExportBtn())), "121");

    // Icon list handed to the warning shown by onQueryBtn when a search finds nothing.
    m_lstIconPaths << QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_ok_large.png")
                   << QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_info_large.png")
                   << QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_error_large.png");
    initDiskInfo();
}

void CAlarmWidget::initDiskInfo() {
    // Entries are reset before enumerating, so a drive removed since the last query leaves no
    // stale entry; a failed or empty enumeration leaves the count at 0, and at most kMaxDrives
    // drives are recorded.
    for (auto& entry : m_diskTable) entry = DiskDriveEntry();
    m_iDiskCount = 0;
    DiskEnum disks;
    std::vector<int> numbers;
    const int count = disks.GetPhysicalDriveNumbers(&numbers);
    if (count <= 0) return;
    m_iDiskCount = qMin(count, static_cast<int>(kMaxDrives));
    for (int i = 0; i < m_iDiskCount; ++i) {
        DiskDriveEntry& entry = m_diskTable[i];
        entry.driveNumber = numbers[static_cast<size_t>(i)];
        const int letters = disks.GetDriveLetterOfPhysicalDrive(entry.driveNumber, entry.driveLetters);
        // A negative letter count from the lookup is stored as 0, which makes getDiskPaths fall
        // back to the physical drive path.
        entry.letterCount = letters > 0 ? letters : 0;
    }
}

QStringList CAlarmWidget::getDiskPaths() const {
    QStringList paths;
    for (int i = 0; i < m_iDiskCount; ++i) {
        const DiskDriveEntry& entry = m_diskTable[i];
        if (entry.driveNumber < 0) continue;
        // A drive with letters gives one path per letter, so 'E' gives "E:\"; drive 2 with no
        // letters gives "\\.\PHYSICALDRIVE2". Entries with a negative drive number are skipped.
        if (entry.letterCount > 0) {
            for (int k = 0; k < 26; ++k)
                if (entry.driveLetters[k]) paths << QString(QChar(entry.driveLetters[k])) + QStringLiteral(":\\");
        } else {
            paths << QStringLiteral("\\\\.\\PHYSICALDRIVE") + QString::number(entry.driveNumber);
        }
    }
    return paths;
}

void CAlarmWidget::onQueryBtn() {
    // Drives are enumerated again on every query, so drives attached since the page opened are
    // searched too.
    initDiskInfo();
    QDateTime start;
    QDateTime end;
    m_pUi->m_pRangeDateTimeEdit->getDateTimeRange(start, end);

    QVector<int> channels;
    for (const QModelIndex& index : m_pChannelModel->GetCheckedIndexes())
        channels << index.data(alarmroles::kNumberRole).toInt();
    // Both filters need at least one ticked row; otherwise a hint is shown and nothing is searched
    // or cleared.
    if (channels.isEmpty()) {
        ziraz::WarningDlg::ShowMessageInfo(tr("Hint"), tr("PleaseSeleJuzmqbfo"), this);
        return;
    }
    std::vector<int> types;
    for (const QModelIndex& index : m_pAlarmTypeModel->GetCheckedIndexes())
        types.push_back(index.data(alarmroles::kNumberRole).toInt());
    if (types.empty()) {
        ziraz::WarningDlg::ShowMessageInfo(tr("Hint"), tr("PleaseSelectAlarmTypegNJVOICO"), this);
        return;
    }
    // The type filter is set and the old rows removed before the search starts, so delivered
    // records are filtered by this query's types only.
    m_pAlarmModel->SetAlarmTypes(types);
    m_pAlarmModel->removeRows(0, m_pAlarmModel->rowCount());
    const QStringList disks = getDiskPaths();
    // One alarm may stand on several disks: where more than one is loaded,
    // each row says whose it is.
    m_pAlarmModel->SetShowDisks(disks.size() > 1);

    // Parented to the page, so it is also deleted with the page if it is still alive then.
    auto* search = new CAlarmSearch(this);
    search->SetSearchCondition(disks, start, end, channels);
    connect(search, &CAlarmSearch::signalAlarmInfo, this, &CAlarmWidget::signalAlarmWidgetInfo);
    // Each query has its own search; it goes once it has delivered.
    connect(search, &QThread::finished, search, &QObject::deleteLater);
    search->start(QThread::InheritPriority);
    // One delivery is expected; onReceiveData lowers the count and, at zero, emits
    // signalSearchFinish, which accepts the wait dialog below.
    m_iPendingResults = 1;

    ziraz::ChaseDialog wait(this, QStringLiteral(":/Quillmere/Images/Alarm/Loading.gif"), tr("SearchHCU29A3C"), false);
    if (wait.titleBar()) wait.titleBar()->setCloseButtonShow(false);
    // Connected before exec, so the finish signal closes the dialog from within its event loop;
    // the close button is hidden so the operator cannot dismiss it early.
    connect(this, &CAlarmWidget::signalSearchFinish, &wait, &ziraz::ChaseDialog::OnStopChaseByAccept);
    wait.exec();
    // Runs only after the dialog has closed, so the row count reflects everything delivered.
    if (m_pAlarmModel->rowCount() == 0)
        ziraz::WarningDialog::showWarningDialog(2000, 2, tr("No Alarm had been searched"), this, nullptr, nullptr,
                                                m_lstIconPaths, QSize(310, 120));
}

void CAlarmWidget::onReceiveData(std::vector<COMMON_MSG_INFO> vsCommonMsgInfo, QStringList disks) {
    --m_iPendingResults;
    // AddAlarmInfos filters by the types set for this query and appends; rows are not cleared
    // here, so several deliveries would accumulate.
    m_pAlarmModel->AddAlarmInfos(vsCommonMsgInfo, disks);
    // The rows follow the order the header's arrow shows (by time unless
    // the operator chose another column), and their times show whole.
    QTreeView* view = m_pUi->m_pMultiPageTreeView->GetTableView();
    view->sortByColumn(view->header()->sortIndicatorSection(), view->header()->sortIndicatorOrder());
    WidenColumnsToContents(view);
    // The paged view is refreshed after sorting so the current page shows the new rows in their
    // new order.
    m_pUi->m_pMultiPageTreeView->UpdatePage();
    if (m_iPendingResults == 0) emit signalSearchFinish();
}

void CAlarmWidget::onResetBtn() {
    // The models' stored checks and the selectors' own checks are both cleared, so the combo boxes
    // and the lists agree.
    m_pAlarmTypeModel->UncheckAll();
    m_pChannelModel->UncheckAll();
    m_pUi->m_pAlarmTypeWidget->clearChecked();
    m_pUi->m_pChannelWidget->clearChecked();
    const QDate today = QDate::currentDate();
    m_pUi->m_pRangeDateTimeEdit->setDateTimeRange(QDateTime(today, QTime(0, 0, 0), Qt::UTC), QDateTime(today, QTime(23, 59, 59), Qt::UTC));
    // Clears the table; the last query's type filter stays in the model until the next query sets
    // it.
    m_pAlarmModel->removeRows(0, m_pAlarmModel->rowCount());
}

bool CAlarmWidget::exportCsv(const QString& path) {
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed export
    // leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qCDebug(lcKelUi, "open DeviceDatabase failed or Cannot open file for writing!");
        return false;
    }
    // Text mode turns each "\n" into the platform's line ending.
    QTextStream out(&file);
    out << CsvField(tr("TimeOfOccurrence")) << "," << CsvField(tr("AlarmChannelNameJzmkhgDE")) << ","
        << CsvField(tr("AlarmType")) << "\n";
    for (int row = 0; row < m_pAlarmModel->rowCount(); ++row) {
        // The check state goes through the data override, so a stored Qt::Checked (2) reads as
        // true and 0 as false; only ticked rows are exported, in the table's current order.
        if (!m_pAlarmModel->index(row, 0).data(Qt::CheckStateRole).toBool()) continue;
        out << CsvField(m_pAlarmModel->index(row, 1).data().toString()) << ","
            << CsvField(m_pAlarmModel->index(row, 2).data().toString()) << ","
            << CsvField(m_pAlarmModel->index(row, 3).data().toString()) << "\n";
    }
    out.flush();
    // The status is checked after the flush, so a write error is caught before commit; a failed
    // commit discards the temporary file.
    if (out.status() != QTextStream::Ok || !file.commit()) {
        qCDebug(lcKelUi, "open DeviceDatabase failed or Cannot open file for writing!");
        return false;
    }
    return true;
}

void CAlarmWidget::onExportBtn() {
    if (m_pAlarmModel->rowCount() == 0) {
        ziraz::WarningDlg::ShowMessageInfo(tr("Hint"), tr("NoDataCanBeExported"), this);
        return;
    }
    bool anyTicked = false;
    // Stops at the first ticked row.
    for (int row = 0; row < m_pAlarmModel->rowCount() && !anyTicked; ++row)
        anyTicked = m_pAlarmModel->index(row, 0).data(Qt::CheckStateRole).toBool();
    if (!anyTicked) {
        ziraz::WarningDlg::ShowMessageInfo(tr("Hint"), tr("SelectExportContentpbiCojov"), this);
        return;
    }
    // The dialog adds ".csv" to a name typed without it before it asks
    // about a file of that name; a name that still lacks it gets it here.
    // It opens in the save folder with a name of its own, which the
    // operator may change.
    const QString suggested = suggestedExportPath();
    QFileDialog dialog(this, tr("ExportLog"), QFileInfo(suggested).absolutePath(), tr("Files (*.csv)"));
    dialog.selectFile(QFileInfo(suggested).fileName());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // CsvFileName gives an empty name for a blank choice or a folder path, and then nothing is
    // written.
    const QString name = CsvFileName(dialog.selectedFiles().first());
    if (name.isEmpty()) return;
    // The failure is only logged, inside exportCsv; no message is shown to the operator.
    if (!exportCsv(name)) return;
    // Where it went.
    ziraz::WarningDlg::ShowMessageInfo(tr("Hint"), tr("ExportSuccessful") + QLatin1Char('\n') + QDir::toNativeSeparators(name),
                                       this);
}

QString CAlarmWidget::suggestedExportPath() {
    QString folder;
    // Falls back to the home folder when the setting is missing or names no existing folder; the
    // file name carries the current local time as yyyyMMdd_hhmmss, so each export suggests a fresh
    // name.
    if (!CSettingsStore::GetInstance()->GetValueText(SettingKey::DownloadSavePath, &folder) ||
        !QFileInfo(folder.trimmed()).isDir())
        folder = QDir::homePath();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    return QDir(folder.trimmed()).absoluteFilePath(QStringLiteral("Alarm_%1.csv").arg(stamp));
}

// Examples: " report " becomes "report.csv", "a.CSV" is kept as it is, and "dir/" or blank input
// give an empty string.
QString CAlarmWidget::CsvFileName(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.endsWith(QLatin1Char('/'))) return QString();
    if (trimmed.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) return trimmed;
    return trimmed + QStringLiteral(".csv");
}

// Uses the channel and type stored by the last onClickAction, so it describes an alarm only after
// a row's action has been clicked.
QString CAlarmWidget::alarmCaption() {
    return tr("ChannelRKQ33T39") + QString::number(m_iAlarmChannel) + "-" + m_pAlarmModel->GetAlarmTypeName(m_iAlarmType);
}

void CAlarmWidget::onClickAction(QModelIndex miIndex, ziraz::ItemDataRole enumType) {
    // Only the actions column carries the alarm roles; a click elsewhere, or on an invalid index,
    // does nothing.
    if (!miIndex.isValid() || miIndex.column() != 4) return;
    // The alarm's times are recorder times, as the recordings' are.
    m_tAlarmStart = static_cast<time_t>(miIndex.data(alarmroles::kAlarmStartRole).toDouble());
    m_tAlarmEnd = static_cast<time_t>(miIndex.data(alarmroles::kAlarmEndRole).toDouble());
    m_iAlarmChannel = miIndex.data(alarmroles::kNumberRole).toInt();
    m_iAlarmType = static_cast<int>(miIndex.data(alarmroles::kAlarmTypeRole).toUInt());
    std::vector<time_t> times = {m_tAlarmStart, m_tAlarmEnd};
    // The alarm's pictures and video come from the disk that holds the
    // alarm, never from another disk that recorded the channel at that time.
    m_strAlarmDisk = miIndex.data(alarmroles::kDiskRole).toString();
    // With a disk stored on the row the search is confined to it; without one, every current drive
    // path is searched.
    const QStringList disks = m_strAlarmDisk.isEmpty() ? getDiskPaths() : QStringList{m_strAlarmDisk};
    // The viewer names the disk only when it is known and more than one drive path exists,
    // matching when the table shows it.
    m_videoView.setDiskName(!m_strAlarmDisk.isEmpty() && getDiskPaths().size() > 1
                                ? DiskShownName(m_strAlarmDisk.toStdString())
                                : QString());

    if (enumType == ziraz::PictureActionRole) {
        // The viewer and the thread are created on first use and kept; the thread's finish signal
        // is connected to onSearchPicFinished only once.
        if (!m_pCaptureView) m_pCaptureView = new CCaptureView(this);
        if (!m_pPicSearchThread) {
            m_pPicSearchThread = new CPicSearchThread();
            connect(m_pPicSearchThread, &CPicSearchThread::signalSendWriteOver, this, &CAlarmWidget::onSearchPicFinished);
        }
        // A search still running from an earlier click is stopped before a new one starts on the
        // same thread.
        if (m_pPicSearchThread->isRunning()) m_pPicSearchThread->StopSearch();
        // The wait dialog listens before the copy starts: a copy that ends at
        // once must still close it.
        ziraz::ChaseDialog wait(this, QStringLiteral(":/Quillmere/Images/Alarm/Loading.gif"), tr("SearchHCU29A3C"),
                                false);
        if (wait.titleBar()) wait.titleBar()->setCloseButtonShow(false);
        connect(m_pPicSearchThread, &CPicSearchThread::signalSendWriteOver, &wait,
                &ziraz::ChaseDialog::OnStopChaseByAccept);
        m_pPicSearchThread->StartSearch(disks, times, m_iAlarmChannel);
        // Blocks in a local event loop until the thread reports.
        wait.exec();
    } else if (enumType == ziraz::LiveViewActionRole) {
        // Any running clip search is stopped and the previous clip's records freed before the
        // thread is reused.
        if (m_pAlarmSearchThread->isRunning()) m_pAlarmSearchThread->StopSearch();
        releaseChannelFiles();
        m_pAlarmSearchThread->SetSearchMode(1);
        m_pAlarmSearchThread->StartSearch(disks, times, m_iAlarmChannel);
        // The viewer opens modally at once; its clip is loaded by onSearchFilesFinished when the
        // thread reports.
        m_videoView.setDownloadEnabled(false);
        m_videoView.exec();
    }
}

void CAlarmWidget::onSearchPicFinished() {
    // The capture view is created on the first picture click; without it there is nothing to show.
    if (!m_pCaptureView) return;
    m_pCaptureView->setTitleText(alarmCaption());
    m_pCaptureView->showAlarmPicture(m_iAlarmChannel, m_iAlarmType, m_tAlarmStart, m_tAlarmEnd);
    m_pCaptureView->exec();
}

void CAlarmWidget::onSearchFilesFinished() {
    QVector<ChannelFiles*> results;
    m_pAlarmSearchThread->GetResults(results);
    // Records of an earlier report not yet released go with this one.
    for (ChannelFiles* record : results)
        if (!m_vecChannelFiles.contains(record)) m_vecChannelFiles << record;
    // The results are kept for freeing even when playback or the model is missing.
    if (!m_videoView.playback() || !m_pAlarmModel) return;

    // RecorderDateTime converts both the alarm times and the file times, so they are compared on
    // the same footing.
    const QDateTime alarmStart = RecorderDateTime(m_tAlarmStart);
    const QDateTime alarmEnd = RecorderDateTime(m_tAlarmEnd);
    ChannelFiles* chosen = nullptr;
    std::vector<APT_QMR::CSingleFile*> collected;
    const std::string ownDisk = m_strAlarmDisk.toLocal8Bit().toStdString();
    for (ChannelFiles* record : results) {
        if (!record) continue;
        for (APT_QMR::CSingleFile* file : record->SingleFileList) {
            if (!file) continue;
            // With a known disk, files from any other disk are ignored.
            if (!ownDisk.empty() && file->DiskName != ownDisk) continue;
            // A file is kept when it spans the alarm's start: a start of 10:05 keeps a file from
            // 10:00 to 10:10 but not one from 10:06 to 10:20.
            if (RecorderDateTime(file->StartTime) <= alarmStart &&
                RecorderDateTime(file->EndTime) >= alarmStart)
                collected.push_back(file);
        }
        // The first record with a matching file wins; because collected is still empty whenever
        // the loop goes on, it holds only that record's files.
        if (!collected.empty()) {
            chosen = record;
            break;
        }
    }
    if (!chosen) {
        // Nothing of the alarm on its own disk: said so, and nothing of
        // another disk is shown in its place.
        const QString disk = m_strAlarmDisk.isEmpty() ? QString() : DiskShownName(m_strAlarmDisk.toStdString());
        // Parented to the open video viewer so the message shows above it.
        ziraz::WarningDlg::ShowMessageInfo(tr("Hint"),
                                           disk.isEmpty() ? tr("There is no recording of this alarm.")
                                                          : tr("There is no recording of this alarm on %1.").arg(disk),
                                           &m_videoView);
        return;
    }

    // The new record lists only the matching files; those file pointers still belong to the
    // records kept in m_vecChannelFiles.
    auto* record = new ChannelFiles();
    record->DiskName = chosen->DiskName;
    record->DeviceName = chosen->DeviceName;
    record->ChannelInfo = chosen->ChannelInfo;
    record->StartTime = alarmStart.date();
    // Only the dates of the alarm's start and end are kept in the record.
    record->EndTime = alarmEnd.date();
    record->SingleFileList = collected;

    // The viewer's range is the alarm's own start and end, not that of the covering files.
    m_videoView.setStartTime(m_tAlarmStart);
    m_videoView.setEndTime(m_tAlarmEnd);
    m_videoView.setTitle(alarmCaption());
    APT_QMR::CPlayBackInteraction* playback = m_videoView.playback();
    playback->SetChannel(chosen->ChannelInfo);
    playback->SetFileList(collected);
    playback->SetChannelFiles(record);
    // Seek and start both use the alarm's start, so playback begins at the moment of the alarm.
    playback->SeekTo(m_tAlarmStart);
    m_videoView.startPlay(m_tAlarmStart);
}
