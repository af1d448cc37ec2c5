// SPDX-License-Identifier: GPL-3.0-or-later
#include "VideoColorTipWidget/VideoColorTipWidget.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "VideoColorTipWidget/ScrollLabel.h"
#include "ziraz/sharetools.h"

namespace {

// Width and height, in pixels, of each square colour swatch.
const int kSwatchSize = 16;
// Fixed width of every name label; setScrollText measures against it, and names wider than this
// scroll.
const int kNameWidth = 87;

// One legend entry: the colour swatch and the category name at (row, column)
// of its page's grid; the name is translated in the context
// "VideoColorTipWidget".
struct LegendEntry {
    // Index into setupUi's pages and grids: 0 is the normal page and 1 is the 832 page.
    int page;
    int row;
    int column;
    // Object names of the swatch label (swatch) and the name label (name); text is the
    // untranslated name.
    const char* swatch;
    int r, g, b;
    const char* name;
    const char* text;
};

// The order matters: setupUi appends to names in this order, and the constructor gives names[i]
// the text of kLegend[i].
constexpr LegendEntry kLegend[] = {
    {0, 0, 0, "colorOverSpeedLabel", 250, 128, 114, "labelOverSpeed",
     QT_TRANSLATE_NOOP("VideoColorTipWidget", "OverSpeed")},
    {0, 0, 1, "colorBackLabel", 72, 61, 139, "labelBack", QT_TRANSLATE_NOOP("VideoColorTipWidget", "Back")},
    {0, 1, 0, "colorlabel_5", 160, 82, 45, "labelInTheWay", QT_TRANSLATE_NOOP("VideoColorTipWidget", "In The Way")},
    {0, 1, 1, "colorlabel_19", 153, 50, 204, "labelTurnRound", QT_TRANSLATE_NOOP("VideoColorTipWidget", "Turn Round")},
    {0, 2, 0, "colorlabel_7", 255, 255, 0, "labelPark", QT_TRANSLATE_NOOP("VideoColorTipWidget", "Park")},
    {0, 2, 1, "colorlabel_17", 220, 20, 60, "labelChangeLane", QT_TRANSLATE_NOOP("VideoColorTipWidget", "Change Lane")},
    {0, 3, 0, "colorlabel_9", 152, 251, 152, "labelRetrograde", QT_TRANSLATE_NOOP("VideoColorTipWidget", "Retrograde")},
    {0, 3, 1, "colorlabel_15", 30, 144, 255, "labelRidingPressureMarking",
     QT_TRANSLATE_NOOP("VideoColorTipWidget", "Riding Pressure Marking")},
    {0, 4, 0, "colorlabel_11", 0, 255, 0, "labelNormal", QT_TRANSLATE_NOOP("VideoColorTipWidget", "Normal")},
    {0, 4, 1, "colorlabel_13", 240, 255, 255, "labelOther", QT_TRANSLATE_NOOP("VideoColorTipWidget", "Other")},
    {1, 0, 0, "label", 255, 69, 0, "label_2", QT_TRANSLATE_NOOP("VideoColorTipWidget", "OverSpeed")},
    {1, 0, 1, "label_15", 106, 90, 205, "label_16",
     QT_TRANSLATE_NOOP("VideoColorTipWidget", "Violation/Occupation/LaneChange/PressLine")},
    {1, 1, 0, "label_3", 210, 105, 30, "label_4",
     QT_TRANSLATE_NOOP("VideoColorTipWidget", "Overtaking/Reverse/TurnOff")},
    {1, 1, 1, "label_13", 255, 240, 245, "label_14", QT_TRANSLATE_NOOP("VideoColorTipWidget", "Crossroads/Sidewalks")},
    {1, 2, 0, "label_5", 128, 128, 0, "label_6",
     QT_TRANSLATE_NOOP("VideoColorTipWidget", "CarDistance/LowSpeedDriving/HighSpeedRoad")},
    {1, 2, 1, "label_9", 255, 105, 180, "label_12", QT_TRANSLATE_NOOP("VideoColorTipWidget", "WarningSigns")},
    {1, 3, 0, "label_7", 127, 255, 212, "label_8", QT_TRANSLATE_NOOP("VideoColorTipWidget", "LicensePlate/SeatBelt")},
};

// One legend cell: a swatch of the colour and a scrolling name.
ScrollLabel* AddEntry(QWidget* page, QGridLayout* grid, const LegendEntry& entry) {
    // The cell has no parent until the grid takes it at the end.
    auto* cell = new QHBoxLayout();
    cell->setSpacing(6);
    auto* swatch = new QLabel(page);
    swatch->setObjectName(QString::fromLatin1(entry.swatch));
    swatch->setFixedSize(kSwatchSize, kSwatchSize);
    // For example, the first entry gives "background-color: rgb(250, 128, 114);".
    swatch->setStyleSheet(QStringLiteral("background-color: rgb(%1, %2, %3);").arg(entry.r).arg(entry.g).arg(entry.b));
    // The name is left empty here; the constructor sets it after setupUi, through setScrollText.
    auto* name = new ScrollLabel(page);
    name->setObjectName(QString::fromLatin1(entry.name));
    name->setFixedWidth(kNameWidth);
    cell->addWidget(swatch);
    cell->addWidget(name);
    grid->addLayout(cell, entry.row, entry.column);
    return name;
}

}  // namespace

