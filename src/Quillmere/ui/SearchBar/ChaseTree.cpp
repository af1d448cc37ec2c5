// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchBar/ChaseTree.h"

#include <algorithm>

#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QHelpEvent>
#include <QPixmap>
#include <QRegularExpression>
#include <QStyle>
#include <QToolTip>

#include "common/InterfaceHelpers.h"

namespace ResultTree {
// Resource path of the drag picture used when any selected row is a device row; dragPixmapPath
// picks between this and kChannelPixmap.
const char* const kDevicePixmap = ":/Quillmere/Images/PlayBack/Search/device.png";
const char* const kChannelPixmap = ":/Quillmere/Images/PlayBack/Search/tongdao.png";
// Drawn by TreeviewDelegate::paint in front of a row at the top two levels while that row is open
// (State_Open); kCollapsedPixmap is drawn otherwise.
const char* const kExpandPixmap = ":/Quillmere/Images/PlayBack/Search/tree_item_expand.png";
const char* const kCollapsedPixmap = ":/Quillmere/Images/PlayBack/Search/tree_item.png";
}  // namespace ResultTree

using namespace ResultTree;

// ---------------------------------------------------------------- GroupTreeView

GroupTreeView::GroupTreeView(QWidget* parent) : ziraz::TreeView(parent) {
    setHeaderHidden(true);
    // Recording rows stand two levels deep in a narrow panel: a small step
    // leaves their texts the room.
    setIndentation(14);
    setShowGrid(false);
    // ChaseTree's constructor puts its TreeviewDelegate in place of this one right after building
    // the view.
    setItemDelegate(new ziraz::NoCheckDelegate(this));
}

GroupTreeView::~GroupTreeView() = default;

