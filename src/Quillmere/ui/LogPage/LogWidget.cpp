// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogPage/LogWidget.h"

#include "common/FormParts.h"
#include "common/InterfaceHelpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "storage/DiskEnum.h"
#include "storage/Settings.h"
#include "LogPage/LogDiskBox.h"
#include "search/LogTypeTable.h"
#include "search/LogWriteThread.h"
#include "ziraz/datetimeedit.h"
#include "ziraz/dialogs.h"
#include "ziraz/itemviews.h"
#include "ziraz/sharetools.h"

namespace {

// Column captions of the log table, in model column order; QT_TRANSLATE_NOOP only marks them for
// translation, and resetTable translates them each time it runs, so the headers follow the current
// language.
const char* const kHeaders[12] = {
    QT_TRANSLATE_NOOP("LogWidget", "ID"),
    QT_TRANSLATE_NOOP("LogWidget", "Operation time"),
    QT_TRANSLATE_NOOP("LogWidget", "Major Type"),
    QT_TRANSLATE_NOOP("LogWidget", "Minor Type"),
    QT_TRANSLATE_NOOP("LogWidget", "Local Operator"),
    QT_TRANSLATE_NOOP("LogWidget", "Remote Operator"),
    QT_TRANSLATE_NOOP("LogWidget", "Remote Host Address"),
    QT_TRANSLATE_NOOP("LogWidget", "Parameter Type"),
    QT_TRANSLATE_NOOP("LogWidget", "Channel No"),
    QT_TRANSLATE_NOOP("LogWidget", "Disk No"),
    QT_TRANSLATE_NOOP("LogWidget", "Alarm Input"),
    QT_TRANSLATE_NOOP("LogWidget", "Alarm Output"),
};
// Starting width of each column, indexed like kHeaders; the entry for the hidden column is never
// applied.
const int kWidths[12] = {70, 130, 120, 120, 110, 120, 140, 0, 85, 90, 85, 85};
// The "Parameter Type" column stays in the model but is hidden in the view.
const int kHiddenColumn = 7;
// The alignment value set on every header cell through Qt::TextAlignmentRole.
const int kLeftCentred = 0x81;

// Minor type codes offered for each major type, in the order the minor combo box lists them;
// initUi copies these four lists into members, and minorTypes picks one by major type.
const std::vector<int> kAlarmCodes = {1,  2,  3,  4,  5,  6,  11, 14, 15, 16, 17, 18, 19, 7,  8,  40,
                                      24, 25, 55, 56, 58, 59, 32, 33, 34, 35, 36, 51, 52, 37, 53, 54,
                                      57, 38, 39, 22, 23, 41, 48, 26, 49, 50, 42, 43, 44, 45, 46, 47,
                                      27, 28, 29, 30, 60, 61, 62, 63, 64, 65, 72, 80, 81, 70, 71};
const std::vector<int> kExceptionCodes = {33, 34, 35, 36, 37, 38, 39, 40, 42, 41,  43, 44, 47, 45,    46,
                                          65, 66, 67, 68, 69, 70, 191, 71, 72, 73, 83, 84, 16388, 16389};
const std::vector<int> kOperationCodes = {
    124,  125,  116,  117,  321,  8471, 8472, 8473, 203,  204,  850,  851,  864,  65,   66,   67,   68,   99,
    100,  101,  109,  149,  289,  290,  294,  80,   81,   82,   83,   84,   85,   86,   87,   88,   89,   90,
    91,   92,   93,   94,   95,   96,   97,   98,   102,  103,  104,  105,  106,  107,  108,  257,  258,  259,
    260,  261,  262,  263,  264,  265,  266,  267,  268,  320,  322,  324,  325,  326,  769,  770,  771,  8474,
    784,  786,  788,  790,  201,  202,  849,  852,  854,  858,  860,  862,  792,  793,  8492, 8493, 8494, 12288,
    12290, 1034, 112,  113,  114,  115,  118,  119,  120,  121,  122,  123,  126,  127,  128,  129,  130,  131,
    132,  133,  134,  135,  136,  137,  138,  139,  140,  141,  142,  143,  144,  273,  274,  275,  276,  277,
    278,  279,  280,  281,  282,  283,  284,  150,  305,  306,  310,  323,  327,  328,  329,  154,  8475, 785,
    787,  789,  791,  8476, 8477, 8480, 8481, 8483, 8484, 8485, 8486, 205,  848,  853,  855,  856,  857,  859,
    861,  863,  8491, 8495, 8496, 12289, 12291, 1031};
const std::vector<int> kInformationCodes = {161, 162, 163, 164, 165, 168, 166, 167, 169, 170, 179,
                                            180, 181, 171, 172, 173, 174, 175, 176, 177, 182, 183,
                                            184, 185, 186, 187, 188, 189, 190, 71,  193, 194};

// Copies the date and time fields as the QDateTime holds them, with no time zone conversion;
// milliseconds are dropped, so a search bound has whole-second precision.
HD_FILE_TIME ToLogTime(const QDateTime& t) {
    HD_FILE_TIME out{};
    out.year = t.date().year();
    out.month = t.date().month();
    out.day = t.date().day();
    out.hour = t.time().hour();
    out.minute = t.time().minute();
    out.second = t.time().second();
    return out;
}

// Frees items that never reached a model and leaves the list empty, so a second call deletes
// nothing.
void DeleteRows(QList<QList<QStandardItem*> >& rows) {
    for (auto& row : rows) qDeleteAll(row);
    rows.clear();
}

}  // namespace

