// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/TimeSlider.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>

#include "chart/ChartLayer.h"
#include "chart/ChartView.h"
#include "chart/MultiTimeSlider.h"
#include "chart/SliderSupport.h"

using chart_support::Trunc64;

namespace {
// Fill for a record that has no usable colour of its own.
const QColor kDefaultBand(131, 131, 131);
// Vertical extent of each record rectangle, in the chart's y units (0..160).
constexpr int kBandTop = 29;
constexpr int kBandBottom = 36;
constexpr int kInitialLevel = 7;
constexpr int kMaxZoomOutLevel = 13;
}  // namespace

// Visible seconds per zoom level. Levels 10 to 13 narrow from 12 hours to 1 hour, and 14 to 16
// give 0. Every other level, including the initial 7 and the 9 used by reset, shows a full day.
double CTimeSlider::spanOfLevel(int level) {
    switch (level) {
    case 10: return 12 * 3600;
    case 11: return 6 * 3600;
    case 12: return 2 * 3600;
    case 13: return 3600;
    case 14:
    case 15:
    case 16: return 0;
    default: return 24 * 3600;
    }
}

// Registers time_t so the MouseClick signals can also be queued. The order below matters:
// setSeries must run before applyLevel, which sets the tick interval on the axis series, and
// setDays must run before applyLevel so that setSpan clamps against the new window's limits.
CTimeSlider::CTimeSlider(QWidget* parent)
    : CTimeSliderBase(parent,
                      {&CTimeSlider::spanOfLevel, &CMultiTimeSlider::tickOfLevel, kInitialLevel, kMaxZoomOutLevel}) {
    qRegisterMetaType<time_t>("time_t");
    setMouseTracking(true);
    m_view = new CChartView(this);
    attachView(m_view, &CTimeSlider::OnUpdateTimeSlider);

    m_groove = new CGrooveSeries();
    // The groove is a single point at height 26, just under the record band.
    m_groove->addPoint(0, 26);
    m_view->addSeries(m_groove);
    m_rects = new CTimeRectSeries();
    m_view->addSeries(m_rects);
    m_axis = new CAxisSeries();
    m_axis->lineColor = QColor(150, 150, 150);
    m_view->addSeries(m_axis);
    m_mouseText = new CMouseTextSeries();
    m_mouseText->setColor(Qt::white);
    m_view->addSeries(m_mouseText);
    m_core.setSeries(m_axis, m_mouseText);

    const QDate today = QDate::currentDate();
    setDays(today, today);
    applyLevel(m_core.level());
}

// Removes the filter so that the view's events no longer reach this slider while it is torn down;
// clearAllSeries empties each series but leaves them in the view.
CTimeSlider::~CTimeSlider() {
    m_view->removeEventFilter(this);
    m_core.clearAllSeries();
}

void CTimeSlider::setRecordLimits(const QDateTime& start, const QDateTime& end) { m_core.setRecordLimits(start, end); }

void CTimeSlider::setDays(const QDate& first, const QDate& last) { m_core.setDays(first, last); }

// Each record is clipped to the window and to the record limits, then drawn in seconds from the
// window start. With a window from 00:00, a record from 01:00 to 02:30 becomes x 3600..9000.
void CTimeSlider::setRecords(const QList<CDateTimePair>& records) {
    m_rects->clear();
    const QDateTime windowStart = m_core.windowStart();
    for (const CDateTimePair& rec : records) {
        QDateTime start;
        QDateTime end;
        if (!m_core.clipRecord(rec, start, end, true)) {
            continue;
        }
        const int type = rec.data(CDateTimePair::RecordTypeRole).toInt();
        const QBrush brush = chart_support::BrushFrom(rec.data(CDateTimePair::ColorRole), QBrush(kDefaultBand));
        const qint64 x1 = windowStart.secsTo(start);
        const qint64 x2 = x1 + start.secsTo(end);
        m_rects->addRect(QPoint(static_cast<int>(x1), kBandTop), QPoint(static_cast<int>(x2), kBandBottom), brush,
                         type);
    }
    m_core.postUpdate();
}

void CTimeSlider::clearRecords() {
    m_rects->clear();
    m_core.postUpdate();
}

// Returns to today with an empty groove at level 9, which shows a full day.
void CTimeSlider::reset() {
    clearRecords();
    const QDate today = QDate::currentDate();
    setDays(today, today);
    applyLevel(9);
    m_core.postUpdate();
}

// The large layout never shows less than level 9's span; a wider level that is already set is
// kept.
void CTimeSlider::ShowMaxsize() {
    m_view->showMaxLayout();
    m_axis->setStyleFlag(false);
    applyLevel(std::max(m_core.level(), 9));
}

// Sets a fixed one-day span with 12-hour ticks directly, so the core's stored level stays as it
// was.
void CTimeSlider::ShowNormalSize() {
    m_view->showNormalLayout();
    m_axis->setStyleFlag(true);
    setSpan(86400);
    m_axis->setInterval(43200);
    m_core.postUpdate();
}

void CTimeSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint pos = m_core.mapFromOwner(event->pos());
    m_core.setPressPos(pos);
    m_core.beginPan(pos);
}

void CTimeSlider::mouseMoveEvent(QMouseEvent* event) { m_core.mouseMove(m_core.mapFromOwner(event->pos())); }

// Moving is cleared before the button is checked, so a release of any button ends a drag.
void CTimeSlider::mouseReleaseEvent(QMouseEvent* event) {
    m_core.setMoving(false);
    m_core.setPressPos(QPoint(0, 0));
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint pos = m_core.mapFromOwner(event->pos());
    m_view->unsetCursor();
    m_mouseText->clear();
    m_core.postUpdate();
    const CAxisScale& x = m_view->xAxis();
    const qint64 base = m_core.baseTime().toSecsSinceEpoch();
    // A drag that shifted the axis reports the time at the centre of the new window instead of a
    // click.
    if (x.lower() != m_core.savedLower()) {
        emit MouseClick(static_cast<time_t>(base + Trunc64((x.lower() + x.upper()) / 2)));
        return;
    }
    // A release with y between 26 and 36 (both excluded) reports the time under the cursor. It
    // also reports a range one pixel wide: with a span of 86400 s over 864 px, that range is
    // t..t+100.
    if (pos.y() > 26 && pos.y() < 36) {
        const time_t t = static_cast<time_t>(Trunc64(m_core.secondsAtPixel(pos.x()) + x.lower()) + base);
        const int w = m_view->plotWidth();
        const qint64 step = w > 0 ? Trunc64((x.upper() - x.lower()) / w) : 0;
        emit MouseClick(t);
        emit MouseClick(t, static_cast<time_t>(t + step));
    }
}

void CTimeSlider::wheelEvent(QWheelEvent* event) { m_core.wheel(event); }

void CTimeSlider::OnUpdateTimeSlider() { m_core.updateMouseText(); }

// MouseEnter is only emitted when no leave is pending, so a pointer that leaves and comes back
// within the core's leave delay emits neither MouseLeave nor MouseEnter.
bool CTimeSlider::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view) {
        if (event->type() == QEvent::Enter) {
            m_core.enter([this] { emit MouseEnter(); });
        } else if (event->type() == QEvent::Leave) {
            m_core.leave();
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Only the core's leave timer turns into MouseLeave; every other timer goes on to QFrame.
void CTimeSlider::timerEvent(QTimerEvent* event) {
    if (m_core.takeLeaveTimer(event)) {
        emit MouseLeave();
        return;
    }
    QFrame::timerEvent(event);
}
