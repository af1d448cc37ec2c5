// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTableView>
#include <QTreeView>
#include <QImage>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <vector>

#include "ziraz/widgets.h"

namespace {

using ziraz::DialogCall;
using ziraz::DialogKind;

// The cover is checked against the whole window rect, against hit testing at the button's
// position, against clicks, against a later resize and against a repeated enableCover, and
// disableCover is checked to give hit testing back to the button.
TEST(MainWindow, CoverBlocksTheWholeWindowUntilRemoved) {
    ziraz::MainWindow window;
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    QWidget* central = new QWidget;
    QPushButton* button = new QPushButton(QStringLiteral("press"), central);
    button->setGeometry(0, 0, 200, 100);
    window.setCentralWidget(central);
    window.resize(400, 300);
    // The window is shown before the cover goes on, so childAt and the synthetic click below work
    // on a laid-out, visible window.
    window.show();
    EXPECT_FALSE(window.isCovered());

    window.enableCover();
    ASSERT_TRUE(window.isCovered());
    EXPECT_EQ(window.cover()->geometry(), window.rect());
    // The button sits at (0, 0) of the central widget with a 200x100 size, so its point (10, 10)
    // mapped into window coordinates lies well inside it.
    const QPoint onButton = button->mapTo(&window, QPoint(10, 10));
    EXPECT_EQ(window.childAt(onButton), window.cover());
    // A click where the button lies goes to the cover, not the button.
    QSignalSpy clicked(button, &QPushButton::clicked);
    // The click goes to whatever widget childAt reports, at the point mapped into that widget's
    // own coordinates. With the cover on, that widget is the cover, so the spy on the button must
    // stay at zero.
    QTest::mouseClick(window.childAt(onButton), Qt::LeftButton, Qt::NoModifier,
                      window.childAt(onButton)->mapFrom(&window, onButton));
    EXPECT_EQ(clicked.count(), 0);

    // Growing the window from 400x300 to 640x480 after the cover is on checks that the cover
    // follows the window instead of keeping its first size.
    window.resize(640, 480);
    EXPECT_EQ(window.cover()->geometry(), window.rect());
    window.enableCover();  // a second cover call keeps one cover
    // The cover is found by its object name; a count of one after the repeated call shows that
    // enableCover reuses the existing cover.
    EXPECT_EQ(window.findChildren<QWidget*>(QStringLiteral("ziraz_MainWindowCover")).size(), 1);

    window.disableCover();
    EXPECT_FALSE(window.isCovered());
    // The same window point that hit the cover now hits the button again, so disabling really
    // takes the cover out of hit testing.
    EXPECT_EQ(window.childAt(onButton), button);
}

// Each static show goes to the scoped presenter as a DialogCall. The lambda records every call and
// answers 1 for CheckMessage and 0 otherwise, so the return values show that the presenter's
// answer is what the static call returns.
TEST(DialogPresenter, StaticShowsReachThePresenterWithTheirArguments) {
    std::vector<DialogCall> calls;
    // The hook lives to the end of the test, and the lambda holds calls by reference, so each call
    // made while it lives lands in the vector in call order.
    ziraz::ScopedDialogPresenter hook([&](const DialogCall& call) -> std::optional<int> {
        calls.push_back(call);
        return call.kind == DialogKind::CheckMessage ? 1 : 0;
    });
    QWidget parent;
    QLabel label;
    const QStringList icons{"ok.png", "info.png", "error.png"};
    // The warning carries a number 2000, picture type 2, its text, the parent, a null, a label,
    // three icons and a 310x120 size. Every one of them except the null is checked on the recorded
    // call, and the return is the presenter's 0.
    EXPECT_EQ(ziraz::WarningDialog::showWarningDialog(2000, 2, "Disk full", &parent, nullptr, &label, icons,
                                                      QSize(310, 120)),
              0);
    // It returns 1 only because the presenter answers CheckMessage calls with 1.
    EXPECT_EQ(ziraz::WarningDlg::CheckMessageInfo("Exit", "Leave?", &parent), 1);
    EXPECT_EQ(ziraz::WarningDlg::ShowMessageInfo("Hint", "Done", nullptr), 0);
    // The three booleans true, false, true come back in the same order as flags[0], flags[1] and
    // flags[2] of the recorded call.
    ziraz::InformationDlg::ShowInformationAtScreenRightBottom("C:/clip.mp4", &parent, true, false, true);
    ziraz::SnapshotInfoWnd::ShowInformationAtScreenRightBottom("C:/shot.jpg", &parent);

    // Five static calls give exactly five recorded calls, so none of them skipped the presenter
    // and none reached it twice.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].kind, DialogKind::Warning);
    EXPECT_EQ(calls[0].number, 2000);
    EXPECT_EQ(calls[0].pictureType, 2);
    EXPECT_EQ(calls[0].text, "Disk full");
    EXPECT_EQ(calls[0].parent, &parent);
    EXPECT_EQ(calls[0].icons, icons);
    EXPECT_EQ(calls[0].size, QSize(310, 120));
    // The label handed to the warning gets the warning text even though the presenter answered the
    // call and no dialog ran.
    EXPECT_EQ(label.text(), "Disk full");
    EXPECT_EQ(calls[1].kind, DialogKind::CheckMessage);
    EXPECT_EQ(calls[1].title, "Exit");
    EXPECT_EQ(calls[1].text, "Leave?");
    EXPECT_EQ(calls[2].kind, DialogKind::MessageInfo);
    EXPECT_EQ(calls[3].kind, DialogKind::Information);
    EXPECT_TRUE(calls[3].flags[0]);
    EXPECT_FALSE(calls[3].flags[1]);
    EXPECT_TRUE(calls[3].flags[2]);
    EXPECT_EQ(calls[4].kind, DialogKind::SnapshotInfo);
    EXPECT_EQ(calls[4].text, "C:/shot.jpg");
    // Notices answered by the presenter show nothing.
    EXPECT_TRUE(parent.findChildren<ziraz::InformationDlg*>().isEmpty());
}

TEST(DialogPresenter, ModalRunIsAnsweredWithoutBlockingAndRestoredAfterwards) {
    // The constructor flags match those in the BaseDialog test below, so this dialog has the
    // confirm and cancel buttons that the second half clicks.
    ziraz::BaseDialog dialog(false, false, false, false, true, true, true, nullptr);
    dialog.setTitle("Information");
    {
        // seenTitle captures the title that the presenter received, which shows that setTitle
        // reaches the DialogCall of a modal run.
        QString seenTitle;
        ziraz::ScopedDialogPresenter hook([&](const DialogCall& call) -> std::optional<int> {
            // Anything other than this dialog's modal run gets nullopt, which leaves that call to
            // run as it would without a presenter.
            if (call.kind != DialogKind::Modal || call.dialog != &dialog) return std::nullopt;
            seenTitle = call.title;
            return 1;
        });
        // exec returns the presenter's 1 without entering an event loop, and result() is set to
        // that same value.
        EXPECT_EQ(dialog.exec(), 1);
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_EQ(seenTitle, "Information");
    }
    // Without a presenter the real modal loop runs: confirm ends it with 1.
    QTimer::singleShot(0, dialog.confirmButton(), &QPushButton::click);
    // With the hook's scope ended, exec runs a real loop. The click is queued with a zero timer
    // because exec blocks, so the click only runs once the loop has started.
    EXPECT_EQ(dialog.exec(), 1);
    QTimer::singleShot(0, dialog.cancelButton(), &QPushButton::click);
    // Cancel ends the second real run with 0, so one dialog can be run several times, and each run
    // takes the result of its own ending.
    EXPECT_EQ(dialog.exec(), 0);
}

// The presenter declines every call, and the counter shows that it is still asked before the real
// dialog takes over.
TEST(DialogPresenter, PresenterMayLetTheRealDialogRun) {
    int asked = 0;
    ziraz::ScopedDialogPresenter hook([&](const DialogCall&) -> std::optional<int> {
        ++asked;
        return std::nullopt;
    });
    // A timed warning closes itself; the call returns instead of blocking.
    ziraz::WarningDialog::showWarningDialog(20, 0, "Saved.", nullptr);
    // One warning call gives exactly one question to the presenter, even though the presenter
    // declined and the real dialog then ran and timed out.
    EXPECT_EQ(asked, 1);
}

// A timed warning of the size asked for shows the whole of a text that wraps
// onto more lines than that size holds, in both languages.
TEST(DialogPresenter, TimedWarningShowsTheWholeOfALongText) {
    // The hook declines every call, so each warning below runs the real dialog, and the queued
    // check can inspect it.
    ziraz::ScopedDialogPresenter hook([](const DialogCall&) -> std::optional<int> { return std::nullopt; });
    // There are three texts: a two-line English message long enough to wrap, its two-line Chinese
    // counterpart, and a short single line as a baseline.
    for (const QString& text :
         {QStringLiteral("1 unknown entries of the search result were left out.\n"
                         "1 files with invalid times were left out."),
          QStringLiteral("搜索结果中有1个未知条目被忽略。\n有1个时间无效的文件被忽略。"), QStringLiteral("Saved.")}) {
        SCOPED_TRACE(text.toStdString());
        bool seen = false;
        // The check is queued before the blocking call so that it runs inside the dialog's loop.
        // It finds the label that holds the text, requires the label's height to reach
        // heightForWidth at its actual width so no wrapped line is cut off, requires the dialog to
        // be at least 310x120, then accepts it.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // If no modal dialog is active when the timer fires, seen stays false and the check
            // after the call fails.
            if (!dialog) return;
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->text() != text) continue;
                seen = true;
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
                EXPECT_GE(dialog->width(), 310);
                EXPECT_GE(dialog->height(), 120);
            }
            dialog->accept();
        });
        // The large first argument keeps the warning's own timer from closing it before the queued
        // check has looked at it and accepted it.
        ziraz::WarningDialog::showWarningDialog(60000, 0, text, nullptr, nullptr, nullptr, {}, QSize(310, 120));
        EXPECT_TRUE(seen);
    }
}

