// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayBackPage/TimeVehicleDataWidget/PlateWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPolygon>
#include <QSpacerItem>
#include <QToolButton>

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// The needle colour, shared by every plate.
const QColor kNeedleColor("#5ab0ee");

// A thin triangle, 2 px wide at 6 px from the pivot and coming to a point at `length` along the
// painter's y axis. The painter's rotation sets the direction it points.
void drawNeedle(QPainter& painter, int length) {
    const QPoint points[3] = {QPoint(1, 6), QPoint(-1, 6), QPoint(0, length)};
    painter.drawConvexPolygon(points, 3);
}

// Pen and fill have the same colour, so the needle is drawn solid without a contrasting edge.
void prepareNeedlePainter(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(kNeedleColor);
    painter.setBrush(QBrush(kNeedleColor, Qt::SolidPattern));
}

// A point at `radius` from the pivot along a needle turned by `angle`
// degrees (a needle points down at 0 and turns clockwise).
QPointF onNeedle(double angle, double radius) {
    // At angle 0 the point is (0, radius), straight down. At 90 it is (-radius, 0), to the left,
    // matching the clockwise turn of QPainter::rotate.
    const double a = qDegreesToRadians(angle);
    return QPointF(-radius * std::sin(a), radius * std::cos(a));
}

