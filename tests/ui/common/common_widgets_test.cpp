// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "common/FormParts.h"
#include "common/LoadingWidget.h"
#include "common/MultiCheckCombox.h"
#include "common/SaveWarning.h"
#include "common/ScreenNote.h"
#include "common/TipDialog.h"
#include "kel_test/test_support.h"
#include "ziraz/widgets.h"

namespace {

// Drives the animation by invoking the slot onShowDialog through the meta-object, so frames
// advance at once and do not depend on real time. The ASSERT fails if no slot has that name, but
// it returns only from Tick, not from the calling test.
void Tick(LoadingWidget& w, int times) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(QMetaObject::invokeMethod(&w, "onShowDialog"));
}

// The counter reads 0 before any tick and then runs 1 to 8 and wraps. Traced: one tick gives 1,
// seven more give 8, and the ninth gives 1 again, so 0 is never reached again.
TEST(LoadingWidget, FramesCycleOneToEight) {
    LoadingWidget w;
    EXPECT_EQ(w.size(), QSize(90, 90));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(w.currentFrame(), 0);
    Tick(w, 1);
    EXPECT_EQ(w.currentFrame(), 1);
    Tick(w, 7);
    EXPECT_EQ(w.currentFrame(), 8);
    Tick(w, 1);
    EXPECT_EQ(w.currentFrame(), 1);
    // Only the last frame's resource path is checked.
    EXPECT_EQ(LoadingWidget::framePath(8), ":/Quillmere/Images/PlayBack/Search/8.png");
}

TEST(LoadingWidget, RunsWhileHiddenAndItsTimerGoesWithIt) {
    // Made on the heap so the test can delete it and then watch its timer through a QPointer.
    LoadingWidget* w = new LoadingWidget;
    ASSERT_FALSE(w->isVisible());
    // The frame advances though the widget was never shown, so the timer already runs before
    // show().
    EXPECT_TRUE(kel_test::WaitUntil([&] { return w->currentFrame() >= 1; }));
    QPointer<QTimer> timer = w->findChild<QTimer*>();
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    delete w;
    // The QPointer is cleared when its QTimer is destroyed, which shows the timer is a child
    // deleted with the widget.
    EXPECT_TRUE(timer.isNull());
}

TEST(LoadingWidget, CloseSlotClosesAShownDialog) {
    LoadingWidget w;
    // Shown first; otherwise the visibility check after the slot would pass without the slot doing
    // anything.
    w.show();
    ASSERT_TRUE(w.isVisible());
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "onCloseDialog"));
    EXPECT_FALSE(w.isVisible());
}

// A modal message box as the operator saw it.
struct ShownBox {
    QString title;
    QString text;
    // The box's parent widget, compared with the window it should appear over; null for a box made
    // without a parent.
    QWidget* window = nullptr;
};

// Runs `open` and answers every message box it shows while it runs: the box
// is noted, then closed.
std::vector<ShownBox> AnswerBoxes(const std::function<void()>& open) {
    // Works because open() runs the box's own modal event loop. The zero-interval timer still
    // fires inside that nested loop, so each tick can find the box, note it and close it, which
    // lets open() return.
    std::vector<ShownBox> shown;
    QTimer poll;
    // The lambda writes into shown by reference. poll is destroyed on return, so no tick can run
    // after shown has been handed back.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Skips ticks with no box up, and modal widgets that are not message boxes, for which
        // qobject_cast yields null.
        if (!box || !box->isVisible()) return;
        shown.push_back(ShownBox{box->windowTitle(), box->text(), box->parentWidget()});
        // done() ends the box's exec loop with Ok, as if the operator had answered.
        box->done(QMessageBox::Ok);
    });
    // Interval 0 fires on every pass of any running event loop, including the modal one started
    // inside open().
    poll.start(0);
    open();
    return shown;
}