// Rows still held when the event is destroyed are deleted here, so an event dropped before
// customEvent takes its rows does not leak.
LogRowsEvent::~LogRowsEvent() { DeleteRows(m_rows); }

// The swap leaves m_rows empty, so ownership passes to the caller and the destructor no longer
// deletes these items.
QList<QList<QStandardItem*> > LogRowsEvent::takeRows() {
    QList<QList<QStandardItem*> > rows;
    rows.swap(m_rows);
    return rows;
}

namespace Ui {

namespace {

// The field captions (translation context "LogWidget"), found again by their
// object names when the texts are set.
constexpr FormCaption kCaptions[] = {
    {"label", QT_TRANSLATE_NOOP("LogWidget", "Start:")},
    {"label_2", QT_TRANSLATE_NOOP("LogWidget", "Disk Name:")},
    {"label_3", QT_TRANSLATE_NOOP("LogWidget", "Major Type:")},
    {"label_4", QT_TRANSLATE_NOOP("LogWidget", "Minor Type:")},
};

// Every row layout gets an object name and a spacing of 6.
QHBoxLayout* MakeRow(const char* name) {
    auto* row = new QHBoxLayout();
    row->setObjectName(QLatin1String(name));
    row->setSpacing(6);
    return row;
}

// A row named `rowName` that starts with the caption `label`; the caller adds
// the field.
QHBoxLayout* CaptionedRow(QWidget* box, const char* rowName, const char* label) {
    QHBoxLayout* row = MakeRow(rowName);
    auto* caption = new ziraz::Label(box);
    caption->setObjectName(QLatin1String(label));
    row->addWidget(caption);
    return row;
}

// Spacer of the given width and height 20; vertically it is Minimum, so it never makes a row
// taller.
QSpacerItem* Gap(int width, QSizePolicy::Policy policy) {
    return new QSpacerItem(width, 20, policy, QSizePolicy::Minimum);
}

}  // namespace

// Builds the page by hand; the object names must match kCaptions and the names used below, because
// texts are set later by looking widgets up by name.
void LogWidget::setupUi(QWidget* form) {
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("LogWidget"));
    form->resize(1320, 779);
    auto* pageGrid = new QGridLayout(form);
    pageGrid->setObjectName(QStringLiteral("gridLayout_2"));
    pageGrid->setSpacing(6);
    pageGrid->setContentsMargins(11, 11, 11, 11);
    // The vertical spacing and top margin of 16 replace the 11 set just above; the other three
    // margins stay 11.
    pageGrid->setVerticalSpacing(16);
    {
        QMargins m = pageGrid->contentsMargins();
        m.setTop(16);
        pageGrid->setContentsMargins(m);
    }
    // Every widget of the page lies in this box.
    auto* box = new QWidget(form);
    box->setObjectName(QStringLiteral("widget"));
    auto* column = new QVBoxLayout(box);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(10);
    column->setContentsMargins(0, 0, 0, 0);

