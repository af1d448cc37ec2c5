// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmPage/CustomPlayerFrame.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "AlarmPage/AlarmViewParts.h"

// The page's icons live in this static library's resources; they are
// registered before the first form uses them.
static void InitAlarmPageResources() { Q_INIT_RESOURCE(alarmpage); }

// The function-local static is initialised on the first call only, so InitAlarmPageResources runs
// once however many forms call this; C++ makes that first initialisation thread-safe, and the
// comma expression only gives the static a value.
void EnsureAlarmPageResources() {
    static const bool done = (InitAlarmPageResources(), true);
    Q_UNUSED(done);
}

namespace Ui {

namespace {

// The one constant description of the "no video" sign; setupUi passes it to AddEmptySign as it
// stands.
constexpr EmptySign kNoVideo{"gridLayout_2",
                             "m_pNoVideoContainerWidget",
                             "gridLayout_5",
                             "m_pDefaultVideoBtn",
                             60,
                             ":/Quillmere/Images/Alarm/default_video_disable_d.svg",
                             "m_pNoVideoLabel",
                             QSize(20, 132),
                             QSize(197, 20),
                             QSize(196, 20),
                             QSize(20, 131)};

}  // namespace

void CCustomPlayerFrameUI::setupUi(QFrame* form) {
    // Must come before AddEmptySign, whose icon is a ":/" resource path that resolves only once
    // the resources are registered.
    EnsureAlarmPageResources();
    // A name the caller already gave the frame is kept.
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("CCustomPlayerFrameUI"));
    form->resize(499, 375);
    form->setAutoFillBackground(true);
    QGridLayout* frameGrid = TightGrid(form, "gridLayout");
    auto* area = new QWidget(form);
    area->setObjectName(QStringLiteral("m_pContainerWidget"));
    // AddEmptySign returns the label and writes the container through the pointer, so both fields
    // are set here before retranslateUi uses the label.
    m_pNoVideoLabel = AddEmptySign(area, kNoVideo, &m_pNoVideoContainerWidget);
    frameGrid->addWidget(area, 0, 0, 1, 1);
    retranslateUi(form);
}

// Needs setupUi to have run, since it writes to m_pNoVideoLabel; it can be called again to refresh
// the texts for the current translator.
void CCustomPlayerFrameUI::retranslateUi(QFrame* form) {
    form->setWindowTitle(QApplication::translate("CCustomPlayerFrameUI", "Form", nullptr));
    m_pNoVideoLabel->setText(QApplication::translate("CCustomPlayerFrameUI", "NoVideo", nullptr));
}

void CUiPlayerWndCustomBottom::setupUi(QFrame* form) {
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("CUiPlayerWndCustomBottom"));
    form->resize(503, 62);
    form->setAutoFillBackground(true);
    QGridLayout* stripGrid = MakeGrid(form, "gridLayout_2");
    auto* extend = new QFrame(form);
    extend->setObjectName(QStringLiteral("m_pFrameExtend"));
    extend->setFrameShape(QFrame::StyledPanel);
    extend->setFrameShadow(QFrame::Raised);
    extend->setMouseTracking(true);
    QGridLayout* controls = MakeGrid(extend, "gridLayout");
    m_pPlayBtn = new QPushButton(extend);
    m_pPlayBtn->setObjectName(QStringLiteral("m_pPlayBtn"));
    m_pPlayBtn->setFixedSize(24, 24);
    controls->addWidget(m_pPlayBtn, 0, 0, 1, 1);
    // The "/" between the times gets the object name "label", which is how retranslateUi finds it,
    // since the struct keeps no pointer to it.
    controls->addLayout(MakePlayTimes(extend, "horizontalLayout", "label", &m_pProcessTime, &m_pEndTime), 0, 1, 1, 1);
    m_pPlaySlider = new QSlider(extend);
    m_pPlaySlider->setObjectName(QStringLiteral("m_pPlaySlider"));
    m_pPlaySlider->setOrientation(Qt::Horizontal);
    controls->addWidget(m_pPlaySlider, 0, 2, 1, 1);
    stripGrid->addWidget(extend, 0, 0, 1, 1);
    retranslateUi(form);
}

void CUiPlayerWndCustomBottom::retranslateUi(QFrame* form) {
    form->setWindowTitle(QApplication::translate("CUiPlayerWndCustomBottom", "Form", nullptr));
    m_pPlayBtn->setText(QApplication::translate("CUiPlayerWndCustomBottom", "Play", nullptr));
    m_pProcessTime->setText(QApplication::translate("CUiPlayerWndCustomBottom", "00:02:00", nullptr));
    // If no child has that name, the separator's text is left as it is.
    if (auto* separator = form->findChild<QLabel*>(QStringLiteral("label")))
        separator->setText(QApplication::translate("CUiPlayerWndCustomBottom", "/", nullptr));
    m_pEndTime->setText(QApplication::translate("CUiPlayerWndCustomBottom", "00:04:00", nullptr));
}

}  // namespace Ui

CCustomPlayerFrame::CCustomPlayerFrame(QWidget* parent) : CBasePlayFrame(parent) { m_ui.setupUi(this); }

// Enter shows the bar only while auto-show is on, but Leave always signals hide, so a bar shown
// before auto-show was turned off still goes away; every event is then handed to QFrame::event,
// whose result is returned.
bool CCustomPlayerFrame::event(QEvent* event) {
    if (event->type() == QEvent::Enter) {
        if (m_bAutoShow) {
            emit SignalShow();
            onBottomShown();
        }
    } else if (event->type() == QEvent::Leave) {
        emit SignalHide();
        onBottomHidden();
    }
    return QFrame::event(event);
}

CCustomPlayWndBottom::CCustomPlayWndBottom(QWidget* parent) : QFrame(parent) { m_ui.setupUi(this); }
