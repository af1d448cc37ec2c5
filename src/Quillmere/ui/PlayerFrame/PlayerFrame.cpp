// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayerFrame/PlayerFrame.h"

#include <QEvent>
#include <QResizeEvent>
#include <QSlider>

// The bar starts hidden and is shown only on an Enter event. Mouse tracking lets it get cursor
// moves without a pressed button.
CPlayerFrame::CPlayerFrame(QWidget* parent) : CBasePlayFrame(parent) {
    m_pBottom = new CPlayWndBottom(this);
    m_pBottom->setMouseTracking(true);
    m_pBottom->hide();
}

void CPlayerFrame::setSliderVisible(bool visible) { m_pBottom->ui().m_pSliderPlay->setVisible(visible); }

// Enter shows the bar only when auto-show is on. Leave hides it whether or not auto-show is on,
// but not while the cursor is in the bar's extension panel. Moving onto that panel thus keeps the
// bar up. Each change emits its signal before the matching virtual hook runs.
bool CPlayerFrame::event(QEvent* event) {
    if (event->type() == QEvent::Enter) {
        if (m_bAutoShow) {
            m_pBottom->show();
            emit SignalShow();
            onBottomShown();
        }
    } else if (event->type() == QEvent::Leave) {
        if (!m_pBottom->isCursorInExtendWnd()) {
            m_pBottom->hide();
            emit SignalHide();
            onBottomHidden();
        }
    }
    return QFrame::event(event);
}

// The bar spans the width less both side borders and sits on the bottom border. For example, a
// 400×300 frame with borders 2 and 2 and the default height of 28 puts it at (2, 270), 396 by 28.
void CPlayerFrame::resizeEvent(QResizeEvent* event) {
    m_pBottom->setGeometry(m_nHorBorder, height() - m_nVerBorder - m_nBarHeight, width() - 2 * m_nHorBorder,
                           m_nBarHeight);
    QWidget::resizeEvent(event);
}