    // First row: the range, the disk, Check and Export.
    QHBoxLayout* topRow = MakeRow("horizontalLayout_3");
    QHBoxLayout* rangeRow = CaptionedRow(box, "horizontalLayout", "label");
    rangeDateTimeEdit = new ziraz::RangeDateTimeEdit(box);
    rangeDateTimeEdit->setObjectName(QStringLiteral("rangeDateTimeEdit"));
    rangeDateTimeEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rangeDateTimeEdit->setMinimumSize(315, 30);
    rangeDateTimeEdit->setMaximumSize(315, 30);
    rangeRow->addWidget(rangeDateTimeEdit);
    topRow->addLayout(rangeRow);
    topRow->addItem(Gap(16, QSizePolicy::Fixed));
    QHBoxLayout* diskRow = CaptionedRow(box, "horizontalLayout_2", "label_2");
    diskTreeCombox = new CLogDiskBox(box);
    diskTreeCombox->setObjectName(QStringLiteral("diskTreeCombox"));
    diskTreeCombox->setMinimumSize(130, 30);
    // 16777215 is Qt's largest widget size, so the disk box may grow in width but not in height.
    diskTreeCombox->setMaximumSize(16777215, 30);
    diskRow->addWidget(diskTreeCombox);
    topRow->addLayout(diskRow);
    topRow->addItem(Gap(16, QSizePolicy::Expanding));
    checkBtn = new QToolButton(box);
    checkBtn->setObjectName(QStringLiteral("checkBtn"));
    checkBtn->setMinimumSize(64, 30);
    checkBtn->setMaximumSize(96, 30);
    topRow->addWidget(checkBtn);
    topRow->addItem(Gap(20, QSizePolicy::Fixed));
    exportBtn = new QToolButton(box);
    exportBtn->setObjectName(QStringLiteral("exportBtn"));
    exportBtn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    exportBtn->setMinimumSize(90, 30);
    exportBtn->setMaximumSize(16777215, 30);
    exportBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    topRow->addWidget(exportBtn);
    column->addLayout(topRow);

    // Second row: the major and the minor type.
    QHBoxLayout* typeRow = MakeRow("horizontalLayout_6");
    QHBoxLayout* majorRow = CaptionedRow(box, "horizontalLayout_4", "label_3");
    logTypeCombobox = new ziraz::ComboBox(box);
    logTypeCombobox->setObjectName(QStringLiteral("logTypeCombobox"));
    logTypeCombobox->setMinimumSize(130, 30);
    logTypeCombobox->setMaximumSize(130, 30);
    majorRow->addWidget(logTypeCombobox);
    typeRow->addLayout(majorRow);
    typeRow->addItem(Gap(16, QSizePolicy::Fixed));
    // Built without CaptionedRow because a fixed gap of 16 has to come before its caption.
    QHBoxLayout* minorRow = MakeRow("horizontalLayout_5");
    minorRow->addItem(Gap(16, QSizePolicy::Fixed));
    auto* minorCaption = new ziraz::Label(box);
    minorCaption->setObjectName(QStringLiteral("label_4"));
    minorRow->addWidget(minorCaption);
    minorTypeCombox = new ziraz::ComboBox(box);
    minorTypeCombox->setObjectName(QStringLiteral("minorTypeCombox"));
    minorTypeCombox->setMinimumSize(140, 30);
    minorTypeCombox->setMaximumSize(140, 16777215);
    minorRow->addWidget(minorTypeCombox);
    minorRow->addItem(Gap(40, QSizePolicy::Expanding));
    typeRow->addLayout(minorRow);
    column->addLayout(typeRow);

