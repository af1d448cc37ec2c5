// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/SavedFileNotice.h"

#include "ziraz/dialogs.h"

// Each non-empty path is told at most once per notice object, and a repeat returns false without
// showing anything. An empty path is never stored in the set. The third flag is true only when the
// text is the bare path.
bool SavedFileNotice::tell(QWidget* parent, const QString& path, const QString& text) {
    if (told(path)) return false;
    if (!path.isEmpty()) m_told.insert(path);
    ziraz::InformationDlg::ShowInformationAtScreenRightBottom(text, parent, text == path, false, true);
    return true;
}
