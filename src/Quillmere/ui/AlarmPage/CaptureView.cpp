// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmPage/CaptureView.h"

#include "storage/RecorderTime.h"
#include "common/InterfaceHelpers.h"
#include "AlarmPage/AlarmViewParts.h"
#include "AlarmPage/CustomPlayerFrame.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegExp>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

#include "storage/Settings.h"
#include "ziraz/sharetools.h"
#include "ziraz/ziraz.h"
#include "zun/zun.h"

namespace {
// Longest joined path the folder walk follows, and how deep it goes (a
// folder linked into itself must not recurse without end).
const int kMaxPath = 260;
// Deepest level collectFiles still opens and lists: a folder reached at this depth is opened but
// none of its entries are taken, and the folder itself is not listed either.
const int kMaxDepth = 32;
// Bytes loadMatchingPicture skips before its first attempt to decode a picture.
const int kHeaderBytes = 1024;
}  // namespace

namespace Ui {

namespace {

// Object names, sizes and the icon that AddEmptySign uses to build the "no picture" sign on the
// first page of the picture stack.
constexpr EmptySign kNoPicture{"gridLayout",
                               "m_pNoPicContainerWidget",
                               "gridLayout_5",
                               "m_pDefaultPictureBtn",
                               56,
                               ":/Quillmere/Images/Alarm/default_picture_empty_d.svg",
                               "m_pNoPictureLabel",
                               QSize(20, 40),
                               QSize(40, 20),
                               QSize(40, 20),
                               QSize(20, 40)};

// A page of the picture stack.
QWidget* MakePage(const char* name, const char* gridName, QGridLayout** grid) {
    // The page is made without a parent; QStackedWidget::addWidget later takes ownership. The
    // caller fills the grid returned through `grid`.
    auto* page = new QWidget();
    page->setObjectName(QLatin1String(name));
    *grid = TightGrid(page, gridName);
    return page;
}

}  // namespace

void CCaptureViewUI::setupUi(QWidget* form) {
    EnsureAlarmPageResources();
    if (form->objectName().isEmpty()) form->setObjectName(QStringLiteral("CCaptureViewUI"));
    // With the minimum and maximum sizes that follow, the width is fixed at 625 and the height may
    // range from 510 to 523.
    form->resize(625, 523);
    form->setMinimumSize(625, 510);
    form->setMaximumSize(625, 523);
    form->setStyleSheet(QStringLiteral("font-family: Microsoft YaHei;"));
    auto* formGrid = new QGridLayout(form);
    formGrid->setObjectName(QStringLiteral("gridLayout_7"));
    formGrid->setHorizontalSpacing(0);
    formGrid->setVerticalSpacing(16);
    formGrid->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    {
        // Only the bottom margin keeps the layout's default; the other three are set to 16, 12 and
        // 16.
        QMargins m = column->contentsMargins();
        column->setContentsMargins(16, 12, 16, m.bottom());
    }
    // MakeTopBar fills m_pTitleLabel and m_pDownloadBtn, which retranslateUi and the constructor
    // use later.
    column->addWidget(MakeTopBar(form, "gridLayout_2", 0, &m_pTitleLabel, &m_pDownloadBtn));

    m_pShowPicStackedWidget = new QStackedWidget(form);
    m_pShowPicStackedWidget->setObjectName(QStringLiteral("m_pShowPicStackedWidget"));
    m_pShowPicStackedWidget->setFixedSize(593, 384);
    QGridLayout* pageGrid = nullptr;
    // pageGrid is reused: the second MakePage call overwrites it, so the sign area has to be added
    // before the picture page is made.
    m_pNoPicPage = MakePage("m_pNoPicPage", "gridLayout_4", &pageGrid);
    auto* signArea = new QWidget(m_pNoPicPage);
    signArea->setObjectName(QStringLiteral("m_pNoPicContainWidget"));
    QWidget* sign = nullptr;
    m_pNoPictureLabel = AddEmptySign(signArea, kNoPicture, &sign);
    pageGrid->addWidget(signArea, 0, 0, 1, 1);
    m_pShowPicStackedWidget->addWidget(m_pNoPicPage);
    m_pShowPicPage = MakePage("m_pShowPicPage", "gridLayout_6", &pageGrid);
    m_pShowImageLabel = new QLabel(m_pShowPicPage);
    m_pShowImageLabel->setObjectName(QStringLiteral("m_pShowImageLabel"));
    m_pShowImageLabel->setMinimumSize(593, 384);
    pageGrid->addWidget(m_pShowImageLabel, 0, 0, 1, 1);
    m_pShowPicStackedWidget->addWidget(m_pShowPicPage);
    // Index 0 is the no-picture page because it was added first.
    m_pShowPicStackedWidget->setCurrentIndex(0);
    column->addWidget(m_pShowPicStackedWidget);

    auto* bottom = new QWidget(form);
    bottom->setObjectName(QStringLiteral("m_pBottomWidget"));
    QGridLayout* bottomGrid = MakeGrid(bottom, "gridLayout_3");
    // The expanding spacer pushes the close button to the right, and the fixed 16-pixel spacer
    // after it keeps a gap at the edge.
    bottomGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0, 1, 1);
    m_pCloseBtn = new QPushButton(bottom);
    m_pCloseBtn->setObjectName(QStringLiteral("m_pCloseBtn"));
    m_pCloseBtn->setFixedSize(96, 32);
    bottomGrid->addWidget(m_pCloseBtn, 0, 1, 1, 1);
    bottomGrid->addItem(new QSpacerItem(16, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2, 1, 1);
    column->addWidget(bottom);
    formGrid->addLayout(column, 0, 0, 1, 1);
    // Runs last because it sets the text of labels and buttons that the lines above create.
    retranslateUi(form);
}

void CCaptureViewUI::retranslateUi(QWidget* form) {
    form->setWindowTitle(QApplication::translate("CCaptureViewUI", "Form", nullptr));
    m_pTitleLabel->setText(QApplication::translate("CCaptureViewUI", "ChannelRKQ33T39", nullptr));
    m_pDownloadBtn->setText(QApplication::translate("CCaptureViewUI", "Download", nullptr));
    m_pNoPictureLabel->setText(QApplication::translate("CCaptureViewUI", "NoPictures", nullptr));
    m_pCloseBtn->setText(QApplication::translate("CCaptureViewUI", "Close", nullptr));
}

}  // namespace Ui

