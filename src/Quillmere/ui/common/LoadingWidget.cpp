// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/LoadingWidget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QTimer>

// A single label between two expanding spacers, with no margins, so the frame sits centred in the
// dialog.
void Ui::LoadingWidget::setupUi(QDialog* dialog) {
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("LoadingWidget"));
    dialog->resize(400, 300);
    auto* grid = new QGridLayout(dialog);
    grid->setSpacing(6);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    frameLabel = new QLabel(dialog);
    frameLabel->setObjectName(QStringLiteral("label"));
    frameLabel->setStyleSheet(QString());
    row->addWidget(frameLabel);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(row, 0, 0, 1, 1);
    retranslateUi(dialog);
}

void Ui::LoadingWidget::retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle(QCoreApplication::translate("LoadingWidget", "LoadingWidget", nullptr));
    // The label has no text, so only the pixmap set by showFrame is seen.
    frameLabel->setText(QString());
}

LoadingWidget::LoadingWidget(QWidget* parent) : QDialog(parent), ui(new Ui::LoadingWidget) {
    ui->setupUi(this);
    // Frameless with a transparent background, so only the frame picture shows; width and height
    // are then fixed at 90.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(90);
    setFixedHeight(90);
    // The timer belongs to the dialog, so it stops and goes with it.
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &LoadingWidget::onShowDialog);
    // The first frame comes with the first tick, 500 ms after construction; until then
    // currentFrame() is 0 and the label is empty.
    m_timer->start(kTickMs);
}

LoadingWidget::~LoadingWidget() { delete ui; }

QString LoadingWidget::framePath(int frame) {
    // The frame number is the file name: 3 gives ".../Search/3.png".
    return QStringLiteral(":/Quillmere/Images/PlayBack/Search/%1.png").arg(frame);
}

QLabel* LoadingWidget::frameLabel() const { return ui->frameLabel; }

void LoadingWidget::onShowDialog() {
    // The counter runs 1 to 8 and wraps from 9 back to 1, so the ticks show 1, 2, ..., 8, 1, and
    // so on.
    if (m_counter == kFrameCount + 1) m_counter = 1;
    const int frame = m_counter++;
    showFrame(frame);
}

void LoadingWidget::onCloseDialog() { close(); }

void LoadingWidget::showFrame(int frame) {
    // A frame outside 1..8 is ignored and leaves the last one shown in place.
    if (frame < 1 || frame > kFrameCount) return;
    ui->frameLabel->setPixmap(QPixmap(framePath(frame)));
    m_shown = frame;
}
