// SPDX-License-Identifier: GPL-3.0-or-later
#include "Download/DownloadFolder.h"

#include <QCoreApplication>

// Returns the default download sub-folder name, translated under the "CPlaybackDownLoad" context.
QString DefaultDownloadSubFolder() { return QCoreApplication::translate("CPlaybackDownLoad", "RodoroZOD"); }