    logTable = new ziraz::TableView(box);
    logTable->setObjectName(QStringLiteral("tableView"));
    column->addWidget(logTable);
    pageGrid->addWidget(box, 0, 0, 1, 1);
    // Texts can only be set once every captioned widget and both buttons exist.
    retranslateUi(form);
}

void LogWidget::retranslateUi(QWidget* form) {
    form->setWindowTitle(QApplication::translate("LogWidget", "LogWidget", nullptr));
    SetCaptionTexts(form, "LogWidget", kCaptions);
    checkBtn->setText(QApplication::translate("LogWidget", "Check", nullptr));
    exportBtn->setText(QApplication::translate("LogWidget", "Export", nullptr));
}

}  // namespace Ui

// The order matters: setupUi creates the widgets that initUi fills, initUi needs m_pModel, and the
// signals are connected only after initUi, so filling the combo boxes does not call
// onMainTypeChange.
LogWidget::LogWidget(QWidget* parent) : ziraz::Widget(parent) {
    m_pUi = new Ui::LogWidget;
    m_pUi->setupUi(this);
    m_pModel = new QStandardItemModel(this);
    initUi();

    // connect returns false when a string-based signal or slot does not match; the failure is
    // logged with this file and the line of the call.
    auto report = [](bool ok, int line) {
        if (!ok)
            ShareTools::debugMessage(QStringLiteral("connect failure! ") + QStringLiteral(__FILE__) + ":" +
                                     QString::number(line) + QStringLiteral(" in LogWidget::LogWidget"));
    };
    report(connect(m_pUi->logTypeCombobox, SIGNAL(currentIndexChanged(int)), this, SLOT(onMainTypeChange())),
           __LINE__);
    report(connect(m_pUi->checkBtn, SIGNAL(clicked()), this, SLOT(onQueryLocalLog())), __LINE__);
    report(connect(&m_logSearch, SIGNAL(signalSetLogInfoNullToView()), this, SLOT(onSetLogInfoNullToView())),
           __LINE__);
    // Rows come from the search thread through a queued connection, so the list type must be
    // registered; it is registered under both spellings of its name so the lookup matches either
    // form.
    qRegisterMetaType<QList<QList<QStandardItem*> > >("QList<QList<QStandardItem*>>");
    qRegisterMetaType<QList<QList<QStandardItem*> > >("QList<QList<QStandardItem*> >");
    report(connect(&m_logSearch, &CLogSearch::signalSetLogInfoToView, this, &LogWidget::onSetLogInfoToView),
           __LINE__);
    report(connect(m_pUi->exportBtn, SIGNAL(clicked()), this, SLOT(onBackupClicked())), __LINE__);
    report(connect(m_pUi->logTypeCombobox, SIGNAL(highlighted(int)), this, SLOT(onShowCBoxTip(int))), __LINE__);
    report(connect(m_pUi->minorTypeCombox, SIGNAL(highlighted(int)), this, SLOT(onShowCBoxTip(int))), __LINE__);

    // Tip pictures in the order ok, info, error; the calls in this page pass 2 for errors and 1
    // for the record limit.
    m_tipPictures << QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_ok_large.png")
                  << QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_info_large.png")
                  << QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_error_large.png");
}

// Cancelling and then waiting ensures the thread has finished before the model and widgets it
// delivers to are deleted.
LogWidget::~LogWidget() {
    // The search must not deliver into a page that is going away.
    m_logSearch.CancelSearch();
    m_logSearch.wait();
    // The Ui object only holds pointers; the widgets belong to this page through Qt parenthood.
    delete m_pUi;
    m_pUi = nullptr;
    delete m_pModel;
    m_pModel = nullptr;
}

