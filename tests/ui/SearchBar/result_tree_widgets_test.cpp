// SPDX-License-Identifier: GPL-3.0-or-later
// The result tree widgets (holder, view, delegate) and the picture preview
// loader of the search panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include "SearchBar/ChaseTree.h"
#include "caldrune/caldrune.h"
#include "SearchBar/PictureShowLabel.h"
#include "kel_test/test_support.h"

namespace {

// Records the drags instead of running them.
class RecordingTreeView : public GroupTreeView {
public:
    QStringList drags;

protected:
    // Each would-be drag is logged as the picture path the view chose, so a test can check which
    // picture it picked and in what order; the drag object itself is ignored and no drag loop
    // runs.
    void runDrag(QDrag*) override { drags << dragPixmapPath(); }
};

// The caller owns the item until it is appended to a parent or model. The kind string under
// ResultTree::kItemKindRole is what marks a row as device, channel or file.
QStandardItem* Item(const QString& text, const char* kind) {
    auto* item = new QStandardItem(text);
    item->setData(QString::fromLatin1(kind), ResultTree::kItemKindRole);
    return item;
}

// device > channel1 > two files; channel2 > one file.
void Fill(QStandardItemModel* model) {
    // The whole subtree is built before the device goes into the model, which then owns every
    // item. In the fixture's terms, Index(0, 0, 1) is f2 and Index(0, 1) is channel2.
    QStandardItem* device = Item("DVR", "device");
    QStandardItem* ch1 = Item("channel1", "channel");
    ch1->appendRow(Item("f1", "file"));
    ch1->appendRow(Item("f2", "file"));
    QStandardItem* ch2 = Item("channel2", "channel");
    ch2->appendRow(Item("f3", "file"));
    device->appendRow(ch1);
    device->appendRow(ch2);
    model->appendRow(device);
}

// Builds the event by hand because QTest's mouse move takes no held buttons or modifiers, and the
// drag test needs a move with the left button down, with and without a modifier.
void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // On a move the event's own button must be NoButton and `buttons` tells what is held; on a
    // press or release the left button is the one that changed.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The global position is mapped from the local one so that both coordinates in the event
    // agree.
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, modifiers);
    // sendEvent delivers the event at once, so the next line of the test already sees its effect.
    QApplication::sendEvent(target, &event);
}

// A solid red JPEG of w by h kept in memory, so the loader tests can check that it reads back the
// same size.
QByteArray Jpeg(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// The view is shown with every row expanded, so that visualRect gives real rectangles and mouse
// events land on items.
class TreeWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        Fill(&model);
        view.setModel(&model);
        // Extended selection lets the drag test keep several rows of different kinds selected at
        // once.
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setDragEnabled(true);
        view.resize(300, 300);
        view.expandAll();
        view.show();
        // Until the window is exposed, visualRect and mouse positions do not match what is drawn.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // A level left at -1 stops the walk there: Index(0) is the device, Index(0, 0) is channel1 and
    // Index(0, 0, 0) is f1.
    QModelIndex Index(int device, int channel = -1, int file = -1) {
        QModelIndex i = model.index(device, 0);
        if (channel >= 0) i = model.index(channel, 0, i);
        if (file >= 0) i = model.index(file, 0, i);
        return i;
    }
    // The centre is in viewport coordinates, which is what the mouse helpers expect.
    QPoint Center(const QModelIndex& i) { return view.visualRect(i).center(); }

    // The model is declared before the view, so the view is destroyed first and never outlives its
    // model.
    QStandardItemModel model;
    RecordingTreeView view;
};

}  // namespace

