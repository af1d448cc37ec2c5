// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/FormParts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

// Paints the style sheet's background of the widget it watches before the
// widget paints itself, as the window does for a widget that is not opaque.
class OpaqueBackground : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == parent()) {
            auto* widget = static_cast<QWidget*>(watched);
            QPainter painter(widget);
            QStyleOption option;
            option.initFrom(widget);
            widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
        }
        return false;
    }
};

}  // namespace

void PaintOpaquely(QWidget* widget) {
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    widget->installEventFilter(new OpaqueBackground(widget));
}

void SetCaptionTexts(QWidget* root, const char* context, const FormCaption* captions, std::size_t count) {
    for (const FormCaption* caption = captions; caption != captions + count; ++caption) {
        auto* label = root->findChild<QLabel*>(QLatin1String(caption->label));
        if (label) label->setText(caption->text ? QCoreApplication::translate(context, caption->text) : QString());
    }
}
