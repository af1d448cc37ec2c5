// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/RunningInstance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QSize>
#include <QStringList>

#include <cstdio>

#include "common/Skin.h"
#include "ziraz/dialogs.h"
#include "ziraz/ziraz.h"

// Trailing slashes are chopped while more than one character is left, so a bare "/" survives; for
// example "C:/App//" becomes "C:/App", then "C:\App" once native separators are applied on
// Windows.
QString RunningInstanceText(const QString& program) {
    QString folder = ziraz::GetTargetPath();
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    return QCoreApplication::translate("RunningInstance",
                                       "%1 is running already with the program folder\n%2\nUse its window (on the "
                                       "screen or in the task bar). This second start ends.")
        .arg(program, QDir::toNativeSeparators(folder));
}

// The text goes to standard error first, so it reaches a console even where no dialog can appear.
// The skin is applied before the dialog is built so that the dialog is styled. Without a widget
// application the cast yields null, and Skin::Apply then returns at once.
void TellRunningInstance(const QString& program) {
    const QString text = RunningInstanceText(program);
    std::fprintf(stderr, "%s\n", qPrintable(text));
    Skin::Apply(qobject_cast<QApplication*>(QCoreApplication::instance()));
    // The three large alert pictures are handed to the dialog in this order, with a 420 by 160
    // size.
    const QStringList icons = {QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_ok_large.png"),
                               QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_info_large.png"),
                               QStringLiteral(":/CommonSkin/Dialog/Images/Public/Control/Dialog/icon_alert_error_large.png")};
    ziraz::WarningDialog::showWarningDialog(6000, 1, text, nullptr, nullptr, nullptr, icons, QSize(420, 160));
}
