// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmPage/AlarmViewParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>

void AddTitleAndDownload(QWidget* top, QHBoxLayout* row, QLabel** title, QToolButton** download) {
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
}

QLabel* AddEmptySign(QWidget* area, const EmptySign& sign, QWidget** box) {
    auto* grid = new QGridLayout(area);
    grid->setObjectName(QLatin1String(sign.areaGrid));
    auto vertical = [](QSize s) { return new QSpacerItem(s.width(), s.height(), QSizePolicy::Minimum, QSizePolicy::Expanding); };
    auto horizontal = [](QSize s) { return new QSpacerItem(s.width(), s.height(), QSizePolicy::Expanding, QSizePolicy::Minimum); };
    grid->addItem(vertical(sign.above), 0, 1, 1, 1);
    grid->addItem(horizontal(sign.before), 1, 0, 1, 1);
    *box = new QWidget(area);
    (*box)->setObjectName(QLatin1String(sign.box));
    (*box)->setMinimumSize(70, 76);
    // As wide as the caption asks for (the picture stays centred on it).
    (*box)->setMaximumSize(QWIDGETSIZE_MAX, 90);
    auto* boxGrid = new QGridLayout(*box);
    boxGrid->setObjectName(QLatin1String(sign.boxGrid));
    boxGrid->setSpacing(0);
    boxGrid->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QToolButton(*box);
    picture->setObjectName(QLatin1String(sign.picture));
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
