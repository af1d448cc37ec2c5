// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>

#include <memory>

#include "chart/ChartLayer.h"
#include "kel_test/test_support.h"
#include "chart/MultiChartView.h"
#include "chart/MultiTimeSlider.h"
#include "chart/TimeSliderFilterPopup.h"
#include "chart/UpdateEvent.h"
#include "ziraz/dialogs.h"

namespace {

// The day every test works in; At() offsets and Rec() records are built from its date, and kBase
// is its midnight.
const QDate kDay(2024, 3, 10);
// The slider's axis values are seconds after this instant, so setCurrentTime(kBase + 43200) puts
// the cursor at x 43200 and a click result comes back as kBase plus an axis value.
const qint64 kBase = QDateTime(kDay, QTime(0, 0)).toSecsSinceEpoch();  // tests run in UTC
const QColor kDefaultBand(113, 160, 250);
const QColor kGreen(20, 200, 20);

// Local date-time dayOffset days after kDay at h:m; At(-1, 23) is 23:00 on the day before, At(3,
// 0) the midnight that ends a three-day window.
QDateTime At(int dayOffset, int h, int m = 0) { return QDateTime(kDay.addDays(dayOffset), QTime(h, m)); }

CDateTimePair Rec(const QDateTime& s, const QDateTime& e, int type = 0, const QVariant& colour = QVariant()) {
    CDateTimePair p(s, e);
    p.setData(type, CDateTimePair::RecordTypeRole);
    if (colour.isValid()) p.setData(colour, CDateTimePair::ColorRole);
    return p;
}

// Posted events are sent first and other pending events processed after, so queued repaints and
// layout have run before a test reads pixels or geometry.
void Flush() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Records the types of the custom events the view receives.
class EventTypes : public QObject {
public:
    // Types of user-range events in arrival order, compared as a list in the repaint test.
    QList<int> types;
    // Returning false lets every event reach the view, so recording does not change what the view
    // does.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() >= QEvent::User) types.append(e->type());
        return false;
    }
};

// A shown slider with 16 rows: plot (112, 0, 900, height), one day window.
class SliderTest : public testing::Test {
protected:
    // Every test starts from a 160-pixel high slider; a test that needs another height calls
    // make() again.
    void SetUp() override { make(160); }
    // Calling make() again replaces the slider through the unique_ptr, so the old widget is
    // destroyed first. Captions use two-digit zero padding, giving "window01" to "window16".
    void make(int height) {
        slider = std::make_unique<CMultiTimeSlider>();
        slider->setRowCount(16);
        QStringList captions;
        for (int i = 1; i <= 16; ++i) captions << QString("window%1").arg(i, 2, 10, QChar('0'));
        slider->setRowCaptions(captions);
        // A width of 1113 yields the plot 112..1012 (900 pixels), so at one day per plot each
        // pixel is 86400 / 900 = 96 seconds, the figure many tests compute with.
        slider->resize(1113, height);
        slider->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(slider.get()));
        slider->setDays(kDay, kDay);
        Flush();
        // Every pixel number in the tests below rests on this rectangle; if the layout changes,
        // this assertion fails first.
        ASSERT_EQ(view()->plotRect(), QRect(112, 0, 900, height));
    }
    CMultiChartView* view() const { return slider->view(); }
    double lower() const { return view()->xAxis().lower(); }
    double upper() const { return view()->xAxis().upper(); }
    // A release holds no buttons; a move reports NoButton as its button but the given one as held,
    // which is how a drag is recognised. sendEvent delivers synchronously, so the slider's state
    // can be checked right after.
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, pos, slider->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(slider.get(), &e);
    }
    void click(QPoint pos) {
        mouse(QEvent::MouseButtonPress, pos);
        mouse(QEvent::MouseButtonRelease, pos);
    }
    // A single move between press and release, so the whole offset arrives in one event.
    void drag(QPoint from, QPoint to) {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
    // Flushes first so a just-set range or record is painted before the view is grabbed.
    QImage shot() {
        Flush();
        return view()->grab().toImage();
    }
    // Centring on noon with the one-day span gives 43200 ± 43200, the range 0..86400 many pixel
    // calculations assume.
    void showNoonToNoon() { slider->setCurrentTime(static_cast<time_t>(kBase + 43200)); }  // range 0 .. 86400

    std::unique_ptr<CMultiTimeSlider> slider;
};

