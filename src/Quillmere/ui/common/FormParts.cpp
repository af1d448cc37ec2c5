// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/FormParts.h"

#include <QCoreApplication>
#include <QLabel>

void SetCaptionTexts(QWidget* root, const char* context, const FormCaption* captions, std::size_t count) {
    for (const FormCaption* caption = captions; caption != captions + count; ++caption) {
        auto* label = root->findChild<QLabel*>(QLatin1String(caption->label));
        if (label) label->setText(caption->text ? QCoreApplication::translate(context, caption->text) : QString());
    }
}
