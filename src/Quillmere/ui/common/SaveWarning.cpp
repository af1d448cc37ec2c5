// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/SaveWarning.h"

#include <QMessageBox>
#include <QWidget>

// The box is parented on the top-level window that holds `parent`, not on `parent` itself; a null
// parent gives a box with no parent.
void ShowSaveWarning(int code, QWidget* parent) {
    QWidget* window = parent ? parent->window() : nullptr;
    QMessageBox::warning(window, SaveWarningTitle(), SaveWarningText(code));
}

// Only code 0 lets the caller go on; any other code is shown to the user, and the caller gets
// false.
bool CheckSavePath(const QString& path, QWidget* parent) {
    const int code = SavePathWarning(path);
    if (code == 0) return true;
    ShowSaveWarning(code, parent);
    return false;
}