CCaptureView::CCaptureView(QWidget* parent)
    : ziraz::BaseDialog(false, false, false, false, true, false, false, parent), m_pUi(new Ui::CCaptureViewUI) {
    // The widgets are built inside the dialog's content widget, not directly on the dialog.
    m_pUi->setupUi(getSetupUiWidget());
    setTitle(tr("AlarmPicture"));
    // Called after setupUi, so the buttons already carry their translated text when they are
    // sized.
    FitToContent(m_pUi->m_pDownloadBtn, 96, 32);
    FitToContent(m_pUi->m_pCloseBtn, 96, 32);
    setBottomVisible(false);
    if (!connect(m_pUi->m_pCloseBtn, SIGNAL(clicked()), this, SLOT(close())))
        ShareTools::debugMessage(QStringLiteral("connect failure! ") +
                                 QStringLiteral("..\\..\\..\\src\\Quillmere\\ui\\AlarmPage\\CaptureView") + ":" +
                                 QStringLiteral("42") + QStringLiteral(" in ") +
                                 QStringLiteral("CCaptureView::CCaptureView"));
    connect(m_pUi->m_pDownloadBtn, SIGNAL(clicked()), this, SLOT(onDownLoadBtn()));
    // The viewer opens on the no-picture page with download turned off; only showAlarmPicture
    // enables it, and only once it has found a picture.
    m_pUi->m_pShowPicStackedWidget->setCurrentWidget(m_pUi->m_pNoPicPage);
    m_pUi->m_pDownloadBtn->setEnabled(false);
}

// Only the holder struct is deleted here; the widgets themselves go with the dialog through Qt
// parenthood.
CCaptureView::~CCaptureView() { delete m_pUi; }

void CCaptureView::setTitleText(const QString& text) { m_pUi->m_pTitleLabel->setText(text); }

// A path that cannot be opened as a folder counts as a file and is appended, so a file path, or a
// path that does not exist, yields a list holding just that path.
void CCaptureView::collectFiles(const QString& path, QStringList& list, int depth) {
    const QByteArray local = path.toLocal8Bit();
    ZUN_DIR dir = ZUN_OpenDir(local.constData());
    if (!dir) {
        list << path;
        return;
    }
    if (depth < kMaxDepth) {
        char name[kMaxPath + 1];
        while (ZUN_FindFileInDir(dir, name, sizeof(name)) == 0) {
            // Following "." or ".." would lead back into the same folder or its parent.
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            char joined[kMaxPath + 1];
            // For folder "a" and entry "b" this gives "a/b", with n = 3. snprintf returns the full
            // length even when it cuts the text, so n > kMaxPath means the path was truncated.
            const int n = std::snprintf(joined, sizeof(joined), "%s/%s", local.constData(), name);
            // A cut path would name another file: leave such entries out.
            if (n < 0 || n > kMaxPath) continue;
            collectFiles(QString::fromLocal8Bit(joined), list, depth + 1);
        }
    }
    // Reached on every opened folder, including one at the depth limit whose entries were not
    // read.
    ZUN_CloseDir(dir);
}

