// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the forms of the pages and dialogs are built from: objects
// named as they are made, and the fixed labels whose texts a form sets by
// their object names (a form keeps no pointer to a label it never reads).
#include <QObject>
#include <QString>

#include <cstddef>

class QWidget;

// Makes `widget`, whose style sheet gives it a background that covers it
// (no transparent colour, no rounded corners), opaque to the window it is
// in: what is painted under it, a picture playing behind a bar laid over
// it, no longer paints it again each time. It then paints its style sheet's
// background itself.
void PaintOpaquely(QWidget* widget);

// `object`, named `name`.
template <class T>
T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

// A fixed label of a form: its object name and its source text; no text
// (nullptr) leaves the label empty.
struct FormCaption {
    const char* label;
    const char* text;
};

// Sets the text of each label that `captions` names below `root`, translated
// in `context`. A label directly below `root` is found before one deeper.
void SetCaptionTexts(QWidget* root, const char* context, const FormCaption* captions, std::size_t count);

template <std::size_t N>
void SetCaptionTexts(QWidget* root, const char* context, const FormCaption (&captions)[N]) {
    SetCaptionTexts(root, context, captions, N);
}
