// SPDX-License-Identifier: GPL-3.0-or-later
#include "Quillmere/OperateSelWidget.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "ziraz/sharetools.h"

namespace {
// Logs the file and the line of the constructor's connect call that returned false.
void ReportConnectFailure(int line) {
    ShareTools::debugMessage(QString("connect failure! %1:%2 in OperateSelWidget::OperateSelWidget")
                                 .arg(QString::fromLatin1(__FILE__))
                                 .arg(line));
}
// The navigation buttons keep their width: a caption wider than the button
// is drawn in a smaller font, so that it shows whole.
void FitCaption(QToolButton* button) {
    // The caption starts again from the application's default point size, not the button's current
    // one. A retranslation can then grow it back as well as shrink it.
    QFont font = button->font();
    font.setPointSizeF(QFont().pointSizeF());
    // A fixed 70 px button leaves 64 px for the text.
    const int room = button->maximumWidth() - 6;
    // The size drops in 0.5 pt steps while the text is wider than the room. It stops once the size
    // is 6 pt or less, even if the caption still does not fit. From 9 pt, for example, it tries
    // 8.5, 8 and so on, down to 6 at most.
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(button->text()) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    button->setFont(font);
}
}  // namespace

// Six checkable 70×80 tool buttons are stacked in a column, and an expanding spacer below pushes
// them to the top. retranslateUi runs last, so the captions exist before the constructor copies
// them into tooltips.
void OperateSelWidget::Form::setupUi(QWidget* widget) {
    if (widget->objectName().isEmpty()) widget->setObjectName("OperateSelWidget");
    widget->resize(94, 781);
    widget->setStyleSheet(QString());
    auto* grid = new QGridLayout(widget);
    grid->setObjectName("gridLayout");
    grid->setSpacing(0);
    grid->setContentsMargins(0, 6, 0, 0);
    auto* column = new QVBoxLayout();
    column->setObjectName("verticalLayout");
    column->setSpacing(0);
    // Each button is added to the column as it is made, so the order of the calls below is the
    // top-to-bottom order.
    auto makeButton = [&](const char* name) {
        auto* button = new QToolButton(widget);
        button->setObjectName(name);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setMinimumSize(70, 80);
        button->setMaximumSize(70, 80);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        column->addWidget(button);
        return button;
    };
    playbackBtn = makeButton("playbackBtn");
    evidencePlaybackBtn = makeButton("evidencePlaybackBtn");
    trackPlaybackBtn = makeButton("trackPlaybackBtn");
    logBtn = makeButton("logBtn");
    alarmBtn = makeButton("alarmBtn");
    settingBtn = makeButton("settingBtn");
    grid->addLayout(column, 0, 0, 1, 1);
    grid->addItem(new QSpacerItem(20, 686, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0, 1, 1);
    retranslateUi(widget);
}

// Captions differ in length by language, so each one is fitted again after its text is set.
void OperateSelWidget::Form::retranslateUi(QWidget* widget) {
    widget->setWindowTitle(QCoreApplication::translate("OperateSelWidget", "OperateSelWidget"));
    playbackBtn->setText(QCoreApplication::translate("OperateSelWidget", "Playback"));
    evidencePlaybackBtn->setText(QCoreApplication::translate("OperateSelWidget", "Evidence"));
    trackPlaybackBtn->setText(QCoreApplication::translate("OperateSelWidget", "TrackPlayback"));
    logBtn->setText(QCoreApplication::translate("OperateSelWidget", "Log"));
    alarmBtn->setText(QCoreApplication::translate("OperateSelWidget", "Alarm"));
    settingBtn->setText(QCoreApplication::translate("OperateSelWidget", "Setting"));
    for (QToolButton* b : {playbackBtn, evidencePlaybackBtn, trackPlaybackBtn, logBtn, alarmBtn, settingBtn})
        FitCaption(b);
}

OperateSelWidget::OperateSelWidget(QWidget* parent) : ziraz::Widget(parent), m_form(new Form) {
    m_form->setupUi(this);
    // The width matches the 70 px buttons and the layout's zero side margins.
    setFixedWidth(70);

    // Property "s" holds 0 to 5, the same order that button() uses for its indices.
    m_form->playbackBtn->setProperty("s", 0);
    m_form->evidencePlaybackBtn->setProperty("s", 1);
    m_form->trackPlaybackBtn->setProperty("s", 2);
    m_form->logBtn->setProperty("s", 3);
    m_form->alarmBtn->setProperty("s", 4);
    m_form->settingBtn->setProperty("s", 5);

    // The buttons are not in an exclusive group. Playback starts checked, and the slots keep
    // exactly one checked through checkOnly.
    m_form->playbackBtn->setChecked(true);

    // Every connect is checked. A failure is only logged with its line, and construction goes on.
    if (!connect(m_form->playbackBtn, &QToolButton::clicked, this, &OperateSelWidget::onPlayback))
        ReportConnectFailure(__LINE__);
    if (!connect(m_form->logBtn, &QToolButton::clicked, this, &OperateSelWidget::onLog)) ReportConnectFailure(__LINE__);
    if (!connect(m_form->settingBtn, &QToolButton::clicked, this, &OperateSelWidget::onSetting))
        ReportConnectFailure(__LINE__);
    if (!connect(m_form->trackPlaybackBtn, &QToolButton::clicked, this, &OperateSelWidget::onTrackPlayback))
        ReportConnectFailure(__LINE__);
    if (!connect(m_form->evidencePlaybackBtn, &QToolButton::clicked, this, &OperateSelWidget::onEvidencePlayback))
        ReportConnectFailure(__LINE__);
    if (!connect(m_form->alarmBtn, &QToolButton::clicked, this, &OperateSelWidget::onAlarm))
        ReportConnectFailure(__LINE__);

    // The tooltips show the full caption even when FitCaption has drawn it in a smaller font.
    for (QToolButton* b : {m_form->playbackBtn, m_form->evidencePlaybackBtn, m_form->trackPlaybackBtn, m_form->logBtn,
                           m_form->alarmBtn, m_form->settingBtn})
        b->setToolTip(b->text());

    // The track page is built but not reachable from the bar.
    m_form->trackPlaybackBtn->hide();
}

OperateSelWidget::~OperateSelWidget() {
    // The buttons are children of this widget and are deleted by Qt. m_buttons only holds pointers
    // to them.
    delete m_form;
    m_buttons.clear();
}

QToolButton* OperateSelWidget::button(int index) {
    // The index-to-button table is filled on the first call. value() gives nullptr for an index
    // with no entry, such as 6 or -1.
    if (m_buttons.isEmpty()) {
        m_buttons.insert(0, m_form->playbackBtn);
        m_buttons.insert(1, m_form->evidencePlaybackBtn);
        m_buttons.insert(2, m_form->trackPlaybackBtn);
        m_buttons.insert(3, m_form->logBtn);
        m_buttons.insert(4, m_form->alarmBtn);
        m_buttons.insert(5, m_form->settingBtn);
    }
    return m_buttons.value(index, nullptr);
}

// Every other button is unchecked and the selected one is checked. Clicking an already checked
// button toggles it off first, and this checks it again. With nullptr, all six end unchecked.
void OperateSelWidget::checkOnly(QToolButton* selected) {
    for (QToolButton* b : {m_form->playbackBtn, m_form->evidencePlaybackBtn, m_form->trackPlaybackBtn, m_form->logBtn,
                           m_form->alarmBtn, m_form->settingBtn})
        b->setChecked(b == selected);
}

void OperateSelWidget::onPlayback() { checkOnly(m_form->playbackBtn); }
void OperateSelWidget::onLog() { checkOnly(m_form->logBtn); }
void OperateSelWidget::onSetting() { checkOnly(m_form->settingBtn); }
void OperateSelWidget::onAlarm() { checkOnly(m_form->alarmBtn); }
void OperateSelWidget::onTrackPlayback() { checkOnly(m_form->trackPlaybackBtn); }
void OperateSelWidget::onEvidencePlayback() { checkOnly(m_form->evidencePlaybackBtn); }
// Capture playback has no button of its own, so selecting it leaves every button unchecked.
void OperateSelWidget::onCapturePlayback() { checkOnly(nullptr); }
