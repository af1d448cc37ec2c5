// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A short notice without parent that names a path (the path of a clip that a
// seek finished) and goes away by itself after five seconds. It stands with
// the toolkit's notices at the bottom right of the screen, clear of the
// others and of the program's controls. Without a widget application the
// text goes to the debug output.
#include <QString>

class QLabel;

// The note shown; null when there is no widget application or a dialog
// presenter took the notice.
QLabel* ShowScreenNote(const QString& text);
