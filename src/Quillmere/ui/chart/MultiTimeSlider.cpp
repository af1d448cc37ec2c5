// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/MultiTimeSlider.h"

#include <QCursor>
#include <QDebug>
#include <QGridLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>

#include "chart/ChartLayer.h"
#include "chart/MultiChartView.h"
#include "chart/SliderSupport.h"
#include "chart/TimeSliderFilterPopup.h"
#include "storage/KelLogging.h"

using chart_support::Trunc64;

namespace {

// This is the fallback brush colour handed to BrushFrom when a record's colour role gives no
// brush.
const QColor kDefaultBand(113, 160, 250);
// The start level (a whole-day span with 2-hour ticks) and the highest zoom-in level are handed to
// the base.
constexpr int kInitialLevel = 9;
constexpr int kMaxZoomOutLevel = 16;

}  // namespace

// Returns the tick spacing in axis seconds for levels 7 to 16, finer as the level rises: level 9
// gives 7200 and level 16 gives 10. Any other level returns -1.
int CMultiTimeSlider::tickOfLevel(int level) {
    switch (level) {
    case 7: return 43200;
    case 8: return 21600;
    case 9: return 7200;
    case 10: return 3600;
    case 11: return 1800;
    case 12: return 600;
    case 13: return 300;
    case 14: return 60;
    case 15: return 30;
    case 16: return 10;
    default: return -1;
    }
}

// Returns the visible span in seconds. Levels 10 to 16 narrow it from 43200 down to 120; every
// other level, the start level 9 included, shows a whole day of 86400.
double CMultiTimeSlider::spanOfLevel(int level) {
    switch (level) {
    case 10: return 43200;
    case 11: return 21600;
    case 12: return 7200;
    case 13: return 3600;
    case 14: return 720;
    case 15: return 360;
    case 16: return 120;
    default: return 86400;
    }
}

CMultiTimeSlider::CMultiTimeSlider(QWidget* parent)
    : CTimeSliderBase(parent,
                      {&CMultiTimeSlider::spanOfLevel, &CMultiTimeSlider::tickOfLevel, kInitialLevel, kMaxZoomOutLevel}) {
    // The host relays the time signals, possibly queued.
    qRegisterMetaType<time_t>("time_t");
    // Mouse tracking lets moves without a pressed button reach mouseMoveEvent, which passes them
    // to the core.
    setMouseTracking(true);
    m_view = new CMultiChartView(this);
    attachView(m_view, &CMultiTimeSlider::OnUpdateTimeSlider);
    // The wheel zooms wherever the pointer is over the axis: the view and its
    // buttons and scroll bar hand their wheel events to the slider.
    for (QWidget* child : m_view->findChildren<QWidget*>()) child->installEventFilter(this);

    // All 16 row series exist from the start, whatever setRowCount is told, so the row-indexed
    // setters accept rows 0 to 15 at any time.
    for (int row = 0; row < MaxRows; ++row) {
        auto* s = new CTimeRectSeries();
        s->setYMapping(true);
        m_view->addSeries(s);
        m_rowSeries.append(s);
    }
    m_background = new CBackGroundSeries();
    m_background->addPoint(0, 32);
    // The guide heights are y 32 and then every 26 pixels from 58 to 448, which makes 17 points in
    // all, one step per row.
    for (int y = 58; y <= 448; y += RowStep) {
        m_background->addPoint(0, y);
    }
    m_view->addSeries(m_background);

    m_line = new CLineSeries();
    // This makes 64 points, one every 24 pixels from y 28 to 1540.
    for (int y = 28; y < 1564; y += 24) {
        m_line->addPoint(-42301, y);
    }
    m_view->addSeries(m_line);

    m_axis = new CAxisSeries();
    m_axis->lineColor = QColor("#cfcfcf");
    m_axis->tickBottom = 44;
    m_axis->labelTop = 10;
    m_view->addSeries(m_axis);

    m_mouseText = new CMouseTextSeries();
    m_mouseText->setColor(Qt::red);
    m_view->addSeries(m_mouseText);
    // The core receives these two series; OnUpdateTimeSlider later asks it to refresh the hover
    // text.
    m_core.setSeries(m_axis, m_mouseText);

    // One filter icon per row, level with the row's band.
    m_images = new CImageSeries();
    const QPixmap icon = chart_support::FilterIconPixmap(":images/public/Timeslider/Menu.png");
    // The icon for row i sits at y 35 + 26·i (35, 61, ...); mousePressEvent treats the index that
    // imageAt returns as the row.
    for (int row = 0; row < MaxRows; ++row) {
        m_images->addImage(80, 35 + row * RowStep, icon);
    }
    m_view->addSeries(m_images);

    // The slider starts as a one-day window on today at level 9, and reset returns it to the same
    // state.
    const QDate today = QDate::currentDate();
    setDays(today, today);
    applyLevel(9);
}