// Replacing the center widget destroys the old one and parents the new one inside the dialog. The
// title, confirm text and bottom visibility each read back what was set.
TEST(BaseDialog, CenterWidgetTitleAndConfirmBehaviour) {
    ziraz::BaseDialog dialog(false, false, false, false, true, true, true, nullptr);
    QPointer<QWidget> first = dialog.getSetupUiWidget();
    ASSERT_TRUE(first);
    QWidget* center = new QWidget;
    dialog.setCenterWidget(center);
    // A QPointer only becomes null on destruction, so this shows that the old center widget is
    // deleted at once, not just hidden or scheduled.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(dialog.getSetupUiWidget(), center);
    EXPECT_TRUE(dialog.isAncestorOf(center));
    dialog.setTitle("Clip");
    EXPECT_EQ(dialog.title(), "Clip");
    dialog.setConfirmButtonText("Upgrade");
    EXPECT_EQ(dialog.confirmButton()->text(), "Upgrade");
    dialog.setBottomVisible(false);
    EXPECT_FALSE(dialog.isBottomVisible());
    // The bottom row is turned back on before the run so the confirm and cancel buttons are there
    // to click.
    dialog.setBottomVisible(true);

    // With the confirm behaviour off, confirm only signals; cancel ends the run.
    dialog.setConfirmButtonBehavior(false);
    QSignalSpy confirmed(&dialog, &ziraz::BaseDialog::signalConfirmButtonClicked);
    // This runs inside exec: the confirm click must leave the dialog open, and only the cancel
    // click ends the loop with 0.
    QTimer::singleShot(0, [&]() {
        dialog.confirmButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.cancelButton()->click();
    });
    EXPECT_EQ(dialog.exec(), 0);
    // Confirm was clicked once, and the spy saw its signal once, even though that click did not
    // end the run.
    EXPECT_EQ(confirmed.count(), 1);
}

TEST(Progress, ConfirmSlotEndsTheModalRun) {
    ziraz::Progress progress;
    // The value comes out one above the first argument: 2 of 5 gives value 3 and maximum 5.
    progress.OnProgressChanged(2, 5);
    EXPECT_EQ(progress.value(), 3);
    EXPECT_EQ(progress.maximum(), 5);
    // Queued so that it runs inside exec. The slot ends the modal run with 1 without any button
    // being clicked.
    QTimer::singleShot(0, &progress, &ziraz::Progress::onConfirmButtonClicked);
    EXPECT_EQ(progress.exec(), 1);
}