// A slider that never had setDays starts on today's midnight; the limits are half a day either
// side of a one-day window: -43200 and 86400 + 43200 = 129600. The fresh slider has no popups
// while the fixture's has one per row.
TEST_F(SliderTest, StartsWithOneDayAtLevelNine) {
    CMultiTimeSlider fresh;
    EXPECT_EQ(fresh.rowSeriesCount(), 16);
    EXPECT_EQ(fresh.level(), 9);
    EXPECT_EQ(fresh.axisSeries()->interval(), 7200);
    EXPECT_EQ(fresh.view()->xAxis().upper() - fresh.view()->xAxis().lower(), 86400);
    EXPECT_EQ(fresh.windowStart(), QDate::currentDate().startOfDay());
    EXPECT_EQ(fresh.baseTime(), fresh.windowStart());
    EXPECT_EQ(fresh.lowerLimit(), -43200);
    EXPECT_EQ(fresh.upperLimit(), 129600);
    EXPECT_EQ(fresh.popupCount(), 0);
    EXPECT_EQ(slider->popupCount(), 16);
    EXPECT_EQ(slider->backgroundSeries()->captions().value(15), "window16");
}

// The cursor time 6 h = 21600 is centred in the 86400 span: 21600 - 43200 = -21600 and 21600 +
// 43200 = 64800.
TEST_F(SliderTest, CurrentTimeCentresTheCursorInsideTheWindow) {
    slider->setCurrentTime(static_cast<time_t>(kBase + 6 * 3600));
    EXPECT_EQ(lower(), -21600);
    EXPECT_EQ(upper(), 64800);
    EXPECT_EQ(view()->cursorText(), "2024-03-10 06:00:00");

    // A time before the window is clamped to its start, 00:00, and the centred range is pinned at
    // the lower limit -43200.
    slider->setCurrentTime(static_cast<time_t>(kBase - 5000));
    EXPECT_EQ(view()->cursorText(), "2024-03-10 00:00:00");
    EXPECT_EQ(lower(), -43200);
    // A time past the window is clamped to its end, the next midnight, and the range is pinned at
    // the upper limit 129600.
    slider->setCurrentTime(static_cast<time_t>(kBase + 3 * 86400));
    EXPECT_EQ(view()->cursorText(), "2024-03-11 00:00:00");
    EXPECT_EQ(upper(), 129600);
}

// Each zoom-out step goes one level up, with the tick interval and span of that level; the table
// covers levels 10 to 16.
TEST_F(SliderTest, ZoomWalksTheLevelTable) {
    struct Level {
        int level;
        int tick;
        double span;
    } table[] = {{10, 3600, 43200}, {11, 1800, 21600}, {12, 600, 7200}, {13, 300, 3600},
                 {14, 60, 720},     {15, 30, 360},     {16, 10, 120}};
    showNoonToNoon();
    for (const Level& l : table) {
        slider->OnSlotZoomOut();
        EXPECT_EQ(slider->level(), l.level);
        EXPECT_EQ(slider->axisSeries()->interval(), l.tick);
        EXPECT_DOUBLE_EQ(upper() - lower(), l.span);
        EXPECT_DOUBLE_EQ((upper() + lower()) / 2, 43200);  // zoom keeps the centre
    }
    // Level 16 is the top: one more zoom-out leaves it there.
    slider->OnSlotZoomOut();
    EXPECT_EQ(slider->level(), 16);
    // Ten zoom-ins from 16 stop at 9: zooming in never goes below level 9, whose span is one day.
    for (int i = 0; i < 10; ++i) slider->OnSlotZoomIn();
    EXPECT_EQ(slider->level(), 9);
    EXPECT_DOUBLE_EQ(upper() - lower(), 86400);

    // The buttons: "ZoomOut" narrows, "ZoomIn" widens.
    QTest::mouseClick(view()->findChild<QToolButton*>("TimeSlider_ZoomOut"), Qt::LeftButton);
    // The button named "ZoomOut" raises the level, so the span narrows.
    EXPECT_EQ(slider->level(), 10);
    QTest::mouseClick(view()->findChild<QToolButton*>("TimeSlider_ZoomIn"), Qt::LeftButton);
    EXPECT_EQ(slider->level(), 9);

    // The wheel over the rows (delivered to the widget under the pointer, as
    // the window system does): a delta of 1 or more widens, anything else
    // narrows.
    QWidget* under = slider->childAt(500, 100);
    ASSERT_TRUE(under);
    const QPoint at = under->mapFrom(slider.get(), QPoint(500, 100));
    // From level 9 the deltas give 10, 11, 10, 11, 12, 11: 0 counts as narrowing like a negative
    // delta.
    for (int delta : {0, -120, 120, -120, -120, 120}) {
        const int before = slider->level();
        QWheelEvent w(QPointF(at), under->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &w);
        EXPECT_EQ(slider->level(), delta >= 1 ? std::max(before - 1, 9) : before + 1) << delta;
    }
    // From level 11 two zoom-ins reach 9 and the third stays there, leaving the slider at level 9.
    for (int i = 0; i < 3; ++i) slider->OnSlotZoomIn();

    // applyLevel reaches levels zoom-in cannot: level 7 ticks every 12 hours, level 3 has interval
    // -1, which CAxisSeries draws as no ticks, and the span stays one day.
    slider->applyLevel(7);
    EXPECT_EQ(slider->axisSeries()->interval(), 43200);
    slider->applyLevel(3);
    EXPECT_EQ(slider->axisSeries()->interval(), -1);
    EXPECT_DOUBLE_EQ(upper() - lower(), 86400);
}

