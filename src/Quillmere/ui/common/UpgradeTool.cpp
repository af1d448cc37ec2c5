// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/UpgradeTool.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

#include "common/FormParts.h"
#include "ziraz/genericds.h"
#include "ziraz/ziraz.h"

#include "caldrune/caldrune.h"

namespace {

// The file is looked up in the program folder, both when setup reads it and when writePrompt
// writes it back.
const char kUpgradeFile[] = "Upgrade.xml";

// A language code other than 0 selects the "ServerAddressZh" node in setup; 0 selects
// "ServerAddressEn".
int InterfaceLanguage() { return apt::ToolApplicationHull::instance()->language(); }

// The "Value" child of the document's child `node`; missing elements are
// added when `create` is set (so a preference can be recorded in a file that
// lacks it), else a null handle.
ziraz::GenericDS ValueNode(ziraz::GenericDS& doc, const QString& node, bool create) {
    ziraz::GenericDS parent = doc.GetChildByName(node);
    if (parent.isNull()) {
        // Without `create`, a missing parent is returned as it is, null, and no child lookup is
        // made.
        if (!create) return parent;
        parent = doc.AddChild(node);
    }
    ziraz::GenericDS value = parent.GetChildByName(QStringLiteral("Value"));
    // The new Value is created empty, so the caller's SetValue fills it.
    if (value.isNull() && create) value = parent.AddChild(QStringLiteral("Value"), QString());
    return value;
}

}  // namespace