// The dial's faces: the speed scale around (70, 70), 0 to 140 miles per hour
// over the needle's sweep, and the rotation scale around (177, 65).
void drawDialScales(QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor tick(255, 255, 255, 170);
    const QColor minor(255, 255, 255, 90);
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);

    painter.save();
    painter.translate(70, 70);
    // Fifteen ticks, one every 10 mph. Every 20 mph the tick is longer and thicker and carries a
    // number. At 140 mph the tick lies 252 degrees past the rest angle.
    for (int mph = 0; mph <= 140; mph += 10) {
        const double angle = mph * 1.8 + SpeedAndRotatePlateWidget::kSpeedRestAngle;
        const bool major = mph % 20 == 0;
        painter.setPen(QPen(major ? tick : minor, major ? 2.0 : 1.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(onNeedle(angle, major ? 56 : 60), onNeedle(angle, 66));
        if (major) {
            painter.setPen(tick);
            const QPointF at = onNeedle(angle, 45);
            painter.drawText(QRectF(at.x() - 12, at.y() - 6, 24, 12), Qt::AlignCenter, QString::number(mph));
        }
    }
    painter.restore();

    painter.save();
    painter.translate(177, 65);
    // The sweep works out to about 91.3 degrees, split into eight steps of about 11.4 degrees.
    const double sweep = 140 * 1.1642857 * 0.56;  // the rotation needle's turn at 140 mph
    // Nine ticks. The even ones are longer and numbered 0, 2, 4, 6 and 8, and ticks 7 and 8 are
    // drawn in red.
    for (int k = 0; k <= 8; ++k) {
        const double angle = SpeedAndRotatePlateWidget::kRotateRestAngle + sweep * k / 8.0;
        const QColor colour = k >= 7 ? QColor(255, 90, 54, 200) : tick;  // the last steps in red
        painter.setPen(QPen(colour, k % 2 == 0 ? 2.0 : 1.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(onNeedle(angle, k % 2 == 0 ? 52 : 56), onNeedle(angle, 62));
        if (k % 2 == 0) {
            painter.setPen(colour);
            const QPointF at = onNeedle(angle, 42);
            painter.drawText(QRectF(at.x() - 8, at.y() - 6, 16, 12), Qt::AlignCenter, QString::number(k));
        }
    }
    painter.restore();
    // The outer restore undoes the font and render-hint changes for the needle drawing that
    // follows.
    painter.restore();
}

}  // namespace

// ---------------------------------------------------------------------------
// Speed and rotation dial

SpeedAndRotatePlateWidget::SpeedAndRotatePlateWidget(QWidget* parent) : ziraz::Widget(parent) {
    if (objectName().isEmpty()) setObjectName("SpeedAndRotatePlateWidget");
    resize(990, 133);
    setWindowTitle(tr("VehicleDataAnalysisWidget"));
    // This size replaces the 990 by 133 set just above.
    resize(243, 115);
}

SpeedAndRotatePlateWidget::~SpeedAndRotatePlateWidget() = default;

void SpeedAndRotatePlateWidget::setVehicleData(VEH_META_INFO vehInfo) {
    // Records whose GPS flag is not exactly 1 are ignored, and the needles keep their last
    // position.
    if (vehInfo.runInfo.gpsValid != 1) return;
    // The quotient is truncated toward zero: a raw speed of 8100000 gives about 50.3, which
    // becomes 50.
    int mph = static_cast<int>(static_cast<float>(vehInfo.runInfo.speed) / 160934.40625f);
    if (mph > 140) mph = 140;
    m_lastMph = mph;
    // Below 1 mph both needles return to their rest angles.
    if (mph < 1) {
        m_speedAngle = kSpeedRestAngle;
        m_rotateAngle = kRotateRestAngle;
    } else {
        // The speed needle turns 1.8 degrees per mph from 53.5, so 50 mph gives 143.5. The
        // rotation needle at 50 mph lands at about 176.1.
        m_speedAngle = static_cast<float>(mph) * 1.8f + 53.5f;
        m_rotateAngle = static_cast<float>(mph) * 1.1642857f * 0.56f + 143.5f;
    }
    update();
}

// Only the needles are reset. m_lastMph keeps the last speed.
void SpeedAndRotatePlateWidget::reset() {
    m_speedAngle = kSpeedRestAngle;
    m_rotateAngle = kRotateRestAngle;
    update();
}

void SpeedAndRotatePlateWidget::paintEvent(QPaintEvent* event) {
    ziraz::Widget::paintEvent(event);
    QPainter painter(this);
    drawDialScales(painter);
    prepareNeedlePainter(painter);
    // The speed needle turns around (70, 70). The second translate moves the pivot to (177, 65),
    // the centre of the rotation scale.
    painter.translate(70, 70);
    painter.save();
    painter.rotate(m_speedAngle);
    drawNeedle(painter, 68);
    painter.restore();
    painter.translate(107, -5);
    painter.save();
    painter.rotate(m_rotateAngle);
    drawNeedle(painter, 64);
    painter.restore();
}

// ---------------------------------------------------------------------------
// G-force plate

XYZPlateWidget::XYZPlateWidget(double pivotX, double pivotY, const QString& title, QWidget* parent)
    : ziraz::Widget(parent), m_pivotX(pivotX), m_pivotY(pivotY) {
    if (objectName().isEmpty()) setObjectName("XYZPlateWidget");
    setFixedSize(96, 96);
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setObjectName("gridLayout");
    m_gridLayout->setSpacing(0);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->addItem(new QSpacerItem(20, 51, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 0);
    m_label = new QLabel(this);
    m_label->setObjectName("label");
    m_label->setAlignment(Qt::AlignCenter);
    m_gridLayout->addWidget(m_label, 1, 0);
    m_gridLayout->addItem(new QSpacerItem(20, 24, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    setWindowTitle(tr("XYZPlateWidget"));
    m_label->setText(tr("Left/Right"));

    // The title passed in replaces the default caption set above.
    m_label->setText(title);
    m_label->setStyleSheet(
        "QLabel{ font-family: Microsoft YaHei;color: rgba(255, 255, 255, 0.8); font-size: 10px;}");
    resize(96, 96);
}

XYZPlateWidget::~XYZPlateWidget() = default;

double XYZPlateWidget::angleOf(double value) {
    // The value is clamped to ±2 and turned into degrees: -2 gives 0, 0 gives 180 (needle up), 1
    // gives 270 (needle right), -1 gives 90 (needle left), and 2 gives 360 (needle down again).
    return std::clamp(value, -2.0, 2.0) * 90.0 + 180.0;
}

void XYZPlateWidget::setValue(double value) {
    m_angle = angleOf(value);
    update();
}

// The angle changes without a repaint, so the caller has to call update later.
void XYZPlateWidget::setValueNoUpdate(double value) { m_angle = angleOf(value); }

void XYZPlateWidget::paintEvent(QPaintEvent* event) {
    ziraz::Widget::paintEvent(event);
    QPainter painter(this);
    prepareNeedlePainter(painter);
    // The pivot comes from the constructor, so each plate can place its needle differently.
    painter.translate(m_pivotX, m_pivotY);
    painter.save();
    painter.rotate(m_angle);
    drawNeedle(painter, 46);
    painter.restore();
}

// ---------------------------------------------------------------------------
// Heading plate

VehiclePlateWidget::VehiclePlateWidget(QWidget* parent) : ziraz::Widget(parent) {
    if (objectName().isEmpty()) setObjectName("VehiclePlateWidget");
    setFixedSize(96, 96);
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setObjectName("gridLayout");
    m_gridLayout->setSpacing(0);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->addItem(new QSpacerItem(20, 28, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0);
    m_horizontalLayout = new QHBoxLayout();
    m_horizontalLayout->setObjectName("horizontalLayout");
    m_horizontalLayout->setSpacing(6);
    m_horizontalLayout->addItem(new QSpacerItem(32, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_carImageBtn = new QToolButton(this);
    m_carImageBtn->setObjectName("carImageBtn");
    m_carImageBtn->setFixedSize(32, 32);
    m_carImageBtn->setText(QString());
    m_horizontalLayout->addWidget(m_carImageBtn);
    m_horizontalLayout->addItem(new QSpacerItem(32, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_gridLayout->addLayout(m_horizontalLayout, 1, 0);
    m_gridLayout->addItem(new QSpacerItem(20, 28, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    setWindowTitle(tr("VehiclePlateWidget"));
    resize(96, 96);
}

VehiclePlateWidget::~VehiclePlateWidget() = default;

// Turns a heading into the number of a car picture, a multiple of 5 from 0 to 355. Heading 0 gives
// 90, heading 100 gives -10 + 360 = 350, heading 300 gives 150, heading 370 wraps to 10 and gives
// 80, and heading -10 gives 460 and so -1.
int VehiclePlateWidget::pictureAngleOf(int heading) {
    int h = heading;
    // Headings from 0 to 359 are left unchanged.
    if (h < 0 || h > 359) h = h % 360;  // the sign is kept: -10 stays -10
    int a;
    if (h >= 0 && h <= 269) {
        a = 90 - h;
        if (a < 0) a += 360;
    } else {
        a = 450 - h;
    }
    if (a < 0 || a > 359) return -1;
    // The angle is rounded down to a multiple of five: 93 gives 90.
    return 5 * (a / 5);
}

void VehiclePlateWidget::setHeading(int heading) {
    const int k = pictureAngleOf(heading);
    // A heading without a picture leaves the current one in place.
    if (k < 0) return;
    m_carImageBtn->setStyleSheet(
        QString("image: url(:/Quillmere/Images/PlayBack/VehicleData/car/Car_%1.png);").arg(k));
}

// Only the base painting runs. The car is shown by the button's style sheet, not drawn here.
void VehiclePlateWidget::paintEvent(QPaintEvent* event) { ziraz::Widget::paintEvent(event); }
