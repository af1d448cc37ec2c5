// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrackPlayback/TrackPlaybackWidget.h"

#include <QDate>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QTime>

#include "storage/DiskEnum.h"
#include "ziraz/datetimeedit.h"

namespace {
// A horizontal gap of exactly w pixels that never grows, with a nominal height of 20.
QSpacerItem* fixedSpacer(int w) { return new QSpacerItem(w, 20, QSizePolicy::Fixed, QSizePolicy::Minimum); }

// The row has no parent; the layout it is added to takes ownership.
QHBoxLayout* makeRow(const char* name) {
    auto* row = new QHBoxLayout();
    row->setObjectName(name);
    return row;
}

// A label, an 8-pixel gap and the field it names, added to `row`.
void addLabelled(QHBoxLayout* row, QWidget* parent, const char* labelName, const QString& text, QWidget* field) {
    // The label is parented to `parent`, so Qt deletes it with that widget even though no pointer
    // to it is kept.
    auto* label = new ziraz::Label(parent);
    label->setObjectName(labelName);
    label->setText(text);
    row->addWidget(label);
    row->addItem(fixedSpacer(8));
    row->addWidget(field);
}
}  // namespace

// Builds the form, then sets the default range to the whole of today: for example, start 00:00:00
// and end 23:59:59 on the current date, both in UTC.
TrackPlaybackWidget::TrackPlaybackWidget(QWidget* parent) : ziraz::Widget(parent) {
    setupUi();
    // A grid with no margins on the map area lets widgets added to this layout fill the area edge
    // to edge.
    auto* mapLayout = new QGridLayout(ui.mapWidget);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    // Hides the disk label and combo together as one widget; the Load Disk button sits outside
    // diskWidget and stays visible.
    ui.diskWidget->hide();
    const QDate today = QDate::currentDate();
    ui.startTimeEdit->setDateTime(QDateTime(today, QTime(0, 0, 0), Qt::UTC));
    ui.endTimeEdit->setDateTime(QDateTime(today, QTime(23, 59, 59), Qt::UTC));
}

TrackPlaybackWidget::~TrackPlaybackWidget() = default;

void TrackPlaybackWidget::setupUi() {
    // Keeps a name the caller already set and only supplies one when it is empty.
    if (objectName().isEmpty()) setObjectName("TrackPlaybackWidget");
    resize(1320, 775);
    auto* pageGrid = new QGridLayout(this);
    pageGrid->setObjectName("gridLayout_2");
    // A margin of -1 leaves the right and bottom margins at the style's default.
    pageGrid->setContentsMargins(15, 16, -1, -1);

    auto* bar = new QWidget(this);
    bar->setObjectName("widget");
    // The height of 34 leaves room for the 32-pixel-high controls in the row.
    bar->setFixedHeight(34);
    auto* barGrid = new QGridLayout(bar);
    barGrid->setObjectName("gridLayout");
    barGrid->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* barRow = makeRow("horizontalLayout_3");

    QHBoxLayout* startRow = makeRow("horizontalLayout");
    ui.startTimeEdit = new ziraz::DateTimeEdit(bar);
    ui.startTimeEdit->setObjectName("startTimeEdit");
    ui.startTimeEdit->setFixedSize(178, 32);
    addLabelled(startRow, bar, "label", tr("Start:"), ui.startTimeEdit);
    barRow->addLayout(startRow);

    QHBoxLayout* endRow = makeRow("horizontalLayout_6");
    ui.endTimeEdit = new ziraz::DateTimeEdit(bar);
    ui.endTimeEdit->setObjectName("endTimeEdit");
    ui.endTimeEdit->setMinimumSize(178, 32);
    ui.endTimeEdit->setMaximumSize(179, 32);
    // Separates the end group from the start group by 20 pixels.
    endRow->addItem(fixedSpacer(20));
    addLabelled(endRow, bar, "label_5", tr("End:"), ui.endTimeEdit);
    barRow->addLayout(endRow);
    barRow->addItem(fixedSpacer(22));

    // Wrapping the label and combo in one widget lets the constructor hide both with a single
    // call.
    ui.diskWidget = new QWidget(bar);
    ui.diskWidget->setObjectName("diskWidget");
    auto* diskRow = new QHBoxLayout(ui.diskWidget);
    diskRow->setObjectName("horizontalLayout_2");
    diskRow->setContentsMargins(0, 0, 0, 0);
    ui.diskCombox = new ziraz::ComboBox(ui.diskWidget);
    ui.diskCombox->setObjectName("diskCombox");
    ui.diskCombox->setMinimumSize(150, 32);
    ui.diskCombox->setMaximumHeight(32);
    addLabelled(diskRow, ui.diskWidget, "label_2", tr("Disk Name:"), ui.diskCombox);
    barRow->addWidget(ui.diskWidget);

    QHBoxLayout* loadBox = makeRow("horizontalLayout_4");
    QHBoxLayout* loadRow = makeRow("horizontalLayout_5");
    auto* loadDisk = new QPushButton(tr("Load Disk"), bar);
    loadDisk->setObjectName("loadDisk");
    loadDisk->setFixedSize(96, 32);
    loadRow->addItem(fixedSpacer(22));
    loadRow->addWidget(loadDisk);
    // The expanding spacer takes the bar's remaining width, which keeps the button at its fixed
    // spot to the left.
    loadRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    loadBox->addLayout(loadRow);
    barRow->addLayout(loadBox);
    barGrid->addLayout(barRow, 0, 0);
    pageGrid->addWidget(bar, 0, 0);

    ui.mapWidget = new QWidget(this);
    ui.mapWidget->setObjectName("mapWidget");
    pageGrid->addWidget(ui.mapWidget, 1, 0);

    setWindowTitle(tr("TrackPlaybackWidget"));
}

// Empties the combo and the records used last time, then asks DiskEnum for physical drive numbers.
// It stores up to kDiskLettersRecordCount of them with their drive letters and lists one sorted
// "Disk N" entry per record.
void TrackPlaybackWidget::onReloadDisk() {
    ui.diskCombox->clear();
    // Clears only the first m_diskCount records, the ones the previous call filled, and never goes
    // past the table's size.
    for (int i = 0; i < m_diskCount && i < kDiskLettersRecordCount; ++i) m_records[i].clear();
    m_diskCount = 0;

    DiskEnum disks;
    int* numbers = nullptr;
    // The count is the number of entries in `numbers`, which is released with delete[] after the
    // loop. A count of zero or less leaves m_diskCount at 0.
    const int count = disks.GetPhysicalDriveNumbers(&numbers);
    if (count > 0) {
        // The table holds the first 20 drives.
        m_diskCount = count < kDiskLettersRecordCount ? count : kDiskLettersRecordCount;
        for (int i = 0; i < m_diskCount; ++i) {
            m_records[i].driveNumber = numbers[i];
            const int letters = disks.GetDriveLetterOfPhysicalDrive(numbers[i], m_records[i].letters);
            // A letter result below 1, including a failure, is stored as zero letters.
            m_records[i].letterCount = letters < 1 ? 0 : letters;
        }
    }
    delete[] numbers;

    QStringList texts;
    // Scans the whole table rather than just the first m_diskCount, and skips any record whose
    // drive number is -1.
    for (const DiskLettersRecord& record : m_records)
        if (record.driveNumber != -1) texts << tr("Disk ") + QString::number(record.driveNumber);
    // The sort compares strings, so "Disk 10" comes before "Disk 2".
    texts.sort();
    // Each entry uses the same text as its label, key and data.
    for (const QString& text : texts) ui.diskCombox->AddItem(text, text, QVariant(text));
}
