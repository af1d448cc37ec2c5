// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayerFrame/PlayWndBottom.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/FormParts.h"
#include "common/InterfaceHelpers.h"

namespace Ui {

namespace {

// A borderless row frame of the extension panel: its buttons packed to the
// left (spacing 1) before an expanding spacer; `trim` adjusts the default
// margins.
template <class Trim>
QHBoxLayout* PanelRow(QFrame* frame, const char* name, Trim trim) {
    frame->setStyleSheet(QStringLiteral("QFrame\n{\nborder:none;\n}"));
    auto* row = Named(new QHBoxLayout(frame), name);
    row->setSpacing(1);
    QMargins m = row->contentsMargins();
    trim(m);
    row->setContentsMargins(m);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}

}  // namespace

void CUiPlayerWndBottom::setupUi(QFrame* form) {
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("CUiPlayerWndBottom"));
    form->resize(503, 145);
    form->setAutoFillBackground(false);
    form->setStyleSheet(
        QStringLiteral("QWidget#CUiPlayerWndBottom\n{border: 1px solid black; background-color: rgb(77,82 ,86);}"));
    // PaintOpaquely is shared helper code; the note on this line gives the reason for calling it.
    PaintOpaquely(form);  // laid over the picture, which need not paint it with each frame

    gridLayout = new QGridLayout(form);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(0, 0, 0, 0);

    m_pFrameToolBtns = new QFrame(form);
    m_pFrameToolBtns->setObjectName(QStringLiteral("m_pFrameToolBtns"));
    m_pFrameToolBtns->setMinimumSize(0, 30);
    // A fixed 30-pixel bar: the minimum and maximum heights are equal.
    m_pFrameToolBtns->setMaximumSize(16777215, 30);
    m_pFrameToolBtns->setStyleSheet(QString::fromUtf8(
        "QFrame#m_pFrameToolBtns\n{\nborder-image: url(:/images/MainView/bottom_background.png);\nborder:none;\n"
        "background-color: #333333;\n}\n"));
    m_pFrameToolBtns->setFrameShape(QFrame::StyledPanel);
    m_pFrameToolBtns->setFrameShadow(QFrame::Raised);

    auto* toolColumn = new QVBoxLayout(m_pFrameToolBtns);
    toolColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    toolColumn->setSpacing(0);
    // Only the right margin keeps the layout default; the left, top and bottom margins are set
    // explicitly.
    const int defaultRight = toolColumn->contentsMargins().right();
    toolColumn->setContentsMargins(9, 2, defaultRight, 2);

    m_pSliderPlay = new QSlider(m_pFrameToolBtns);
    m_pSliderPlay->setObjectName(QStringLiteral("m_pSliderPlay"));
    m_pSliderPlay->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pSliderPlay->setMaximumHeight(10);
    m_pSliderPlay->setOrientation(Qt::Horizontal);
    toolColumn->addWidget(m_pSliderPlay);

    hlayoutToolBtns = new QHBoxLayout();
    hlayoutToolBtns->setObjectName(QStringLiteral("hlayoutToolBtns"));
    hlayoutToolBtns->setSpacing(2);
    // A wide preferred spacer that pushes the extend button to the right edge. updateLayout takes
    // it out and puts it back between the left and right button groups.
    toolRowStretch = new QSpacerItem(3000, 11, QSizePolicy::Preferred, QSizePolicy::Minimum);
    hlayoutToolBtns->addItem(toolRowStretch);
    m_pBtnExtend = new QToolButton(m_pFrameToolBtns);
    m_pBtnExtend->setObjectName(QStringLiteral("m_pBtnExtend"));
    m_pBtnExtend->setFixedWidth(10);
    m_pBtnExtend->setStyleSheet(QStringLiteral("border-image: url(:/images/MainView/ButtonIcon/cycle_ctrl.png);"));
    hlayoutToolBtns->addWidget(m_pBtnExtend);
    toolColumn->addLayout(hlayoutToolBtns);
    gridLayout->addWidget(m_pFrameToolBtns, 0, 0, 1, 1);

