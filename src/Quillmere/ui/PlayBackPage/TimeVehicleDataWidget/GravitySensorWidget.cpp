// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayBackPage/TimeVehicleDataWidget/GravitySensorWidget.h"

#include <QHBoxLayout>
#include <algorithm>
#include <cmath>

#include <qcustomplot.h>

namespace {
const QColor kCurveColor("#5ab0ee");
}

GravitySensorWidget::GravitySensorWidget(QWidget* parent) : ziraz::Widget(parent) {
    setupUi();
    initPlot();
}

GravitySensorWidget::~GravitySensorWidget() = default;

void GravitySensorWidget::setupUi() {
    if (objectName().isEmpty()) setObjectName("GravitySensorWidget");
    resize(938, 115);
    setMinimumSize(0, 115);
    setMaximumSize(16777215, 115);
    auto* row = new QHBoxLayout(this);
    row->setObjectName("horizontalLayout");
    row->setSpacing(17);
    row->setContentsMargins(17, 0, 0, 0);
    // The plot slots and their object names, so the four charts are made and laid out from left to
    // right.
    const struct {
        QCustomPlot** plot;
        const char* name;
    } plots[] = {
        {&ui.xPlot, "widgetX"}, {&ui.yPlot, "widgetY"}, {&ui.zPlot, "widgetZ"}, {&ui.speedPlot, "widgetSpeed"}};
    for (const auto& p : plots) {
        *p.plot = new QCustomPlot(this);
        (*p.plot)->setObjectName(p.name);
        row->addWidget(*p.plot);
    }
    setWindowTitle(tr("GravitySensorWidget"));
}

void GravitySensorWidget::initPlot() {
    stylePlot(ui.xPlot, tr("X"));
    stylePlot(ui.yPlot, tr("Y"));
    stylePlot(ui.zPlot, tr("Z"));
    stylePlot(ui.speedPlot, tr("Speed"));
    // Each chart gets exactly one graph. showSeries draws into graph(0), so this must run before
    // any sample arrives.
    for (QCustomPlot* plot : {ui.xPlot, ui.yPlot, ui.zPlot, ui.speedPlot}) plot->addGraph();
}

void GravitySensorWidget::stylePlot(QCustomPlot* plot, const QString& title) {
    const QColor line(255, 255, 255, 76);
    const QColor text(255, 255, 255, 153);
    plot->setBackground(QBrush(QColor("#21262b"), Qt::SolidPattern));
    plot->xAxis->grid()->setPen(QPen(line));
    plot->yAxis->grid()->setPen(QPen(line));
    plot->yAxis->setTickPen(QPen(line));
    plot->yAxis->setSubTickPen(QPen(line));
    plot->xAxis->grid()->setZeroLinePen(QPen(line));
    plot->yAxis->grid()->setZeroLinePen(QPen(line));
    plot->xAxis->setTicks(false);
    plot->xAxis->setLabel(title);
    plot->xAxis->setLabelColor(text);
    plot->yAxis->setTickLabelColor(text);
    plot->yAxis->setRange(-2, 2);
    plot->setContentsMargins(0, 0, 0, 0);
}

// From the 151st sample on, there are 151 keys but only 150 values: the 151st sample adds key 150
// and drops the oldest value. showSeries uses the shorter length, so the window is always drawn on
// keys 0..149.
void GravitySensorWidget::appendSample(Series& series, double value) {
    // Keys 0..150 are handed out once; after that the window scrolls over them.
    if (series.keys.size() <= kWindowSize) series.keys.append(series.counter++);
    series.values.append(value);
    if (series.values.size() > kWindowSize) series.values.removeFirst();
}

void GravitySensorWidget::showSeries(QCustomPlot* plot, const Series& series) {
    // The x range is fixed to the window, so the curve fills from the left and, once the window is
    // full, the newest value sits at the right edge.
    plot->xAxis->setRange(0, kWindowSize);
    QCPGraph* graph = plot->graph(0);
    graph->setPen(QPen(kCurveColor));
    graph->data()->clear();
    const int n = std::min(series.keys.size(), series.values.size());
    // The keys only ever ascend, so the data is passed as already sorted.
    graph->setData(series.keys.mid(0, n), series.values.mid(0, n), true);
}

void GravitySensorWidget::addGSample(QCustomPlot* plot, Series& series, double value, const QString& prefix) {
    appendSample(series, value);
    // The y range is the smallest of ±1.2, ±3 and ±6 that holds every value in the window. A
    // window with a maximum of 2.5 and a minimum of -0.3 gets ±3. Beyond ±6 the previous range is
    // kept, which at first is the ±2 set in stylePlot.
    const auto [lo, hi] = std::minmax_element(series.values.cbegin(), series.values.cend());
    const double largest = *hi;
    const double smallest = *lo;
    if (largest < 1.2 && smallest > -1.2) {
        plot->yAxis->setRange(-1.2, 1.2);
    } else if (largest < 3 && smallest > -3) {
        plot->yAxis->setRange(-3, 3);
    } else if (largest < 6 && smallest > -6) {
        plot->yAxis->setRange(-6, 6);
    }
    showSeries(plot, series);
    plot->xAxis->setLabel(prefix + QString::number(value, 'f', 2) + tr(" G"));
}

void GravitySensorWidget::addSpeedSample(int speed) {
    appendSample(m_speed, speed);
    const auto [lo, hi] = std::minmax_element(m_speed.values.cbegin(), m_speed.values.cend());
    const double lower = static_cast<int>(*lo);
    // The top is the next multiple of ten above the largest value: 47 gives 50, and 50 gives 60.
    const double upper = static_cast<int>(*hi / 10 + 1) * 10;
    ui.speedPlot->yAxis->setRange(lower, upper);
    showSeries(ui.speedPlot, m_speed);
    // The speed is padded to three digits: 7 shows as "007".
    ui.speedPlot->xAxis->setLabel(tr("Speed : %1 KPH").arg(speed, 3, 10, QChar('0')));
    ui.speedPlot->replot(QCustomPlot::rpRefreshHint);
}

void GravitySensorWidget::onUpdateVehicleGSData(VEH_META_INFO vehInfo) {
    const RUN_INFO& run = vehInfo.runInfo;
    // The scale is read as a signed 32-bit divisor.
    const int32_t divisor = static_cast<int32_t>(run.gSensorScale);
    // Without a divisor the record carries no G-sensor values: the quotients
    // would be infinite or undefined, so only the speed is drawn.
    if (divisor != 0) {
        const double d = divisor;
        // Each record carries nine samples per axis, so each chart moves nine steps per record.
        for (int i = 0; i < 9; ++i) addGSample(ui.xPlot, m_x, run.gSensorX[i] / d, tr("X : "));
        for (int i = 0; i < 9; ++i) addGSample(ui.yPlot, m_y, run.gSensorY[i] / d, tr("Y : "));
        for (int i = 0; i < 9; ++i) addGSample(ui.zPlot, m_z, run.gSensorZ[i] / d, tr("Z : "));
        // One replot per chart and record: the nine samples of a record are
        // shown together, so drawing each of them would only cost time.
        for (QCustomPlot* plot : {ui.xPlot, ui.yPlot, ui.zPlot}) plot->replot(QCustomPlot::rpRefreshHint);
    }
    // Integer division: a raw speed of 4250000 gives 42.
    addSpeedSample(static_cast<int>(run.speed / 100000u));
}
