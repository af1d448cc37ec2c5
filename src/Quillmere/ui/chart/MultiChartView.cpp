// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/MultiChartView.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>

namespace {
// Each button is parented to the view; auto-repeat makes a held button emit pressed and released
// repeatedly.
QToolButton* MakeButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setFixedSize(19, 19);
    b->setAutoRepeat(true);
    return b;
}
}  // namespace

CMultiChartView::CMultiChartView(QWidget* parent) : QFrame(parent) {
    setMouseTracking(true);

    m_moveLeft = MakeButton(this, "TimeSlider_MoveLeft");
    m_moveRight = MakeButton(this, "TimeSlider_MoveRight");
    m_zoomIn = MakeButton(this, "TimeSlider_ZoomIn");
    m_zoomOut = MakeButton(this, "TimeSlider_ZoomOut");
    // Only move-left is fixed; the other three follow the right edge in resizeEvent.
    m_moveLeft->move(70, 8);
    // "ZoomIn" lowers the zoom level: the axis shows a longer span, so its
    // picture is the "-" magnifier and its tip says so; "ZoomOut" the other
    // way round (the pictures come from the skin, by object name).
    m_zoomIn->setToolTip(tr("Zoom out: a longer time span"));
    m_zoomOut->setToolTip(tr("Zoom in: a shorter time span"));
    m_moveLeft->setToolTip(tr("Earlier"));
    m_moveRight->setToolTip(tr("Later"));
    connect(m_zoomIn, &QToolButton::pressed, this, &CMultiChartView::SignalZoomIn);
    connect(m_zoomOut, &QToolButton::pressed, this, &CMultiChartView::SignalZoomOut);
    connect(m_moveRight, &QToolButton::pressed, this, &CMultiChartView::SignalMoveRight);
    connect(m_moveLeft, &QToolButton::pressed, this, &CMultiChartView::SignalMoveLeft);
    // Letting go of a move button ends the move, so that the axis follows
    // the playback time again.
    connect(m_moveRight, &QToolButton::released, this, &CMultiChartView::SignalDelayRelease);
    connect(m_moveLeft, &QToolButton::released, this, &CMultiChartView::SignalDelayRelease);

    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName("TimeSlider_ScrollBar");
    // One step of 24 pixels matches the row pitch that setRowCount and resizeEvent use.
    m_scrollBar->setSingleStep(24);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &CMultiChartView::OnSlotValueChanged);
    // Hidden until setRowCount or resizeEvent finds more rows than fit.
    m_scrollBar->hide();

    // Measured once; paintEvent centres this rectangle on the cursor line.
    m_cursorTextRect = QFontMetrics(font()).boundingRect(QRect(), Qt::AlignLeft, "2010-07-29 00:00:00");
}

CMultiChartView::~CMultiChartView() = default;

void CMultiChartView::redraw() {
    if (size().isEmpty()) {
        return;
    }
    m_pixmap = QPixmap(size());
    // The margins are fixed. Example: a view 800 wide gives a plot starting at x 112 that is 587
    // wide, leaving 101 pixels on the right for the buttons and the scroll bar.
    setPlotRect(QRect(112, 0, width() - 213, height()));
    QPainter painter(&m_pixmap);
    painter.setFont(font());
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), QColor(38, 33, 43));
    draw(&painter);
    painter.end();
    ++m_redrawCount;
    update();
}

void CMultiChartView::setCursorText(const QString& text) { m_cursorText = text; }

void CMultiChartView::setRowCount(int n) {
    m_rowCount = n;
    // Every new row count scrolls back to the top. Five or more rows show the bar; for example, 10
    // rows give a range of 0 to 144.
    m_scrollBar->setValue(0);
    if (n < 5) {
        m_scrollBar->hide();
    } else {
        m_scrollBar->setRange(0, (n - 4) * 24);
        m_scrollBar->show();
    }
}

void CMultiChartView::OnSlotValueChanged(int value) {
    // The y axis shows a 160-pixel window starting at the scroll value, for example 48 to 208 for
    // a value of 48, and the view is re-rendered at once.
    yAxis().setRange(value, value + 160);
    redraw();
}

// Any custom event posted to the view re-renders it.
void CMultiChartView::customEvent(QEvent* event) {
    Q_UNUSED(event);
    redraw();
}

void CMultiChartView::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);

    const int x = plotRect().center().x();
    painter.setPen(QPen(QColor("#F0DE68"), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The cursor line starts at y 32, below the buttons and the cursor time.
    painter.drawLine(x, 32, x, plotHeight());

    QFont f = painter.font();
    f.setPointSize(9);
    painter.setFont(f);
    painter.setPen(QColor(213, 59, 57));
    QRect r = m_cursorTextRect;
    r.moveCenter(QPoint(x, 5));
    // The cursor time is drawn in 9-point red, 3 pixels lower than the centred rectangle.
    painter.drawText(r.translated(0, 3), Qt::AlignLeft, m_cursorText);
}

void CMultiChartView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Example: a view 800 wide gives move-right at 714, zoom-out at 739 and zoom-in at 764; the
    // scroll bar fills the right 7 pixels below y 28.
    const int r = width() - 86;
    m_moveRight->move(r, 8);
    m_zoomOut->move(r + 25, 8);
    m_zoomIn->move(r + 50, 8);
    m_scrollBar->setGeometry(width() - 7, 28, 7, height() - 28);
    // Visibility is decided again here from the height alone: rows take 24 pixels each plus 26, so
    // 6 rows (170) hide the bar in a view 200 high.
    m_scrollBar->setVisible(!(m_rowCount * 24 + 26 <= height()));
    redraw();
}
