// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forms.h"

#include <QCoreApplication>

#include "CustomTitleWidget.h"
#include "UpperWidget.h"

namespace Ui {

namespace {
// Creates a grid layout on `owner`: a QGridLayout built with a parent widget becomes that widget's
// layout. Spacing and margins default to 0, so nested containers add no gaps unless the caller
// asks for them.
QGridLayout* Grid(QWidget* owner, const char* name, int spacing = 0, QMargins margins = QMargins()) {
    auto* l = new QGridLayout(owner);
    l->setObjectName(name);
    l->setSpacing(spacing);
    l->setContentsMargins(margins);
    return l;
}

// Makes an unparented layout of type `Layout`, with the same defaults as Grid. It gets its owner
// only when it is passed to another layout's addLayout, so each one made here must be added
// somewhere.
template <class Layout>
Layout* Box(const char* name, int spacing = 0, QMargins margins = QMargins()) {
    auto* l = new Layout;
    l->setObjectName(name);
    l->setSpacing(spacing);
    l->setContentsMargins(margins);
    return l;
}

// A spacer that grows sideways and pushes its neighbours to one side of a row. VSpacer below grows
// downward from the size hint it is given.
QSpacerItem* HSpacer() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }
QSpacerItem* VSpacer(int w, int h) { return new QSpacerItem(w, h, QSizePolicy::Minimum, QSizePolicy::Expanding); }
}  // namespace

// The form is fixed at 744 by 504. With 12 on each side, the stack gets exactly 720 by 480 (744 −
// 24, 504 − 24), the fixed size of the pages it holds.
void MainWindowUI::setupUi(QWidget* form) {
    form->setObjectName("MainWindowUI");
    form->setFixedSize(744, 504);
    gridLayout_2 = Grid(form, "gridLayout_2", 0, QMargins(12, 12, 12, 12));
    m_pInstallStackedWidget = new QStackedWidget(form);
    m_pInstallStackedWidget->setObjectName("m_pInstallStackedWidget");
    m_pInstallStackedWidget->setFixedHeight(480);
    gridLayout_2->addWidget(m_pInstallStackedWidget, 0, 0);
    // The stack's 480 already fills the inner height, so this spacer in row 1 is left with no
    // room.
    verticalSpacer = VSpacer(20, 323);
    gridLayout_2->addItem(verticalSpacer, 1, 0);
    // Runs last, because it sets texts on widgets that must already exist.
    retranslateUi(form);
}

void MainWindowUI::retranslateUi(QWidget* form) {
    form->setWindowTitle(QCoreApplication::translate("MainWindowUI", "MainWindowUI"));
}

// A 720 by 480 page with three nested zero-margin grids. The 60-high title widget sits on top, and
// the spacer under it takes the rest of the height.
void UpperWidgeUI::setupUi(QWidget* form) {
    form->setObjectName("UpperWidgeUI");
    form->setFixedSize(720, 480);
    gridLayout = Grid(form, "gridLayout");
    m_pContainerWidget = new QWidget(form);
    m_pContainerWidget->setObjectName("m_pContainerWidget");
    gridLayout_4 = Grid(m_pContainerWidget, "gridLayout_4");
    m_pUpperWidget = new QWidget(m_pContainerWidget);
    m_pUpperWidget->setObjectName("m_pUpperWidget");
    gridLayout_2 = Grid(m_pUpperWidget, "gridLayout_2");
    m_pTopTitleWidget = new appinstaller::CustomTitleWidget(m_pUpperWidget);
    m_pTopTitleWidget->setObjectName("m_pTopTitleWidget");
    m_pTopTitleWidget->setFixedHeight(60);
    gridLayout_2->addWidget(m_pTopTitleWidget, 0, 0);
    verticalSpacer = VSpacer(20, 267);
    gridLayout_2->addItem(verticalSpacer, 1, 0);
    gridLayout_4->addWidget(m_pUpperWidget, 0, 0);
    gridLayout->addWidget(m_pContainerWidget, 0, 0);
    retranslateUi(form);
}

void UpperWidgeUI::retranslateUi(QWidget* form) {
    form->setWindowTitle(QCoreApplication::translate("UpperWidgeUI", "MainWindowUI"));
}