namespace Ui {

namespace {

// The form's fixed label (translation context "UpgradeToolClass").
constexpr FormCaption kCaptions[] = {
    {"label_2", QT_TRANSLATE_NOOP("UpgradeToolClass", "New version found")},
};

}  // namespace

// The form is held between 380 and 395 pixels wide and at 128 high. A marginless frame holds a
// column: a spacer, a centred row of icon, caption and version, a spacer, and a left-aligned
// check-box row.
void UpgradeToolClass::setupUi(QWidget* form) {
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("UpgradeToolClass"));
    form->resize(395, 128);
    form->setMinimumSize(380, 128);
    form->setMaximumSize(395, 128);
    auto* formLayout = new QHBoxLayout(form);
    formLayout->setObjectName(QStringLiteral("horizontalLayout"));
    formLayout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(form);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* column = new QVBoxLayout(frame);
    column->setSpacing(0);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->addItem(new QSpacerItem(20, 30, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* versionRow = new QHBoxLayout();
    versionRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    versionRow->setSpacing(6);
    versionRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    iconLabel = new QLabel(frame);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    // The 36 by 36 size matches the fallback pixmap that setup scales to.
    iconLabel->setMinimumSize(36, 36);
    iconLabel->setMaximumSize(36, 36);
    versionRow->addWidget(iconLabel);
    auto* foundLabel = new QLabel(frame);
    // SetCaptionTexts finds this label by the object name "label_2" through kCaptions, so the name
    // and the table must agree.
    foundLabel->setObjectName(QStringLiteral("label_2"));
    versionRow->addWidget(foundLabel);
    versionLabel = new QLabel(frame);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    versionRow->addWidget(versionLabel);
    versionRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(versionRow);
    column->addItem(new QSpacerItem(20, 29, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* promptRow = new QHBoxLayout();
    promptRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    noPromptBox = new QCheckBox(frame);
    noPromptBox->setObjectName(QStringLiteral("checkBox"));
    promptRow->addWidget(noPromptBox);
    promptRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(promptRow);
    formLayout->addWidget(frame);
    // This runs after every widget exists, because retranslateUi sets the texts of versionLabel
    // and noPromptBox.
    retranslateUi(form);
}

void UpgradeToolClass::retranslateUi(QWidget* form) {
    form->setWindowTitle(QCoreApplication::translate("UpgradeToolClass", "UpgradeTool"));
    SetCaptionTexts(form, "UpgradeToolClass", kCaptions);
    // "V1.0.0" stays on screen until setNewVersion replaces it.
    versionLabel->setText(QCoreApplication::translate("UpgradeToolClass", "V1.0.0"));
    noPromptBox->setText(QCoreApplication::translate("UpgradeToolClass", "No Prompt"));
}

}  // namespace Ui

// setupUi must run before setup, which writes the icon into iconLabel. The check box is connected
// last, so nothing done during construction writes the preference.
UpgradeTool::UpgradeTool(const upgrade::tagAppProperty& property, QWidget* parent)
    : ziraz::BaseDialog(false, false, false, false, true, true, true, parent), m_property(property) {
    QWidget* center = new QWidget;
    m_ui.setupUi(center);
    setCenterWidget(center);
    setCenterMargin(0);
    setup();
    connect(m_ui.noPromptBox, &QCheckBox::stateChanged, this, &UpgradeTool::onCheckBoxStateChange);
}

UpgradeTool::~UpgradeTool() {
    // A running check or download ends before the dialog goes; its answer to
    // this dialog is dropped with the dialog.
    m_thread->quit();
    // wait blocks until any library call already running on the worker returns, so destroying the
    // dialog can last as long as that check or download.
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

void UpgradeTool::setup() {
    // The dialog frame gets 420 by 198, larger than the 395 by 128 form it hosts.
    SetFixedSize(420, 198);
    setConfirmButtonText(tr("Upgrade"));
    setTitle(tr("Upgrade"));

    // Widgets stay on the GUI thread; the library calls run on a worker
    // object that lives on the dialog's thread.
    m_thread = new QThread;
    m_worker = new QObject;
    // The worker is moved before the thread starts. Every invokeMethod that names m_worker as
    // context then runs its lambda on m_thread.
    m_worker->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);

    QPixmap warn(QStringLiteral(":/ziraz/warn.png"));
    // When the resource is missing, the style's standard warning icon is scaled to the label's 36
    // by 36.
    if (warn.isNull()) warn = style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(36, 36);
    m_ui.iconLabel->setPixmap(warn);

    ziraz::GenericDS doc;
    doc.loadXML(ziraz::GetTargetPathFile(QLatin1String(kUpgradeFile)));
    const QString addressNode =
        InterfaceLanguage() != 0 ? QStringLiteral("ServerAddressZh") : QStringLiteral("ServerAddressEn");
    m_serverAddress = ValueNode(doc, addressNode, false).GetValue();
    // Prompt "0" means no prompt, matching the "0" that writePrompt stores for a ticked box. Any
    // text that toInt cannot parse also reads as 0.
    m_noPrompt = ValueNode(doc, QStringLiteral("Prompt"), false).GetValue().toInt(nullptr, 10) == 0;

    // The upgrader is made only once the server address has been read, so it gets that address.
    m_upgrade = std::make_shared<upgrade::Upgrade>();
    m_upgrade->setServerAddr(m_serverAddress.toStdString());
}

void UpgradeTool::checkForUpdate() {
    // The lambda works on these local copies, not on the members, so the worker thread never reads
    // the dialog's fields.
    std::shared_ptr<upgrade::Upgrade> upgrader = m_upgrade;
    const upgrade::tagAppProperty property = m_property;
    QMetaObject::invokeMethod(
        m_worker,
        [this, upgrader, property]() {
            std::string version;
            const bool found = upgrader->checkUpdate(version, property);
            const QString text = QString::fromStdString(version);
            // The result is posted back with the dialog as context, so it runs on the GUI thread.
            // setNewVersion runs before the signal, so listeners already see the version.
            QMetaObject::invokeMethod(
                this,
                [this, found, text]() {
                    if (found) setNewVersion(text);
                    emit signalUpdateCheckOver(found);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

// The library's bare version gets a "V" prefix, so "2.3.1" becomes "V2.3.1".
void UpgradeTool::setNewVersion(const QString& version) {
    m_version = QStringLiteral("V") + version;
    m_ui.versionLabel->setText(m_version);
}

// This follows the same round trip as checkForUpdate: the download runs on the worker, and its
// result is signalled on the GUI thread.
void UpgradeTool::onUpgrade() {
    std::shared_ptr<upgrade::Upgrade> upgrader = m_upgrade;
    QMetaObject::invokeMethod(
        m_worker,
        [this, upgrader]() {
            const bool ok = upgrader->dowmloadPackage();
            QMetaObject::invokeMethod(
                this, [this, ok]() { emit signalDownloadOver(ok); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

// PartiallyChecked changes nothing. Unchecked stores "1" (prompt again) and Checked stores "0" (no
// prompt), and m_noPrompt follows either way.
void UpgradeTool::onCheckBoxStateChange(int state) {
    if (state == Qt::Unchecked) {
        writePrompt(QStringLiteral("1"));
        m_noPrompt = false;
    } else if (state == Qt::Checked) {
        writePrompt(QStringLiteral("0"));
        m_noPrompt = true;
    }
}

// The file is reloaded so that its other nodes are kept. If it cannot be loaded, nothing is
// written, while the caller still updates m_noPrompt. The Prompt/Value nodes are created when
// missing.
void UpgradeTool::writePrompt(const QString& value) {
    const QString path = ziraz::GetTargetPathFile(QLatin1String(kUpgradeFile));
    ziraz::GenericDS doc;
    if (!doc.loadXML(path)) return;
    ValueNode(doc, QStringLiteral("Prompt"), true).SetValue(value);
    doc.SaveXML(path);
}
