// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureShow/PictureShowView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStandardItemModel>

#include <algorithm>

PictureShowView::PictureShowView(QWidget* parent) : QTableView(parent) {}

void PictureShowView::setScrollBarStyle() {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(false);
    verticalHeader()->setDefaultSectionSize(28);
    setColumnWidth(0, 300);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setStyleSheet(QStringLiteral("border:none"));
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical{background:#FFFFFF;width:8px;border-radius:4px;padding-top:0px;padding-bottom:0px;"
        "padding-left:0px;padding-right:0px;margin: -10px 0px -10px 0px;border-right:1px solid #d7d7d7;}"
        "QScrollBar::handle:vertical{background:rgba(0,0,0,10%);border-radius:4px;border: 0px solid "
        "#CCCCCC;width:8px;min-height:20px;}QScrollBar::handle:vertical:hover{background:rgba(0,0,0,80%);}"));
}

// The selection is cleared first so that only the given row ends up selected, whatever the
// selection mode allows.
void PictureShowView::onSelectPicture(int row) {
    if (QItemSelectionModel* selection = selectionModel()) selection->clear();
    selectRow(row);
}

// Reports the file of the topmost selected row through the path role of its column-0 item. Nothing
// is emitted when no row is selected, or when the model is not a QStandardItemModel or has no item
// there.
void PictureShowView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    QItemSelectionModel* selection = selectionModel();
    if (!selection) return;
    const QModelIndexList rows = selection->selectedRows(0);
    if (rows.isEmpty()) return;
    int first = rows.first().row();
    // Selected rows do not come sorted, so the lowest row is searched for: rows 5, 2 and 7 give 2.
    for (const QModelIndex& index : rows) first = std::min(first, index.row());
    auto* standard = qobject_cast<QStandardItemModel*>(model());
    if (!standard) return;
    QStandardItem* item = standard->item(first, 0);
    if (!item) return;
    emit signalCurrentPicture(item->data(kPathRole).toString());
}
