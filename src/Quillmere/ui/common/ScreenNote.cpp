// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ScreenNote.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QTimer>

#include "storage/KelLogging.h"
#include "ziraz/dialogs.h"

namespace {

constexpr int kNoticeMs = 5000;

}  // namespace

QLabel* ShowScreenNote(const QString& text) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qCDebug(lcKelPlayback).noquote() << text;
        return nullptr;
    }
    // One of the notices: stacked with the others, off the program's controls.
    ziraz::InformationDlg* note = ziraz::InformationDlg::ShowInformationAtScreenRightBottom(text, nullptr, true, false, false);
    if (note) QTimer::singleShot(kNoticeMs, note, &QWidget::close);
    return note;
}
