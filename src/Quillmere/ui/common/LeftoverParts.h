// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files a save left unfinished: a save writes its file under "<name>.part"
// and gives it its name once it is whole, so a save that did not end (its
// program was ended, the machine went down) leaves the ".part". It is never
// removed by the programs: it holds what was saved. Both programs tell the
// operator of those in their save folders when they start.
#include <QStringList>

class QWidget;

namespace LeftoverParts {

// The leftover ".part" files in the save folders `folders` (in the recorder
// programs' form, "D:/Video"; empty ones are left out) and their
// sub-folders, one level down: those whose writer is gone or cannot be told
// (see FindLeftoverParts), as paths of this machine in native form.
QStringList Find(const QStringList& folders);
// The message that names `parts` (the first ten, then "...").
QString Text(const QStringList& parts);
// Tells of the leftover files of `folders` in a message over `parent`, when
// there are any. True when something was told.
bool Tell(QWidget* parent, const QStringList& folders);

}  // namespace LeftoverParts