// The legend's background lives in this static library (see the search
// panel's resources).
static void InitColorTipResources() { Q_INIT_RESOURCE(colortip); }

namespace Ui {

void QVideoColorTipWidget::setupUi(QWidget* form) {
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("QVideoColorTipWidget"));
    form->resize(476, 413);
    // border-image stretches the background picture over bgFrame, and every QWidget and QDialog
    // inside the form loses its border.
    form->setStyleSheet(QStringLiteral(
        "QFrame#bgFrame\n{\nborder-image:url(:/Quillmere/Images/PlayBack/Search/TipBg2.png);\n}\nQWidget\n{\n"
        "\tborder:none;\n}\n\nQDialog\n{\n\tborder:none;\n}"));

    auto* formLayout = new QVBoxLayout(form);
    formLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    formLayout->setSpacing(0);
    formLayout->setContentsMargins(0, 0, 0, 0);

    auto* bgFrame = new QFrame(form);
    bgFrame->setObjectName(QStringLiteral("bgFrame"));
    auto* frameGrid = new QGridLayout(bgFrame);
    frameGrid->setObjectName(QStringLiteral("gridLayout"));
    frameGrid->setSpacing(0);
    // Only the left side gets a margin, 11 pixels.
    frameGrid->setContentsMargins(11, 0, 0, 0);

    auto* column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_15"));
    buttons->setSpacing(0);
    btnEvidenceNormal = new QPushButton(bgFrame);
    btnEvidenceNormal->setObjectName(QStringLiteral("btnEvidenceNormal"));
    btnEvidence832 = new QPushButton(bgFrame);
    btnEvidence832->setObjectName(QStringLiteral("btnEvidence832"));
    // Both tab buttons get a fixed height of 30.
    for (QPushButton* button : {btnEvidenceNormal, btnEvidence832}) {
        button->setMinimumHeight(30);
        button->setMaximumHeight(30);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);

    stackedWidget = new QStackedWidget(bgFrame);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setStyleSheet(QString());

    // The pages start without a parent; addWidget below reparents them to the stack.
    auto* evidenceNormalPage = new QWidget();
    evidenceNormalPage->setObjectName(QStringLiteral("evidenceNormalPage"));
    auto* normalGrid = new QGridLayout(evidenceNormalPage);
    normalGrid->setObjectName(QStringLiteral("gridLayout_3"));
    normalGrid->setSpacing(6);
    normalGrid->setContentsMargins(12, 16, 12, 16);
    // Unlike the normal page, this grid keeps the default spacing and margins.
    auto* evidence832Page = new QWidget();
    evidence832Page->setObjectName(QStringLiteral("evidence832Page"));
    auto* grid832 = new QGridLayout(evidence832Page);
    grid832->setObjectName(QStringLiteral("gridLayout_2"));