TEST_F(TreeWidgets, DoubleClickReportsEveryKindButNotEmptySpace) {
    QSignalSpy spy(&view, &GroupTreeView::signalItemDoubleClicked);
    // Each pass checks one kind of row (device, channel, file); takeLast also empties the spy for
    // the next pass.
    for (const QModelIndex& i : {Index(0), Index(0, 0), Index(0, 0, 1)}) {
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, Center(i));
        ASSERT_FALSE(spy.isEmpty());
        EXPECT_EQ(spy.takeLast().at(0).value<QModelIndex>(), i);
    }
    spy.clear();
    // The tree has six rows, all well above y = 290 in a 300-pixel view, so this double-click
    // lands on empty space.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 290));
    EXPECT_TRUE(spy.isEmpty());
    // No expand or collapse on a double-click.
    EXPECT_TRUE(view.isExpanded(Index(0, 0)));
}

TEST_F(TreeWidgets, ShiftArrowsDoNotExtendTheSelection) {
    // Shift+Down must neither move the current row nor add to the selection. A plain Down then
    // moves to f1, the first child of the expanded channel1.
    view.setCurrentIndex(Index(0, 0));
    QTest::keyClick(view.viewport(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view.currentIndex(), Index(0, 0));
    EXPECT_EQ(view.selectionModel()->selectedIndexes().size(), 1);
    QTest::keyClick(view.viewport(), Qt::Key_Down);
    EXPECT_EQ(view.currentIndex(), Index(0, 0, 0));
}

TEST_F(TreeWidgets, DragPictureFollowsTheSelectionAndNeedsAPlainMove) {
    // `far` lies five pixels past the drag distance, while the first move below goes only one
    // pixel, which stays under it.
    const QPoint from = Center(Index(0, 0, 0));
    const QPoint far = from + QPoint(0, QApplication::startDragDistance() + 5);
    auto select = [&](std::initializer_list<QModelIndex> rows) {
        view.selectionModel()->clearSelection();
        for (const QModelIndex& i : rows) view.selectionModel()->select(i, QItemSelectionModel::Select);
    };

    // The selection is set after the press, so the press's own click selection has no bearing on
    // which picture is chosen.
    SendMouse(view.viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    // With a file and a channel selected, the channel picture is expected, since the highest kind
    // in the selection decides.
    select({Index(0, 0, 0), Index(0, 1)});
    // Below the drag distance, or with a modifier held: nothing.
    SendMouse(view.viewport(), QEvent::MouseMove, from + QPoint(1, 0), Qt::LeftButton);
    // Each modified move goes past the drag distance but carries Control, Shift or Alt, and none
    // of them may start a drag.
    for (Qt::KeyboardModifier m : {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier})
        SendMouse(view.viewport(), QEvent::MouseMove, far, Qt::LeftButton, m);
    EXPECT_TRUE(view.drags.isEmpty());

    // Only plain moves past the distance start a drag. The first one records the channel picture;
    // after the device is added, the second records the device picture, giving exactly two
    // entries.
    SendMouse(view.viewport(), QEvent::MouseMove, far, Qt::LeftButton);
    select({Index(0, 0, 0), Index(0, 1), Index(0)});
    SendMouse(view.viewport(), QEvent::MouseMove, far, Qt::LeftButton);
    EXPECT_EQ(view.drags, (QStringList{ResultTree::kChannelPixmap, ResultTree::kDevicePixmap}));
}

// The holder is set up before it gets a model, and the checks then read the settings back from its
// inner view. A count of 1 means the stack holds a single page.
TEST(ChaseTreeHolder, ForwardsToItsViewAndRelaysDoubleClicks) {
    ChaseTree holder;
    QStandardItemModel model;
    Fill(&model);
    holder.setSelectionMode(QAbstractItemView::ExtendedSelection);
    holder.setDragEnabled(true);
    holder.setModel(&model);
    EXPECT_EQ(holder.count(), 1);
    EXPECT_EQ(holder.treeView()->model(), &model);
    EXPECT_TRUE(holder.treeView()->dragEnabled());
    EXPECT_EQ(holder.treeView()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(holder.treeView()->isHeaderHidden());
    EXPECT_NE(qobject_cast<TreeviewDelegate*>(holder.treeView()->itemDelegate()), nullptr);
    holder.setCurrentPage(true);
    // The qualified call reads the stacked widget's own page index, whatever ChaseTree itself
    // declares under that name.
    EXPECT_EQ(holder.QStackedWidget::currentIndex(), 0);

    // This is channel1, the first child of the device.
    const QModelIndex channel = model.index(0, 0, model.index(0, 0));
    holder.selectionModel()->select(channel, QItemSelectionModel::Select);
    EXPECT_TRUE(holder.isSelected(channel));
    EXPECT_EQ(holder.selectedRows(0), QModelIndexList{channel});

    QSignalSpy spy(&holder, &ChaseTree::signalSendItemDoubleClicked);
    // The view's signal is emitted directly, because only the holder's relay is under test here
    // and no mouse is needed.
    emit holder.treeView()->signalItemDoubleClicked(channel);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QModelIndex>(), channel);
}

TEST(PicturePreview, JpegAfterAHeaderAndOtherFormatsByPath) {
    const QString folder = kel_test::ProgramFolder() + "/pictures";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString headed = folder + "/headed.pic";
    // Eight bytes come before the JPEG data, and the loader must still find the image and its 32
    // by 24 size.
    ASSERT_TRUE(kel_test::WriteFile(headed, QByteArray("HEADER--", 8) + Jpeg(32, 24)));
    EXPECT_EQ(loadPicturePixmap(headed).size(), QSize(32, 24));

    QImage png(20, 10, QImage::Format_ARGB32);
    png.fill(Qt::blue);
    ASSERT_TRUE(png.save(folder + "/plain.png"));
    // A PNG with no prefix is read by its path and keeps its 20 by 10 size.
    EXPECT_EQ(loadPicturePixmap(folder + "/plain.png").size(), QSize(20, 10));

    // A file that starts like a JPEG but holds no image, a missing file and an empty path all give
    // a null pixmap.
    ASSERT_TRUE(kel_test::WriteFile(folder + "/broken.jpg", QByteArray("\xff\xd8garbage", 9)));
    EXPECT_TRUE(loadPicturePixmap(folder + "/broken.jpg").isNull());
    EXPECT_TRUE(loadPicturePixmap(folder + "/missing.jpg").isNull());
    EXPECT_TRUE(loadPicturePixmap(QString()).isNull());
}

TEST(PicturePreview, ViewerCopyIsWrittenBesideThePicture) {
    const QString folder = kel_test::ProgramFolder() + "/viewer";
    ASSERT_TRUE(QDir().mkpath(folder));
    // As this expectation shows, the copy's name keeps the text before the first dot and adds
    // "_temp.jpg" in the same folder: "a.b.jpg" gives "a_temp.jpg".
    EXPECT_EQ(PictureShowLabel::tempCopyPath(folder + "/a.b.jpg"), folder + "/a_temp.jpg");
    ASSERT_TRUE(kel_test::WriteFile(folder + "/a.b.jpg", QByteArray(4, 'x') + Jpeg(16, 16)));
    PictureShowLabel label;
    // No picture path has been set yet, so nothing is written and the returned path is empty.
    EXPECT_TRUE(label.saveTempCopy().isEmpty());
    label.setPicturePath(folder + "/a.b.jpg");
    EXPECT_EQ(label.saveTempCopy(), folder + "/a_temp.jpg");
    // The copy must be readable by QImage, so the four junk bytes at the front of the source do
    // not survive into it.
    EXPECT_FALSE(QImage(folder + "/a_temp.jpg").isNull());
}

// The tree's one column fills the view at every width, every row keeps its
// whole text, and a row too long for the view tells its text as a tool tip.
TEST(ResultTreeLayout, ColumnFillsTheViewAndClippedRowsGiveTheirText) {
    const QString fileText = "2026-12-10 00:00:00~2026-12-10 00:01:00";
    const struct {
        int width;
        bool fileClipped;
    } cases[] = {{900, false}, {200, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        QStandardItemModel model;
        QStandardItem* device = Item("DVR Vehicle 01", "device");
        QStandardItem* channel = Item("channel1", "channel");
        channel->appendRow(Item(fileText, "file"));
        device->appendRow(channel);
        model.appendRow(device);
        // The tree is declared after the model, so each pass destroys it before the model it
        // shows.
        ChaseTree tree;
        tree.setModel(&model);
        tree.resize(c.width, 300);
        tree.show();
        tree.expandAll();
        // Processing events lets the layout run, so the column width and the row rectangles below
        // are final.
        QApplication::processEvents();
        GroupTreeView* view = tree.treeView();
        EXPECT_EQ(view->columnWidth(0), view->viewport()->width());

        const QModelIndex dev = model.index(0, 0);
        const QModelIndex ch = model.index(0, 0, dev);
        const QModelIndex file = model.index(0, 0, ch);
        const struct {
            QModelIndex index;
            QString text;
            bool clipped;
        } rows[] = {{dev, "DVR Vehicle 01", false}, {ch, "channel1", false}, {file, fileText, c.fileClipped}};
        for (const auto& r : rows) {
            SCOPED_TRACE(r.text.toStdString());
            EXPECT_EQ(r.index.data().toString(), r.text);
            const QRect rect = view->visualRect(r.index);
            ASSERT_TRUE(rect.isValid());
            // clippedText gives a row's whole text at a point when the row is drawn cut, and an
            // empty string when the row fits.
            const QString tip = view->clippedText(rect.center());
            EXPECT_EQ(tip, r.clipped ? r.text : QString());
            if (!r.clipped) {  // the whole text is drawn inside the view
                // The check starts at rect.left(), so the row's indentation counts toward the
                // width it needs.
                EXPECT_LE(rect.left() + view->fontMetrics().horizontalAdvance(r.text), view->viewport()->width());
            }
        }
    }
}

namespace {

// A recording row of the day the tree's page shows is drawn without that
// date; its whole text stays the row's text.
TEST(ResultTreeLayout, RowsOfThePagesDayAreDrawnWithoutTheDate) {
    const QDate day(2026, 12, 10);
    const struct {
        const char* text;
        QDate day;
        const char* shown;
    } cases[] = {
        {"2026-12-10 08:00:00~2026-12-10 08:01:00  Disk 1 (E:)", day, "08:00:00~08:01:00  Disk 1 (E:)"},
        {"2026-12-10  08:00:00~2026-12-10  08:01:00", day, "08:00:00~08:01:00"},  // after a filter change
        {"2026-12-10 23:59:00~2026-12-11 00:01:00", day, "2026-12-10 23:59:00~2026-12-11 00:01:00"},
        {"2026-12-10 08:00:00~2026-12-10 08:01:00", day.addDays(1), "2026-12-10 08:00:00~2026-12-10 08:01:00"},
        {"2026-12-10 08:00:00~2026-12-10 08:01:00", QDate(), "2026-12-10 08:00:00~2026-12-10 08:01:00"},
        {"channel1", day, "channel1"},
        // A saved file's name without the times it repeats: copies from two
        // disks, and a second copy, are told apart in sight.
        {"2026-12-10 08:00:00~2026-12-10 08:00:59  ch01_20261210080000_20261210080059_Disk1(E).mp4", day,
         "08:00:00~08:00:59  ch01 Disk1(E).mp4"},
        {"2026-12-10 08:00:00~2026-12-10 08:00:59  ch01_20261210080000_20261210080059_Disk2(F) (1).mp4", day,
         "08:00:00~08:00:59  ch01 Disk2(F) (1).mp4"},
        {"2026-12-10 08:00:00~2026-12-10 08:00:59  ch12_20261210080000_20261210080059.mp4", QDate(),
         "2026-12-10 08:00:00~2026-12-10 08:00:59  ch12.mp4"},
        {"2026-12-10 08:00:00~2026-12-10 08:00:59  ch01_20240101120000.mp4", day, "08:00:00~08:00:59  ch01_20240101120000.mp4"},
    };
    // The cases show the rules: dates are dropped only when both ends fall on the page's day. A
    // span over midnight, another day or no day keeps them. In a saved file's name, the two stamps
    // that repeat the span are dropped; a single stamp stays.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TreeviewDelegate::ShownText(c.text, c.day), QString::fromLatin1(c.shown));
    }

    // In the search panel's width (in the programs' font) a row with its
    // disk shows whole once the page's day is known; before, it is cut and
    // tells its text.
    const QFont before = QApplication::font();
    apt::ToolApplicationHull::ApplyProgramFont();
    const QString fileText = "2026-12-10 08:00:00~2026-12-10 08:01:00  Disk 1 (E:)";
    QStandardItemModel model;
    QStandardItem* device = Item("DVR Vehicle 01", "device");
    QStandardItem* channel = Item("channel1", "channel");
    channel->appendRow(Item(fileText, "file"));
    device->appendRow(channel);
    model.appendRow(device);
    ChaseTree tree;
    tree.setModel(&model);
    tree.resize(295, 300);
    tree.show();
    tree.expandAll();
    QApplication::processEvents();
    GroupTreeView* view = tree.treeView();
    const QModelIndex file = model.index(0, 0, model.index(0, 0, model.index(0, 0)));
    const QRect rect = view->visualRect(file);
    ASSERT_TRUE(rect.isValid());
    // Without the page's day, the dated text does not fit in 295 pixels, so the row is cut and
    // gives its text.
    EXPECT_EQ(view->clippedText(rect.center()), fileText);
    tree.setShownDay(day);
    EXPECT_EQ(tree.shownDay(), day);
    // Once the day is set, the shorter text fits, while the model's data keeps the full text.
    EXPECT_EQ(view->clippedText(rect.center()), QString());
    EXPECT_EQ(file.data().toString(), fileText);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = rect;
    // The delegate's size hint must be measured on the shortened text, so the row needs no more
    // than its own rectangle.
    EXPECT_LE(view->itemDelegate(file)->sizeHint(option, file).width(), rect.width());
    QApplication::setFont(before);
}

// Two saved files whose names differ only at their end (a second copy of
// one recording) never look alike in the search panel's width, in the
// programs' font, with or without the page's day: a row too long for the
// panel is cut in the middle of the name, its times and the end of the name
// stay in sight.
TEST(ResultTreeLayout, FilesThatDifferOnlyAtTheEndOfTheirNamesLookDifferent) {
    const QFont before = QApplication::font();
    apt::ToolApplicationHull::ApplyProgramFont();
    const QString span = "2026-12-10 08:00:00~2026-12-10 08:00:05  ";
    const QString stem = "ch01_20261210080000_20261210080005_";
    const struct {
        const char* what;
        QString first, second;
        QString tellsFirst, tellsSecond;  // the ends that tell them apart
    } pairs[] = {
        {"a second copy", span + stem + "Disk1(E).mp4", span + stem + "Disk1(E) (1).mp4", "Disk1(E)", "Disk1(E) (1)"},
        {"two disks", span + stem + "Disk1(E).mp4", span + stem + "Disk2(E).mp4", "Disk1(E)", "Disk2(E)"},
        {"long names", span + stem + "Vehicle_0815_evidence_Disk1(E).mp4",
         span + stem + "Vehicle_0815_evidence_Disk1(E) (2).mp4", "Disk1(E)", "Disk1(E) (2)"},
    };
    for (const auto& pair : pairs) {
        // Each pair is checked both without a day and with the page's day.
        for (const QDate& day : {QDate(), QDate(2026, 12, 10)}) {
            SCOPED_TRACE(std::string(pair.what) + (day.isValid() ? ", the page's day" : ", no day"));
            QStandardItemModel model;
            QStandardItem* device = Item("Local", "device");
            QStandardItem* channel = Item("channel1", "channel");
            channel->appendRow(Item(pair.first, "file"));
            channel->appendRow(Item(pair.second, "file"));
            device->appendRow(channel);
            model.appendRow(device);
            ChaseTree tree;
            tree.setModel(&model);
            tree.setShownDay(day);
            tree.resize(295, 300);
            tree.show();
            tree.expandAll();
            QApplication::processEvents();
            GroupTreeView* view = tree.treeView();
            const QModelIndex ch = model.index(0, 0, model.index(0, 0));
            const QImage shot = view->viewport()->grab().toImage();
            const QRect a = view->visualRect(model.index(0, 0, ch));
            const QRect b = view->visualRect(model.index(1, 0, ch));
            ASSERT_TRUE(a.isValid() && b.isValid());
            ASSERT_EQ(a.size(), b.size());
            // The compared strips span the full viewport width, so the indentation and everything
            // drawn on the row are part of the image.
            const QRect rowA(0, a.top(), view->viewport()->width(), a.height());
            const QRect rowB(0, b.top(), view->viewport()->width(), b.height());
            EXPECT_NE(shot.copy(rowA), shot.copy(rowB));
            // The text drawn keeps the times and the end of the name.
            const QString shownA = TreeviewDelegate::ShownText(pair.first, day);
            const QString shownB = TreeviewDelegate::ShownText(pair.second, day);
            // Eight pixels of the row's width are left out of the room the fitted text may take.
            const int room = a.width() - 8;
            const QString fittedA = TreeviewDelegate::FittedText(shownA, view->fontMetrics(), room);
            const QString fittedB = TreeviewDelegate::FittedText(shownB, view->fontMetrics(), room);
            EXPECT_NE(fittedA, fittedB);
            // The end of each name whole; the times whole once the day
            // leaves them short.
            // (Without the day the dates take room: the end of the name is
            // shorter, and still there.)
            const QString tellsA = day.isValid() ? pair.tellsFirst : pair.tellsFirst.right(5);
            const QString tellsB = day.isValid() ? pair.tellsSecond : pair.tellsSecond.right(5);
            // The name's end may be shown with or without ".mp4", depending on how much room is
            // left.
            EXPECT_TRUE(fittedA.endsWith(tellsA) || fittedA.endsWith(tellsA + ".mp4")) << fittedA.toStdString();
            EXPECT_TRUE(fittedB.endsWith(tellsB) || fittedB.endsWith(tellsB + ".mp4")) << fittedB.toStdString();
            // The start and the end of the times stay.
            EXPECT_TRUE(fittedA.startsWith(day.isValid() ? "08:00:00~08:00:05  " : "2026-12-10 ")) << fittedA.toStdString();
            // ":05  " is the end of the span's closing time plus the two spaces after it, so the
            // times must reach their end.
            EXPECT_TRUE(fittedA.contains(":05  ")) << fittedA.toStdString();
            // A short name that fits once ".mp4" or the channel is left out
            // is drawn without "…".
            if (day.isValid() && !pair.first.contains("Vehicle")) {
                EXPECT_FALSE(fittedA.contains(QChar(0x2026)) || fittedB.contains(QChar(0x2026)))
                    << fittedA.toStdString() << " | " << fittedB.toStdString();
            }
            // Whatever is cut, the fitted text never needs more pixels than the room it was given.
            EXPECT_LE(view->fontMetrics().horizontalAdvance(fittedA), room);
            EXPECT_LE(view->fontMetrics().horizontalAdvance(fittedB), room);
        }
    }
    QApplication::setFont(before);
}

}  // namespace