void GroupTreeView::mousePressEvent(QMouseEvent* event) {
    // Kept so that mouseMoveEvent can require a row under the press and measure the drag distance
    // from this point.
    m_pressPos = event->pos();
    // The base class applies the press to the selection first, so the loop below sees the
    // selection this press made.
    QTreeView::mousePressEvent(event);
    if (!selectionModel()) return;
    // Rows that hold a fourth level are never part of a drag selection.
    for (const QModelIndex& row : selectionModel()->selectedRows()) {
        // Only the first child and its first child are probed, so a row is judged by its first
        // branch alone; a device row (device, channel, file) keeps its selection because file rows
        // have no children.
        const QModelIndex child = row.model()->index(0, 0, row);
        if (!child.isValid()) continue;
        const QModelIndex grandChild = child.model()->index(0, 0, child);
        if (grandChild.isValid() && grandChild.model()->rowCount(grandChild) > 0)
            selectionModel()->select(row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

QString GroupTreeView::dragPixmapPath() const {
    bool device = false;
    if (selectionModel()) {
        // The loop does not stop at the first match; one selected device row anywhere is enough
        // for the device picture.
        for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
            if (index.data(kItemKindRole).toString() == QLatin1String("device")) device = true;
        }
    }
    return QString::fromLatin1(device ? kDevicePixmap : kChannelPixmap);
}

void GroupTreeView::mouseMoveEvent(QMouseEvent* event) {
    // With any modifier held the event is dropped whole, including the base class handling, so no
    // drag starts while Ctrl or Shift is held.
    if (event->modifiers() != Qt::NoModifier) return;
    if (!indexAt(m_pressPos).isValid() || !dragEnabled() || !(event->buttons() & Qt::LeftButton)) return;
    if (!selectionModel() || selectionModel()->selectedIndexes().isEmpty()) return;
    // For example, with a start distance of 10 pixels a move of (6, 5) from the press (length 11)
    // starts the drag, and a move of (4, 3) (length 7) does not.
    if ((event->pos() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) return;

    auto* mime = new QMimeData;
    mime->setData(QString(), QByteArray());
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the mime data.
    drag->setMimeData(mime);
    const QPixmap pixmap = LoadPixmapCached(dragPixmapPath());
    // Without a picture, the platform's default drag cursor is shown.
    if (!pixmap.isNull()) drag->setPixmap(pixmap);
    runDrag(drag);
}

// exec runs its own event loop until the drop or cancel. Its result is not used.
void GroupTreeView::runDrag(QDrag* drag) { drag->exec(Qt::MoveAction); }

// The base class handler is not called, so double-clicking a row neither expands nor collapses it.
void GroupTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    // Disk rows report nothing; every other valid row is passed on through the signal.
    if (index.isValid() && index.data(kItemKindRole).toString() != QLatin1String("disk"))
        emit signalItemDoubleClicked(index);
}

void GroupTreeView::keyPressEvent(QKeyEvent* event) {
    // Shift with a navigation key is ignored here, and so goes to the parent widget. The keyboard
    // therefore never extends a range. Shift with any other key reaches the base class.
    if (event->modifiers() & Qt::ShiftModifier) {
        switch (event->key()) {
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_Left:
            case Qt::Key_Up:
            case Qt::Key_Right:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                event->ignore();
                return;
            default:
                break;
        }
    }
    QTreeView::keyPressEvent(event);
}

// ------------------------------------------------------------- TreeviewDelegate

void TreeviewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // True for rows at the top two levels. For example, rows of 24 pixels with a 12-pixel picture
    // get the picture 6 pixels below the row top, 4 pixels left of the row, in the indentation.
    if (!index.parent().parent().isValid()) {
        const QPixmap pixmap = LoadPixmapCached(
            QString::fromLatin1((option.state & QStyle::State_Open) ? kExpandPixmap : kCollapsedPixmap));
        if (!pixmap.isNull()) {
            const QRect& r = option.rect;
            painter->drawPixmap(r.left() - 4 - pixmap.width(), r.top() + (r.height() - pixmap.height()) / 2, pixmap);
        }
    }
    // initStyleOption fits the text to the width only while this flag is set, so size hints and
    // other style options see the uncut text.
    m_painting = true;
    ziraz::TableDelegate::paint(painter, option, index);
    m_painting = false;
}

QString TreeviewDelegate::FittedText(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) return text;
    // The first double blank separates the times from the name. With none, or with one at the very
    // start, the whole text is cut at its end.
    const int cut = text.indexOf(QLatin1String("  "));
    if (cut <= 0) return metrics.elidedText(text, Qt::ElideRight, width);
    // The times, then the name. What tells two copies of a recording apart
    // is the end of its name (a disk, a copy's number): the name first
    // leaves out what every row of a folder has (".mp4") and what the
    // channel's row above says ("ch01 "), then gives way at its start; the
    // times give way last.
    QString head = text.left(cut + 2);
    QString name = text.mid(cut + 2);
    // Times of one day: the day once.
    static const QRegularExpression oneDay(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) +(\\S+)~\\1 +(\\S+  )$"));
    // For example "D 08:00:00~D 08:00:59  " becomes "D 08:00:00~08:00:59  ". A head whose dates
    // ShownText already removed does not match and stays as it is.
    const QRegularExpressionMatch day = oneDay.match(head);
    if (day.hasMatch()) head = day.captured(1) + QLatin1Char(' ') + day.captured(2) + QLatin1Char('~') + day.captured(3);
    static const QRegularExpression ending(QStringLiteral("\\.mp4$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression channel(QStringLiteral("^ch\\d+ (?=\\S)"));
    // Fit is checked before each removal; whether the text fits after the last removal is judged
    // below.
    for (const QRegularExpression* spare : {&ending, &channel}) {
        if (metrics.horizontalAdvance(head + name) <= width) return head + name;
        // remove takes out every match. The channel pattern only matches at the start, and only
        // when a non-blank character follows.
        name.remove(*spare);
    }
    const int headWidth = metrics.horizontalAdvance(head);
    if (headWidth <= width) {
        const int room = width - headWidth;
        // For example, a width of 200 with a head of 150 leaves a room of 50 pixels for the name's
        // end. The cut name is kept only if it fits and is either whole or longer than 8
        // characters.
        const QString shortName = metrics.elidedText(name, Qt::ElideLeft, room);
        // Whole times and at least the end of the name: "…(E) (1)".
        if (metrics.horizontalAdvance(shortName) <= room && (shortName == name || shortName.size() > 8))
            return head + shortName;
    }
    // Times too long for the row: both shortened in the middle, beside the
    // name's end.
    const int kept = metrics.horizontalAdvance(QStringLiteral("\u2026") + name.right(8));
    const int nameWidth = std::min({metrics.horizontalAdvance(name), std::max(width - headWidth, kept), width / 2});
    return metrics.elidedText(head, Qt::ElideMiddle, width - nameWidth) +
           metrics.elidedText(name, Qt::ElideLeft, nameWidth);
}

QString TreeviewDelegate::ShownText(const QString& text, const QDate& day) {
    // A saved file's name repeats the row's channel times
    // ("ch01_20261210080000_20261210080059_Disk1(E).mp4"): drawn without
    // them, what tells two copies apart (the disk, the clip) stays in sight.
    static const QRegularExpression saved(QStringLiteral("^(.*  )(ch\\d+)_\\d{14}_\\d{14}(.*)$"));
    const QRegularExpressionMatch name = saved.match(text);
    if (name.hasMatch()) {
        QString rest = name.captured(3);
        // "ch01_<start>_<end>_Disk1(E).mp4" becomes "ch01 Disk1(E).mp4": the underscore left after
        // the times becomes a blank.
        if (rest.startsWith(QLatin1Char('_'))) rest[0] = QLatin1Char(' ');
        // The shortened text goes through the day rule below on the second pass.
        return ShownText(name.captured(1) + name.captured(2) + rest, day);
    }
    // With no day, only a saved file's name is shortened.
    if (!day.isValid()) return text;
    // "yyyy-MM-dd hh:mm:ss~yyyy-MM-dd hh:mm:ss" (one or two blanks after
    // each date), maybe followed by the disk.
    static const QRegularExpression row(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) +(\\d{2}:\\d{2}:\\d{2})~(\\d{4}-\\d{2}-\\d{2}) +(\\d{2}:\\d{2}:\\d{2})(.*)$"));
    const QRegularExpressionMatch m = row.match(text);
    if (!m.hasMatch()) return text;
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    // Both dates must equal the day, so a row that crosses midnight keeps its dates. Capture 5
    // keeps whatever follows the second time, blanks included.
    if (m.captured(1) != date || m.captured(3) != date) return text;
    return m.captured(2) + QLatin1Char('~') + m.captured(4) + m.captured(5);
}

void TreeviewDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    ziraz::TableDelegate::initStyleOption(option, index);
    if (index.data(kItemKindRole).toString() != QLatin1String("file")) return;
    // Applied on every call. Only the cutting to the row's width below waits for painting.
    option->text = ShownText(option->text, m_day);
    if (!m_painting) return;
    // Cut here rather than by the style, which would cut the end: two copies
    // of one recording differ only there ("Disk1(E).mp4", "Disk1(E) (1).mp4").
    const QWidget* widget = option->widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, option, widget);
    // The width handed to FittedText leaves this margin on each side, matching the margin the
    // style keeps around item text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    option->text = FittedText(option->text, option->fontMetrics, textRect.width() - 2 * margin);
}