QPixmap CCaptureView::loadMatchingPicture(const QString& path, int channel, time_t start, time_t end) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QPixmap();
    const QByteArray data = file.readAll();
    file.close();

    // The match is searched anywhere in the full path and the first one counts. Offsets within it
    // are: "ch" at 0–1, channel at 2–3, date at 5–14 and time at 16–23, which is what the mid()
    // calls below read.
    QRegExp pattern(QStringLiteral("ch[0-9]{2}_[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}-[0-9]{2}"),
                    Qt::CaseSensitive, QRegExp::RegExp);
    const int p = pattern.indexIn(path);
    if (p < 0) return QPixmap();
    // "03" becomes 3 and is compared with `channel` as an integer.
    const int fileChannel = path.mid(p + 2, 2).toInt();
    const QDate day = QDate::fromString(path.mid(p + 5, 10), QStringLiteral("yyyy-MM-dd"));
    const QTime clock = QTime::fromString(path.mid(p + 16, 8), QStringLiteral("hh-mm-ss"));
    // Digits that fit the pattern can still be an invalid date or time, such as month 13 or hour
    // 25.
    if (!day.isValid() || !clock.isValid()) return QPixmap();
    const time_t t = RecorderTime(day, clock);
    // Both ends of the range are inclusive.
    if (fileChannel != channel || t < start || t > end) return QPixmap();
    // The recorder's picture files carry a 1024-byte header before the
    // picture; the disk file library writes the picture alone (with a short
    // trailer). Both are read.
    QPixmap pixmap;
    // The file must be larger than the header so that something is left to decode; a file of
    // exactly 1024 bytes goes straight to the whole-file attempt.
    if (data.size() > kHeaderBytes && pixmap.loadFromData(data.mid(kHeaderBytes))) return pixmap;
    if (!data.isEmpty() && pixmap.loadFromData(data)) return pixmap;
    return QPixmap();
}

void CCaptureView::showAlarmPicture(int channel, int alarmType, time_t start, time_t end) {
    Q_UNUSED(alarmType);
    // An alarm without a picture shows the no-picture page, never the picture
    // of an earlier alarm.
    m_pUi->m_pDownloadBtn->setEnabled(false);
    // All state is reset first, so any early return leaves the no-picture page showing with
    // download off.
    m_pixPicture = QPixmap();
    m_strPictureName.clear();
    m_pUi->m_pShowImageLabel->clear();
    m_pUi->m_pShowPicStackedWidget->setCurrentWidget(m_pUi->m_pNoPicPage);
    // The "Other" folder name is appended directly to the target path, with no separator added.
    const QString folder = ziraz::GetTargetPath() + QStringLiteral("Other");
    if (!QFileInfo(folder).isDir()) return;
    QStringList files;
    collectFiles(folder, files);
    // The first file that matches wins, taken in collectFiles' depth-first order.
    for (const QString& path : files) {
        const QFileInfo info(path);
        // The suffix check is case-sensitive, so a file ending ".JPG" is skipped.
        if (info.suffix() != QStringLiteral("jpg")) continue;
        const QPixmap pixmap = loadMatchingPicture(path, channel, start, end);
        if (pixmap.isNull()) continue;
        m_pixPicture = pixmap;
        m_strPictureName = info.fileName();
        QLabel* label = m_pUi->m_pShowImageLabel;
        // Only the label's copy is stretched to fit the label; m_pixPicture keeps the full-size
        // picture that a download saves.
        label->setPixmap(pixmap.scaled(label->width(), label->height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_pUi->m_pShowPicStackedWidget->setCurrentWidget(m_pUi->m_pShowPicPage);
        m_pUi->m_pDownloadBtn->setEnabled(true);
        return;
    }
}

void CCaptureView::onDownLoadBtn() {
    QString folder = CSettingsStore::GetInstance()->GetValueText(SettingKey::CaptureSavePath);
    // The folder name is joined onto the stored path; a path stored without
    // its trailing separator gets one.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    folder += QStringLiteral("Capture/");
    const QString path = folder + m_strPictureName;
    // Every missing level of the folder is made; only a written file is
    // announced as saved.
    const bool saved = QDir().mkpath(folder) && m_pixPicture.save(path, "jpg");
    // QPointer becomes null when the dialog is deleted along with its parent, so a later call
    // makes a new one.
    static QPointer<ziraz::InformationDlg> notice;
    if (!notice) notice = new ziraz::InformationDlg(this);
    if (!saved) {
        ziraz::InformationDlg::ShowInformationAtScreenRightBottom(tr("The picture could not be saved to %1.").arg(path),
                                                                  this, false, false, true);
        return;
    }
    // Updated only when a save succeeds; a failed save keeps the previous path.
    m_strLastSaved = path;
    ziraz::InformationDlg::ShowInformationAtScreenRightBottom(path, this, true, false, true);
}