// Major type 0 ("All") and unknown types get a static empty list, so the returned reference stays
// valid after the call.
const std::vector<int>& LogWidget::minorTypes(int major) const {
    static const std::vector<int> none;
    switch (major) {
    case 1: return m_alarmMinorTypes;
    case 2: return m_exceptionMinorTypes;
    case 3: return m_operationMinorTypes;
    case 4: return m_informationMinorTypes;
    default: return none;
    }
}

// clear() also drops the column count and the headers, so both are set again on every query.
void LogWidget::resetTable() {
    m_pModel->clear();
    m_pModel->setColumnCount(12);
    for (int c = 0; c < 12; ++c) {
        m_pModel->setHeaderData(c, Qt::Horizontal, tr(kHeaders[c]));
        m_pModel->setHeaderData(c, Qt::Horizontal, kLeftCentred, Qt::TextAlignmentRole);
    }
    for (int c = 0; c < 12; ++c)
        if (c != kHiddenColumn) m_pUi->logTable->setColumnWidth(c, kWidths[c]);
    m_pUi->logTable->setColumnHidden(kHiddenColumn, true);
    WidenColumnsToContents(m_pUi->logTable);
}

// Fills the controls; it runs before any signal is connected.
void LogWidget::initUi() {
    m_pUi->rangeDateTimeEdit->SetButtonPixmap(1, QPixmap(QStringLiteral(":/Quillmere/Images/PlayBack/Search/date.png")));
    const QDate today = QDate::currentDate();
    // Default range is today from 00:00:00 to 23:59:59, built as UTC times.
    m_pUi->rangeDateTimeEdit->setDateTimeRange(QDateTime(today, QTime(0, 0, 0), Qt::UTC), QDateTime(today, QTime(23, 59, 59), Qt::UTC));

    m_pUi->logTypeCombobox->clear();
    m_pUi->logTypeCombobox->addItem(tr("All"), 0);
    m_pUi->logTypeCombobox->addItem(tr("Alarm"), 1);
    m_pUi->logTypeCombobox->addItem(tr("Exception"), 2);
    m_pUi->logTypeCombobox->addItem(tr("Operation"), 3);
    m_pUi->logTypeCombobox->addItem(tr("Information"), 4);
    m_pUi->minorTypeCombox->addItem(tr("All"), 0);

    m_pUi->logTable->setModel(m_pModel);
    m_pUi->logTable->setSortingEnabled(true);
    resetTable();

    // The disk selector filled itself in its constructor, so index 0 is its first item when one
    // exists.
    m_pUi->diskTreeCombox->setCurrentIndex(0);
    m_pUi->logTypeCombobox->setCurrentIndex(0);
    m_pUi->minorTypeCombox->setCurrentIndex(0);

    m_alarmMinorTypes = kAlarmCodes;
    m_exceptionMinorTypes = kExceptionCodes;
    m_operationMinorTypes = kOperationCodes;
    m_informationMinorTypes = kInformationCodes;
    // Must run after the disk selector is filled: the selector's item positions index
    // m_physicalDisks.
    loadPhysicalDisks();
}

// Every entry is reset first, so drives that have gone away leave no stale letters behind.
void LogWidget::loadPhysicalDisks() {
    for (auto& entry : m_physicalDisks) entry = PhysicalDiskLetters();
    DiskEnum disks;
    std::vector<int> numbers;
    // A negative count (failed enumeration) skips the loop; entries are filled in enumeration
    // order, the same order CLogDiskBox uses for positions, and at most kMaxDrives are kept.
    const int count = disks.GetPhysicalDriveNumbers(&numbers);
    for (int i = 0; i < count && i < kMaxDrives; ++i) {
        PhysicalDiskLetters& entry = m_physicalDisks[i];
        entry.driveNumber = numbers[static_cast<size_t>(i)];
        const int letters = disks.GetDriveLetterOfPhysicalDrive(entry.driveNumber, entry.letters);
        // A failed letter lookup counts as no letters, which makes selectedPaths fall back to the
        // raw device.
        entry.letterCount = letters > 0 ? letters : 0;
    }
}

