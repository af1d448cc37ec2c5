// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmPage/AlarmModels.h"

#include <QCoreApplication>

#include <QDateTime>
#include <QPixmap>
#include <QStandardItem>
#include <algorithm>

#include "storage/DiskEnum.h"
#include "storage/Settings.h"
#include "storage/KelLogging.h"

using namespace alarmroles;

namespace {

// Resource paths of the two action icons that each table row's column 4 carries under the picture
// and clip action roles.
const char* const kPictureIcon = ":/Quillmere/Images/Alarm/common_picture.svg";
const char* const kClipIcon = ":/Quillmere/Images/Alarm/common_liveview.svg";
// Zero-padded from year down to second, so the text of two times compares in the same order as the
// times themselves; ClockText(0) gives "1970.01.01 00:00:00".
const char* const kTimePattern = "yyyy.MM.dd hh:mm:ss";

// Role 10 reads the stored check state when there is one.
QVariant CheckAwareData(const QStandardItemModel* model, const QVariant& base, const QModelIndex& index,
                        int role) {
    // Only the check-state role is replaced, and only when the stored role holds a value; rows
    // without one fall back to what the base model gives.
    if (role == Qt::CheckStateRole) {
        // The qualified call skips the data() overrides of the three models, which would otherwise
        // route back into this function.
        const QVariant stored = model->QStandardItemModel::data(index, kStoredCheckRole);
        if (stored.isValid()) return stored;
    }
    return base;
}

// Writes of Qt::CheckStateRole land in kStoredCheckRole, the role CheckAwareData reads back, so a
// view ticking a box and a later read agree; every other role passes through unchanged.
int MappedRole(int role) { return role == Qt::CheckStateRole ? kStoredCheckRole : role; }

// One column with the "All" header of the check lists.
void SetCheckListHeader(QStandardItemModel* model, const QString& all) {
    // Used by both check lists; the header starts unticked (0) and is marked through
    // kHeaderCheckRole as carrying a check box.
    model->setColumnCount(1);
    model->setHeaderData(0, Qt::Horizontal, all, Qt::DisplayRole);
    model->setHeaderData(0, Qt::Horizontal, 0, Qt::CheckStateRole);
    model->setHeaderData(0, Qt::Horizontal, true, kHeaderCheckRole);
    model->setHeaderData(0, Qt::Horizontal, kHeaderAlignment, Qt::TextAlignmentRole);
}

// Appends an unticked check-list row.
void AppendCheckListRow(ziraz::TreeViewModel* model, const QString& text, int number) {
    auto* item = new ziraz::TreeViewItem(nullptr);
    // Seeding the stored role with 0 makes the row read as unchecked from the start instead of
    // having no check state at all.
    item->SetData(0, kStoredCheckRole, 0);
    item->SetData(0, Qt::DisplayRole, text);
    // The page later reads this number from the checked rows to build its query: a type code in
    // the type list, a channel number in the channel list.
    item->SetData(0, kNumberRole, number);
    model->insertRow(item, model->rowCount(), QModelIndex());
}

// Compares with Qt::Checked (2), so a partially checked value (1) counts as unchecked; the indexes
// come back in row order.
QList<QModelIndex> CheckedRows(const QStandardItemModel* model) {
    QList<QModelIndex> checked;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (model->QStandardItemModel::data(index, kStoredCheckRole).toInt() == Qt::Checked) checked.append(index);
    }
    return checked;
}

void UncheckRows(QStandardItemModel* model) {
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // Only checked rows are written, so rows already at 0 raise no change.
        if (model->QStandardItemModel::data(index, kStoredCheckRole).toInt() == Qt::Checked)
            model->setData(index, 0, kStoredCheckRole);
    }
}

// The stored seconds shown as a clock reading taken as UTC.
QString ClockText(uint32_t seconds) {
    // Read as UTC so the text shows the stored value unshifted by the local zone: 86400 gives
    // "1970.01.02 00:00:00".
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC).toString(kTimePattern);
}

// Alarm type names are translated in one context, whichever model shows them.
QString AlarmTypeName(const char* key) { return QCoreApplication::translate("CAlarmCheckedModel", key); }

QStandardItem* Cell(const QString& text) {
    // Non-editable, so a double click in the table never opens an editor on a cell.
    auto* item = new ziraz::StandardItem(text);
    item->setEditable(false);
    return item;
}

}  // namespace

