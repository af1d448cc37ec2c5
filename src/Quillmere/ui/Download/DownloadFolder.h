// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sub-folder of the save folder that downloads go to until the operator
// names another: one name, in the language shown, for every download dialog
// of both programs.
#include <QString>

QString DefaultDownloadSubFolder();
