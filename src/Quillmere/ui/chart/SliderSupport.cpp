// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/SliderSupport.h"

#include "storage/RecorderTime.h"
#include "chart/ChartLayer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <climits>
#include <cmath>

namespace chart_support {

qint64 Trunc64(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= 9.2e18) {
        return LLONG_MAX;
    }
    if (v <= -9.2e18) {
        return LLONG_MIN;
    }
    return static_cast<qint64>(v);
}

// Picks the screen under the rect's top-left corner, else the primary screen, and returns the rect
// unchanged when there is neither. Only a right or bottom overhang is corrected, by sliding the
// rect left or up with its size kept: with a desk right edge of 1919, a rect at x 1800 and 200
// wide is moved to start at 1719.
QRect FitRectToScreen(const QRect& rect) {
    QScreen* screen = QGuiApplication::screenAt(rect.topLeft());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return rect;
    }
    const QRect desk = screen->geometry();
    QRect r = rect;
    if (r.right() > desk.right()) {
        r.moveLeft(desk.right() - r.width());
    }
    if (r.bottom() > desk.bottom()) {
        r.moveTop(desk.bottom() - r.height());
    }
    return r;
}

QString CursorText(qint64 secs) {
    return RecorderDateTime(secs).toString("yyyy-MM-dd hh:mm:ss");
}

// Gives the time of day of a second count as hh:mm:ss, wrapping negative counts forward into the
// day: -60 becomes 86340, which is "23:59:00", and 90061 becomes 3661, which is "01:01:01".
QString ClockOfDay(qint64 secs) {
    qint64 s = secs % 86400;
    if (s < 0) {
        s += 86400;
    }
    return QString("%1:%2:%3")
        .arg(s / 3600, 2, 10, QChar('0'))
        .arg((s / 60) % 60, 2, 10, QChar('0'))
        .arg(s % 60, 2, 10, QChar('0'));
}

// Tries an exact QBrush, then a QColor made into a solid brush, then any other type that converts
// to QBrush; an invalid or unconvertible value gives the fallback.
QBrush BrushFrom(const QVariant& value, const QBrush& fallback) {
    if (!value.isValid()) {
        return fallback;
    }
    if (value.userType() == QMetaType::QBrush) {
        return value.value<QBrush>();
    }
    if (value.userType() == QMetaType::QColor) {
        return QBrush(value.value<QColor>());
    }
    if (value.canConvert<QBrush>()) {
        return value.value<QBrush>();
    }
    return fallback;
}

QPixmap FilterIconPixmap(const QString& resource) {
    QPixmap p(resource);
    if (!p.isNull()) {
        return p;
    }
    // Three short bars: the usual sign of a menu.
    p = QPixmap(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.fillRect(QRect(2, 3, 12, 2), QColor(0xcf, 0xcf, 0xcf));
    painter.fillRect(QRect(2, 7, 12, 2), QColor(0xcf, 0xcf, 0xcf));
    painter.fillRect(QRect(2, 11, 12, 2), QColor(0xcf, 0xcf, 0xcf));
    return p;
}

// A positive d moves the window earlier by d seconds and a negative one moves it later, always
// with the saved span kept. When it would pass a limit, the window rests against that limit: with
// a saved range of 0..3600 and a lower limit of -43200, d = 100 gives -100..3500 and d = 50000
// gives -43200..-39600.
void PanRange(CAxisScale& axis, double savedLower, double savedUpper, qint64 d, int lowerLimit, int upperLimit) {
    const double span = savedUpper - savedLower;
    if (d >= 0) {
        if (savedLower - d >= lowerLimit) {
            axis.setRange(savedLower - d, savedUpper - d);
        } else {
            axis.setRange(lowerLimit, lowerLimit + span);
        }
    } else {
        if (savedUpper - d <= upperLimit) {
            axis.setRange(savedLower - d, savedUpper - d);
        } else {
            axis.setRange(upperLimit - span, upperLimit);
        }
    }
}

}  // namespace chart_support
