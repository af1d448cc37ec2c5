// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the alarm page's tests share: the recorder day of a time, and the
// dialogs answered (a wait dialog held until the report it waits for
// closes it).
#include <QDateTime>
#include <QDialog>
#include <QObject>
#include <QStandardItemModel>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

#include "AlarmPage/AlarmModels.h"
#include "AlarmPage/AlarmWidget.h"
#include "kel_test/test_support.h"
#include "ziraz/datetimeedit.h"
#include "ziraz/dialogs.h"

namespace {

// Whether the downloader's events so far hold its end: all done, failed, or
// the drive full.
inline bool DownloadEnded(const std::vector<int>& codes) {
    return std::any_of(codes.begin(), codes.end(), [](int c) {
        return c == APT_QMR::DownloadAllDone || c == APT_QMR::DownloadFailed || c == APT_QMR::DownloadDiskSpaceLow;
    });
}

QDateTime RecorderDay(uint32_t seconds) {
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return QDateTime(utc.date(), utc.time(), Qt::LocalTime);
}

// Answers every dialog; a wait dialog is held until it is closed by the
// report it waits for, as the real modal loop would be.
struct Dialogs {
    Dialogs()
        : presenter([this](const ziraz::DialogCall& call) -> std::optional<int> {
              calls.push_back(call);
              if (call.kind == ziraz::DialogKind::Modal && qobject_cast<ziraz::ChaseDialog*>(call.dialog)) {
                  bool done = false;
                  QMetaObject::Connection c =
                      QObject::connect(call.dialog, &QDialog::finished, [&done] { done = true; });
                  EXPECT_TRUE(kel_test::WaitUntil([&] { return done; }, 300));
                  QObject::disconnect(c);
              }
              return 1;
          }) {}
    QStringList Texts(ziraz::DialogKind kind) const {
        QStringList out;
        for (const auto& c : calls)
            if (c.kind == kind) out << c.text;
        return out;
    }
    // Whether `dialog` was run as a modal dialog.
    bool RanModal(const QObject* dialog) const {
        for (const auto& c : calls)
            if (c.kind == ziraz::DialogKind::Modal && c.dialog == dialog) return true;
        return false;
    }
    std::vector<ziraz::DialogCall> calls;
    ziraz::ScopedDialogPresenter presenter;
};

void Tick(QStandardItemModel* model, int row) { model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole); }

void TickAll(QStandardItemModel* model) {
    for (int r = 0; r < model->rowCount(); ++r) Tick(model, r);
}

// Shows the page and queries every channel and alarm type over the
// recorder day that begins at `day` (the dialogs answered by the caller's
// Dialogs).
void QueryDay(CAlarmWidget& page, uint32_t day) {
    page.resize(1280, 700);
    page.show();
    TickAll(page.channelModel());
    TickAll(page.alarmTypeModel());
    page.ui()->m_pRangeDateTimeEdit->setDateTimeRange(RecorderDay(day), RecorderDay(day + 86399));
    page.onQueryBtn();
}

}  // namespace
