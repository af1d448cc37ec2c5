// SPDX-License-Identifier: GPL-3.0-or-later
#include "Quillmere/TitleBar.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>

#include "Quillmere/AboutDialog.h"
#include "ziraz/controls.h"
#include "ziraz/dialogs.h"
#include "ziraz/sharetools.h"

// The images of the bar live in this library's resources; a static library
// has to register them itself.
static void InitTitleBarResources() { Q_INIT_RESOURCE(Quillmere); }

namespace {
// Button images follow the object names: "TitleBar_restore" while the window
// is normal (the button maximises), "TitleBar_max" while it is maximised.
const char kTitleBarStyle[] =
    "QToolButton { border: none; background: transparent; }"
    "QToolButton#aboutBtn { image: url(:/Quillmere/Images/Title/title_about.svg); }"
    "QToolButton#minBtn { image: url(:/Quillmere/Images/Title/title_min.svg); }"
    "QToolButton#TitleBar_restore { image: url(:/Quillmere/Images/Title/title_max.svg); }"
    "QToolButton#TitleBar_max { image: url(:/Quillmere/Images/Title/title_restore.svg); }"
    "QToolButton#closeBtn { image: url(:/Quillmere/Images/Title/title_close.svg); }"
    "QToolButton#iconBtn { image: url(:/Quillmere/Images/Title/logo_256.png); }";

// Same report as in Quillmere.cpp, naming TitleBar::initConnect.
void ReportConnectFailure(int line) {
    ShareTools::debugMessage(
        QString("connect failure! %1:%2 in TitleBar::initConnect").arg(QString::fromLatin1(__FILE__)).arg(line));
}
}  // namespace