CMultiTimeSlider::~CMultiTimeSlider() { m_core.clearAllSeries(); }

CTimeSliderFilterPopup* CMultiTimeSlider::popup(int row) const {
    // An out-of-range row gives null, which the callers here test.
    return row >= 0 && row < m_popups.size() ? m_popups.at(row) : nullptr;
}

// A negative int passed here wraps to a large unsigned value and also gives null.
CTimeRectSeries* CMultiTimeSlider::findRow(unsigned row) const {
    return row < static_cast<unsigned>(m_rowSeries.size()) ? m_rowSeries.at(static_cast<int>(row)) : nullptr;
}

// ------------------------------------------------------------------- rows

void CMultiTimeSlider::setRowCount(int n) {
    m_view->setRowCount(n);
    // Popups are appended, and popup i belongs to row i, both for the icon click and for
    // OnTriggered.
    for (int i = 0; i < n; ++i) {
        auto* p = new CTimeSliderFilterPopup(this);
        connect(p, &CTimeSliderFilterPopup::SignalFilter, this, &CMultiTimeSlider::OnTriggered);
        m_popups.append(p);
    }
}

void CMultiTimeSlider::setRowCaptions(const QStringList& captions) {
    m_background->setCaptions(captions);
    // Each call that changes what is drawn ends with postUpdate so the core refreshes the view.
    m_core.postUpdate();
}

void CMultiTimeSlider::setRowNames(const QStringList& names) {
    m_view->setRowNames(names);
    // The names go to the view and also become the drawn captions.
    setRowCaptions(names);
}

void CMultiTimeSlider::addFilterType(int row, const QIcon& icon, const QString& text, int type) {
    if (CTimeSliderFilterPopup* p = popup(row)) {
        p->addType(icon, text, type);
    }
}

void CMultiTimeSlider::clearRowFilter(int row) {
    if (CTimeSliderFilterPopup* p = popup(row)) {
        p->clearTypes();
    }
}

void CMultiTimeSlider::clearAllFilters() {
    // The loop is bounded by both lists, so only popups of the 16 existing row series are cleared.
    const int n = std::min(m_rowSeries.size(), m_popups.size());
    for (int row = 0; row < n; ++row) {
        m_popups.at(row)->clearTypes();
    }
}

void CMultiTimeSlider::OnTriggered(QList<int> types) {
    // The row is found from whichever popup emitted the signal; a call that does not come from a
    // popup does nothing.
    auto* p = qobject_cast<CTimeSliderFilterPopup*>(sender());
    if (!p) {
        return;
    }
    const int row = m_popups.indexOf(p);
    if (row < 0 || row >= m_rowSeries.size()) {
        return;
    }
    m_rowSeries.at(row)->setFilter(types);
    m_core.postUpdate();
}

// ------------------------------------------------------ window and records

void CMultiTimeSlider::setRecordLimits(const QDateTime& start, const QDateTime& end) {
    m_core.setRecordLimits(start, end);
}

void CMultiTimeSlider::setDays(const QDate& first, const QDate& last) { m_core.setDays(first, last); }