// At level 16 the span is 120, so time 0 gives -60..60. Widening to 200000 pins the lower end at
// -43200 and keeps the span: -43200 + 200000 = 156800.
TEST_F(SliderTest, ZoomNearAnEndStaysInsideTheLimits) {
    slider->applyLevel(16);
    slider->setCurrentTime(static_cast<time_t>(kBase));  // (-60, 60)
    EXPECT_EQ(lower(), -60);
    slider->setSpan(200000);
    EXPECT_EQ(lower(), -43200);
    EXPECT_EQ(upper(), 156800);
}

// Level 12 with the cursor at 3600 gives 0..7200; one MoveRight shifts by one tick, 600, to
// 600..7800, and the cursor shows 01:10.
TEST_F(SliderTest, MovesStepByTheTickAndStopAtTheLimits) {
    slider->applyLevel(12);  // tick 600, span 7200
    slider->setCurrentTime(static_cast<time_t>(kBase + 3600));
    slider->MoveRight();
    EXPECT_TRUE(slider->isMoving());
    EXPECT_EQ(lower(), 600);
    EXPECT_EQ(view()->cursorText(), "2024-03-10 01:10:00");
    // 400 steps run far past the end; the range stops with its upper end on the limit 129600 and
    // the span of 7200 kept.
    for (int i = 0; i < 400; ++i) slider->MoveRight();
    EXPECT_EQ(upper(), 129600);
    EXPECT_EQ(lower(), 129600 - 7200);
    slider->MoveRight();
    EXPECT_EQ(upper(), 129600);
    for (int i = 0; i < 400; ++i) slider->MoveLeft();
    EXPECT_EQ(lower(), -43200);
    EXPECT_EQ(upper(), -43200 + 7200);

    // While moving, playback time does not move the axis; letting go of a
    // move button ends the move.
    slider->setCurrentTime(static_cast<time_t>(kBase + 43200));
    EXPECT_EQ(lower(), -43200);
    QTest::mouseClick(view()->findChild<QToolButton*>("TimeSlider_MoveRight"), Qt::LeftButton);
    EXPECT_FALSE(slider->isMoving());
    slider->setCurrentTime(static_cast<time_t>(kBase + 43200));
    EXPECT_EQ(lower(), 43200 - 3600);
}