void TitleBar::Form::setupUi(QFrame* widget) {
    // A name set before setupUi is kept, so the default "TitleBar" applies only to an unnamed bar.
    if (widget->objectName().isEmpty()) widget->setObjectName("TitleBar");
    widget->resize(738, 58);
    auto* grid = new QGridLayout(widget);
    grid->setObjectName("gridLayout");
    grid->setSpacing(6);
    // Keeps the style's default margins on three sides and sets only the right one to 18.
    int left = 0, top = 0, right = 0, bottom = 0;
    grid->getContentsMargins(&left, &top, &right, &bottom);
    grid->setContentsMargins(left, top, 18, bottom);

    auto* titleRow = new QHBoxLayout();
    titleRow->setObjectName("horizontalLayout_2");
    titleRow->setSpacing(6);
    auto* iconBtn = new ziraz::ToolButton(widget);
    iconBtn->setObjectName("iconBtn");
    iconBtn->setFixedSize(24, 24);
    titleRow->addWidget(iconBtn);
    titleLabel = new ziraz::Label(widget);
    titleLabel->setObjectName("titleLabel");
    titleRow->addWidget(titleLabel);
    grid->addLayout(titleRow, 0, 0, 1, 1);

    // The expanding spacer in column 1 pushes the button row to the right edge.
    grid->addItem(new QSpacerItem(449, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1, 1, 1);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->setObjectName("horizontalLayout");
    buttonRow->setSpacing(16);
    // Each button is 16 by 16, parented to the bar and added to the row, where spacing is 16.
    auto makeButton = [&](const char* name) {
        auto* button = new ziraz::ToolButton(widget);
        button->setObjectName(name);
        button->setFixedSize(16, 16);
        buttonRow->addWidget(button);
        return button;
    };
    // Left-to-right order in the row: download, about, minimise, maximise, close.
    downloadBtn = makeButton("downloadBtn");
    aboutBtn = makeButton("aboutBtn");
    minBtn = makeButton("minBtn");
    maxBtn = makeButton("maxBtn");
    closeBtn = makeButton("closeBtn");
    grid->addLayout(buttonRow, 0, 2, 1, 1);
    retranslateUi(widget);
}

void TitleBar::Form::retranslateUi(QFrame* widget) {
    widget->setWindowTitle(QCoreApplication::translate("TitleBar", "TitleBar"));
    titleLabel->setText(QCoreApplication::translate("TitleBar", "Qorvane KEL"));
}

TitleBar::TitleBar(QWidget* parent) : ziraz::FancyTitle(parent), m_form(new Form) {
    InitTitleBarResources();
    // The resources are registered before setupUi and the style sheet, whose images come from
    // them.
    m_form->setupUi(this);
    setStyleSheet(kTitleBarStyle);

    // The menu has no parent, so the destructor deletes it itself; the about dialog is its only
    // entry.
    m_aboutMenu = new ziraz::PlaneMenu();
    m_aboutMenu->setObjectName("Title_AboutMenu");
    m_about = new AboutDialog(this);
    m_aboutMenu->addAction(m_about);
    m_aboutMenu->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    m_aboutMenu->setAttribute(Qt::WA_TranslucentBackground);
    m_aboutMenu->setFocusPolicy(Qt::NoFocus);

    m_form->downloadBtn->hide();

    initConnect();

    // The restore sizes match the main window's minimum and maximum sizes.
    SetOpenDoubleClickEnable(true);
    setFixedHeight(40);
    setRestoreSize(QSize(1270, 760), QSize(10000, 10000));
    // No style rule matches "maxBtn", so the button is renamed to pick up the maximise image for a
    // window that starts normal.
    m_form->maxBtn->setObjectName("TitleBar_restore");
}

// The Form holds only pointers; the widgets it points to belong to the bar.
TitleBar::~TitleBar() {
    delete m_form;
    m_form = nullptr;
    delete m_aboutMenu;
    m_aboutMenu = nullptr;
    delete m_about;
    m_about = nullptr;
}

void TitleBar::initConnect() {
    if (!connect(m_form->minBtn, &QToolButton::clicked, this, &TitleBar::onMin)) ReportConnectFailure(__LINE__);
    if (!connect(m_form->maxBtn, &QToolButton::clicked, this, &TitleBar::onRestore)) ReportConnectFailure(__LINE__);
    if (!connect(m_form->closeBtn, &QToolButton::clicked, this, &TitleBar::onClose)) ReportConnectFailure(__LINE__);
    if (!connect(m_form->aboutBtn, &QToolButton::clicked, this, &TitleBar::onAbout)) ReportConnectFailure(__LINE__);
    if (!connect(this, &ziraz::FancyTitle::SignalDoubleClicked, this, &TitleBar::onDoubleClicked))
        ReportConnectFailure(__LINE__);
    // The about box's corner button becomes signalCheckUpdate, which Quillmere forwards as its
    // own.
    if (!connect(m_about, &ziraz::DialogAbout::signalConerBtnClicked, this, &TitleBar::signalCheckUpdate))
        ReportConnectFailure(__LINE__);
}

QString TitleBar::version() const { return m_about ? m_about->version() : QString(); }

QWidget* TitleBar::barWindow() { return ziraz::GetIndependentWindow(this); }

void TitleBar::onMin() {
    if (QWidget* window = barWindow()) window->showMinimized();
}

void TitleBar::onClose() {
    if (QWidget* window = barWindow()) window->close();
}

// After the toggle the name follows the new state; setting a style sheet on the button makes Qt
// re-apply the rules to it, so the renamed button picks up its other image.
void TitleBar::onRestore() {
    if (!barWindow()) return;
    OnImitateDoubleClick();
    m_form->maxBtn->setObjectName(isWindowMaximized(barWindow()) ? "TitleBar_max" : "TitleBar_restore");
    m_form->maxBtn->setStyleSheet("background-color: ;");
}

void TitleBar::onDoubleClicked() {
    // The base has already toggled the window when this signal comes, so the
    // name follows the state it is in now, as after the maximise button.
    QWidget* window = barWindow();
    m_form->maxBtn->setObjectName(window && isWindowMaximized(window) ? "TitleBar_max" : "TitleBar_restore");
    m_form->maxBtn->setStyleSheet("background-color: ;");
}

// The pop-up opens 149 pixels left of the cursor.
void TitleBar::onAbout() {
    QPoint at = QCursor::pos();
    at.rx() -= 149;
    m_aboutMenu->popup(at);
}

// The menu is closed before the help opens.
void TitleBar::onMenuHelpClicked() {
    m_aboutMenu->close();
    onKeyF1Pressed();
}

// Quillmere's F1 signal arrives here; nothing happens without an about dialog.
void TitleBar::onKeyF1Pressed() {
    if (m_about) m_about->onGetHelp();
}
