// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pieces shared by the alarm page's picture and clip viewers.
#include <QMargins>
#include <QSize>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

// A grid named `name` laid on `on`.
QGridLayout* MakeGrid(QWidget* on, const char* name);
// The same without spacing, with `margins` (none by default).
QGridLayout* TightGrid(QWidget* on, const char* name, const QMargins& margins = QMargins());

// The viewers' top bar m_pTopWidget, 44 high, made in `form`: in a grid named
// `gridName`, the title row (spacing `rowSpacing`, the style's own when
// negative) with the title label, a stretch and the download button.
QWidget* MakeTopBar(QWidget* form, const char* gridName, int rowSpacing, QLabel** title, QToolButton** download);

// A clip's times, elapsed "/" total: the labels m_pProcessTime, the separator
// `separatorName` and m_pEndTime, made in `parent`, in a row named `rowName`.
QHBoxLayout* MakePlayTimes(QWidget* parent, const char* rowName, const char* separatorName, QLabel** elapsed,
                           QLabel** total);

// The sign that there is nothing to show: a picture over a caption, in a
// box of its own held in the middle of an area by four spacers.
struct EmptySign {
    const char* areaGrid;  // the area's grid
    const char* box;       // the sign's box and its grid
    const char* boxGrid;
    const char* picture;  // a tool button showing `icon` at 56 x 56
    int pictureWidth;     // the picture's width, the caption's least width
    const char* icon;
    const char* caption;
    QSize above, before, after, below;  // the spacers around the box
};

// Builds `sign` in `area`; gives its box and its caption.
QLabel* AddEmptySign(QWidget* area, const EmptySign& sign, QWidget** box);