// Three days from midnight to midnight; the upper limit is 3 * 86400 + 43200 = 302400.
TEST_F(SliderTest, DayWindowSetsTheLimits) {
    slider->setDays(kDay, kDay.addDays(2));
    EXPECT_EQ(slider->windowStart(), At(0, 0));
    EXPECT_EQ(slider->windowEnd(), At(3, 0));
    EXPECT_EQ(slider->lowerLimit(), -43200);
    EXPECT_EQ(slider->upperLimit(), 3 * 86400 + 43200);
    EXPECT_EQ(view()->cursorText(), "2024-03-10 12:00:00");
    // A last day before the first shows the first day alone.
    slider->setDays(kDay.addDays(5), kDay);
    EXPECT_EQ(slider->windowStart(), At(5, 0));
    EXPECT_EQ(slider->windowEnd(), At(6, 0));
    EXPECT_EQ(slider->upperLimit(), 129600);
    // An absurdly long window is cut so second counts stay in range.
    slider->setDays(QDate(1900, 1, 1), QDate(2200, 1, 1));
    EXPECT_GT(slider->upperLimit(), 0);
    EXPECT_GT(slider->windowEnd(), slider->windowStart());
}

// Five records for row 2: the one wholly after the window and the one with no start are dropped,
// leaving three bands keyed by their type.
TEST_F(SliderTest, RecordsOverlappingTheWindowBecomeBands) {
    slider->setRowRecords({Rec(At(0, 6), At(0, 7), 5),                            // inside
                           Rec(At(-1, 23), At(0, 1), 6, QColor(kGreen)),          // only its end inside
                           Rec(At(-1, 12), At(1, 12), 7, QBrush(Qt::red)),        // covers the window
                           Rec(At(1, 2), At(1, 3), 8),                            // outside
                           Rec(QDateTime(), At(0, 3), 9)},                        // no start
                          2);
    const CTimeRectSeries* row = slider->findRow(2);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->rectCount(), 3);
    // Row 2 band: rows lie 26 pixels apart and a band spans 40..52 within its row, so row 2 gives
    // y 92 and 104.
    const TimeRect a = row->rects().value(5).value(0);
    EXPECT_EQ(a.begin, QPoint(6 * 3600, 2 * 26 + 40));
    EXPECT_EQ(a.end, QPoint(7 * 3600, 2 * 26 + 52));
    EXPECT_EQ(a.brush.color(), kDefaultBand);
    // Starting the day before, this band's start is clipped to the window start, x 0, and it keeps
    // its explicit colour.
    const TimeRect b = row->rects().value(6).value(0);
    EXPECT_EQ(b.begin.x(), 0);
    EXPECT_EQ(b.end.x(), 3600);
    EXPECT_EQ(b.brush.color(), kGreen);
    // Covering the whole window, this band is clipped at both ends to 0..86400; a QBrush colour
    // works like a QColor.
    const TimeRect c = row->rects().value(7).value(0);
    EXPECT_EQ(c.begin.x(), 0);
    EXPECT_EQ(c.end.x(), 86400);
    EXPECT_EQ(c.brush.color(), QColor(Qt::red));

    // The searched span clips the bands; what lies outside it is dropped.
    slider->setRecordLimits(At(0, 5), At(0, 6, 30));
    slider->setRowRecords({Rec(At(0, 6), At(0, 7), 5), Rec(At(-1, 23), At(0, 1), 6)}, 2);
    ASSERT_EQ(row->rectCount(), 1);
    EXPECT_EQ(row->rects().value(5).value(0).end.x(), 6 * 3600 + 1800);

    // Rows that do not exist are left alone.
    for (int bad : {-1, 16, 1000}) {
        slider->setRowRecords({Rec(At(0, 6), At(0, 7))}, bad);
        slider->clearRow(bad);
        slider->clearRowType(5, bad);
        slider->clearRowFilter(bad);
        slider->addFilterType(bad, QIcon(), "x", 1);
    }
    EXPECT_EQ(slider->findRow(16), nullptr);
    slider->clearRow(2);
    EXPECT_EQ(row->rectCount(), 0);
}