// Rebuilds the minor list from the major type stored as item data; for example, major 2 gives
// "All" followed by the 29 exception codes, each with its translated text.
void LogWidget::onMainTypeChange() {
    const int major = m_pUi->logTypeCombobox->currentData(Qt::UserRole).toInt();
    if (major < 0 || major > 4) return;
    m_pUi->minorTypeCombox->clear();
    m_pUi->minorTypeCombox->addItem(tr("All"), 0);
    // "All" among the major types allows only "All" among the minor types.
    if (major == 0) return;
    CLogTrans trans;
    for (int code : minorTypes(major)) m_pUi->minorTypeCombox->addItem(trans.GetMinorTypeText(major, code), code);
}

void LogWidget::showTip(const QString& text, int pictureType, int displayMs) {
    ziraz::WarningDialog::showWarningDialog(displayMs, pictureType, text, this, nullptr, nullptr, m_tipPictures,
                                            QSize(310, 120));
}

// Turns the selected disk item into the paths to search; message must not be null because it is
// written unconditionally, while unreadable may be null.
QStringList LogWidget::selectedPaths(QString* message, bool* unreadable) const {
    QStringList paths;
    if (unreadable) *unreadable = false;
    CLogDiskBox* box = m_pUi->diskTreeCombox;
    const int index = box->currentIndex();
    if (index < 0) {
        *message = tr("Please select the search partion");
        return paths;
    }
    // A letter item's text "(C:\)" becomes the path "C:\".
    if (box->itemData(index, CLogDiskBox::kKindRole).toString() == QStringLiteral("Logic")) {
        QString path = box->currentText();
        path.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        paths << path;
        return paths;
    }
    const int position = box->itemData(index, CLogDiskBox::kPositionRole).toInt();
    // Positions past the table (more drives than it holds, or the "Others "
    // item) stand for no drive of the table.
    if (position < 0 || position >= kMaxDrives || m_physicalDisks[position].driveNumber == -1) {
        *message = tr("Please select the right partion");
        return paths;
    }
    const PhysicalDiskLetters& entry = m_physicalDisks[position];
    if (entry.letterCount <= 0) {
        // A disk searched through its device that cannot be opened is not
        // searched: the page says why, as the search panel does.
        const QString cannotRead = DiskEnum::CannotReadText(entry.driveNumber);
        if (!cannotRead.isEmpty()) {
            *message = cannotRead;
            if (unreadable) *unreadable = true;
            return paths;
        }
        // A drive with no letters is searched through its device path, for example
        // \\.\PHYSICALDRIVE1 for drive number 1.
        paths << QStringLiteral("\\\\.\\PHYSICALDRIVE") + QString::number(entry.driveNumber);
    } else {
        // Every letter on the drive becomes one root path, such as "C:\" and "D:\".
        for (int i = 0; i < entry.letterCount && i < 26; ++i)
            paths << QString(QChar(entry.letters[i])) + QStringLiteral(":\\");
    }
    return paths;
}