bool TreeviewDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    // A tip of the row's own (folder rows have one) goes through the base class. Only a row whose
    // drawn text is shorter than its text gets the whole text as its tip.
    if (event && event->type() == QEvent::ToolTip && index.data(kItemKindRole).toString() == QLatin1String("file") &&
        !index.data(Qt::ToolTipRole).isValid()) {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (ShownText(text, m_day) != text) {
            QToolTip::showText(event->globalPos(), text, view);
            // Returning true tells the view the tip was handled.
            return true;
        }
    }
    return ziraz::TableDelegate::helpEvent(event, view, option, index);
}

// -------------------------------------------------------------------- ChaseTree

ChaseTree::ChaseTree(QWidget* parent) : QStackedWidget(parent) {
    auto* page = new QWidget(this);
    m_treeView = new GroupTreeView(page);
    m_treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The delegate is parented to the view, which then owns it.
    m_delegate = new TreeviewDelegate(m_treeView);
    m_treeView->setItemDelegate(m_delegate);
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_treeView, 0, 0);
    // The view's signal is forwarded as ChaseTree's own signal.
    connect(m_treeView, &GroupTreeView::signalItemDoubleClicked, this, &ChaseTree::signalSendItemDoubleClicked);
    addWidget(page);
    // Qualified because ChaseTree's setCurrentIndex(QModelIndex) hides the base class's page-index
    // overload.
    QStackedWidget::setCurrentIndex(0);
}

void ChaseTree::setShownDay(const QDate& day) {
    // An unchanged day skips the repaint.
    if (m_delegate->shownDay() == day) return;
    m_delegate->setShownDay(day);
    // The delegate reads the day when painting, so a repaint is enough for every row to show the
    // new text.
    m_treeView->viewport()->update();
}

QDate ChaseTree::shownDay() const { return m_delegate->shownDay(); }

void ChaseTree::setSelectionMode(QAbstractItemView::SelectionMode mode) { m_treeView->setSelectionMode(mode); }
void ChaseTree::setDragEnabled(bool enabled) { m_treeView->setDragEnabled(enabled); }
void ChaseTree::setModel(QAbstractItemModel* model) { m_treeView->setModel(model); }
QItemSelectionModel* ChaseTree::selectionModel() const { return m_treeView->selectionModel(); }
QModelIndex ChaseTree::currentIndex() const { return m_treeView->currentIndex(); }
void ChaseTree::setCurrentIndex(const QModelIndex& index) { m_treeView->setCurrentIndex(index); }
void ChaseTree::expandAll() { m_treeView->expandAll(); }
void ChaseTree::collapse(const QModelIndex& index) { m_treeView->collapse(index); }

QModelIndexList ChaseTree::selectedRows(int column) const {
    // There is no selection model before a model is set; in that case the list is empty.
    return m_treeView->selectionModel() ? m_treeView->selectionModel()->selectedRows(column) : QModelIndexList();
}

bool ChaseTree::isSelected(const QModelIndex& index) const {
    // With no selection model, nothing counts as selected.
    return m_treeView->selectionModel() && m_treeView->selectionModel()->isSelected(index);
}

void ChaseTree::setCurrentPage(bool second) {
    const int page = second ? 1 : 0;
    // The holder has a single page, so asking for page 1 leaves the current page unchanged.
    if (page < count()) QStackedWidget::setCurrentIndex(page);
}