    m_pFrameExtend = new QFrame(form);
    m_pFrameExtend->setObjectName(QStringLiteral("m_pFrameExtend"));
    // The panel width is capped at 300, whatever updateLayout computes for the popup.
    m_pFrameExtend->setMaximumSize(300, 16000000);
    m_pFrameExtend->setStyleSheet(QStringLiteral("QFrame\n{\nbackground:black;\nborder:2px solid gray;\n}"));
    m_pFrameExtend->setFrameShape(QFrame::StyledPanel);
    m_pFrameExtend->setFrameShadow(QFrame::Raised);
    auto* extendColumn = new QVBoxLayout(m_pFrameExtend);
    extendColumn->setObjectName(QStringLiteral("verticalLayout"));
    extendColumn->setSpacing(0);
    extendColumn->setContentsMargins(0, 0, 0, 0);

    m_pFrameExtendTop = Named(new QFrame(m_pFrameExtend), "m_pFrameExtendTop");
    // The top row holds right-group overflow; the bottom row holds left-group overflow (see
    // updateLayout).
    hlayoutExtendTop = PanelRow(m_pFrameExtendTop, "hlayoutExtendTop", [](QMargins& m) { m.setBottom(2); });
    extendColumn->addWidget(m_pFrameExtendTop);
    m_pFrameExtendBottom = Named(new QFrame(m_pFrameExtend), "m_pFrameExtendBottom");
    hlayoutExtendBottom = PanelRow(m_pFrameExtendBottom, "hlayoutExtendBottom", [](QMargins& m) { m.setTop(0); });
    extendColumn->addWidget(m_pFrameExtendBottom);
    gridLayout->addWidget(m_pFrameExtend, 1, 0, 1, 1);

    retranslateUi(form);
}

void CUiPlayerWndBottom::retranslateUi(QFrame* form) {
    form->setWindowTitle(QApplication::translate("CUiPlayerWndBottom", "Form", nullptr));
    // The button shows only its border-image, so its text is kept empty.
    m_pBtnExtend->setText(QString());
}

}  // namespace Ui