// Replaces a row's bands with the records that the core accepts after clipping; rows outside 0 to
// 15 are ignored.
void CMultiTimeSlider::setRowRecords(const QList<CDateTimePair>& records, int row) {
    if (row < 0 || row >= m_rowSeries.size()) {
        return;
    }
    CTimeRectSeries* series = m_rowSeries.at(row);
    series->clear();
    const QDateTime windowStart = m_core.windowStart();
    const int lowerLimit = m_core.lowerLimit();
    for (const CDateTimePair& rec : records) {
        QDateTime start;
        QDateTime end;
        if (!m_core.clipRecord(rec, start, end, true)) {
            continue;
        }
        const int type = rec.data(CDateTimePair::RecordTypeRole).toInt();
        const QBrush brush = chart_support::BrushFrom(rec.data(CDateTimePair::ColorRole), QBrush(kDefaultBand));
        // x counts seconds from the window start, shifted by 43200 plus the core's lower limit.
        // Example: a record clipped to start at 02:00 in a window starting at midnight gives x1 =
        // 50400 + lower limit, and x2 adds the record's length.
        const qint64 x1 = windowStart.secsTo(start) + 43200 + lowerLimit;
        const qint64 x2 = x1 + start.secsTo(end);
        // Each band sits 40 to 52 pixels into its 26-pixel row, for example 92 to 104 for row 2.
        series->addRect(QPoint(static_cast<int>(x1), row * RowStep + RowBandTop),
                        QPoint(static_cast<int>(x2), row * RowStep + RowBandBottom), brush, type);
    }
    m_core.postUpdate();
}

// Unlike setRowRecords, this adds to rows without clearing them, uses x without the offset, and
// places bands 34 to 46 pixels into each row on a 24-pixel pitch.
void CMultiTimeSlider::setRecordsByRow(const QMap<int, QList<CDateTimePair>>& records) {
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        const int row = it.key();
        if (row < 0 || row >= m_rowSeries.size()) {
            continue;
        }
        bool first = true;
        for (const CDateTimePair& rec : it.value()) {
            QDateTime start;
            QDateTime end;
            if (!m_core.clipRecord(rec, start, end, false)) {
                continue;
            }
            const int type = rec.data(CDateTimePair::RecordTypeRole).toInt();
            const QBrush brush = chart_support::BrushFrom(rec.data(CDateTimePair::ColorRole), QBrush(kDefaultBand));
            const qint64 x1 = m_core.windowStart().secsTo(start);
            const qint64 x2 = x1 + start.secsTo(end);
            m_rowSeries.at(row)->addRect(QPoint(static_cast<int>(x1), row * 24 + 34),
                                         QPoint(static_cast<int>(x2), row * 24 + 46), brush, type);
            // For each row, the start of its first accepted record is kept as epoch seconds, which
            // rowStartTime reads back.
            if (first) {
                m_rowStartTimes.insert(static_cast<unsigned>(row), static_cast<unsigned>(start.toSecsSinceEpoch()));
                first = false;
            }
        }
    }
    m_core.postUpdate();
}

void CMultiTimeSlider::addTimeSpan(time_t start, time_t end, const QBrush& brush, int type) {
    if (m_rowSeries.size() < 2) {
        return;
    }
    const qint64 ws = m_core.windowStart().toSecsSinceEpoch();
    const qint64 we = m_core.windowEnd().toSecsSinceEpoch();
    // A span lying wholly outside the window adds nothing; any other span is clipped to the
    // window. Example: a span from 100 s before the window start to 50 s after it becomes x 0 to
    // 50.
    if (static_cast<qint64>(start) > we || static_cast<qint64>(end) < ws) {
        return;
    }
    const qint64 s = std::max<qint64>(start, ws);
    const qint64 e = std::min<qint64>(end, we);
    // The span is drawn on row series 1 from y 34 to 208, crossing the heights of several rows.
    m_rowSeries.at(1)->addRect(QPoint(static_cast<int>(s - ws), 34), QPoint(static_cast<int>(e - ws), 208), brush,
                               type);
    m_core.postUpdate();
}

// Returns 0 for a row that has no stored start time.
unsigned CMultiTimeSlider::rowStartTime(unsigned row) const { return m_rowStartTimes.value(row, 0); }

void CMultiTimeSlider::clearRow(int row) {
    if (row < 0 || row >= m_rowSeries.size()) {
        return;
    }
    m_rowSeries.at(row)->clear();
    m_core.postUpdate();
}

void CMultiTimeSlider::clearRowType(int type, int row) {
    if (row < 0 || row >= m_rowSeries.size()) {
        return;
    }
    m_rowSeries.at(row)->clearType(type);
    m_core.postUpdate();
}

// This does not request a refresh; reset does so after calling it.
void CMultiTimeSlider::clearAllRows() {
    for (CTimeRectSeries* s : m_rowSeries) {
        s->clear();
    }
}