TEST(RangeDateTimeEdit, RangeRoundTripsAndOnlyTheOperatorsChoiceSignals) {
    ziraz::RangeDateTimeEdit edit;
    QDateTime start, end;
    edit.getDateTimeRange(start, end);
    // A fresh edit spans whole days, from 00:00:00 of its start day to 23:59:59 of its end day.
    EXPECT_EQ(start.time(), QTime(0, 0, 0));
    EXPECT_EQ(end.time(), QTime(23, 59, 59));

    QSignalSpy changed(&edit, &ziraz::RangeDateTimeEdit::signalDataTimeChanged);
    const QDateTime a(QDate(2024, 3, 1), QTime(0, 0, 0)), b(QDate(2024, 3, 19), QTime(23, 59, 59));
    // Setting the range from code fills the text with formatText(a, b) but does not emit the
    // change signal; only the pop-up's accept reports a change.
    edit.setDateTimeRange(a, b);
    edit.getDateTimeRange(start, end);
    EXPECT_EQ(start, a);
    EXPECT_EQ(end, b);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(edit.text(), ziraz::RangeDateTimeEdit::formatText(a, b));

    edit.setDateTimeRange(b, a);  // reversed: swapped
    edit.getDateTimeRange(start, end);
    // Given 19 March then 1 March, the edit stores 1 March as the start and 19 March as the end.
    EXPECT_EQ(start, a);
    EXPECT_EQ(end, b);

    // The pop-up's OK takes its editors' range and reports it.
    QWidget* popup = edit.popup();
    // The pop-up holds exactly two DateTimeEdit editors, and the first one is taken as the start,
    // as the signal argument below confirms.
    auto editors = popup->findChildren<ziraz::DateTimeEdit*>();
    ASSERT_EQ(editors.size(), 2);
    editors[0]->setDateTime(a.addDays(1));
    editors[1]->setDateTime(b);
    // Accepting takes the editors' range, 2 March 00:00:00 to 19 March 23:59:59. It emits once,
    // with the new start as the first argument.
    edit.acceptPopupRange();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toDateTime(), a.addDays(1));
    edit.acceptPopupRange();  // nothing changed: no second report
    EXPECT_EQ(changed.count(), 1);
}

TEST(RangeDateTimeEdit, DayMarksAreRemovedByColour) {
    ziraz::RangeDateTimeEdit edit;
    const QColor red("#fa3239"), blue(Qt::blue);
    edit.setDayMarkColor(QDate(2024, 3, 1), red);
    edit.setDayMarkColor(QDate(2024, 3, 2), red);
    edit.setDayMarkColor(QDate(2024, 3, 3), blue);
    edit.setDayMarkColor(QDate(), red);
    // Four calls give three marks because a mark on an invalid QDate is not kept.
    EXPECT_EQ(edit.dayMarks().size(), 3);
    // Both red marks go, on 1 and 2 March, and the blue mark on 3 March is the only key left.
    edit.removeAllDayMarkByColor(red);
    ASSERT_EQ(edit.dayMarks().size(), 1);
    EXPECT_EQ(edit.dayMarks().firstKey(), QDate(2024, 3, 3));
}

TEST(RangeDateEdit, DateRangeRoundTrip) {
    ziraz::RangeDateEdit edit;
    // The dates are given in reverse order on purpose, and GetDateRange returns them ordered, 1
    // March then 19 March.
    edit.SetDateRange(QDate(2024, 3, 19), QDate(2024, 3, 1));
    QDate first, last;
    edit.GetDateRange(first, last);
    EXPECT_EQ(first, QDate(2024, 3, 1));
    EXPECT_EQ(last, QDate(2024, 3, 19));
}

TEST(StandardItemModel, HeaderCheckBoxFollowsTheRowsAndSetsThem) {
    ziraz::StandardItemModel model(0, 2);
    // A true HeaderCheckRole on column 0 gives that section a check box whose state the model
    // works out from the rows' column-0 items.
    model.setHeaderData(0, Qt::Horizontal, true, ziraz::HeaderCheckRole);
    model.setHeaderData(0, Qt::Horizontal, int(Qt::Unchecked), Qt::CheckStateRole);
    for (int i = 0; i < 3; ++i) {
        QStandardItem* item = new QStandardItem(QString::number(i + 1));
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
        model.appendRow(QList<QStandardItem*>{item, new QStandardItem("x")});
    }
    // The lambda reads the header's check state afresh on each call, so each expectation sees the
    // state after the preceding change.
    auto header = [&]() { return model.headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt(); };
    EXPECT_EQ(header(), Qt::Unchecked);
    model.item(1, 0)->setCheckState(Qt::Checked);
    // One ticked row of three makes the header PartiallyChecked; no ticked rows made it Unchecked.
    EXPECT_EQ(header(), Qt::PartiallyChecked);
    // Writing the header state goes the other way: it ticks every row's column-0 item, and the
    // header then reads Checked.
    model.setHeaderData(0, Qt::Horizontal, int(Qt::Checked), Qt::CheckStateRole);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(model.item(r, 0)->checkState(), Qt::Checked) << r;
    EXPECT_EQ(header(), Qt::Checked);
    model.setHeaderData(0, Qt::Horizontal, int(Qt::Unchecked), Qt::CheckStateRole);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(model.item(r, 0)->checkState(), Qt::Unchecked) << r;

    // The header of a table view toggles through the model.
    ziraz::TableView view;
    view.setModel(&model);
    QSignalSpy spy(&view, &ziraz::TableView::SignalHeaderCheckStateChanged);
    EXPECT_TRUE(view.checkHeader()->hasCheckBox());
    // All rows were cleared just before, so the toggle goes from Unchecked to Checked. It emits
    // the view's signal once and ticks the rows through the model.
    EXPECT_EQ(view.checkHeader()->toggleCheckState(), Qt::Checked);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(model.item(2, 0)->checkState(), Qt::Checked);
}