const std::vector<const char*>& AlarmTypeKeys() {
    // The position in this list is the alarm code, with index 0 as "Unknown"; a new type keeps the
    // existing codes only when appended at the end. QT_TRANSLATE_NOOP only marks the strings for
    // extraction, and AlarmTypeName translates them at run time. The static list is built once, on
    // the first call.
    static const std::vector<const char*> keys = {
        QT_TRANSLATE_NOOP("CAlarmCheckedModel", "Unknown"),
        QT_TRANSLATE_NOOP("CAlarmCheckedModel", "SmokingiSwnxfh"),
        QT_TRANSLATE_NOOP("CAlarmCheckedModel", "AnswerThePhonemPNzgYkL"),
        QT_TRANSLATE_NOOP("CAlarmCheckedModel", "FatigueDrivingcttFiWkY"),
        QT_TRANSLATE_NOOP("CAlarmCheckedModel", "ADistractionToRemindnvRdnVff"),
        QT_TRANSLATE_NOOP("CAlarmCheckedModel", "DriverAnomalyMpPHjbwf"),
        QT_TRANSLATE_NOOP("CAlarmCheckedModel", "NotBuckledUp"),
        QT_TRANSLATE_NOOP("CAlarmCheckedModel", "PickUpGoodskSZxVFP"),
        QT_TRANSLATE_NOOP("CAlarmCheckedModel", "YawninglwmkwsOd"),
        QT_TRANSLATE_NOOP("CAlarmCheckedModel", "EatAndDrinkfanQTADi"),
        QT_TRANSLATE_NOOP("CAlarmCheckedModel", "ChatomdyRnIE"),
        QT_TRANSLATE_NOOP("CAlarmCheckedModel", "VideoTampering"),
        QT_TRANSLATE_NOOP("CAlarmCheckedModel", "WorkClothesNotWornRLTwujYV"),
        QT_TRANSLATE_NOOP("CAlarmCheckedModel", "InfraredBlockingSungzToZeHOo"),
        QT_TRANSLATE_NOOP("CAlarmCheckedModel", "AbnormalDriverIdentiYEajWWLY"),
    };
    return keys;
}

// ---- alarm table ---------------------------------------------------------------

CAlarmCheckedModel::CAlarmCheckedModel(QObject* parent) : ziraz::StandardItemModel(parent) {
    // Columns: 0 the check box, 1 the time range, 2 the channel, 3 the alarm type, 4 the picture
    // and clip actions that CAlarmWidget::onClickAction reacts to.
    setColumnCount(5);
    setHeaderData(0, Qt::Horizontal, tr(""), Qt::DisplayRole);
    setHeaderData(0, Qt::Horizontal, 0, Qt::CheckStateRole);
    setHeaderData(0, Qt::Horizontal, 132, Qt::CheckStateRole);
    setHeaderData(0, Qt::Horizontal, true, kHeaderCheckRole);
    setHeaderData(0, Qt::Horizontal, kHeaderAlignment, Qt::TextAlignmentRole);
    const QString titles[] = {tr("TimeOfOccurrence"), tr("AlarmChannelNameJzmkhgDE"), tr("AlarmType"),
                              tr("Operation")};
    for (int column = 1; column <= 4; ++column) {
        setHeaderData(column, Qt::Horizontal, titles[column - 1], Qt::DisplayRole);
        setHeaderData(column, Qt::Horizontal, kHeaderAlignment, Qt::TextAlignmentRole);
    }
    const std::vector<const char*>& keys = AlarmTypeKeys();
    // Keyed by translated name, with translations as they stand when the model is built.
    // QMap::insert replaces the code of a name already present, so if two types translate alike
    // only the later code keeps a name and GetAlarmTypeName gives "Unknown" for the earlier.
    for (size_t code = 0; code < keys.size(); ++code) m_typeNames.insert(AlarmTypeName(keys[code]), static_cast<int>(code));
}

CAlarmCheckedModel::~CAlarmCheckedModel() = default;

void CAlarmCheckedModel::SetAlarmTypes(const std::vector<int>& types) { m_selectedTypes = types; }

void CAlarmCheckedModel::AddAlarmInfos(const std::vector<COMMON_MSG_INFO>& infos, const QStringList& disks) {
    // The mutex serializes concurrent calls to AddAlarmInfos; the other members take no lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::vector<COMMON_MSG_INFO> records = infos;
    for (size_t i = 0; i < records.size(); ++i) {
        COMMON_MSG_INFO info = records[i];
        // QStringList::value gives an empty string for a position past the end, so a shorter or
        // empty `disks` just leaves those rows without a disk.
        const QString disk = disks.value(static_cast<int>(i));
        // Records without a start are dropped; a record without an end takes the start as its end,
        // so its time reads as the same clock twice instead of ending at the epoch.
        if (info.Body.StartTime == 0) continue;
        if (info.Body.EndTime == 0) info.Body.EndTime = info.Body.StartTime;
        // Linear search of the codes set by SetAlarmTypes; before any call, or with an empty list,
        // every record is skipped.
        const bool selected = std::find(m_selectedTypes.begin(), m_selectedTypes.end(),
                                        static_cast<int>(info.Body.Type)) != m_selectedTypes.end();
        if (!selected) continue;

        QList<QStandardItem*> row;
        QStandardItem* check = Cell(QString());
        // The check cell starts unticked under the stored role, which data() reports as the check
        // state.
        check->setData(0, kStoredCheckRole);
        row << check;
        row << Cell(ClockText(info.Body.StartTime) + "-" + ClockText(info.Body.EndTime));
        const QString channel = tr("Channel") + QString::number(info.Channel);
        row << Cell(m_showDisks && !disk.isEmpty()
                        ? tr("%1 on %2").arg(channel, DiskShownName(disk.toStdString()))
                        : channel);
        row << Cell(GetAlarmTypeName(static_cast<int>(info.Body.Type)));
        QStandardItem* actions = Cell(QString());
        actions->setData(QPixmap(kPictureIcon), kPictureActionRole);
        actions->setData(QPixmap(kClipIcon), kClipActionRole);
        actions->setData(static_cast<double>(info.Body.StartTime), kAlarmStartRole);
        actions->setData(static_cast<double>(info.Body.EndTime), kAlarmEndRole);
        actions->setData(info.Channel, kNumberRole);
        actions->setData(static_cast<uint>(info.Body.Type), kAlarmTypeRole);
        if (!disk.isEmpty()) actions->setData(disk, kDiskRole);
        row << actions;
        appendRow(row);
    }
}

