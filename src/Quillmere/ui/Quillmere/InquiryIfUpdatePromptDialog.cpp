// SPDX-License-Identifier: GPL-3.0-or-later
#include "Quillmere/InquiryIfUpdatePromptDialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

// The width is held at 464 because minimum and maximum are equal; only the height can change. The
// row fills that width exactly: 66 + 48 (icon) + 20 (spacing) + 274 (text minimum) + 56 = 464.
void InquiryIfUpdatePromptDialog::Form::setupUi(QWidget* widget) {
    // A name the widget already has is kept.
    if (widget->objectName().isEmpty()) widget->setObjectName("InquiryIfUpdatePromptDialog");
    widget->resize(464, 176);
    widget->setMinimumSize(464, 0);
    widget->setMaximumSize(464, 16777215);
    auto* row = new QHBoxLayout(widget);
    row->setObjectName("horizontalLayout");
    row->setSpacing(20);
    row->setContentsMargins(66, 70, 56, 58);
    iconLabel = new QLabel(widget);
    iconLabel->setObjectName("iconLabel");
    iconLabel->setFixedSize(48, 48);
    row->addWidget(iconLabel);
    textLabel = new QLabel(widget);
    textLabel->setObjectName("textLabel");
    textLabel->setMinimumWidth(274);
    textLabel->setWordWrap(true);
    row->addWidget(textLabel);
    widget->setWindowTitle(QCoreApplication::translate("InquiryIfUpdatePromptDialog", "InquiryIfUpdatePromptDialog"));
}

InquiryIfUpdatePromptDialog::InquiryIfUpdatePromptDialog(QWidget* parent)
    : ziraz::BaseDialog(false, false, false, false, false, true, true, parent), m_form(new Form) {
    // The form is laid into the base dialog's content widget rather than into the dialog itself,
    // so the base's title and buttons stay around it.
    m_form->setupUi(getSetupUiWidget());
    setConfirmButtonText(tr("Enable"));
    setCancelButtonText(tr("Disable"));
    setTitle(tr("Upgrade Detect"));
    m_form->textLabel->setText(tr("Enable upgrade detection will automatically prompt new relased version, enable it?"));
    m_form->iconLabel->setPixmap(QPixmap(":/CommonSkin/Dialog/Images/Public/Control/Dialog/confirmicon.png"));
    SetFixedSize(434, 265);
}

// Form is a plain struct with no Qt parent, so it is deleted by hand. Its labels are children of
// the content widget and go with it.
InquiryIfUpdatePromptDialog::~InquiryIfUpdatePromptDialog() { delete m_form; }