// The header state as the rows give it, counted afresh.
Qt::CheckState HeaderFromRows(const ziraz::StandardItemModel& model) {
    // This is a reference count kept apart from the model's own bookkeeping. No ticked rows gives
    // Unchecked, all rows gives Checked, and anything between gives PartiallyChecked. An empty
    // model has 0 ticked rows and so reads Unchecked before the row count is compared.
    int checked = 0;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.rowCheckState(r) == Qt::Checked) ++checked;
    return checked == 0 ? Qt::Unchecked : (checked == model.rowCount() ? Qt::Checked : Qt::PartiallyChecked);
}

QStandardItem* CheckItem(int number, bool checked) {
    // The item is checkable and shows its number, so sorting by column 0 would compare these
    // texts.
    QStandardItem* item = new QStandardItem(QString::number(number));
    item->setCheckable(true);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

QList<QStandardItem*> CheckRow(int number, bool checked) {
    // Column 1 holds "x" plus the number. This text is what sort(1) orders by in the steps below.
    return {CheckItem(number, checked), new QStandardItem(QStringLiteral("x%1").arg(number))};
}

// The header keeps up with every kind of change to the rows, one row or many
// at a time, whatever happened before: after each step of the table the
// header state and the count of ticked rows are those of the rows.
TEST(StandardItemModel, HeaderStateFollowsEveryChangeOfTheRows) {
    // Each step names a change, applies it, and gives the header state expected afterwards.
    // Traced: 30 rows with every third ticked leaves 10 of 30 ticked (Partial); removing those 10
    // leaves 20 unticked rows; a ticked row on top gives 1 of 21; the header then ticks all 21.
    // The later steps cover replacing an item, sorting, taking a row out, shifting the check
    // column, a bulk append, emptying the table and one row in an empty table.
    ziraz::StandardItemModel model(0, 2);
    model.setHeaderData(0, Qt::Horizontal, true, ziraz::HeaderCheckRole);
    model.setHeaderData(0, Qt::Horizontal, int(Qt::Unchecked), Qt::CheckStateRole);
    auto header = [&] { return Qt::CheckState(model.headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt()); };
    const struct Step {
        const char* what;
        std::function<void()> apply;
        Qt::CheckState expected;
    } steps[] = {
        {"rows appended one by one, every third ticked",
         [&] { for (int i = 0; i < 30; ++i) model.appendRow(CheckRow(i, i % 3 == 0)); }, Qt::PartiallyChecked},
        {"ticked rows removed from the middle",
         [&] { for (int r = model.rowCount() - 1; r >= 0; --r) if (model.rowCheckState(r) == Qt::Checked) model.removeRow(r); },
         Qt::Unchecked},
        {"a ticked row inserted at the top", [&] { model.insertRow(0, CheckRow(100, true)); }, Qt::PartiallyChecked},
        {"all rows set through the header", [&] { model.setHeaderData(0, Qt::Horizontal, int(Qt::Checked), Qt::CheckStateRole); },
         Qt::Checked},
        {"one row unticked", [&] { model.item(5, 0)->setCheckState(Qt::Unchecked); }, Qt::PartiallyChecked},
        {"the unticked row's item replaced by a ticked one", [&] { model.setItem(5, 0, CheckItem(5, true)); },
         Qt::Checked},
        {"rows sorted by their text", [&] { model.item(2, 0)->setCheckState(Qt::Unchecked); model.sort(1); },
         Qt::PartiallyChecked},
        {"the unticked row taken out",
         [&] { for (int r = 0; r < model.rowCount(); ++r) if (model.rowCheckState(r) != Qt::Checked) { qDeleteAll(model.takeRow(r)); break; } },
         Qt::Checked},
        {"a column inserted before the check boxes", [&] { model.insertColumn(0); }, Qt::Unchecked},
        {"and removed again", [&] { model.removeColumn(0); }, Qt::Checked},
        {"many rows appended unticked", [&] { for (int i = 0; i < 2000; ++i) model.appendRow(CheckRow(i, false)); },
         Qt::PartiallyChecked},
        {"all rows cleared through the header", [&] { model.setHeaderData(0, Qt::Horizontal, int(Qt::Unchecked), Qt::CheckStateRole); },
         Qt::Unchecked},
        {"the last row ticked", [&] { model.item(model.rowCount() - 1, 0)->setCheckState(Qt::Checked); }, Qt::PartiallyChecked},
        {"all rows removed", [&] { model.removeRows(0, model.rowCount()); }, Qt::Unchecked},
        {"one ticked row appended to the empty table", [&] { model.appendRow(CheckRow(1, true)); }, Qt::Checked},
    };
    // After each step the reference count, the header role and checkedRowCount must all agree, so
    // a cached count that misses any kind of change shows up at that step.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply();
        EXPECT_EQ(HeaderFromRows(model), step.expected);
        EXPECT_EQ(header(), step.expected);
        int checked = 0;
        // A fresh tally of ticked rows, compared with the model's checkedRowCount kept as rows
        // change.
        for (int r = 0; r < model.rowCount(); ++r) checked += model.rowCheckState(r) == Qt::Checked;
        EXPECT_EQ(model.checkedRowCount(), checked);
    }
}