// A refused save folder is told in a box titled "Warn" over the asking
// widget's window; an accepted one shows nothing.
TEST(SaveWarning, RefusedFolderIsToldOverTheWindow) {
    // Each row fakes one folder state through the probe and names the text expected in the box. An
    // empty warning means the folder is accepted and no box should appear.
    struct Row {
        const char* name;
        bool exists;
        bool writable;
        uint64_t freeBytes;
        QString warning;
    } rows[] = {
        {"room enough", true, true, kSavePathMinFreeBytes, ""},
        {"no room", true, true, kSavePathMinFreeBytes - 1, "Save failed, disk free space is less than 2GB"},
        {"missing", false, true, kSavePathMinFreeBytes, "The file path is not exist."},
        {"read-only", true, false, kSavePathMinFreeBytes, "The directory has no write permissions."},
    };
    // The check below is handed child, but the box is expected over top, the window that child
    // belongs to.
    QWidget top;
    QWidget* child = new QWidget(&top);
    top.show();
    for (const Row& r : rows) {
        SavePathProbe probe;
        // The fakes capture the current row by reference, so they answer for that row only during
        // its own iteration.
        probe.exists = [&r](const QString&) { return r.exists; };
        probe.writable = [&r](const QString&) { return r.writable; };
        // Reports free space through the out parameter and returns true for a successful query.
        // The failing-query path is not exercised here.
        probe.freeBytes = [&r](const QString&, uint64_t* b) {
            *b = r.freeBytes;
            return true;
        };
        // Installs the fakes for CheckSavePath, so the folder's state comes from the row and not
        // from the disk.
        SetSavePathProbe(probe);
        bool ok = false;
        const std::vector<ShownBox> shown = AnswerBoxes([&] { ok = CheckSavePath("D:/Video", child); });
        // ok must be true exactly when no warning text is expected.
        EXPECT_EQ(r.warning.isEmpty(), ok) << r.name;
        if (r.warning.isEmpty()) {
            EXPECT_TRUE(shown.empty()) << r.name;
            continue;
        }
        // An ASSERT, because the checks below read shown[0].
        ASSERT_EQ(1u, shown.size()) << r.name;
        EXPECT_EQ("Warn", shown[0].title) << r.name;
        EXPECT_EQ(r.warning, shown[0].text) << r.name;
        EXPECT_EQ(&top, shown[0].window) << r.name;
    }
    // Installs an empty probe so that later code does not keep getting the last row's answers.
    SetSavePathProbe(SavePathProbe{});

    // A code outside the table shows an empty text, without a window.
    const std::vector<ShownBox> shown = AnswerBoxes([] { ShowSaveWarning(7, nullptr); });
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("Warn", shown[0].title);
    EXPECT_EQ("", shown[0].text);
    EXPECT_EQ(nullptr, shown[0].window);
}

TEST(ScreenNote, WholeTextAtTheBottomRightUntilItClosesItself) {
    const QString text = "/opt/KEL/output/Clip/ch03_20240301080000.mp4";
    // The label is tracked by QPointer because the note deletes itself later. The final wait
    // watches for the pointer to clear.
    QPointer<QLabel> note = ShowScreenNote(text);
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->isWindow());
    EXPECT_EQ(text, note->text());
    // The contents must be at least as wide as the text's advance in the label's own font, so the
    // whole path shows and is not clipped.
    EXPECT_GE(note->contentsRect().width(), note->fontMetrics().horizontalAdvance(text));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The corner is the available area's, which leaves out any space the desktop reserves.
    EXPECT_EQ(area.bottomRight(), note->geometry().bottomRight());
    EXPECT_TRUE(kel_test::WaitUntil([&] { return note.isNull(); }));
}

// The note stands with the other notices: clear of a notice already shown
// and of the controls of a window that fills the screen (a table in its
// corner).
TEST(ScreenNote, StandsWithTheNoticesOffTheControls) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(area);
    auto* table = new QTableView(&window);
    // The table fills the bottom-right quarter. width - width/2 takes the remainder so the table
    // reaches the edge. For example, an area 1921 wide puts the table at x 960 with width 961.
    table->setGeometry(area.width() / 2, area.height() / 2, area.width() - area.width() / 2,
                       area.height() - area.height() / 2);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPointer<ziraz::InformationDlg> first =
        ziraz::InformationDlg::ShowInformationAtScreenRightBottom("Saved", nullptr, false, true, false);
    ASSERT_TRUE(first);
    QPointer<QLabel> note = ShowScreenNote("/opt/KEL/output/Clip/ch03_20240301080000.mp4");
    ASSERT_TRUE(note);
    // Lets pending moves and layouts run before any geometry is read.
    QApplication::processEvents();
    // mapToGlobal puts the table in screen coordinates so it can be compared with the frame
    // geometries of top-level windows.
    const QRect tableRect(table->mapToGlobal(QPoint(0, 0)), table->size());
    EXPECT_FALSE(note->frameGeometry().intersects(tableRect));
    EXPECT_FALSE(note->frameGeometry().intersects(first->frameGeometry()));
    EXPECT_FALSE(first->frameGeometry().intersects(tableRect));
    EXPECT_TRUE(area.contains(note->frameGeometry()));
    first->close();
    // Closing the first notice does not close the note. The note still goes away on its own.
    EXPECT_TRUE(kel_test::WaitUntil([&] { return note.isNull(); }));
}