CPlayWndBottom::CPlayWndBottom(QWidget* parent) : QFrame(parent) {
    m_ui.setupUi(this);
    // The extension panel moves out of the grid into its own frameless, always-on-top window, so
    // it can open outside the bar's bounds.
    m_pExtendWnd = new QFrame(this, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_ui.gridLayout->removeWidget(m_ui.m_pFrameExtend);
    m_ui.m_pFrameExtend->setParent(m_pExtendWnd);
    m_ui.m_pFrameExtend->move(0, 0);
    m_ui.m_pFrameExtend->show();
    // The event filter hides the popup on focus loss or when the cursor leaves it.
    m_pExtendWnd->installEventFilter(this);
    m_pExtendWnd->setMouseTracking(true);
    m_ui.m_pFrameToolBtns->setMouseTracking(true);
    // The playback slider is never shown by this class.
    m_ui.m_pSliderPlay->hide();
    connect(m_ui.m_pBtnExtend, &QToolButton::clicked, this, &CPlayWndBottom::ShowExtendWnd);
}

CPlayWndBottom::~CPlayWndBottom() = default;

void CPlayWndBottom::setToolButtons(const QList<QWidget*>& left, const QList<QWidget*>& right) {
    // Hides and forgets every widget of the previous set before storing the new one.
    for (int i = 0; i < kGroupSize; ++i) {
        if (m_leftGroup[i]) m_leftGroup[i]->hide();
        if (m_rightGroup[i]) m_rightGroup[i]->hide();
        m_leftGroup[i] = nullptr;
        m_rightGroup[i] = nullptr;
    }
    // At most kGroupSize widgets per group are kept; extra ones are dropped. Null entries are
    // stored and leave gaps.
    for (int i = 0; i < left.size() && i < kGroupSize; ++i) {
        m_leftGroup[i] = left[i];
        if (left[i]) left[i]->show();
    }
    for (int i = 0; i < right.size() && i < kGroupSize; ++i) {
        m_rightGroup[i] = right[i];
        if (right[i]) right[i]->show();
    }
}

int CPlayWndBottom::setToolButtons(const QList<QWidget*>& left, const QList<QWidget*>& right, int) {
    setToolButtons(left, right);
    // The third argument is ignored. The return value is the size of the list passed in, even when
    // that is larger than kGroupSize.
    return right.size();
}

namespace {
int GroupCount(QWidget* const* group, int size) {
    // This is the last non-null index plus one, not the number of non-null slots. Example: {a,
    // null, b, null} gives 3.
    int count = 0;
    for (int i = 0; i < size; ++i)
        if (group[i]) count = i + 1;
    return count;
}
}  // namespace

void CPlayWndBottom::updateLayout() {
    Ui::CUiPlayerWndBottom& ui = m_ui;
    // The extend button stays hidden unless some button overflows below.
    ui.m_pBtnExtend->hide();
    ui.m_pFrameExtendTop->setMaximumWidth(100000);
    const int L = GroupCount(m_leftGroup, kGroupSize);
    const int R = GroupCount(m_rightGroup, kGroupSize);

    // Take every placed widget out of the three rows; they are appended
    // again in their new order below.
    QHBoxLayout* rows[3] = {ui.hlayoutToolBtns, ui.hlayoutExtendTop, ui.hlayoutExtendBottom};
    for (QHBoxLayout* row : rows) {
        for (int i = 0; i < kGroupSize; ++i) {
            if (m_leftGroup[i]) row->removeWidget(m_leftGroup[i]);
            if (m_rightGroup[i]) row->removeWidget(m_rightGroup[i]);
        }
    }
    ui.hlayoutToolBtns->removeWidget(ui.m_pBtnExtend);
    // The stretch is taken out so that the left group is appended ahead of it. It is put back
    // after the left group, which pushes the right group to the right edge.
    ui.hlayoutToolBtns->removeItem(ui.toolRowStretch);
    ui.hlayoutToolBtns->setSpacing(10);

    // Each placed widget costs its width plus 1 against this budget.
    const int available = width() - 18;
    auto place = [&](QHBoxLayout* row, QWidget* w) {
        row->addWidget(w);
        w->show();
    };
    auto placeBeforeSpacer = [&](QHBoxLayout* row, QWidget* w) {
        row->insertWidget(row->count() - 1, w);
        w->show();
    };

    // result encodes the first widget that overflows: -1 means none, 0–99 is a left-group index,
    // and 100 + j is right-group index j.
    int result = -1;
    int w = 0;
    for (int i = 0; i < L; ++i) {
        QWidget* widget = m_leftGroup[i];
        if (!widget) continue;
        const int n = w + widget->width() + 1;
        // Left widgets must leave room (strict <), while right widgets below may fill the budget
        // exactly (<=).
        if (n < available) {
            place(ui.hlayoutToolBtns, widget);
            w = n;
            continue;
        }
        result = i;
        // If the extend button would not fit after the widgets already placed, the last placed one
        // overflows too. Example: a width of 218 gives a budget of 200; left widths of 60 fill 61,
        // 122 and 183, and the fourth gives 244, so result is 3. With a 10-wide button, 193 fits
        // and widget 2 stays.
        if (i > 0 && w + ui.m_pBtnExtend->width() > available) {
            result = i - 1;
            if (m_leftGroup[i - 1]) ui.hlayoutToolBtns->removeWidget(m_leftGroup[i - 1]);
        }
        break;
    }
    ui.hlayoutToolBtns->addItem(ui.toolRowStretch);
    // The right group is only tried when every left widget fit.
    if (result < 0) {
        for (int j = 0; j < R; ++j) {
            QWidget* widget = m_rightGroup[j];
            if (!widget) continue;
            const int n = w + widget->width() + 1;
            if (n <= available) {
                place(ui.hlayoutToolBtns, widget);
                w = n;
                continue;
            }
            result = 100 + j;
            if (j > 0 && w + ui.m_pBtnExtend->width() + 1 > available) {
                result = 100 + j - 1;
                if (m_rightGroup[j - 1]) ui.hlayoutToolBtns->removeWidget(m_rightGroup[j - 1]);
            }
            break;
        }
    }
    if (result >= 0) {
        ui.hlayoutToolBtns->addWidget(ui.m_pBtnExtend);
        ui.m_pBtnExtend->show();
    }
    setMinimumHeight(28);
    m_nLastOverflow = result;
    // With nothing overflowing, the popup keeps its previous size and contents.
    if (result < 0) return;

    int bottomWidth = 18;
    int topWidth = 18;
    if (result < 100) {
        // When the left group overflows, its overflow goes to the bottom row and the whole right
        // group goes to the top row.
        ui.m_pFrameExtendBottom->show();
        for (int i = result; i < L; ++i) {
            if (!m_leftGroup[i]) continue;
            placeBeforeSpacer(ui.hlayoutExtendBottom, m_leftGroup[i]);
            // Both row widths start at 18 and grow by each widget's minimum width plus 1.
            bottomWidth += m_leftGroup[i]->minimumWidth() + 1;
        }
        for (int j = 0; j < R; ++j) {
            if (!m_rightGroup[j]) continue;
            placeBeforeSpacer(ui.hlayoutExtendTop, m_rightGroup[j]);
            topWidth += m_rightGroup[j]->minimumWidth() + 1;
        }
    } else {
        // When only the right group overflows, the popup has a single row.
        ui.m_pFrameExtendBottom->hide();
        for (int j = result - 100; j < R; ++j) {
            if (!m_rightGroup[j]) continue;
            placeBeforeSpacer(ui.hlayoutExtendTop, m_rightGroup[j]);
            topWidth += m_rightGroup[j]->minimumWidth() + 1;
        }
    }
    m_nExtendWidth = qMax(topWidth, bottomWidth);
    ui.hlayoutExtendTop->setContentsMargins(9, 1, 9, 1);
    // A bottom width of 19 or more means at least one widget went into the bottom row. That gives
    // a two-row panel 57 high; otherwise it is 31 high.
    if (bottomWidth >= 19) ui.hlayoutExtendBottom->setContentsMargins(9, 1, 9, 1);
    const int panelHeight = bottomWidth >= 19 ? 57 : 31;
    ui.m_pFrameExtend->resize(m_nExtendWidth, panelHeight);
    m_pExtendWnd->resize(m_nExtendWidth, panelHeight);
}

bool CPlayWndBottom::isCursorInExtendWnd() const {
    // An inactive popup never counts as containing the cursor.
    if (!m_pExtendWnd->isActiveWindow()) return false;
    return m_pExtendWnd->rect().contains(m_pExtendWnd->mapFromGlobal(QCursor::pos()));
}

void CPlayWndBottom::ShowExtendWnd() {
    // Focus lets the FocusOut case in eventFilter hide the popup when the user clicks elsewhere.
    m_pExtendWnd->setFocus();
    const QRect button(m_ui.m_pBtnExtend->mapTo(this, QPoint(0, 0)), m_ui.m_pBtnExtend->size());
    // The popup's right edge is aligned with the button's right edge, and its top with the
    // button's bottom.
    const QPoint wanted = mapToGlobal(QPoint(button.right() - m_pExtendWnd->width(), button.bottom()));
    const QRect fitted = FitRectToScreen(QRect(wanted, m_pExtendWnd->size()), this);
    if (fitted.topLeft() == wanted) m_pExtendWnd->move(wanted);
    else m_pExtendWnd->move(fitted.topLeft() - QPoint(0, height()));
    m_pExtendWnd->show();
}

bool CPlayWndBottom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pExtendWnd) {
        switch (event->type()) {
        // FocusOut is consumed here; other events go on to the base filter.
        case QEvent::FocusOut: m_pExtendWnd->hide(); return true;
        case QEvent::Enter: m_nCursorInExtend = 1; break;
        case QEvent::Leave:
            m_nCursorInExtend = 0;
            m_pExtendWnd->hide();
            // Leaving the popup also hides the bar itself unless the cursor is back over the bar.
            if (!rect().contains(mapFromGlobal(QCursor::pos()))) hide();
            break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CPlayWndBottom::resizeEvent(QResizeEvent* event) {
    // Height-only changes do not affect how the buttons fit, so they skip the relayout.
    if (event->size().width() != event->oldSize().width()) updateLayout();
    QWidget::resizeEvent(event);
}

void CPlayWndBottom::hideEvent(QHideEvent* event) {
    // The popup is a separate top-level window, so it does not hide along with the bar and must be
    // hidden here.
    m_pExtendWnd->hide();
    QFrame::hideEvent(event);
}
