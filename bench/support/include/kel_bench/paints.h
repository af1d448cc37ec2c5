// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which paints of a player's view are pictures (for the benchmarks that
// count the frames a window shows).
#include <QPaintEvent>
#include <QRect>
#include <QRegion>
#include <QWidget>

namespace kel_bench {

// Whether `event` paints `view`'s picture: a new frame paints the whole
// view but what opaque controls laid over it cover (a bar along its foot, a
// label in a corner), where a view painted again under a control that
// changed is a small part of it.
inline bool PaintsPicture(const QWidget& view, const QPaintEvent& event) {
    qint64 area = 0;
    for (const QRect& r : event.region()) area += static_cast<qint64>(r.width()) * r.height();
    return area * 2 >= static_cast<qint64>(view.width()) * view.height();
}

}  // namespace kel_bench