// With 0..86400 over 112..1012, 06:00 = 21600 maps to 112 + 225 = 337 and 07:00 to 112 + 262.5,
// rounded to 375. Row 0's band covers y 40..52, so y 46 is inside and y 56 below.
TEST_F(SliderTest, BandsAndCursorArePaintedWhereTheirTimesMap) {
    showNoonToNoon();  // x 0 .. 86400 over pixels 112 .. 1012
    slider->setRowRecords({Rec(At(0, 6), At(0, 7), 5)}, 0);
    slider->setRowRecords({Rec(At(0, 18), At(0, 19), 9, QColor(kGreen)), Rec(At(0, 3), At(0, 4), 4)}, 1);
    QImage img = shot();
    // 06:00 to 07:00 is x 337 to 375.
    EXPECT_EQ(img.pixelColor(340, 46), kDefaultBand);
    EXPECT_EQ(img.pixelColor(372, 46), kDefaultBand);
    EXPECT_NE(img.pixelColor(330, 46), kDefaultBand);
    EXPECT_NE(img.pixelColor(380, 46), kDefaultBand);
    EXPECT_NE(img.pixelColor(340, 56), kDefaultBand);  // below the band
    // Row 1's band is y 66..78; 18:30 maps to about 806 and 03:30 to 112 + 131.25 = 243.
    EXPECT_EQ(img.pixelColor(800, 72), kGreen);        // 18:30 in row 1
    EXPECT_EQ(img.pixelColor(243, 72), kDefaultBand);  // 03:30 in row 1
    // The cursor line in the middle of the plot.
    EXPECT_EQ(img.pixelColor(561, 120), QColor("#F0DE68"));

    // The row's filter: only type 4 stays.
    slider->addFilterType(1, QIcon(), "nine", 9);
    slider->addFilterType(1, QIcon(), "four", 4);
    CTimeSliderFilterPopup* p = slider->popup(1);
    for (auto it = p->typeBoxes().cbegin(); it != p->typeBoxes().cend(); ++it) {
        if (it.value() == 9) it.key()->setChecked(false);
    }
    p->okButton()->click();
    EXPECT_EQ(slider->findRow(1)->filter(), QList<int>{4});
    img = shot();
    EXPECT_NE(img.pixelColor(800, 72), kGreen);
    EXPECT_EQ(img.pixelColor(243, 72), kDefaultBand);
    EXPECT_EQ(img.pixelColor(340, 46), kDefaultBand);

    // Scrolling 24 units moves everything up by 24 pixels.
    view()->scrollBar()->setValue(24);
    img = shot();
    EXPECT_EQ(img.pixelColor(243, 48), kDefaultBand);
}

// The labels at the ends of the axis stay over the plot: the last one keeps
// clear of the "Later" button beside it, the first of the "Earlier" one.
TEST_F(SliderTest, EndLabelsStayClearOfTheButtons) {
    showNoonToNoon();
    const QImage img = shot();
    const QRect plot = view()->plotRect();
    auto* later = view()->findChild<QToolButton*>("TimeSlider_MoveRight");
    ASSERT_TRUE(later);
    // Counts bright pixels in the label strip, y 8..27, between two x bounds inclusive.
    auto labelPixels = [&](int from, int to) {
        int n = 0;
        for (int y = 8; y < 28; ++y)
            for (int x = from; x <= to; ++x) n += img.pixelColor(x, y).lightness() > 200;
        return n;
    };
    // The gaps between the plot and the buttons stay empty.
    EXPECT_EQ(labelPixels(plot.right() + 1, later->geometry().left() - 1), 0);
    EXPECT_EQ(labelPixels(95, plot.left() - 1), 0);
    // The end labels are there, inside.
    EXPECT_GT(labelPixels(plot.right() - 40, plot.right()), 0);
    EXPECT_GT(labelPixels(plot.left(), plot.left() + 40), 0);
}

