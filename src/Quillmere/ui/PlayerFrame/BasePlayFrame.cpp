// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayerFrame/BasePlayFrame.h"

CBasePlayFrame::CBasePlayFrame(QWidget* parent) : QFrame(parent) {
    // The picture is drawn into this inner frame, which is set in from the outer frame's edge by
    // m_nHorBorder and m_nVerBorder.
    m_pVideoWnd = new QFrame(this);
    m_pVideoWnd->setFocusPolicy(Qt::StrongFocus);
    // Right-clicks emit customContextMenuRequested instead of showing a default menu.
    m_pVideoWnd->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pVideoWnd->move(m_nHorBorder, m_nVerBorder);
}

void CBasePlayFrame::setSelected(int state) {
    // The selector names this frame only, so child widgets keep their own styles.
    const QString selector = QStringLiteral("QFrame#") + objectName();
    if (state == 1)
        setStyleSheet(selector + QStringLiteral("{border: 1px solid red; background-color: rgb(77,82 ,86);}"));
    else
        setStyleSheet(selector + QStringLiteral("{border: 1px solid black; background-color: rgb(77,82 ,86);}"));
    // Any nonzero state counts as selected, but only state 1 draws the red border.
    m_bSelected = state != 0;
}

// Returns the inner frame as a QWidget pointer, not a native window handle.
void* CBasePlayFrame::videoWinId() const { return static_cast<QWidget*>(m_pVideoWnd); }