// Scans the name-to-code map by value, so the cost grows with the number of types; the first name
// in sort order whose code matches is returned.
QString CAlarmCheckedModel::GetAlarmTypeName(int code) {
    const QMap<QString, int> names = m_typeNames;
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        if (it.value() == code) return it.key();
    }
    return tr("Unknown");
}

QVariant CAlarmCheckedModel::data(const QModelIndex& index, int role) const {
    return CheckAwareData(this, ziraz::StandardItemModel::data(index, role), index, role);
}

bool CAlarmCheckedModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    return ziraz::StandardItemModel::setData(index, value, MappedRole(role));
}

Qt::ItemFlags CAlarmCheckedModel::flags(const QModelIndex& index) const {
    // Every cell, in any column, is marked user-checkable; the stored role decides what shows as
    // ticked.
    return ziraz::StandardItemModel::flags(index) | Qt::ItemIsUserCheckable;
}

// ---- alarm-type list -----------------------------------------------------------

CAlarmTypeCheckedModel::CAlarmTypeCheckedModel(QObject* parent) : ziraz::TreeViewModel(parent) {
    SetCheckListHeader(this, tr("All"));
    buildRows();
}

// The names are cleared first so a repeated call keeps no stale names; rows, however, are appended
// to those the model already holds.
void CAlarmTypeCheckedModel::buildRows() {
    m_typeNames.clear();
    const std::vector<const char*>& keys = AlarmTypeKeys();
    for (size_t code = 0; code < keys.size(); ++code) m_typeNames.insert(AlarmTypeName(keys[code]), static_cast<int>(code));
    // QMap iterates in key order, so the list shows the types sorted by translated name, not by
    // code; the code rides along in kNumberRole.
    for (auto it = m_typeNames.constBegin(); it != m_typeNames.constEnd(); ++it)
        AppendCheckListRow(this, it.key(), it.value());
}

QList<QModelIndex> CAlarmTypeCheckedModel::GetCheckedIndexes() { return CheckedRows(this); }

void CAlarmTypeCheckedModel::UncheckAll() { UncheckRows(this); }

QVariant CAlarmTypeCheckedModel::data(const QModelIndex& index, int role) const {
    return CheckAwareData(this, ziraz::TreeViewModel::data(index, role), index, role);
}

bool CAlarmTypeCheckedModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    return ziraz::TreeViewModel::setData(index, value, MappedRole(role));
}

Qt::ItemFlags CAlarmTypeCheckedModel::flags(const QModelIndex& index) const {
    return ziraz::TreeViewModel::flags(index) | Qt::ItemIsUserCheckable;
}

// ---- channel list ----------------------------------------------------------------

CChannelCheckedModel::CChannelCheckedModel(QObject* parent) : ziraz::TreeViewModel(parent) {
    SetCheckListHeader(this, tr("All"));
    buildRows();
}

void CChannelCheckedModel::buildRows() {
    bool ok = false;
    // A missing or non-numeric setting fails toInt and yields no rows; "80" is cut to 64 rows, and
    // a zero or negative count leaves the loop empty.
    int count = CSettingsStore::GetInstance()->GetValueText(SettingKey::ChannelNum).toInt(&ok, 10);
    if (!ok) count = 0;
    if (count > kMaxChannels) {
        qCDebug(lcKelSearch, "CChannelCheckedModel::buildRows ChannelNum %d limited to %d", count, kMaxChannels);
        count = kMaxChannels;
    }
    for (int channel = 1; channel <= count; ++channel)
        AppendCheckListRow(this, tr("ChannelRKQ33T39") + QString::number(channel), channel);
}

QList<QModelIndex> CChannelCheckedModel::GetCheckedIndexes() { return CheckedRows(this); }

void CChannelCheckedModel::UncheckAll() { UncheckRows(this); }

QVariant CChannelCheckedModel::data(const QModelIndex& index, int role) const {
    return CheckAwareData(this, ziraz::TreeViewModel::data(index, role), index, role);
}

bool CChannelCheckedModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    return ziraz::TreeViewModel::setData(index, value, MappedRole(role));
}

Qt::ItemFlags CChannelCheckedModel::flags(const QModelIndex& index) const {
    return ziraz::TreeViewModel::flags(index) | Qt::ItemIsUserCheckable;
}