void CMultiTimeSlider::reset() {
    clearAllRows();
    const QDate today = QDate::currentDate();
    setDays(today, today);
    applyLevel(9);
    m_core.postUpdate();
}

// ------------------------------------------------------------------ mouse

void CMultiTimeSlider::mousePressEvent(QMouseEvent* event) {
    // Other buttons neither open a popup nor start a pan.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint pos = m_core.mapFromOwner(event->pos());
    // The press position is stored so the release can tell a drag from a click by comparing x.
    m_core.setPressPos(pos);
    int index = -1;
    // A press on a filter icon never starts a pan; the row's popup opens at the pointer, kept on
    // screen, and only when it has filter types.
    if (m_images->imageAt(pos, index)) {
        // Icons exist for 16 rows, but popups exist only for the rows set through setRowCount.
        if (index >= m_popups.size()) {
            return;
        }
        CTimeSliderFilterPopup* p = m_popups.at(index);
        if (p->hasTypes()) {
            const QRect r = chart_support::FitRectToScreen(QRect(event->globalPos(), p->size()));
            p->move(r.topLeft());
            p->show();
        }
        return;
    }
    m_core.beginPan(pos);
}

void CMultiTimeSlider::mouseMoveEvent(QMouseEvent* event) { m_core.mouseMove(m_core.mapFromOwner(event->pos())); }

void CMultiTimeSlider::mouseReleaseEvent(QMouseEvent* event) {
    // Moving and the press position are reset before the early return, so a right-button release
    // or one outside the plot still ends a drag.
    m_core.setMoving(false);
    const int pressX = m_core.pressPos().x();
    m_core.setPressPos(QPoint(0, 0));
    const QPoint pos = m_core.mapFromOwner(event->pos());
    if (event->button() != Qt::LeftButton || !m_view->plotRect().contains(pos)) {
        return;
    }
    if (m_core.viewHasOpenHand()) {
        m_view->unsetCursor();
    }
    const CAxisScale& x = m_view->xAxis();
    const qint64 base = m_core.baseTime().toSecsSinceEpoch();
    // Any horizontal change counts as a drag and reports the time at the middle of the visible
    // axis. Example: an axis from 36000 to 43200 on a midnight base gives base + 39600.
    if (pos.x() != pressX) {
        const time_t t = static_cast<time_t>(base + Trunc64((x.lower() + x.upper()) / 2));
        qCDebug(lcKelUi) << "DragSiganlSend" << QDateTime::currentDateTime();
        emit Mousedrag(t);
        qCDebug(lcKelUi) << "DragSiganlEnd" << QDateTime::currentDateTime();
        m_mouseText->clear();
        m_core.postUpdate();
        return;
    }
    m_mouseText->clear();
    m_core.postUpdate();
    // Otherwise each row whose bands contain the point reports the time under the pointer, so
    // overlapping bands can emit several clicks.
    for (int i = 0; i < m_rowSeries.size(); ++i) {
        if (m_rowSeries.at(i)->contains(pos)) {
            const time_t t = static_cast<time_t>(Trunc64(m_core.secondsAtPixel(pos.x()) + x.lower()) + base);
            emit MouseClick(i, t);
        }
    }
}

void CMultiTimeSlider::wheelEvent(QWheelEvent* event) { m_core.wheel(event); }

// Wheel events from the view's children, which are filtered since construction, go to the core
// just like the slider's own and are consumed, so the scroll bar does not scroll by wheel.
bool CMultiTimeSlider::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && watched->isWidgetType()) {
        m_core.wheel(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void CMultiTimeSlider::OnUpdateTimeSlider() { m_core.updateMouseText(); }

void CMultiTimeSlider::enterEvent(QEvent* event) {
    Q_UNUSED(event);
    // The core gets a callback that it can call to emit MouseEnter.
    m_core.enter([this] { emit MouseEnter(); });
}

void CMultiTimeSlider::leaveEvent(QEvent* event) {
    Q_UNUSED(event);
    m_core.leave();
}

// The core tells whether this is its leave timer, and if so MouseLeave is emitted; other timers go
// to QFrame.
void CMultiTimeSlider::timerEvent(QTimerEvent* event) {
    if (m_core.takeLeaveTimer(event)) {
        emit MouseLeave();
        return;
    }
    QFrame::timerEvent(event);
}