TEST(TipDialog, QuestionTextAndAnswers) {
    QWidget page;
    TipDialog dialog(&page);
    // The text before any setTipText call.
    EXPECT_EQ(dialog.tipText(), "sure");
    dialog.resize(350, 220);
    dialog.setTitle("Information");
    dialog.setTipText("Save new settings?");
    EXPECT_EQ(dialog.tipText(), "Save new settings?");
    // The label is found by its object name, so renaming it breaks this test.
    QLabel* label = dialog.findChild<QLabel*>("m_labelTip");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(dialog.isAncestorOf(label));

    // A page test answers through the presenter.
    {
        QString asked;
        // While the hook is in scope, exec hands the dialog to the hook and returns the hook's 0
        // without running for real. The hook also records the question that was asked.
        ziraz::ScopedDialogPresenter hook([&](const ziraz::DialogCall& call) -> std::optional<int> {
            if (auto* tip = qobject_cast<TipDialog*>(call.dialog)) asked = tip->tipText();
            return 0;
        });
        EXPECT_EQ(dialog.exec(), 0);
        EXPECT_EQ(asked, "Save new settings?");
    }
    // The real run: confirm gives 1.
    QTimer::singleShot(0, dialog.confirmButton(), &QPushButton::click);
    EXPECT_EQ(dialog.exec(), 1);
}

// One unchecked row per text. The check state is kept under kCheckRole, which is the role the
// combo reads. The model has no parent.
QStandardItemModel* CheckModel(const QStringList& texts) {
    QStandardItemModel* model = new QStandardItemModel;
    for (const QString& t : texts) {
        QStandardItem* item = new QStandardItem(t);
        item->setData(int(Qt::Unchecked), CMultiCheckCombox::kCheckRole);
        model->appendRow(item);
    }
    return model;
}

TEST(MultiCheckCombox, HeadShowsWhatFitsAndTheRestInTheTooltip) {
    CMultiCheckCombox combo;
    EXPECT_EQ(combo.width(), 310);
    EXPECT_TRUE(combo.popupWidget()->isHidden());
    EXPECT_TRUE(combo.dotLabel()->isHidden());
    EXPECT_EQ(combo.dotLabel()->text(), QString::fromUtf8("\xC2\xB7\xC2\xB7\xC2\xB7"));
    // A null model is accepted and reported back as null.
    combo.setModel(nullptr);
    EXPECT_EQ(combo.model(), nullptr);

    QStringList texts;
    for (int i = 1; i <= 12; ++i) texts << QString("Channel %1").arg(i);
    QPointer<QStandardItemModel> model = CheckModel(texts);
    combo.setModel(model);
    EXPECT_EQ(combo.model(), model.data());

    combo.refreshCheckedText();
    EXPECT_TRUE(combo.shownTexts().isEmpty());
    EXPECT_TRUE(combo.dotLabel()->isHidden());

    // Ticks nine of twelve rows and leaves rows 1, 4 and 11 unticked. checkedIndexes returns the
    // rest in row order, from row 0 to row 10.
    for (int row : {0, 2, 3, 5, 6, 7, 8, 9, 10}) model->setData(model->index(row, 0), int(Qt::Checked), CMultiCheckCombox::kCheckRole);
    const QModelIndexList checked = combo.checkedIndexes();
    ASSERT_EQ(checked.size(), 9);
    EXPECT_EQ(checked.first().row(), 0);
    EXPECT_EQ(checked.last().row(), 10);

    // A click in the list rebuilds the head.
    emit combo.view()->SignalClicked(model->index(0, 0));
    QStringList all;
    for (const QModelIndex& i : checked) all << i.data().toString();
    QStringList shown, overflow;
    // Splits with the combo's own measuring, so no pixel widths are written into the test. shown
    // followed by overflow must equal all in order, so the split cuts the list in two without
    // reordering it.
    combo.splitTexts(all, &shown, &overflow);
    ASSERT_FALSE(overflow.isEmpty()) << "nine labels must pass the head's width";
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown + overflow, all);
    EXPECT_EQ(combo.shownTexts(), shown);
    EXPECT_FALSE(combo.dotLabel()->isHidden());
    // The tooltip joins the overflow with bare commas.
    EXPECT_EQ(combo.dotLabel()->toolTip(), overflow.join(","));

    combo.clearChecked();
    EXPECT_TRUE(combo.checkedIndexes().isEmpty());
    // An explicit refresh, like the first one above.
    combo.refreshCheckedText();
    EXPECT_TRUE(combo.shownTexts().isEmpty());
    EXPECT_TRUE(combo.dotLabel()->isHidden());
}

