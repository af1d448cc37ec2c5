// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/ChartView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

namespace {

// Each button gets this view as its Qt parent, so it is deleted with the view. Auto-repeat makes a
// held button emit pressed and released again and again, so the signals connected below fire
// repeatedly while it is held.
QPushButton* MakeButton(QWidget* parent, const char* name, int w, int h) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setFixedSize(w, h);
    b->setAutoRepeat(true);
    return b;
}

// The zoom buttons show only their icon on a transparent, frameless face; the hover image appears
// only while the pointer is over them.
const char* const kZoomStyle =
    "QPushButton{border: none; image: none; background: transparent;}"
    "QPushButton:hover{border-image: url(:/images/public/Timeslider/zoom_hover.png);}";

}  // namespace

CChartView::CChartView(QWidget* parent) : QFrame(parent) {
    setMouseTracking(true);
    QPixmap background(":/images/public/Timeslider/timeslider_Background.png");
    // A pixmap that fails to load is null, and the plain dark colour is used instead.
    m_background = background.isNull() ? QBrush(QColor(38, 33, 43)) : QBrush(background);

    m_moveLeft = MakeButton(this, "m_pMoveLeftBtn", 19, 19);
    m_moveLeft->setStyleSheet("border-image: url(:/images/public/Timeslider/move-left.png);");
    m_moveRight = MakeButton(this, "m_pMoveRightBtn", 19, 19);
    m_moveRight->setStyleSheet("border-image: url(:/images/public/Timeslider/move-right.png);");
    m_zoomIn = MakeButton(this, "m_pZoomInBtn", 32, 26);
    m_zoomIn->setIcon(QIcon(":/images/public/Timeslider/zoomin.png"));
    m_zoomIn->setIconSize(QSize(32, 26));
    m_zoomIn->setStyleSheet(kZoomStyle);
    m_zoomOut = MakeButton(this, "m_pZoomOutBtn", 32, 26);
    m_zoomOut->setIcon(QIcon(":/images/public/Timeslider/zoomout.png"));
    m_zoomOut->setIconSize(QSize(32, 26));
    m_zoomOut->setStyleSheet(kZoomStyle);
    // Only move-left has a fixed place, inside the 24-pixel left margin; resizeEvent places the
    // other three from the width.
    m_moveLeft->move(3, 19);

    connect(m_zoomIn, &QPushButton::pressed, this, &CChartView::SignalZoomIn);
    connect(m_zoomOut, &QPushButton::pressed, this, &CChartView::SignalZoomOut);
    connect(m_moveRight, &QPushButton::pressed, this, &CChartView::SignalMoveRight);
    connect(m_moveLeft, &QPushButton::pressed, this, &CChartView::SignalMoveLeft);
    // Letting go of a move button ends the move.
    connect(m_moveRight, &QPushButton::released, this, &CChartView::SignalDelayRelease);
    connect(m_moveLeft, &QPushButton::released, this, &CChartView::SignalDelayRelease);

    // Measured once with the font in use at construction; paintEvent only moves this rectangle to
    // centre the cursor time on the cursor line.
    m_cursorTextRect = QFontMetrics(font()).boundingRect(QRect(), Qt::AlignLeft, "2010-07-29 00:00:00");
    showNormalLayout();
}

CChartView::~CChartView() = default;

void CChartView::setButtonsVisible(bool visible) {
    m_moveLeft->setVisible(visible);
    m_moveRight->setVisible(visible);
    m_zoomIn->setVisible(visible);
    m_zoomOut->setVisible(visible);
}

// The margins take effect at the next redraw; neither layout call redraws by itself.
void CChartView::showNormalLayout() {
    m_leftMargin = 24;
    m_rightMargin = 8;
    setButtonsVisible(false);
}

// The 100-pixel right margin leaves room for move-right and the two zoom buttons, which
// resizeEvent places past the plot.
void CChartView::showMaxLayout() {
    m_leftMargin = 24;
    m_rightMargin = 100;
    setButtonsVisible(true);
}

void CChartView::redraw() {
    // An empty size would give a null pixmap and a negative plot width.
    if (size().isEmpty()) {
        return;
    }
    m_pixmap = QPixmap(size());
    // Example: a view 500 wide in the normal layout gives a plot starting at x 24 that is 468
    // wide.
    setPlotRect(QRect(m_leftMargin, 0, width() - m_rightMargin - m_leftMargin, height()));
    QPainter painter(&m_pixmap);
    painter.setFont(font());
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), m_background);
    draw(&painter);
    painter.end();
    ++m_redrawCount;
    // Only schedules paintEvent, which copies the pixmap and draws the overlays on it.
    update();
}

// Any custom event posted to the view re-renders it from the event loop.
void CChartView::customEvent(QEvent* event) {
    Q_UNUSED(event);
    redraw();
}

// Title, cursor line and cursor time are drawn over the cached pixmap on every paint, so changing
// them needs only a repaint, not a re-render.
void CChartView::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);

    QFont title = painter.font();
    title.setPointSize(14);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QPoint(m_leftMargin, 16), m_titleText);
    painter.setFont(font());

    // For the plot from 24 to 491 above, the line is at x 257.
    const int x = plotRect().center().x();
    painter.setPen(QPen(Qt::yellow, 1));
    painter.drawLine(x, 0, x, plotHeight());

    painter.setPen(Qt::white);
    QRect r = m_cursorTextRect;
    r.moveCenter(QPoint(x, 5));
    painter.drawText(r, Qt::AlignLeft, m_cursorText);
}

void CChartView::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Example: a view 600 wide in the large layout gives r 502, zoom-out at 524 and zoom-in at
    // 559, ending at 591.
    const int r = width() + 2 - m_rightMargin;
    m_moveRight->move(r, 19);
    m_zoomOut->move(r + 3 + m_moveRight->width(), 17);
    m_zoomIn->move(m_zoomOut->x() + m_zoomOut->width() + 3, 17);
    redraw();
}
