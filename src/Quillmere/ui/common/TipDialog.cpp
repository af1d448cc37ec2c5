// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/TipDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QSpacerItem>
#include <QVBoxLayout>

// The label sits between two expanding spacers, which keeps it vertically centred. The default
// object name is set only when the caller gave none, and connectSlotsByName then links any
// on_<object>_<signal> slots of `form`.
void Ui::TipDialog::setupUi(QWidget* form) {
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("TipDialog"));
    form->resize(323, 150);
    auto* column = new QVBoxLayout(form);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->addItem(new QSpacerItem(20, 51, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_labelTip = new QLabel(form);
    m_labelTip->setObjectName(QStringLiteral("m_labelTip"));
    m_labelTip->setAlignment(Qt::AlignCenter);
    column->addWidget(m_labelTip);
    column->addItem(new QSpacerItem(20, 51, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // This must come after m_labelTip is created, because retranslateUi writes into it.
    retranslateUi(form);
    QMetaObject::connectSlotsByName(form);
}

// "Form" and "sure" are only starting texts; callers put the real question into the label with
// setTipText.
void Ui::TipDialog::retranslateUi(QWidget* form) {
    form->setWindowTitle(QCoreApplication::translate("TipDialog", "Form", nullptr));
    m_labelTip->setText(QCoreApplication::translate("TipDialog", "sure", nullptr));
}

// The form is built on a separate centre widget, which the toolkit's dialog frame then hosts.
TipDialog::TipDialog(QWidget* parent)
    : ziraz::BaseDialog(false, false, false, false, true, true, true, parent), m_centerWidget(new QWidget) {
    m_ui.setupUi(m_centerWidget);
    setCenterWidget(m_centerWidget);
    setEnableDefaultConnections(true, true, true, true, true);
}

// Both accessors go straight to the label, so tipText returns whatever the last setTipText or
// retranslateUi wrote.
void TipDialog::setTipText(const QString& text) { m_ui.m_labelTip->setText(text); }

QString TipDialog::tipText() const { return m_ui.m_labelTip->text(); }