// Setting the header state ticks or clears every row together: views hear of
// it as one layout change, and receivers of itemChanged (the download dialogs
// sum up the ticked rows on each) hear of it once, not once per row. The
// header state is right when they do.
TEST(StandardItemModel, HeaderSetsAllRowsWithOneReport) {
    // There are 20000 rows with only row 7 ticked, so the header starts PartiallyChecked, and any
    // per-row report would show up as thousands of entries.
    ziraz::StandardItemModel model(0, 2);
    model.setHeaderData(0, Qt::Horizontal, true, ziraz::HeaderCheckRole);
    const int rows = 20000;
    for (int i = 0; i < rows; ++i) model.appendRow(CheckRow(i, i == 7));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));

    std::vector<std::pair<int, int>> seen;  // (ticked rows, header state) at each itemChanged
    // At each itemChanged the slot counts the ticked rows and reads the header, so the vector
    // records both how many reports came and what state a receiver saw at each one.
    QObject::connect(&model, &QStandardItemModel::itemChanged, [&](QStandardItem*) {
        int ticked = 0;
        for (int r = 0; r < model.rowCount(); ++r) ticked += model.item(r, 0)->checkState() == Qt::Checked;
        seen.emplace_back(ticked, model.headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt());
    });
    int layouts = 0;
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [&layouts] { ++layouts; });
    for (const Qt::CheckState state : {Qt::Checked, Qt::Unchecked}) {
        SCOPED_TRACE(state);
        seen.clear();
        const int before = layouts;
        // For 20000 rows the expected record is a single report in which every row already has the
        // new state (20000 ticked or 0) and the header matches, along with exactly one
        // layoutChanged.
        model.setHeaderData(0, Qt::Horizontal, int(state), Qt::CheckStateRole);
        const int ticked = state == Qt::Checked ? rows : 0;
        EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{ticked, int(state)}}));
        EXPECT_EQ(layouts, before + 1);
        EXPECT_EQ(model.checkedRowCount(), ticked);
        EXPECT_EQ(HeaderFromRows(model), state);
    }
    // A row changed afterwards is heard of alone, with the header right.
    seen.clear();
    // After all rows were cleared, ticking row 123 gives one ticked row of 20000. That must arrive
    // as exactly one report, with the header already PartiallyChecked.
    model.item(123, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, int(Qt::PartiallyChecked)}}));
}