    QWidget* const pages[] = {evidenceNormalPage, evidence832Page};
    QGridLayout* const grids[] = {normalGrid, grid832};
    // Cleared so that names holds only this call's labels, index-aligned with kLegend.
    names.clear();
    // For example, kLegend[10] has page 1, so its cell goes to row 0, column 0 of grid832.
    for (const LegendEntry& entry : kLegend) names.push_back(AddEntry(pages[entry.page], grids[entry.page], entry));
    // Stack index 0 is the normal page and 1 is the 832 page; onShowEvidencePage switches by these
    // numbers.
    stackedWidget->addWidget(evidenceNormalPage);
    stackedWidget->addWidget(evidence832Page);

    column->addWidget(stackedWidget);
    frameGrid->addLayout(column, 0, 0);
    formLayout->addWidget(bgFrame);

    // Sets only the title and the button texts; the legend names are translated in the
    // constructor.
    retranslateUi(form);
}

void QVideoColorTipWidget::retranslateUi(QWidget* form) {
    form->setWindowTitle(QCoreApplication::translate("QVideoColorTipWidget", "VideoColorTipWidget"));
    btnEvidenceNormal->setText(QCoreApplication::translate("QVideoColorTipWidget", "EvidenceNormal"));
    btnEvidence832->setText(QCoreApplication::translate("QVideoColorTipWidget", "Evidence832"));
}

}  // namespace Ui

// Builds the form, selects the normal page, makes the two buttons an exclusive checkable pair,
// fills the legend names, and sets the window up as a frameless translucent dialog that hides
// itself when it loses activation.
VideoColorTipWidget::VideoColorTipWidget(QWidget* parent) : QWidget(parent), ui(new Ui::QVideoColorTipWidget) {
    // The resources must be registered before setupUi, because the style sheet refers to the
    // background image.
    InitColorTipResources();
    ui->setupUi(this);
    // Overrides the 476 by 413 size that setupUi set.
    setFixedSize(250, 200);
    ui->stackedWidget->setCurrentIndex(0);
    ui->btnEvidenceNormal->setFocus();

    // With an exclusive group, checking one button unchecks the other.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (QPushButton* button : {ui->btnEvidenceNormal, ui->btnEvidence832}) {
        group->addButton(button);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    ui->btnEvidenceNormal->setChecked(true);

    // tr here uses the context "VideoColorTipWidget", the same one the table's QT_TRANSLATE_NOOP
    // entries use. The fixed name width is already set, so the measurement is correct; scrolling
    // starts on show.
    for (size_t i = 0; i < ui->names.size(); ++i) ui->names[i]->setScrollText(tr(kLegend[i].text));

    initConnect();

    // Setting the window flags on a widget hides it, so the caller must show it afterwards.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Filters its own events so that eventFilter sees window deactivation.
    installEventFilter(this);
}

// The form struct is owned through this pointer; its widgets are deleted through Qt parenthood.
VideoColorTipWidget::~VideoColorTipWidget() { delete ui; }

void VideoColorTipWidget::initConnect() {
    for (QPushButton* button : {ui->btnEvidenceNormal, ui->btnEvidence832}) {
        // A string-based connect only reports a bad signal or slot at run time, by returning
        // false; that failure is logged with the file and line.
        if (!connect(button, SIGNAL(clicked()), this, SLOT(onShowEvidencePage()))) {
            ShareTools::debugMessage(QStringLiteral("connect failure! %1:%2 in VideoColorTipWidget::initConnect")
                                         .arg(QStringLiteral(__FILE__))
                                         .arg(__LINE__));
        }
    }
}

void VideoColorTipWidget::onShowEvidencePage() {
    // sender() tells the two buttons apart; any other caller changes nothing.
    QObject* from = sender();
    if (from == ui->btnEvidenceNormal) {
        ui->btnEvidenceNormal->setChecked(true);
        ui->btnEvidence832->setChecked(false);
        ui->stackedWidget->setCurrentIndex(0);
    } else if (from == ui->btnEvidence832) {
        ui->btnEvidence832->setChecked(true);
        ui->btnEvidenceNormal->setChecked(false);
        ui->stackedWidget->setCurrentIndex(1);
    }
}

bool VideoColorTipWidget::eventFilter(QObject* watched, QEvent* event) {
    // Losing activation, for example when the user clicks elsewhere, hides the tip. Returning
    // false lets the event continue on.
    if (watched == this && event->type() == QEvent::WindowDeactivate) {
        hide();
        return false;
    }
    // Every other event passes through unfiltered.
    return QObject::eventFilter(watched, event);
}
