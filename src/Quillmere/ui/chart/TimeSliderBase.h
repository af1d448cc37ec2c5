// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frame both time sliders are built on: it owns the slider's core and
// offers the calls and slots that only pass on to it (playback time, zoom
// level, steps and the window's limits). Rows, records, clicks and signals
// stay with each slider.
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QString>
#include <QTimer>
#include <ctime>

#include "chart/TimeSliderCore.h"

class CTimeSliderBase : public QFrame {
    Q_OBJECT
public:
    void setCurrentTime(time_t t);
    void setCurrentTime(const QDateTime& t);
    void setMoving(bool moving) { m_core.setMoving(moving); }
    bool isMoving() const { return m_core.isMoving(); }

    // Zoom level (tick and visible span from the slider's level table).
    void applyLevel(int level);
    void setSpan(double span);
    int level() const { return m_core.level(); }

    int lowerLimit() const { return m_core.lowerLimit(); }
    int upperLimit() const { return m_core.upperLimit(); }
    QDateTime baseTime() const { return m_core.baseTime(); }
    QDateTime windowStart() const { return m_core.windowStart(); }
    QDateTime windowEnd() const { return m_core.windowEnd(); }

public slots:
    void OnSlotZoomIn();
    void OnSlotZoomOut();
    void MoveRight();
    void MoveLeft();
    void OnSlotReleaseMove();

protected:
    CTimeSliderBase(QWidget* parent, const CTimeSliderCore::Levels& levels);

    // Puts the slider's chart view (CChartView or CMultiChartView) in the
    // frame and hands it to the core: its buttons and drags move and zoom
    // the axis, the core's timer redraws through `redraw`, and this frame
    // sees its events; x spans the first eight hours, y 0..160 upward.
    template <typename View, typename Slider>
    void attachView(View* view, void (Slider::*redraw)()) {
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        grid->addWidget(view, 0, 0);
        view->installEventFilter(this);
        m_core.setView(view, view, [view](const QString& text) { view->setCursorText(text); });
        connect(view, &View::SignalMoveLeft, this, &CTimeSliderBase::MoveLeft);
        connect(view, &View::SignalMoveRight, this, &CTimeSliderBase::MoveRight);
        connect(view, &View::SignalDelayRelease, this, &CTimeSliderBase::OnSlotReleaseMove);
        connect(view, &View::SignalZoomOut, this, &CTimeSliderBase::OnSlotZoomOut);
        connect(view, &View::SignalZoomIn, this, &CTimeSliderBase::OnSlotZoomIn);
        connect(m_core.updateTimer(), &QTimer::timeout, static_cast<Slider*>(this), redraw);
        view->xAxis().setRange(0, 28800);
        view->yAxis().setReversed(false);
        view->yAxis().setRange(0, 160);
    }

    CTimeSliderCore m_core;
};
