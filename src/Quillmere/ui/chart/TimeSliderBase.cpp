// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/TimeSliderBase.h"

#include "ziraz/dialogs.h"

// The core gets this frame as its owner and the slider's level table. Its view and series are
// supplied later, through attachView and the subclass's setSeries.
CTimeSliderBase::CTimeSliderBase(QWidget* parent, const CTimeSliderCore::Levels& levels)
    : QFrame(parent), m_core(this, levels) {
    // Clicked and dragged to move in time: notices keep off it.
    ziraz::MarkAsControl(this);
}

void CTimeSliderBase::setCurrentTime(time_t t) { m_core.setCurrentTime(t); }

void CTimeSliderBase::setCurrentTime(const QDateTime& t) { m_core.setCurrentTime(t); }

void CTimeSliderBase::applyLevel(int level) { m_core.applyLevel(level); }

void CTimeSliderBase::setSpan(double s) { m_core.setSpan(s); }

// Zoom and step slots: each moves one level or one tick within the core's bounds.
void CTimeSliderBase::OnSlotZoomIn() { m_core.zoomIn(); }

void CTimeSliderBase::OnSlotZoomOut() { m_core.zoomOut(); }

void CTimeSliderBase::MoveRight() { m_core.moveRight(); }

void CTimeSliderBase::MoveLeft() { m_core.moveLeft(); }

void CTimeSliderBase::OnSlotReleaseMove() { m_core.releaseMove(); }