// The head says "Select..." while nothing is ticked and follows the model
// when the page ticks or unticks rows itself (no click in the list).
TEST(MultiCheckCombox, HeadHintAndRowsTickedByThePage) {
    CMultiCheckCombox combo;
    combo.show();
    QStandardItemModel* model = CheckModel({"Channel 1", "Channel 2", "Channel 3"});
    combo.setModel(model);
    QApplication::processEvents();
    EXPECT_FALSE(combo.placeholderLabel()->isHidden());
    EXPECT_EQ(combo.placeholderLabel()->text(), "Select...");
    EXPECT_TRUE(combo.shownTexts().isEmpty());
    // No click or refresh follows, so the head must react to the model's own change.
    model->setData(model->index(1, 0), int(Qt::Checked), CMultiCheckCombox::kCheckRole);
    EXPECT_EQ(combo.shownTexts(), QStringList{"Channel 2"});
    EXPECT_TRUE(combo.placeholderLabel()->isHidden());
    combo.clearChecked();
    EXPECT_TRUE(combo.shownTexts().isEmpty());
    EXPECT_FALSE(combo.placeholderLabel()->isHidden());
    // A click on the head, not only on its arrow, opens the list.
    QTest::mouseClick(combo.placeholderLabel()->parentWidget(), Qt::LeftButton);
    EXPECT_TRUE(combo.popupWidget()->isVisible());
    combo.popupWidget()->hide();
}

TEST(MultiCheckCombox, SplitKeepsOrderOnceTheLimitIsPassed) {
    // A long text passes the limit; a later short one overflows as well.
    const QString longText(200, QLatin1Char('W'));
    QStringList shown, overflow;
    CMultiCheckCombox combo;
    combo.splitTexts({"a", longText, "b"}, &shown, &overflow);
    EXPECT_EQ(shown, QStringList{"a"});
    EXPECT_EQ(overflow, (QStringList{longText, "b"}));

    // setCheckedTexts gives the same split, and the tooltip joins the overflow: longText + ",b".
    combo.setCheckedTexts({"a", longText, "b"});
    EXPECT_EQ(combo.shownTexts(), QStringList{"a"});
    EXPECT_EQ(combo.dotLabel()->toolTip(), longText + ",b");
}

