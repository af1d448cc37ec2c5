// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/KelLogging.h"

// The QtWarningMsg default turns off debug and info lines of each category unless a logging rule
// enables them.
Q_LOGGING_CATEGORY(lcKelStorage, "kel.storage", QtWarningMsg)
Q_LOGGING_CATEGORY(lcKelPlayback, "kel.playback", QtWarningMsg)
Q_LOGGING_CATEGORY(lcKelSearch, "kel.search", QtWarningMsg)
Q_LOGGING_CATEGORY(lcKelUi, "kel.ui", QtWarningMsg)