TEST(TreeViewModel, RowsFromItemsAndClickTogglesTheCheckRole) {
    // The header check box is enabled here through the same HeaderCheckRole as on the standard
    // model.
    ziraz::TreeViewModel model;
    model.setHeaderData(0, Qt::Horizontal, true, ziraz::HeaderCheckRole);
    for (int n = 1; n <= 3; ++n) {
        ziraz::TreeViewItem* item = new ziraz::TreeViewItem(nullptr);
        // A CheckStateDataRole of 0 reads back as Qt::Unchecked through Qt::CheckStateRole, as the
        // check after the loop shows.
        item->SetData(0, ziraz::CheckStateDataRole, 0);
        item->SetData(0, Qt::DisplayRole, QString("Channel%1").arg(n));
        item->SetData(0, Qt::UserRole + 1001, n);
        // Each item goes in at the current row count, so Channel1 to Channel3 fill rows 0 to 2 in
        // order, each with its user-role number.
        ASSERT_TRUE(model.insertRow(item, model.rowCount(), QModelIndex()));
    }
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(2, 0).data().toString(), "Channel3");
    EXPECT_EQ(model.index(2, 0).data(Qt::UserRole + 1001).toInt(), 3);
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    ziraz::TreeView view;
    view.setModel(&model);
    QSignalSpy clicked(&view, &ziraz::AbstractItemView::SignalClicked);
    // A click on row 1 emits SignalClicked once and flips that row's check data to Checked.
    // Qt::CheckStateRole mirrors the flip, and with 1 of 3 ticked the header goes to
    // PartiallyChecked.
    view.clickIndex(model.index(1, 0));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(model.index(1, 0).data(ziraz::CheckStateDataRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    // A second click on the same row flips it back, so every row is unticked before the header
    // toggle.
    view.clickIndex(model.index(1, 0));
    EXPECT_EQ(model.index(1, 0).data(ziraz::CheckStateDataRole).toInt(), Qt::Unchecked);

    QSignalSpy header(&view, &ziraz::AbstractItemView::SignalHeaderCheckStateChanged);
    // From all unticked, the header toggle ticks all three rows in the tree model and emits once.
    view.checkHeader()->toggleCheckState();
    ASSERT_EQ(header.count(), 1);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(model.index(r, 0).data(ziraz::CheckStateDataRole).toInt(), Qt::Checked);
}

TEST(CMultiPageTableView, ClickOnAnActionIconReportsItsRole) {
    QStandardItemModel model(1, 1);
    QStandardItem* item = new QStandardItem;
    // One cell carries two action pixmaps. The click offsets below assume that the icons are laid
    // out in this order, each preceded by a gap of kIconGap.
    item->setData(QPixmap(4, 4), ziraz::PictureActionRole);
    item->setData(QPixmap(4, 4), ziraz::LiveViewActionRole);
    model.setItem(0, 0, item);
    ziraz::CMultiPageTableView table;
    table.SetModel(&model);
    ASSERT_EQ(table.GetTableView()->model(), &model);
    QSignalSpy spy(&table, &ziraz::CMultiPageTableView::SignalClicked);
    const int icon = ziraz::TableDelegate::kIconSize, gap = ziraz::TableDelegate::kIconGap;
    // The offsets are relative to the cell: gap+1 falls inside the first icon, gap+icon+gap+1
    // inside the second, and 1 in the leading gap, which must report nothing.
    table.clickCell(model.index(0, 0), gap + 1);
    table.clickCell(model.index(0, 0), gap + icon + gap + 1);
    table.clickCell(model.index(0, 0), 1);  // between icons: nothing
    ASSERT_EQ(spy.count(), 2);
    // The second signal argument carries the role of the icon hit, so the clicks come back as
    // Picture then LiveView.
    EXPECT_EQ(spy.at(0).at(1).value<ziraz::ItemDataRole>(), ziraz::PictureActionRole);
    EXPECT_EQ(spy.at(1).at(1).value<ziraz::ItemDataRole>(), ziraz::LiveViewActionRole);
}

TEST(Toolkit, IndependentWindowOfAWidget) {
    // A null widget gives a null window.
    EXPECT_EQ(ziraz::GetIndependentWindow(nullptr), nullptr);
    ziraz::MainWindow window;
    QWidget* inner = new QWidget;
    QLabel* label = new QLabel(inner);
    window.setCentralWidget(inner);
    // The label sits two levels below the main window, and the search walks up to the window.
    EXPECT_EQ(ziraz::GetIndependentWindow(label), &window);
    EXPECT_EQ(ziraz::GetIndependentWindow(label, "ziraz::MainWindow"), &window);
    // With a class name given, only a window of that class counts; the main window is not a
    // QDialog, so the result is null.
    EXPECT_EQ(ziraz::GetIndependentWindow(label, "QDialog"), nullptr);
}

TEST(Toolkit, LeftRightLayoutPlacesRowsAndClears) {
    QWidget holder;
    ziraz::LeftRightLayout* layout = new ziraz::LeftRightLayout(&holder);
    // Two items per row: item index 2 lands at row 2/2 = 1, column 2%2 = 0, as checked below.
    layout->setItemCount(2);
    QVector<ziraz::CheckBox*> boxes;
    for (int i = 0; i < 3; ++i) boxes << new ziraz::CheckBox(QString("Disk %1").arg(i), &holder);
    layout->addWidget(boxes);
    int row = -1, column = -1, rs, cs;
    layout->getItemPosition(2, &row, &column, &rs, &cs);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    QPointer<ziraz::CheckBox> first = boxes[0];
    layout->clear();
    EXPECT_EQ(layout->count(), 0);
    // clear leaves the widgets alive until deferred deletions run. The posted DeferredDelete
    // events are delivered here, and only after that can the QPointer read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST(ShareTools, ClearLayoutEmptiesNestedLayoutsAndDebugMessageCanBeCaptured) {
    QWidget holder;
    QVBoxLayout* layout = new QVBoxLayout(&holder);
    QPointer<QLabel> a = new QLabel("a", &holder);
    QPointer<QLabel> b = new QLabel("b", &holder);
    QHBoxLayout* inner = new QHBoxLayout;
    layout->addWidget(a);
    layout->addLayout(inner);
    inner->addWidget(b);
    // Label a sits directly in the layout and b in a nested layout; both must end up deleted once
    // deferred deletions run.
    ShareTools::clearLayout(layout);
    EXPECT_EQ(layout->count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    // Called with a null layout to check that the call is tolerated.
    ShareTools::clearLayout(nullptr);

    QStringList lines;
    // The previous handler is kept and put back after the capture, so later tests print as before.
    // The message reaches the handler word for word.
    auto old = ShareTools::setDebugMessageHandler([&](const QString& line) { lines << line; });
    ShareTools::debugMessage("connect failure! a.cpp:1 in f");
    ShareTools::setDebugMessageHandler(old);
    EXPECT_EQ(lines, QStringList{"connect failure! a.cpp:1 in f"});
}

TEST(FancyTitle, DoubleClickTogglesMaximisedWhenEnabled) {
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    ziraz::FancyTitle* title = new ziraz::FancyTitle(&window);
    layout->addWidget(title);
    window.resize(300, 200);
    window.show();
    // A real double click emits SignalDoubleClicked even while the open-double-click flag is off,
    // but it must not maximise the window.
    QSignalSpy spy(title, &ziraz::FancyTitle::SignalDoubleClicked);
    QTest::mouseDClick(title, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(ziraz::WidgetSizeFactory::isWindowMaximized(&window));
    title->SetOpenDoubleClickEnable(true);
    // Once enabled, each imitated double click toggles the window, first to maximised and then
    // back to normal.
    title->OnImitateDoubleClick();
    EXPECT_TRUE(ziraz::WidgetSizeFactory::isWindowMaximized(&window));
    title->OnImitateDoubleClick();
    EXPECT_FALSE(ziraz::WidgetSizeFactory::isWindowMaximized(&window));
}

// The title of the check box's section stands right of the box: the
// section asks for the box, a gap and the whole title, and the title adds no
// pixel where the box is drawn.
TEST(ItemViewLayout, TitleOfTheCheckBoxSectionStandsBesideTheBox) {
    ziraz::StandardItemModel model(1, 2);
    model.setHeaderData(0, Qt::Horizontal, QStringLiteral("All"));
    model.setHeaderData(1, Qt::Horizontal, QStringLiteral("Name"));
    ziraz::TreeView withBox;
    ziraz::TreeView plain;
    withBox.setModel(&model);
    plain.setModel(&model);
    // The plain view's hint is taken before HeaderCheckRole is set, so it measures the title
    // alone. Both views share the model, so the role set afterwards reaches the other view's
    // header too.
    const int plainSize = plain.checkHeader()->sectionSizeHint(0);
    model.setHeaderData(0, Qt::Horizontal, 1, ziraz::HeaderCheckRole);
    ziraz::CheckHeaderView* header = withBox.checkHeader();
    const int box = header->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // With the box on, the hint must grow by at least the style's indicator width.
    EXPECT_GE(header->sectionSizeHint(0), plainSize + box);
    withBox.resize(400, 200);
    withBox.show();
    // Shrinking the section to 0 makes fitSectionsToTitles do the widening, which must reach at
    // least the hint.
    header->resizeSection(0, 0);
    header->fitSectionsToTitles();
    QApplication::processEvents();
    EXPECT_GE(header->sectionSize(0), header->sectionSizeHint(0));
    // The header is grabbed once with the title and once without it, at the same size. Any pixel
    // column that differs shows where the title is painted.
    const QImage titled = header->grab().toImage();
    model.setHeaderData(0, Qt::Horizontal, QString());
    QApplication::processEvents();
    const QImage bare = header->grab().toImage();
    ASSERT_EQ(titled.size(), bare.size());
    int boxColumnsChanged = 0, titleColumnsChanged = 0;
    for (int x = 0; x < header->sectionSize(0); ++x) {
        bool changed = false;
        for (int y = 0; y < titled.height() && !changed; ++y) changed = titled.pixel(x, y) != bare.pixel(x, y);
        // The test counts columns up to 4 + box + 1 as the box's area. The title may change pixels
        // only to the right of it, and it must change some there.
        if (changed) ++(x <= 4 + box + 1 ? boxColumnsChanged : titleColumnsChanged);
    }
    EXPECT_EQ(boxColumnsChanged, 0);
    EXPECT_GT(titleColumnsChanged, 0);
}

// A label with an elided text shows what fits, the whole text as its tool
// tip; wide enough it shows the whole text and no tool tip of its own.
TEST(Label, ElidedTextKeepsTheWholeTextAsToolTip) {
    ziraz::Label label;
    const QString text = QStringLiteral("Window01:DVR Video_Channel1");
    // At 60 px the text cannot fit, so the shown text is cut and ends in U+2026, while the whole
    // text stays in wholeText and the tool tip.
    label.setElidedText(text);
    label.resize(60, 20);
    label.show();
    // The events are processed so the label gets its new size before its text and tool tip are
    // read.
    QApplication::processEvents();
    EXPECT_NE(label.text(), text);
    EXPECT_TRUE(label.text().endsWith(QChar(0x2026)));
    EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), 60);
    EXPECT_EQ(label.toolTip(), text);
    EXPECT_EQ(label.wholeText(), text);
    // Ten pixels over the whole text's width shows the text uncut, and the tool tip the label set
    // itself is cleared.
    label.resize(label.wholeTextWidth() + 10, 20);
    QApplication::processEvents();
    EXPECT_EQ(label.text(), text);
    EXPECT_TRUE(label.toolTip().isEmpty());
    // A tool tip of the owner's stays.
    label.setToolTip(QStringLiteral("own"));
    label.resize(60, 20);
    QApplication::processEvents();
    EXPECT_EQ(label.toolTip(), QStringLiteral("own"));
}

// The notice of a snapshot shows the picture and, under it, where it was
// saved; notices shown together stand one above the other.
TEST(Notices, SnapshotNoticeNamesThePathAndNoticesDoNotCoverEachOther) {
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    // A real 320x180 image is saved to the temp folder so that the snapshot notice has a picture
    // file to show.
    const QString path = QDir::temp().filePath(QStringLiteral("ziraz_notice_shot.png"));
    QImage shot(320, 180, QImage::Format_RGB32);
    shot.fill(Qt::darkCyan);
    ASSERT_TRUE(shot.save(path));
    ziraz::SnapshotInfoWnd::ShowInformationAtScreenRightBottom(path, &parent);
    ziraz::InformationDlg::ShowInformationAtScreenRightBottom(QStringLiteral("second"), &parent, false, true, false);
    QApplication::processEvents();
    const QList<ziraz::InformationDlg*> notes = parent.findChildren<ziraz::InformationDlg*>();
    ASSERT_EQ(notes.size(), 2);
    // The snapshot notice is the one whose text holds an "<img" tag, since findChildren does not
    // promise any order.
    ziraz::InformationDlg* snapshot = notes[0]->text().contains(QStringLiteral("<img")) ? notes[0] : notes[1];
    ziraz::InformationDlg* other = snapshot == notes[0] ? notes[1] : notes[0];
    // The text holds the path HTML-escaped because the notice's text is rich text, while the tool
    // tip keeps the raw path.
    EXPECT_TRUE(snapshot->text().contains(path.toHtmlEscaped())) << snapshot->text().toStdString();
    EXPECT_EQ(snapshot->toolTip(), path);
    EXPECT_FALSE(snapshot->frameGeometry().intersects(other->frameGeometry()));
    // The notice shown second stands above the first: its bottom lies above the snapshot's top.
    EXPECT_LT(other->geometry().bottom(), snapshot->geometry().top());
    for (auto* n : notes) n->close();
    // The temp picture is removed so that repeated runs start without it.
    QFile::remove(path);
}

// More notices than the screen holds: the oldest give way to one notice
// that counts them. Closed by the operator, that notice stays closed while
// the others stay, and the count starts again with the next one to give way.
TEST(Notices, TheCountClosedByTheOperatorStaysClosedAndStartsAgain) {
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    // The count notice is the visible top-level widget with the object name ziraz_NoticeCount.
    // Null means no count is showing.
    auto count = [] () -> ziraz::InformationDlg* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ziraz_NoticeCount") && w->isVisible())
                return qobject_cast<ziraz::InformationDlg*>(w);
        return nullptr;
    };
    // Several rounds of deferred deletes and event processing let notices that gave way be
    // destroyed and the rest be placed again before the next check.
    auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    };
    // QPointer entries become null when a notice is destroyed, so the closing loop at the end
    // skips notices that already gave way.
    QList<QPointer<ziraz::InformationDlg>> notes;
    int shown = 0;
    // Notices are shown until the count appears, with a limit of 200 so that a screen that never
    // fills ends the loop instead of hanging.
    while (!count() && shown < 200) {
        notes << ziraz::InformationDlg::ShowInformationAtScreenRightBottom(QStringLiteral("notice %1").arg(++shown),
                                                                          &parent, false, true, false);
        settle();
    }
    ASSERT_NE(count(), nullptr) << shown << " notices";
    // The number is the first space-separated word of the count's text, for example 3 from "3
    // earlier notices".
    auto counted = [&count] { return count()->text().section(QLatin1Char(' '), 0, 0).toInt(); };
    const int before = counted();
    EXPECT_EQ(count()->text(), QStringLiteral("%1 earlier notices").arg(before));
    EXPECT_GT(before, 0);
    count()->close();
    settle();
    EXPECT_EQ(count(), nullptr);
    // Until the screen is full again: the count starts from none.
    int more = 0;
    // The count closed by the operator must not come back on its own, so notices are added until a
    // new count appears, again limited to 200.
    while (!count() && more < 200) {
        notes << ziraz::InformationDlg::ShowInformationAtScreenRightBottom(QStringLiteral("more %1").arg(++more),
                                                                          &parent, false, true, false);
        settle();
    }
    ASSERT_NE(count(), nullptr);
    // A count no larger than the old one and no larger than the notices added since shows it
    // started again from none instead of carrying on.
    EXPECT_LE(counted(), before) << more << " more notices";
    EXPECT_LE(counted(), more);
    for (const auto& n : notes)
        if (n) n->close();
    settle();
    EXPECT_EQ(count(), nullptr);
}