// Whatever is ticked and however narrow the head (a narrow window, the
// page beside the viewers), the head shows the first ticked entry, whole or
// shortened with "…" within its tag, never the "···" alone; the tags and the
// "···" stay inside the head. Measured in the head's own font.
TEST(MultiCheckCombox, HeadNeverShowsTheDotsAlone) {
    const QString chinese = QString::fromUtf8("\xe9\x80\x9a\xe9\x81\x93");   // "channel"
    // Fifteen long labels numbered 1 to 15, and below them sixteen shorter ones. The last list
    // opens with sixty wide characters, wider than either head, so the first tag must be
    // shortened.
    QStringList types;
    for (int i = 1; i <= 15; ++i)
        types << QString::fromUtf8("\xe9\xa9\xbe\xe9\xa9\xb6\xe5\x91\x98\xe7\x96\xb2\xe5\x8a\xb3\xe9\xa9\xbe"
                                   "\xe9\xa9\xb6\xe6\x8a\xa5\xe8\xad\xa6") + QString::number(i);
    QStringList channels;
    for (int i = 1; i <= 16; ++i) channels << chinese + QString::number(i);
    const QStringList wide = {QString(60, QChar(0x9a7e)), "b"};
    const struct {
        const char* what;
        QStringList texts;
    } lists[] = {{"types", types}, {"channels", channels}, {"first wider than the head", wide}};
    // Each list is tried in a window 310 and then 200 wide, with a fresh window and combo each
    // time.
    for (int width : {310, 200}) {
        for (const auto& l : lists) {
            SCOPED_TRACE(std::string(l.what) + " at " + std::to_string(width));
            QWidget window;
            auto* layout = new QHBoxLayout(&window);
            auto* combo = new CMultiCheckCombox;
            layout->addWidget(combo);
            window.resize(width, 40);
            window.show();
            QStandardItemModel* model = CheckModel(l.texts);
            combo->setModel(model);
            for (int r = 0; r < model->rowCount(); ++r)
                model->setData(model->index(r, 0), int(Qt::Checked), CMultiCheckCombox::kCheckRole);
            QApplication::processEvents();
            // A second pass also runs work that the first pass queued, such as a relayout after
            // the resize, before anything is measured.
            QApplication::processEvents();
            const QStringList shown = combo->shownTexts();
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(shown.first(), l.texts.first());
            QWidget* head = combo->findChild<QWidget*>("m_pInfoWidget");
            ASSERT_TRUE(head);
            // Tags are found by object name and hidden ones are skipped. A visible tag must lie
            // inside the head, and its text must fit its contents, so any shortening is done in
            // the text and not by clipping.
            for (QLabel* tag : combo->findChildren<QLabel*>("m_checkedTag")) {
                if (!tag->isVisible()) continue;
                const QRect inHead(tag->mapTo(head, QPoint(0, 0)), tag->size());
                EXPECT_TRUE(head->rect().contains(inHead)) << tag->text().toStdString();
                EXPECT_LE(tag->fontMetrics().horizontalAdvance(tag->text()), tag->contentsRect().width())
                    << tag->text().toStdString();
            }
            if (combo->dotLabel()->isVisible()) {
                EXPECT_TRUE(head->rect().contains(
                    QRect(combo->dotLabel()->mapTo(head, QPoint(0, 0)), combo->dotLabel()->size())));
            }
        }
    }
}

// The selector asks its layout for the same width whatever is ticked: a
// width that followed the tags would sort them again, change the width
// again, and so on, the head caught between with its tags not yet shown.
TEST(MultiCheckCombox, WidthDoesNotFollowWhatIsTicked) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* combo = new CMultiCheckCombox;
    layout->addWidget(combo);
    layout->addStretch(1);
    window.resize(800, 40);
    window.show();
    QStandardItemModel* model = CheckModel({"Channel 1", "Channel 2", "Channel 3", "Channel 4"});
    combo->setModel(model);
    QApplication::processEvents();
    const QSize hint = combo->sizeHint();
    const int width = combo->width();
    // The layout's stretch could widen the combo, but its maximum equals its hint, so the width
    // stays pinned.
    EXPECT_EQ(hint.width(), combo->maximumWidth());
    for (int ticked = 1; ticked <= model->rowCount(); ++ticked) {
        // Ticks one more row each pass, so after pass k rows 0 to k-1 are ticked.
        model->setData(model->index(ticked - 1, 0), int(Qt::Checked), CMultiCheckCombox::kCheckRole);
        // The new tags are shown at once, not when the layout gets round to it.
        QLayout* tags = combo->findChild<QWidget*>("m_checkedLabelsWidget")->layout();
        ASSERT_TRUE(tags);
        ASSERT_GT(tags->count(), 0);
        for (int i = 0; i < tags->count(); ++i) EXPECT_TRUE(tags->itemAt(i)->widget()->isVisible()) << ticked;
        QApplication::processEvents();
        // Once events have run, both the hint and the width must still match what was seen with
        // nothing ticked.
        EXPECT_EQ(combo->sizeHint(), hint) << ticked;
        EXPECT_EQ(combo->width(), width) << ticked;
        EXPECT_EQ(combo->shownTexts().first(), "Channel 1");
    }
}