// x 350 is 238 pixels into the plot, 238 * 96 = 22848 seconds, which the signal reports added to
// kBase.
TEST_F(SliderTest, ClickOnARowReportsRowAndTime) {
    showNoonToNoon();
    slider->setRowRecords({Rec(At(0, 6), At(0, 7))}, 0);
    slider->setRowRecords({Rec(At(0, 18), At(0, 19))}, 1);
    Flush();
    QSignalSpy clicks(slider.get(), QOverload<int, time_t>::of(&CMultiTimeSlider::MouseClick));
    QSignalSpy drags(slider.get(), &CMultiTimeSlider::Mousedrag);

    click(QPoint(350, 46));  // anywhere along row 0
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.last().at(0).toInt(), 0);
    EXPECT_EQ(clicks.last().at(1).value<time_t>(), kBase + 22848);
    click(QPoint(800, 72));
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks.last().at(0).toInt(), 1);

    // y 58 lies between row 0 (40..52) and row 1 (66..78); y 98 is inside row 2's place but that
    // row has no band; x 60 is left of the plot. None of them emits.
    click(QPoint(350, 58));   // gap between rows 0 and 1
    click(QPoint(350, 98));   // row 2 shows no band
    click(QPoint(60, 46));    // left of the plot
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(drags.count(), 0);

    // Press and release at the same x is a click even after moving between.
    mouse(QEvent::MouseButtonPress, QPoint(350, 46));
    mouse(QEvent::MouseMove, QPoint(420, 46));
    mouse(QEvent::MouseButtonRelease, QPoint(350, 46));
    EXPECT_EQ(clicks.count(), 3);
    EXPECT_EQ(drags.count(), 0);
    // A right click does nothing.
    mouse(QEvent::MouseButtonPress, QPoint(350, 46), Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, QPoint(350, 46), Qt::RightButton);
    EXPECT_EQ(clicks.count(), 3);
}

// At height 320 bands scale with the slider: row 1 is (26 + 40) * 2 = 132 to (26 + 52) * 2 = 156,
// and its 160-pixel place near y 72 no longer hits.
TEST_F(SliderTest, ClickFindsTheRowOnATallerSlider) {
    make(320);  // every band twice as high: row 1 at pixels 132 .. 156
    showNoonToNoon();
    slider->setRowRecords({Rec(At(0, 6), At(0, 7))}, 1);
    EXPECT_EQ(shot().pixelColor(350, 150), kDefaultBand);
    QSignalSpy clicks(slider.get(), QOverload<int, time_t>::of(&CMultiTimeSlider::MouseClick));
    click(QPoint(350, 150));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.last().at(0).toInt(), 1);
    click(QPoint(350, 75));  // the band's unscaled place is outside it
    EXPECT_EQ(clicks.count(), 1);
}

// A press starts a move and shows the open hand. Moving 90 pixels right shows earlier times by 90
// * 96 = 8640 s, giving -8640..77760 and the cursor 43200 - 8640 = 34560, 09:36.
TEST_F(SliderTest, DragReportsTheTimeAtTheCursor) {
    showNoonToNoon();
    QSignalSpy drags(slider.get(), &CMultiTimeSlider::Mousedrag);
    QSignalSpy clicks(slider.get(), QOverload<int, time_t>::of(&CMultiTimeSlider::MouseClick));
    mouse(QEvent::MouseButtonPress, QPoint(500, 100));
    EXPECT_TRUE(slider->isMoving());
    EXPECT_EQ(view()->cursor().shape(), Qt::OpenHandCursor);
    mouse(QEvent::MouseMove, QPoint(590, 100));  // 90 pixels = 8640 s
    EXPECT_EQ(lower(), -8640);
    EXPECT_EQ(upper(), 77760);
    EXPECT_EQ(view()->cursorText(), "2024-03-10 09:36:00");
    mouse(QEvent::MouseButtonRelease, QPoint(590, 100));
    ASSERT_EQ(drags.count(), 1);
    EXPECT_EQ(drags.last().at(0).value<time_t>(), kBase + 34560);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(slider->isMoving());
    EXPECT_FALSE(view()->testAttribute(Qt::WA_SetCursor));

    // Beyond the limits the range is pinned with its span kept.
    drag(QPoint(150, 100), QPoint(1000, 100));
    EXPECT_EQ(lower(), -43200);
    EXPECT_EQ(upper(), 43200);
    // Each 880-pixel drag is 84480 s later; the second one passes the limit, pinning the range at
    // 129600 - 86400 = 43200, and the reported time is its centre 86400.
    drag(QPoint(1000, 100), QPoint(120, 100));
    drag(QPoint(1000, 100), QPoint(120, 100));
    EXPECT_EQ(lower(), 43200);
    EXPECT_EQ(upper(), 129600);
    EXPECT_EQ(drags.last().at(0).value<time_t>(), kBase + 86400);
}