// The table is cleared and export is blocked before the checks run, so a rejected query also
// leaves an empty table.
void LogWidget::onQueryLocalLog() {
    resetTable();
    m_bNoLogShown = true;

    QString message;
    bool unreadable = false;
    const QStringList paths = selectedPaths(&message, &unreadable);
    if (!message.isEmpty()) {
        // A reason why a disk cannot be read names a device and the system's
        // error: it is given the time and room the search panel gives it.
        if (unreadable)
            ziraz::WarningDialog::showWarningDialog(10000, 2, message, this, nullptr, nullptr, m_tipPictures,
                                                    QSize(420, 180));
        else
            showTip(message, 2);
        return;
    }
    // With no message and no paths there is nothing to search, so the query ends without a tip.
    if (paths.isEmpty()) return;

    LogSearchCondition condition;
    condition.mode = 3;
    condition.majorType = -1;
    condition.minorType = -1;
    if (m_pUi->logTypeCombobox->currentIndex() < 0) {
        showTip(tr("Please select the main type"), 2);
        return;
    }
    condition.majorType = m_pUi->logTypeCombobox->currentData(Qt::UserRole).toInt();
    if (m_pUi->minorTypeCombox->currentIndex() < 0) {
        showTip(tr("Please select the main type"), 2);
        return;
    }
    condition.minorType = m_pUi->minorTypeCombox->currentData(Qt::UserRole).toInt();

    QDateTime start;
    QDateTime end;
    m_pUi->rangeDateTimeEdit->getDateTimeRange(start, end);
    if (start > end) {
        showTip(tr("The start time should be earlier than end time."), 2);
        return;
    }
    // Allows at most 30 days: from day 1 00:00 to day 31 00:00 passes, but one second later is
    // refused.
    if (start.addDays(30) < end) {
        showTip(tr("You can only search log within 30 days"), 2);
        return;
    }
    // A search that is still running is left alone; the new query is dropped silently.
    if (m_logSearch.isRunning()) return;

    // The condition stores raw pointers to the bounds; the members keep them alive while the
    // thread reads them, and they are replaced only after the running check above.
    m_queryStart.reset(new HD_FILE_TIME(ToLogTime(start)));
    m_queryEnd.reset(new HD_FILE_TIME(ToLogTime(end)));
    condition.start = m_queryStart.get();
    condition.end = m_queryEnd.get();
    m_logSearch.SetSearchCondition(condition);
    m_logSearch.SetDiskPaths(paths);
    m_logSearch.start(QThread::InheritPriority);
}

// The model takes ownership of every appended item; the list is cleared so that its caller frees
// nothing.
void LogWidget::appendRows(QList<QList<QStandardItem*> >& rows) {
    for (QList<QStandardItem*>& row : rows) {
        // A row of another width would shift the columns: pad or cut it.
        while (row.size() < 12) row << new QStandardItem();
        while (row.size() > 12) delete row.takeLast();
        m_pModel->appendRow(row);
    }
    rows.clear();
    // Times and types show whole.
    WidenColumnsToContents(m_pUi->logTable);
    // Scrolls to the last row, so the newest batch is in view.
    m_pUi->logTable->scrollTo(m_pModel->index(m_pModel->rowCount() - 1, 0));
}

// Sets the shown-row count to this batch's size instead of adding to it; when the search reports
// its limit, the tip is shown and the count starts again at 0.
void LogWidget::onSetLogInfoToView(QList<QList<QStandardItem*> > rows, int, int) {
    m_iShownRows = rows.size();
    if (rows.isEmpty()) return;
    m_bNoLogShown = false;
    appendRows(rows);
    if (m_logSearch.IsLimitReached()) {
        showTip(tr("The log should less than 2000, Please constrain the Parameter!"), 1, 4000);
        m_iShownRows = 0;
    }
}

// Called when a search ends without finding any record.
void LogWidget::onSetLogInfoNullToView() { showTip(tr("No log found!"), 2); }

// Blocks until the search thread has stopped.
void LogWidget::onCancelFindLog() {
    m_logSearch.CancelSearch();
    m_logSearch.wait();
}

// Used by both combo boxes: the sender tells which one, and the highlighted item's text shows as a
// tooltip at the cursor, so long texts can be read in full.
void LogWidget::onShowCBoxTip(int iIndex) {
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box || iIndex < 0 || iIndex >= box->count()) return;
    QToolTip::showText(QCursor::pos(), box->itemText(iIndex), box);
}