TEST(MultiCheckCombox, ArrowShowsThePopupBelowTheHead) {
    CMultiCheckCombox combo;
    combo.setModel(CheckModel({"x"}));
    combo.show();
    // Calls the slot directly rather than clicking the arrow.
    combo.onClickArrowBtn();
    QWidget* popup = combo.popupWidget();
    EXPECT_TRUE(popup->isVisible());
    QWidget* info = combo.findChild<QWidget*>("m_pInfoWidget");
    ASSERT_NE(info, nullptr);
    // The popup's top-left must equal the head's bottom-left in screen coordinates: its global
    // origin moved down by its height.
    EXPECT_EQ(popup->pos(), info->mapToGlobal(QPoint(0, 0)) + QPoint(0, info->height()));
    popup->hide();
}

TEST(MultiCheckCombox, OwnsItsModel) {
    // Has no parent. It is destroyed with the combo, so the QPointer is null once the block ends.
    QPointer<QStandardItemModel> model = CheckModel({"x"});
    {
        CMultiCheckCombox combo;
        combo.setModel(model);
    }
    EXPECT_TRUE(model.isNull());
}

// A player's view: with each frame it paints all of itself (red here).
class PictureView : public QWidget {
public:
    // WA_OpaquePaintEvent tells Qt this widget paints every pixel, so no background is erased
    // before paintEvent.
    explicit PictureView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    // The region of the latest paint event. The test empties it before each update and waits for
    // it to fill again.
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter(this).fillRect(rect(), Qt::red);
        painted = event->region();
    }
};

struct PaintCount : QObject {
    int paints = 0;
    // Counts paint events sent to the watched object. It returns false, so painting still goes
    // ahead.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST(PaintOpaquely, FramesUnderAControlLeaveItAsItLooks) {
    // The same label laid over a playing picture, as the window paints any
    // widget, then painting opaquely: frames do not paint it again and it
    // looks the same, its style sheet's background and all.
    QImage looks[2];
    // Pass 0 paints the label the usual way and pass 1 after PaintOpaquely. The screenshots of the
    // two passes must match.
    for (int opaque = 0; opaque < 2; ++opaque) {
        QWidget window;
        window.resize(300, 200);
        auto* view = new PictureView(&window);
        view->setGeometry(window.rect());
        auto* label = new QLabel(QStringLiteral("1x"), &window);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet("QLabel{background-color:rgb(0,0,0);color:rgb(255,255,255);border:1px solid gray;}");
        label->setGeometry(240, 10, 44, 28);
        if (opaque) PaintOpaquely(label);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        PaintCount count;
        label->installEventFilter(&count);
        // Three frames. Each one empties painted, asks for an update and waits until a paint event
        // has arrived.
        for (int frame = 0; frame < 3; ++frame) {
            view->painted = QRegion();
            view->update();
            ASSERT_TRUE(kel_test::WaitUntil([&] { return !view->painted.isEmpty(); }));
        }
        if (opaque) {
            // With opaque painting the view's repaints send the label no paint events and leave
            // out its rectangle. The strip above the label, rows 0 to 9, since the label starts at
            // y 10, is still repainted.
            EXPECT_EQ(count.paints, 0);
            EXPECT_FALSE(view->painted.intersects(label->geometry()));
            EXPECT_TRUE(view->painted.contains(QRect(0, 0, 300, 10)));
        }
        // Grabs the real screen pixels of the window, cut to the label's rectangle.
        looks[opaque] = window.screen()->grabWindow(window.winId()).toImage().copy(label->geometry());
        ASSERT_FALSE(looks[opaque].isNull());
    }
    // Both images are converted to RGB32 so that only pixels are compared, not formats.
    EXPECT_EQ(looks[1].convertToFormat(QImage::Format_RGB32), looks[0].convertToFormat(QImage::Format_RGB32));
    // Masks off alpha. A pure red pixel would be the view's fill showing through the opaque label.
    for (int y = 0; y < looks[1].height(); ++y)
        for (int x = 0; x < looks[1].width(); ++x)
            ASSERT_NE(looks[1].pixel(x, y) & 0xffffff, 0xff0000u) << x << "," << y << ": the picture shows through";
}

}  // namespace
