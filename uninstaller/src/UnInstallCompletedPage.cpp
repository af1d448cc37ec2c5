// SPDX-License-Identifier: GPL-3.0-or-later
#include "UnInstallCompletedPage.h"

#include <QCoreApplication>

#include "UpperWidget.h"

namespace appinstaller {

namespace {
// A path shown in full on a page of fixed width: it may break after each
// '/' (a zero-width space there), as the label wraps only between words.
QString Wrappable(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return out;
}
}  // namespace


UnInstallCompletedPage::UnInstallCompletedPage(QWidget* parent) : QWidget(parent) {
    m_ui.setupUi(this);
    connect(m_ui.m_pUpperWidget, &UpperWidget::signalClose, this, &UnInstallCompletedPage::signalClose);
    connect(m_ui.m_pCompletedBtn, &QPushButton::clicked, this, &UnInstallCompletedPage::onCompletedBtnClicked);
}

void UnInstallCompletedPage::onCompletedBtnClicked() { emit signalClose(); }

void UnInstallCompletedPage::setReport(const UninstallReport& report) {
    if (report.ok()) {
        m_ui.m_pInstallInfoLabel->setText(QCoreApplication::translate("UnInstallCompletedUI", "Uninstalled"));
        m_ui.m_pInstallInfoLabel->setStyleSheet(QString());
        m_ui.m_pIconToolBtn->setStyleSheet(QString());
        if (report.kept.isEmpty()) {
            m_ui.m_pLeftoverLabel->clear();
            m_ui.m_pLeftoverLabel->setToolTip(QString());
            m_ui.m_pLeftoverLabel->hide();
            return;
        }
        // Folders the installation made that still hold other files (saved
        // videos and pictures among them) stay, and the user is told where
        // they are: the folders that hold them, each in full (a folder kept
        // only because one of those is inside is in the tool tip's whole
        // list).
        QStringList folders;
        for (const QString& k : report.kept) {
            bool holdsKept = false;
            for (const QString& other : report.kept)
                if (other.startsWith(k + '/')) holdsKept = true;
            if (!holdsKept) folders << Wrappable(k);
        }
        const QString text = QObject::tr("Kept, as they hold files the installation did not make: %1")
                                 .arg(folders.join(QStringLiteral(", ")));
        m_ui.m_pLeftoverLabel->setWordWrap(true);
        m_ui.m_pLeftoverLabel->setText(text);
        m_ui.m_pLeftoverLabel->setToolTip(report.kept.join('\n'));
        m_ui.m_pLeftoverLabel->show();
        return;
    }
    m_ui.m_pInstallInfoLabel->setText(report.nothingRemoved ? QObject::tr("Nothing was removed")
                                                            : QObject::tr("NotEverythingWasRemovedHxQpLm"));
    m_ui.m_pInstallInfoLabel->setStyleSheet("color: #FA8C16;");
    m_ui.m_pIconToolBtn->setStyleSheet(
        "background: transparent; border: none; "
        "border-image: url(:/Uninstall/Images/common_feedback_warning_lg.svg);");
    // The first item left, in full (it may name where the saved files are),
    // and how many more; the whole list is in the tool tip.
    m_ui.m_pLeftoverLabel->setWordWrap(true);
    QString line = Wrappable(report.failures.first());
    if (report.failures.size() > 1) line += QObject::tr("AndMoreLeftoversTqWnZr").arg(report.failures.size() - 1);
    m_ui.m_pLeftoverLabel->setText(line);
    m_ui.m_pLeftoverLabel->setToolTip(report.failures.join('\n'));
    m_ui.m_pLeftoverLabel->show();
}

}  // namespace appinstaller