// The selector's clear() runs before it rebuilds its own model, which it clears again itself.
void LogWidget::onReloadDisk() {
    m_pUi->diskTreeCombox->clear();
    m_pUi->diskTreeCombox->GetWindowsDiskInfo();
    // The selector's positions index the drive table: read both afresh.
    loadPhysicalDisks();
}

// Events of other types are ignored here and not passed on to the base class.
void LogWidget::customEvent(QEvent* event) {
    if (event->type() != LogRowsEvent::kType) return;
    QList<QList<QStandardItem*> > rows = static_cast<LogRowsEvent*>(event)->takeRows();
    m_iShownRows += rows.size();
    // Counts rows across batches; once the count reaches the record limit the tip is shown and the
    // count restarts at 0, so it shows once each time the limit is crossed.
    if (m_iShownRows >= CLogSearch::kRecordLimit) {
        showTip(tr("The log should less than 2000, Please constrain the Parameter!"), 1);
        m_iShownRows = 0;
    }
    if (!rows.isEmpty()) {
        m_bNoLogShown = false;
        appendRows(rows);
        // The search is woken only after a non-empty batch has been added to the model; an empty
        // batch does not wake it.
        m_logSearch.WakeSearch();
    }
}

// Export needs rows from a search; m_bNoLogShown is set on each query and cleared only when rows
// arrive.
void LogWidget::onBackupClicked() {
    if (m_bNoLogShown) {
        showTip(tr("No log had been searched"), 2);
        return;
    }
    const QString name =
        QFileDialog::getSaveFileName(this, tr("Select backup path"), suggestedBackupPath(), tr("XML(*.xml)"));
    // A null name means the dialog was cancelled, while an empty one is an empty path that was
    // accepted.
    if (name.isNull()) return;
    if (name.isEmpty()) {
        showTip(tr("File path cannot be empty."), 2);
        return;
    }
    onBackUp(name);
}

// Suggests "Log_" plus the current time as yyyyMMdd_hhmmss plus ".xml", inside the stored download
// folder; when that setting is missing or not a directory, the home folder is used instead.
QString LogWidget::suggestedBackupPath() {
    QString folder;
    if (!CSettingsStore::GetInstance()->GetValueText(SettingKey::DownloadSavePath, &folder) ||
        !QFileInfo(folder.trimmed()).isDir())
        folder = QDir::homePath();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    return QDir::toNativeSeparators(QDir(folder.trimmed()).absoluteFilePath(QStringLiteral("Log_%1.xml").arg(stamp)));
}

void LogWidget::onBackUp(QString strXmlName) {
    if (strXmlName.isEmpty()) return;
    // The extension is added only when ".xml" appears nowhere in the name: "logs" becomes
    // "logs.xml", but "a.xml.txt" is kept as it is.
    if (!strXmlName.contains(QStringLiteral(".xml"))) strXmlName += QStringLiteral(".xml");
    CLogWriteThread writer;
    writer.SetFilePath(strXmlName);
    writer.SetModel(m_pModel);
    // The result comes later, through the event loop: with the file it is of.
    connect(&writer, &CLogWriteThread::signalSendWriteOver, this, [this, strXmlName](int code) {
        m_backupPath = strXmlName;
        onWriteOver(code);
    });
    writer.start(QThread::InheritPriority);
}

// Result codes from the writer: 0 means the file could not be opened, 1 means success, 2 means
// failure, and any other value is reported as unknown.
void LogWidget::onWriteOver(int code) {
    // The stop signal is emitted before any message, whatever the result.
    emit signalStopChase();
    switch (code) {
    case 0: showTip(tr("Open file failed!"), 2); break;
    case 1:
        // Named, and shown until the operator has read it.
        ziraz::WarningDlg::ShowMessageInfo(tr("Export"),
                                           tr("Backup successful.") + QLatin1Char('\n') + QDir::toNativeSeparators(m_backupPath),
                                           this);
        break;
    case 2: showTip(tr("Backup Failed."), 2); break;
    default: showTip(tr("Unknown error."), 2); break;
    }
}