// The notice of a saved file shows the file's name whole, whatever the
// length of the path: only the folder is shortened, and a name wider than a
// line goes on over the next lines. Each line fits the notice.
TEST(Notices, APathNoticeShowsTheFileNameWhole) {
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    // This builds a deep folder by repeating "case-folder/" twelve times after a fixed root, too
    // wide for one line of a notice.
    const QString deep = QStringLiteral("/media/operator/evidence/") + QString(12, QLatin1Char('x')).replace(
                                                                           QLatin1String("x"), QLatin1String("case-folder/"));
    const struct {
        const char* what;
        QString folder;
        QString name;
        // whole marks the only case where the path fits and must appear as a single unchanged
        // line.
        bool whole;   // the path on one line as it is
    } cases[] = {
        {"short", QStringLiteral("/tmp/clips/"), QStringLiteral("ch01.mp4"), true},
        {"deep folder", deep, QStringLiteral("20240301080000_20240301080030_12_Disk2(F).mp4"), false},
        {"long name", QStringLiteral("/tmp/"),
         QString(6, QLatin1Char('y')).replace(QLatin1String("y"), QLatin1String("20240301080000_20240301080030_"))
             + QStringLiteral("16.mp4"), false},
        {"chinese", deep, QString::fromUtf8("20240301080000_20240301080030_03_\xe7\xa3\x81\xe7\x9b\x98" "1(E).mp4"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.folder + c.name;
        ziraz::InformationDlg* note =
            ziraz::InformationDlg::ShowInformationAtScreenRightBottom(path, &parent, true, true, false);
        ASSERT_NE(note, nullptr);
        QApplication::processEvents();
        EXPECT_EQ(note->toolTip(), path);
        // The text is split into its lines. For shortened paths, the first line is the folder
        // ending in '/', and the lines after it must join back into the whole name.
        const QStringList lines = note->text().split(QLatin1Char('\n'));
        if (c.whole) {
            EXPECT_EQ(lines, QStringList{path});
        } else {
            // The lines after the folder's hold the name, whole.
            EXPECT_EQ(lines.mid(1).join(QString()), c.name);
            EXPECT_TRUE(lines.first().endsWith(QLatin1Char('/')));
        }
        // The room is the contents width less the margin on both sides. Every line, including
        // those that carry the name, must fit in it.
        const int room = note->contentsRect().width() - 2 * note->margin();
        for (const QString& line : lines)
            EXPECT_LE(note->fontMetrics().horizontalAdvance(line), room) << line.toStdString();
        note->close();
    }
}

// A window that fills the screen leaves no room beside it: a notice then
// keeps off its controls, whatever their kind; a list, table, tree or a
// frame of the program's own that is clicked (marked a control) as much as
// a button.
TEST(Notices, ANoticeKeepsOffEveryKindOfControlInTheCorner) {
    // The available geometry leaves out panels, and each window below fills exactly this area so
    // that a notice finds no free room beside it.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        std::function<QWidget*(QWidget*)> make;
    } cases[] = {
        {"clickable frame",
         [](QWidget* parent) {
             auto* frame = new QFrame(parent);
             // A plain frame counts as a control only once it is marked, and the notice must then
             // keep off it just as it keeps off a button.
             ziraz::MarkAsControl(frame);
             return frame;
         }},
        {"table", [](QWidget* parent) { return new QTableView(parent); }},
        {"tree", [](QWidget* parent) { return new QTreeView(parent); }},
        {"list", [](QWidget* parent) { return new QListWidget(parent); }},
        {"button", [](QWidget* parent) { return new QPushButton(QStringLiteral("Go"), parent); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.setGeometry(area);
        // The lower half of the window's right third: the corner notices go to.
        QWidget* control = c.make(&window);
        // The width is area width minus two thirds of it, not a third, so that integer division
        // still reaches the right edge: 1000 gives x 666 and width 334, ending at 1000. The height
        // is computed the same way.
        control->setGeometry(area.width() * 2 / 3, area.height() / 2, area.width() - area.width() * 2 / 3,
                             area.height() - area.height() / 2);
        window.show();
        // The test waits for exposure so that the window's geometry is real when the notice
        // chooses where to go.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QPointer<ziraz::InformationDlg> note = ziraz::InformationDlg::ShowInformationAtScreenRightBottom(
            QStringLiteral("Saved"), nullptr, false, true, false);
        ASSERT_TRUE(note);
        QApplication::processEvents();
        const QRect controlRect(control->mapToGlobal(QPoint(0, 0)), control->size());
        // The control's rect is taken in global coordinates so that it can be compared with the
        // notice's frame, which must also stay inside the available area.
        EXPECT_FALSE(note->frameGeometry().intersects(controlRect))
            << note->frameGeometry().x() << "," << note->frameGeometry().y();
        EXPECT_TRUE(area.contains(note->frameGeometry()));
        note->close();
        QApplication::processEvents();
    }
}

}  // namespace

// Item views show whole titles: sections widen to their titles, the last
// column of a table and of a tree takes the free width.
TEST(ItemViewLayout, SectionsFitTheirTitlesAndTheLastOneStretches) {
    // The first title is empty because that column holds the check box. The last title is a
    // Chinese one, to measure width in that script too.
    const QStringList titles = {"", "Start Time", "End Time", "Size", "Download status",
                                QString::fromUtf8("\xe4\xb8\x8b\xe8\xbd\xbd\xe7\x8a\xb6\xe6\x80\x81")};
    ziraz::StandardItemModel model(1, titles.size());
    for (int i = 0; i < titles.size(); ++i) model.setHeaderData(i, Qt::Horizontal, titles[i]);
    model.setHeaderData(0, Qt::Horizontal, 1, ziraz::HeaderCheckRole);
    ziraz::TableView table;
    ziraz::TreeView tree;
    const struct {
        const char* kind;
        QAbstractItemView* view;
        ziraz::CheckHeaderView* header;
    } views[] = {{"table", &table, table.checkHeader()}, {"tree", &tree, tree.checkHeader()}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.kind);
        v.view->setModel(&model);
        v.view->resize(1200, 200);
        v.view->show();
        // Every section is squeezed to 30 px first, so any width found afterwards comes from
        // fitSectionsToTitles.
        for (int i = 0; i < titles.size(); ++i) v.header->resizeSection(i, 30);
        v.header->fitSectionsToTitles();
        QApplication::processEvents();
        for (int i = 1; i < titles.size(); ++i) {
            SCOPED_TRACE(titles[i].toStdString());
            // Each titled section must be at least as wide as its title's advance in the header's
            // font.
            EXPECT_GE(v.header->sectionSize(i), v.header->fontMetrics().horizontalAdvance(titles[i]));
        }
        EXPECT_GT(v.header->sectionSize(0), 30);  // the check box has room
        const int last = titles.size() - 1;
        // The last section must end exactly at the viewport's right edge, so it took the width
        // that was left over.
        EXPECT_EQ(v.header->sectionViewportPosition(last) + v.header->sectionSize(last), v.header->viewport()->width());
    }
}