// While the button is held the playback time is dropped, so lower stays 0; after release the same
// time is applied as 3600 - 43200.
TEST_F(SliderTest, PlaybackTimeWaitsWhileTheOperatorHoldsTheAxis) {
    showNoonToNoon();
    mouse(QEvent::MouseButtonPress, QPoint(500, 100));
    slider->setCurrentTime(static_cast<time_t>(kBase + 3600));
    EXPECT_EQ(lower(), 0);
    mouse(QEvent::MouseButtonRelease, QPoint(500, 100));
    slider->setCurrentTime(static_cast<time_t>(kBase + 3600));
    EXPECT_EQ(lower(), 3600 - 43200);

    // setDragging(true) also holds the axis; after setMoving(false) the next time is applied.
    slider->setDragging(true);
    slider->setCurrentTime(static_cast<time_t>(kBase + 7200));
    EXPECT_EQ(lower(), 3600 - 43200);
    slider->setMoving(false);
    slider->setCurrentTime(static_cast<time_t>(kBase + 7200));
    EXPECT_EQ(lower(), 7200 - 43200);
}

// Filter icons stand at x 85; row r's icon is near y 35 + r * 26 + 5, so row 0 is at 40 and row 15
// at 430 before scrolling.
TEST_F(SliderTest, FilterIconOpensOnlyAPopupWithTypes) {
    const QPoint icon0(85, 40);
    const QPoint icon15(85, 35 + 15 * 26 + 5);
    mouse(QEvent::MouseButtonPress, icon0);
    mouse(QEvent::MouseButtonRelease, icon0);
    EXPECT_FALSE(slider->popup(0)->isVisible());
    EXPECT_FALSE(slider->isMoving());

    // Once the row has a type, a press on its icon opens the popup and does not start a move.
    slider->addFilterType(0, QIcon(), "Overspeed", 3);
    mouse(QEvent::MouseButtonPress, icon0);
    EXPECT_TRUE(slider->popup(0)->isVisible());
    EXPECT_FALSE(slider->isMoving());
    slider->popup(0)->hide();

    // The last row's icon belongs to the last row (seen after scrolling).
    slider->addFilterType(15, QIcon(), "Lane", 4);
    // The last row's icon lies below the visible area, so the point is shifted up by the scroll
    // value.
    view()->scrollBar()->setValue(view()->scrollBar()->maximum());
    Flush();
    const int scrolled = view()->scrollBar()->value();
    mouse(QEvent::MouseButtonPress, icon15 - QPoint(0, scrolled));
    EXPECT_TRUE(slider->popup(15)->isVisible());
    slider->popup(15)->hide();
}

// Setting records posts one QEvent::User event and a mouse move without a drag posts one of type
// 3000, each causing one redraw, so the count rises by 2.
TEST_F(SliderTest, RepaintRequestsAreCustomEventsToTheView) {
    EventTypes seen;
    view()->installEventFilter(&seen);
    const int before = view()->redrawCount();
    slider->setRowRecords({Rec(At(0, 6), At(0, 7))}, 0);
    mouse(QEvent::MouseMove, QPoint(400, 100));  // no drag: refresh of the mouse time
    Flush();
    view()->removeEventFilter(&seen);
    EXPECT_EQ(seen.types, (QList<int>{QEvent::User, 3000}));
    EXPECT_EQ(view()->redrawCount(), before + 2);
    EXPECT_NE(slider->mouseTextSeries()->text().trimmed(), "");

    // Outside the plot the mouse text is cleared to a single space, as CMouseTextSeries::clear
    // leaves it.
    mouse(QEvent::MouseMove, QPoint(50, 100));  // outside the plot: text cleared
    EXPECT_EQ(slider->mouseTextSeries()->text(), " ");
}

