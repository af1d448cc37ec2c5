// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmPage/AlarmViewParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>

// The constructor installs the grid on `on`, which then owns it; the object name lets style sheets
// and lookups find it.
QGridLayout* MakeGrid(QWidget* on, const char* name) {
    auto* grid = new QGridLayout(on);
    grid->setObjectName(QLatin1String(name));
    return grid;
}

QGridLayout* TightGrid(QWidget* on, const char* name, const QMargins& margins) {
    QGridLayout* grid = MakeGrid(on, name);
    grid->setSpacing(0);
    grid->setContentsMargins(margins);
    return grid;
}

// The expanding spacer pushes the download button to the right end; the title keeps at least 240 x
// 20 and the bar a fixed 44 pixels. Both out pointers must be non-null, since the new widgets are
// written through them.
QWidget* MakeTopBar(QWidget* form, const char* gridName, int rowSpacing, QLabel** title, QToolButton** download) {
    auto* top = new QWidget(form);
    top->setObjectName(QStringLiteral("m_pTopWidget"));
    top->setFixedHeight(44);
    QGridLayout* grid = TightGrid(top, gridName);
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    if (rowSpacing >= 0) row->setSpacing(rowSpacing);
    *title = new QLabel(top);
    (*title)->setObjectName(QStringLiteral("m_pTitleLabel"));
    (*title)->setMinimumSize(240, 20);
    row->addWidget(*title);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    *download = new QToolButton(top);
    (*download)->setObjectName(QStringLiteral("m_pDownloadBtn"));
    (*download)->setFixedSize(96, 32);
    (*download)->setIcon(QIcon(QStringLiteral(":/Quillmere/Images/Alarm/common_download.svg")));
    (*download)->setIconSize(QSize(24, 24));
    (*download)->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->addWidget(*download);
    // The viewers set the button's text later; they widen it to that text.
    grid->addLayout(row, 0, 0, 1, 1);
    return top;
}

// The row is created without a parent; the caller must add it to a layout for it to take effect.
QHBoxLayout* MakePlayTimes(QWidget* parent, const char* rowName, const char* separatorName, QLabel** elapsed,
                           QLabel** total) {
    auto* row = new QHBoxLayout();
    row->setObjectName(QLatin1String(rowName));
    QLabel* separator = nullptr;
    // The separator goes through a local pointer, so one loop builds all three labels while the
    // caller receives only the elapsed and total ones.
    QLabel** labels[3] = {elapsed, &separator, total};
    const char* const names[3] = {"m_pProcessTime", separatorName, "m_pEndTime"};
    for (int i = 0; i < 3; ++i) {
        *labels[i] = new QLabel(parent);
        (*labels[i])->setObjectName(QLatin1String(names[i]));
        row->addWidget(*labels[i]);
    }
    return row;
}

// Lays out a 3 x 3 grid with the box in the centre cell and expanding spacers above, below, before
// and after it, so the box stays centred whatever size `area` takes.
QLabel* AddEmptySign(QWidget* area, const EmptySign& sign, QWidget** box) {
    QGridLayout* grid = MakeGrid(area, sign.areaGrid);
    auto vertical = [](QSize s) {
        return new QSpacerItem(s.width(), s.height(), QSizePolicy::Minimum, QSizePolicy::Expanding);
    };
    auto horizontal = [](QSize s) {
        return new QSpacerItem(s.width(), s.height(), QSizePolicy::Expanding, QSizePolicy::Minimum);
    };
    grid->addItem(vertical(sign.above), 0, 1, 1, 1);
    grid->addItem(horizontal(sign.before), 1, 0, 1, 1);
    *box = new QWidget(area);
    (*box)->setObjectName(QLatin1String(sign.box));
    (*box)->setMinimumSize(70, 76);
    // As wide as the caption asks for (the picture stays centred on it).
    (*box)->setMaximumSize(QWIDGETSIZE_MAX, 90);
    QGridLayout* boxGrid = TightGrid(*box, sign.boxGrid);
    auto* picture = new QToolButton(*box);
    picture->setObjectName(QLatin1String(sign.picture));
    // The width varies per sign while the height is fixed at 56 to match the icon; the caption's
    // least width equals it, so the caption never sits narrower than the picture.
    picture->setFixedSize(sign.pictureWidth, 56);
    picture->setIcon(QIcon(QLatin1String(sign.icon)));
    picture->setIconSize(QSize(56, 56));
    boxGrid->addWidget(picture, 0, 0, 1, 1, Qt::AlignHCenter);
    auto* caption = new QLabel(*box);
    caption->setObjectName(QLatin1String(sign.caption));
    caption->setMinimumWidth(sign.pictureWidth);
    caption->setFixedHeight(20);
    caption->setAlignment(Qt::AlignCenter);
    boxGrid->addWidget(caption, 1, 0, 1, 1);
    grid->addWidget(*box, 1, 1, 1, 1);
    grid->addItem(horizontal(sign.after), 1, 2, 1, 1);
    grid->addItem(vertical(sign.below), 2, 1, 1, 1);
    return caption;
}