// The 720 by 480 container is split into an upper widget of 320 and a bottom widget of 160. Since
// 320 + 160 = 480 and gridLayout_4 has no spacing, the two fixed heights fill it exactly.
void InstallingUI::setupUi(QWidget* form) {
    form->setObjectName("InstallingUI");
    form->setFixedSize(720, 480);
    gridLayout = Grid(form, "gridLayout");
    m_pContainerWidget = new QWidget(form);
    m_pContainerWidget->setObjectName("m_pContainerWidget");
    m_pContainerWidget->setFixedSize(720, 480);
    gridLayout_4 = Grid(m_pContainerWidget, "gridLayout_4");

    m_pUpperWidget = new appinstaller::UpperWidget(m_pContainerWidget);
    m_pUpperWidget->setObjectName("m_pUpperWidget");
    m_pUpperWidget->setFixedHeight(320);
    gridLayout_4->addWidget(m_pUpperWidget, 0, 0);

    m_pBottomWidget = new QWidget(m_pContainerWidget);
    m_pBottomWidget->setObjectName("m_pBottomWidget");
    m_pBottomWidget->setFixedHeight(160);
    // Margins of 36 left and right leave 720 − 72 = 648, the width the progress bar widget below
    // is fixed to.
    gridLayout_3 = Grid(m_pBottomWidget, "gridLayout_3", 6, QMargins(36, 26, 36, 24));

    // The top row holds two labels of at least 160 each and a spacer that takes the remaining
    // width, so the labels stay at the left.
    verticalLayout_2 = Box<QVBoxLayout>("verticalLayout_2", 6);
    horizontalLayout = Box<QHBoxLayout>("horizontalLayout");
    m_pInstallingLabel = new QLabel(m_pBottomWidget);
    m_pInstallingLabel->setObjectName("m_pInstallingLabel");
    m_pInstallingLabel->setFixedHeight(24);
    m_pInstallingLabel->setMinimumWidth(160);
    horizontalLayout->addWidget(m_pInstallingLabel);
    m_pInstallProgressLabel = new QLabel(m_pBottomWidget);
    m_pInstallProgressLabel->setObjectName("m_pInstallProgressLabel");
    m_pInstallProgressLabel->setFixedHeight(24);
    m_pInstallProgressLabel->setMinimumWidth(160);
    horizontalLayout->addWidget(m_pInstallProgressLabel);
    horizontalSpacer = HSpacer();
    horizontalLayout->addItem(horizontalSpacer);
    verticalLayout_2->addLayout(horizontalLayout);

    // A 648 by 16 bar with 3 on each side, leaving 642 by 10 inside. The frame sits at the left of
    // that area and the expanding spacer fills what the frame does not use.
    m_pWidgetProcessBar = new QWidget(m_pBottomWidget);
    m_pWidgetProcessBar->setObjectName("m_pWidgetProcessBar");
    m_pWidgetProcessBar->setFixedSize(648, 16);
    horizontalLayout_3 = new QHBoxLayout(m_pWidgetProcessBar);
    horizontalLayout_3->setObjectName("horizontalLayout_3");
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(3, 3, 3, 3);
    frame = new QFrame(m_pWidgetProcessBar);
    frame->setObjectName("frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    horizontalLayout_3->addWidget(frame);
    horizontalSpacer_2 = HSpacer();
    horizontalLayout_3->addItem(horizontalSpacer_2);
    verticalLayout_2->addWidget(m_pWidgetProcessBar);
    gridLayout_3->addLayout(verticalLayout_2, 0, 0);

    // The spacer on the left pushes the cancel button to the right edge. The vertical spacer above
    // it keeps the button at the bottom of its column.
    horizontalLayout_2 = Box<QHBoxLayout>("horizontalLayout_2", 6);
    horizontalSpacer_3 = HSpacer();
    horizontalLayout_2->addItem(horizontalSpacer_3);
    verticalLayout = Box<QVBoxLayout>("verticalLayout", 6);
    verticalSpacer = VSpacer(20, 40);
    verticalLayout->addItem(verticalSpacer);
    m_pCancelBtn = new Tavick::CSecondCommandButton(m_pBottomWidget);
    m_pCancelBtn->setObjectName("m_pCancelBtn");
    m_pCancelBtn->setFixedSize(88, 32);
    verticalLayout->addWidget(m_pCancelBtn);
    horizontalLayout_2->addLayout(verticalLayout);
    gridLayout_3->addLayout(horizontalLayout_2, 1, 0);

    gridLayout_4->addWidget(m_pBottomWidget, 1, 0);
    gridLayout->addWidget(m_pContainerWidget, 0, 0);
    retranslateUi(form);
}

// Both labels start empty. The button's text comes from the loaded translation under the context
// "InstallingUI"; with none loaded, Qt shows the source string as it stands.
void InstallingUI::retranslateUi(QWidget* form) {
    form->setWindowTitle(QCoreApplication::translate("InstallingUI", "MainWindowUI"));
    m_pInstallingLabel->setText(QString());
    m_pInstallProgressLabel->setText(QString());
    m_pCancelBtn->setText(QCoreApplication::translate("InstallingUI", "UndoMerge"));
}

// Laid out like the installing page: a 320-high upper widget and a 160-high bottom widget. Here
// the bottom grid has three rows: outcome, kept folders and button.
void UnInstallCompletedUI::setupUi(QWidget* form) {
    form->setObjectName("UnInstallCompletedUI");
    form->setFixedSize(720, 480);
    gridLayout_2 = Grid(form, "gridLayout_2");
    m_pContainerWidget = new QWidget(form);
    m_pContainerWidget->setObjectName("m_pContainerWidget");
    gridLayout = Grid(m_pContainerWidget, "gridLayout");

    m_pUpperWidget = new appinstaller::UpperWidget(m_pContainerWidget);
    m_pUpperWidget->setObjectName("m_pUpperWidget");
    m_pUpperWidget->setFixedHeight(320);
    gridLayout->addWidget(m_pUpperWidget, 0, 0);

    m_pBottomWidget = new QWidget(m_pContainerWidget);
    m_pBottomWidget->setObjectName("m_pBottomWidget");
    m_pBottomWidget->setFixedHeight(160);
    // (Room for two lines of the folders kept below the outcome.)
    gridLayout_3 = Grid(m_pBottomWidget, "gridLayout_3", 6, QMargins(36, 16, 36, 20));

    // Two expanding spacers, one on each side, centre the icon button and the outcome label in the
    // row.
    horizontalLayout_6 = Box<QHBoxLayout>("horizontalLayout_6", 6);
    horizontalSpacer = HSpacer();
    horizontalLayout_6->addItem(horizontalSpacer);
    horizontalLayout_3 = Box<QHBoxLayout>("horizontalLayout_3", 6);
    m_pIconToolBtn = new QPushButton(m_pBottomWidget);
    m_pIconToolBtn->setObjectName("m_pIconToolBtn");
    m_pIconToolBtn->setFixedSize(32, 32);
    m_pIconToolBtn->setIconSize(QSize(32, 32));
    horizontalLayout_3->addWidget(m_pIconToolBtn);
    m_pInstallInfoLabel = new QLabel(m_pBottomWidget);
    m_pInstallInfoLabel->setObjectName("m_pInstallInfoLabel");
    horizontalLayout_3->addWidget(m_pInstallInfoLabel);
    horizontalLayout_6->addLayout(horizontalLayout_3);
    horizontalSpacer_2 = HSpacer();
    horizontalLayout_6->addItem(horizontalSpacer_2);
    gridLayout_3->addLayout(horizontalLayout_6, 0, 0);

    // Hidden until there is something to show, and placed in row 1 between the outcome and the
    // button. Plain text keeps folder names containing characters such as '<' from being read as
    // rich text.
    m_pLeftoverLabel = new QLabel(m_pBottomWidget);
    m_pLeftoverLabel->setObjectName("m_pLeftoverLabel");
    m_pLeftoverLabel->setAlignment(Qt::AlignCenter);
    m_pLeftoverLabel->setTextFormat(Qt::PlainText);
    m_pLeftoverLabel->hide();
    gridLayout_3->addWidget(m_pLeftoverLabel, 1, 0);

    horizontalLayout = Box<QHBoxLayout>("horizontalLayout", 6);
    horizontalSpacer_3 = HSpacer();
    horizontalLayout->addItem(horizontalSpacer_3);
    verticalLayout = Box<QVBoxLayout>("verticalLayout", 6);
    verticalSpacer = VSpacer(20, 40);
    verticalLayout->addItem(verticalSpacer);
    // Only a minimum size is set, unlike the fixed cancel button, so a longer translated text can
    // widen the button.
    m_pCompletedBtn = new Tavick::CCommandButton(m_pBottomWidget);
    m_pCompletedBtn->setObjectName("m_pCompletedBtn");
    m_pCompletedBtn->setMinimumSize(88, 32);
    verticalLayout->addWidget(m_pCompletedBtn);
    horizontalLayout->addLayout(verticalLayout);
    gridLayout_3->addLayout(horizontalLayout, 2, 0);

    gridLayout->addWidget(m_pBottomWidget, 1, 0);
    gridLayout_2->addWidget(m_pContainerWidget, 0, 0);
    retranslateUi(form);
}

void UnInstallCompletedUI::retranslateUi(QWidget* form) {
    form->setWindowTitle(QCoreApplication::translate("UnInstallCompletedUI", "MainWindowUI"));
    // The icon button shows an icon and no text, so its text is emptied here.
    m_pIconToolBtn->setText(QString());
    m_pInstallInfoLabel->setText(QCoreApplication::translate("UnInstallCompletedUI", "Uninstalled"));
    m_pCompletedBtn->setText(QCoreApplication::translate("UnInstallCompletedUI", "Completed"));
}

}  // namespace Ui