// Entering emits MouseEnter at once and starts the 5000 ms update timer.
TEST_F(SliderTest, EnterAndLeaveWithTheLeaveDelay) {
    QSignalSpy enters(slider.get(), &CMultiTimeSlider::MouseEnter);
    QSignalSpy leaves(slider.get(), &CMultiTimeSlider::MouseLeave);
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(slider.get(), &enter);
    EXPECT_EQ(enters.count(), 1);
    EXPECT_TRUE(slider->isInside());
    EXPECT_TRUE(slider->updateTimer()->isActive());
    EXPECT_EQ(slider->updateTimer()->interval(), 5000);

    // Leaving stops the update timer and starts the leave timer instead of emitting; re-entering
    // while it runs cancels it, so no signal of either kind follows.
    QCoreApplication::sendEvent(slider.get(), &leave);
    EXPECT_FALSE(slider->isInside());
    EXPECT_FALSE(slider->updateTimer()->isActive());
    EXPECT_TRUE(slider->leaveTimerActive());
    QCoreApplication::sendEvent(slider.get(), &enter);  // back within the delay: no signals
    EXPECT_FALSE(slider->leaveTimerActive());
    EXPECT_EQ(enters.count(), 1);
    EXPECT_EQ(leaves.count(), 0);

    // A leave left to run out emits MouseLeave once the delay ends; WaitUntil keeps the event loop
    // turning until then.
    QCoreApplication::sendEvent(slider.get(), &leave);
    ASSERT_TRUE(kel_test::WaitUntil([&] { return !leaves.isEmpty(); }));
    EXPECT_EQ(leaves.count(), 1);
    EXPECT_FALSE(slider->leaveTimerActive());
}

// reset empties every row, returns to level 9 and today's one-day window; clearAllFilters removes
// the types from the popups.
TEST_F(SliderTest, ResetClearsRowsAndReturnsToToday) {
    slider->setDays(kDay, kDay.addDays(1));
    slider->setRowRecords({Rec(At(0, 6), At(0, 7))}, 0);
    slider->setRowRecords({Rec(At(1, 6), At(1, 7))}, 3);
    slider->OnSlotZoomOut();
    slider->addFilterType(3, QIcon(), "a", 1);
    slider->reset();
    slider->clearAllFilters();
    for (unsigned r = 0; r < 16; ++r) EXPECT_EQ(slider->findRow(r)->rectCount(), 0) << r;
    EXPECT_EQ(slider->level(), 9);
    EXPECT_EQ(slider->windowStart(), QDate::currentDate().startOfDay());
    EXPECT_EQ(slider->upperLimit(), 129600);
    EXPECT_FALSE(slider->popup(3)->hasTypes());
    EXPECT_EQ(slider->rowStartTime(3), 0u);
}

// The plot width 200 - 213 is negative, so pixel-to-time scaling has no length; a drag and a click
// leave the range as it was and emit nothing.
TEST_F(SliderTest, NarrowSliderDoesNotDivideByZero) {
    slider->resize(200, 60);  // plot width 200 - 213 < 0
    Flush();
    QSignalSpy clicks(slider.get(), QOverload<int, time_t>::of(&CMultiTimeSlider::MouseClick));
    QSignalSpy drags(slider.get(), &CMultiTimeSlider::Mousedrag);
    const double lo = lower();
    drag(QPoint(150, 46), QPoint(180, 46));
    click(QPoint(150, 46));
    EXPECT_EQ(lower(), lo);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(drags.count(), 0);
}

// The time axis is clicked and dragged: a notice keeps off it as off a
// button, even where the window leaves no room beside it.
TEST(TimeAxisAndNotices, ANoticeStandsAboveTheAxisNotOnIt) {
    // The window fills the screen's available area and the slider runs along its bottom at full
    // width, so no room is left beside the axis.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(area);
    auto* slider = new CMultiTimeSlider(&window);
    slider->setRowCount(4);
    slider->setGeometry(0, area.height() - 160, area.width(), 160);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    slider->setDays(kDay, kDay);
    // QPointer becomes null if the dialog is destroyed, so the assertion also checks that it still
    // exists.
    QPointer<ziraz::InformationDlg> note =
        ziraz::InformationDlg::ShowInformationAtScreenRightBottom("Saved", nullptr, false, true, false);
    ASSERT_TRUE(note);
    Flush();
    // The slider's rectangle in global coordinates, comparable with the dialog's frame geometry.
    const QRect axis(slider->mapToGlobal(QPoint(0, 0)), slider->size());
    EXPECT_FALSE(note->frameGeometry().intersects(axis));
    EXPECT_TRUE(area.contains(note->frameGeometry()));
    note->close();
}

}  // namespace
