// SPDX-License-Identifier: GPL-3.0-or-later
#include "ziraz/dialogs.h"

#include <algorithm>
#include <functional>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMovie>
#include <QMutex>
#include <QMutexLocker>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "ziraz/mainwindow.h"

namespace ziraz {

namespace {

// A function-local static, so the mutex is built on first use whatever order the statics of other
// files start in. It guards every read and write of Presenter().
QMutex& PresenterLock() {
    static QMutex lock;
    return lock;
}

// Empty until SetDialogPresenter sets it. While it is empty, PresentDialog answers nothing and
// every dialog runs for real.
DialogPresenter& Presenter() {
    static DialogPresenter presenter;
    return presenter;
}

// The available geometry of the parent's screen, else of the primary screen. It is an empty QRect
// when neither exists, and StackNotices then leaves all notices where they are.
QRect ScreenAreaOf(QWidget* parent) {
    QScreen* screen = nullptr;
    if (parent) screen = parent->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The notices shown at the bottom right, oldest first: each newer one stands
// above the ones still open, so that none covers another; when one goes, the
// others close up towards the corner. A notice leaves the program's windows
// free where the screen has room beside them, and their controls always;
// when no place is left, the oldest notices give way to one that counts them.
QList<QPointer<QWidget>>& OpenNotices() {
    // Entries are QPointer, so a notice already deleted reads as null and StackNotices drops it
    // from the list.
    static QList<QPointer<QWidget>> notices;
    return notices;
}

// The notice that counts the notices merged into it, and their number.
QPointer<InformationDlg>& CountNotice() {
    // Null while no notices are merged; ShowMergedCount makes it when MergedNotices() rises above
    // 0.
    static QPointer<InformationDlg> note;
    return note;
}
int& MergedNotices() {
    // Reset to 0 when no notice is open any more, or when the operator closes the count notice.
    static int merged = 0;
    return merged;
}

QRect& NoticeAreaSet() {
    // Set by SetNoticeArea. An invalid rectangle (the default) means the area of the oldest
    // notice's parent's screen.
    static QRect area;
    return area;
}

// Pixels kept between a notice and a window, a control or another notice.
const int kNoticeGap = 6;

// Obstacles skips these windows, because notices are kept apart through the `taken` list instead.
bool IsNotice(const QWidget* w) { return qobject_cast<const InformationDlg*>(w) != nullptr; }

// Dynamic property set by MarkAsControl; for an unmarked widget it reads as an invalid QVariant,
// and toBool() gives false.
constexpr char kControlMark[] = "ziraz_control";

// A widget the operator clicks, types into or drags: the toolkit's inputs,
// lists, tables and trees, a menu bar, and what was marked a control.
bool IsControl(const QWidget* w) {
    // qobject_cast also matches subclasses: QAbstractButton covers push, tool, check and radio
    // buttons; QAbstractItemView covers lists, tables and trees.
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QMenuBar*>(w) ||
           w->property(kControlMark).toBool();
}

// The windows of the program a notice could cover, and the controls in them.
void Obstacles(QVector<QRect>* windows, QVector<QRect>* controls) {
    // Tool tips, popups and the desktop are passed over, as are hidden windows and notices.
    // frameGeometry includes the window frame, so a notice also stays off the frame.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || IsNotice(top)) continue;
        const Qt::WindowType type = top->windowType();
        if (type == Qt::ToolTip || type == Qt::Popup || type == Qt::Desktop) continue;
        windows->append(top->frameGeometry());
        // findChildren searches at every depth. isVisible is false under a hidden ancestor, so the
        // controls of a hidden tab page are not counted. Each rectangle is in global coordinates,
        // like the screen area.
        for (QWidget* w : top->findChildren<QWidget*>()) {
            if (!w->isVisible() || !IsControl(w)) continue;
            controls->append(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
        }
    }
}

// The place nearest the bottom right corner of `area` (rightmost first, then
// lowest) where a notice of `size` covers none of `obstacles` and of the
// notices placed (`taken`); empty when there is none. Notices stand in one
// column at the screen's edge, or beside what they must not cover.
QRect FindNoticePlace(const QSize& size, const QRect& area, const QVector<QRect>& obstacles,
                      const QVector<QRect>& taken) {
    // Candidates are the area's own right and bottom edges, plus the columns left of and rows
    // above each obstacle. Example: an area with right edge 1919 and a width of 300 gives x 1620;
    // an obstacle whose left is 1000 gives x 694, so the notice ends at 993 and the 6 pixels
    // 994..999 stay free.
    QVector<int> xs{area.right() - size.width() + 1};
    QVector<int> ys{area.bottom() - size.height() + 1};
    for (const QRect& r : obstacles) {
        xs << r.left() - kNoticeGap - size.width();
        ys << r.top() - kNoticeGap - size.height();
    }
    // Placed notices only add rows, so notices pile upwards in a column instead of moving sideways
    // from one another.
    for (const QRect& r : taken) ys << r.top() - kNoticeGap - size.height();
    const QVector<QRect> blocked = obstacles + taken;
    // Sorting descending and without duplicates makes the first free place found the rightmost
    // column, and within it the lowest row.
    std::sort(xs.begin(), xs.end(), std::greater<int>());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end(), std::greater<int>());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    for (int x : xs) {
        // A column beside an obstacle may fall off the area's left edge; rows are checked through
        // contains() below.
        if (x < area.left() || x + size.width() - 1 > area.right()) continue;
        for (int y : ys) {
            const QRect place(QPoint(x, y), size);
            if (!area.contains(place)) continue;
            // The place is grown by kNoticeGap-1 pixels on each side, so a blocker counts only
            // when fewer than 5 free pixels would be left. The candidates above keep 6, so they
            // pass against the blocker they were made from.
            const QRect kept = place.adjusted(-kNoticeGap + 1, -kNoticeGap + 1, kNoticeGap - 1, kNoticeGap - 1);
            bool free = true;
            for (const QRect& r : blocked) {
                if (r.intersects(kept)) {
                    free = false;
                    break;
                }
            }
            if (free) return place;
        }
    }
    // An empty rectangle tells PlaceNotice and StackNotices that nothing fits.
    return QRect();
}

// Beside the windows where there is room, else off their controls.
QRect PlaceNotice(const QSize& size, const QRect& area, const QVector<QRect>& windows, const QVector<QRect>& controls,
                  const QVector<QRect>& taken) {
    // First the notice tries to keep whole windows free. Only when that fails may it cover
    // windows, though still not their controls. Placed notices are avoided in both tries.
    const QRect beside = FindNoticePlace(size, area, windows, taken);
    return beside.isValid() ? beside : FindNoticePlace(size, area, controls, taken);
}

// Declared ahead because the destroyed handler in ShowMergedCount calls it.
void StackNotices();

// Set on the count notice when the code closes it.
constexpr char kLetGo[] = "ziraz_letGo";

// Brings the count notice in line with MergedNotices(): it closes the notice at 0, makes it when
// needed, and updates its text and size. Moving and showing it are left to StackNotices.
void ShowMergedCount() {
    QPointer<InformationDlg>& note = CountNotice();
    if (MergedNotices() <= 0) {
        if (note) {
            // The mark is set before close(), so the destroyed handler keeps the counter as it is.
            note->setProperty(kLetGo, true);
            note->close();
        }
        // A widget with WA_DeleteOnClose is only deleted later, so the pointer is cleared here;
        // otherwise StackNotices would still place the closing notice.
        note = nullptr;
        return;
    }
    if (!note) {
        // Made without a parent, so it is a top-level window of its own and outlives any one
        // parent window.
        note = new InformationDlg(nullptr);
        note->setObjectName(QStringLiteral("ziraz_NoticeCount"));
        note->setAttribute(Qt::WA_DeleteOnClose);
        // Closed by the operator (not let go above): the count starts again.
        // Asked of the object itself: while it is being destroyed it is a
        // dialog no more, and the pointer to it is not yet cleared.
        QObject::connect(note.data(), &QObject::destroyed, [](QObject* gone) {
            // A click by the operator starts the count again. The restack waits one turn of the
            // event loop, until the object is fully gone and the QPointers read null.
            if (!gone->property(kLetGo).toBool()) MergedNotices() = 0;
            QTimer::singleShot(0, [] { StackNotices(); });
        });
    }
    note->setText(QCoreApplication::translate("ziraz::InformationDlg", "%1 earlier notices").arg(MergedNotices()));
    // It is sized now because StackNotices places it by size().
    note->adjustSize();
}

// Computes every position anew each time: it prunes the list, picks the area and collects the
// obstacles. It places the count notice first, then each notice from oldest to newest; when one
// finds no room, the oldest is merged into the count and the whole pass runs again.
void StackNotices() {
    QList<QPointer<QWidget>>& notices = OpenNotices();
    // A notice closed by the code is gone from the screen though not yet
    // destroyed: it takes no place, and is not the oldest to give way to
    // the count.
    notices.erase(std::remove_if(notices.begin(), notices.end(),
                                 [](const QPointer<QWidget>& w) {
                                     // Dropped when the notice was hidden explicitly. A new notice
                                     // is registered before its first show(), and it stays because
                                     // it has never been hidden explicitly.
                                     return !w || (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden());
                                 }),
                  notices.end());
    // With none left, the counter goes to 0 and ShowMergedCount closes the count notice.
    if (notices.isEmpty()) {
        MergedNotices() = 0;
        ShowMergedCount();
        return;
    }
    const QRect set = NoticeAreaSet();
    const QRect area = set.isValid() ? set : ScreenAreaOf(notices.first()->parentWidget());
    if (!area.isValid()) return;
    QVector<QRect> windows, controls;
    // Gathered once, since merging notices does not change the windows or their controls.
    Obstacles(&windows, &controls);
    QVector<QRect> places;
    // Each round removes one notice, and the loop stops at one, so it always ends.
    for (;;) {
        // Called first in each round, so after an increment the count notice shows the new number
        // and is placed at its new size.
        ShowMergedCount();
        places.clear();
        QVector<QRect> taken;
        bool placed = true;
        InformationDlg* count = CountNotice();
        if (count) {
            const QRect place = PlaceNotice(count->size(), area, windows, controls, taken);
            if (place.isValid()) taken << place;
            // An empty place is recorded as well, so that entries in `places` line up with the
            // order used in put().
            places << place;
        }
        for (const QPointer<QWidget>& w : notices) {
            const QRect place = PlaceNotice(w->size(), area, windows, controls, taken);
            if (!place.isValid()) {
                placed = false;
                break;
            }
            taken << place;
            places << place;
        }
        // A single notice that still does not fit is kept; put() stands it in the corner.
        if (placed || notices.size() <= 1) break;
        // No room left: the oldest one gives way to the count.
        QPointer<QWidget> oldest = notices.takeFirst();
        ++MergedNotices();
        if (oldest) oldest->close();
    }
    int i = 0;
    const auto put = [&](QWidget* w) {
        // `places` is shorter only when the loop stopped at the last single notice; that notice
        // gets the corner. Example: one notice too tall for the area has no entry, so it goes to
        // the bottom right.
        QRect place = i < places.size() ? places[i] : QRect();
        ++i;
        // A notice that finds no place at all stands in the corner.
        if (!place.isValid()) place = QRect(QPoint(area.right() - w->width() + 1, area.bottom() - w->height() + 1), w->size());
        w->move(place.topLeft());
    };
    if (InformationDlg* count = CountNotice()) {
        put(count);
        // The count notice is shown here; notices made by the show functions are shown by them.
        count->show();
    }
    for (const QPointer<QWidget>& w : notices) put(w);
}

void MoveToRightBottom(QWidget* w, QWidget* parent) {
    // Placement does not use the parent: it follows the set area, else the screen of the oldest
    // notice's parent.
    Q_UNUSED(parent);
    OpenNotices().append(w);
    // When a notice goes, the others close up towards the corner. This runs on the next event loop
    // turn, once its QPointer reads null.
    QObject::connect(w, &QObject::destroyed, [] { QTimer::singleShot(0, [] { StackNotices(); }); });
    StackNotices();
}

// The lines of a path in a notice (the whole path is the notice's tool tip);
// the notice is made wide enough for the widest of them, so that it breaks
// none of them again.
QStringList NoticePathLines(QLabel* note, const QString& path) {
    // Margins on both sides plus 4 pixels of slack. Example: margin 12 and maximum width 560 leave
    // 532 pixels for text.
    const int extra = 2 * note->margin() + 4;
    const QStringList lines = InformationDlg::PathLines(path, note->fontMetrics(), note->maximumWidth() - extra);
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, note->fontMetrics().horizontalAdvance(line));
    // The label is made as wide as the widest line, within its maximum, so word wrapping does not
    // break again a line PathLines measured as fitting.
    note->setMinimumWidth(std::min(note->maximumWidth(), widest + extra));
    return lines;
}

}  // namespace

void MarkAsControl(QWidget* widget) {
    // Null is ignored; IsControl reads the mark.
    if (widget) widget->setProperty(kControlMark, true);
}

DialogPresenter SetDialogPresenter(DialogPresenter presenter) {
    // The old presenter is returned so ScopedDialogPresenter can put it back.
    QMutexLocker locker(&PresenterLock());
    DialogPresenter old = std::move(Presenter());
    Presenter() = std::move(presenter);
    return old;
}

std::optional<int> PresentDialog(const DialogCall& call) {
    DialogPresenter presenter;
    {
        QMutexLocker locker(&PresenterLock());
        // A copy is taken under the lock and called outside it. A presenter may therefore call
        // SetDialogPresenter or PresentDialog itself without blocking on the mutex, and a
        // replacement made meanwhile does not destroy the function while it runs.
        presenter = Presenter();
    }
    if (!presenter) return std::nullopt;
    return presenter(call);
}

QWidget* GetIndependentWindow(QWidget* widget, const char* className) {
    if (!widget) return nullptr;
    // A null or empty class name means the top-level window.
    if (!className || !*className) return widget->window();
    // inherits() matches by meta-object class name, the widget itself included.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w->inherits(className)) return w;
    return nullptr;
}

// --- BaseDialog -------------------------------------------------------------

BaseDialog::BaseDialog(bool resizable, bool maxButton, bool minButton, bool icon, bool closeButton, bool confirmButton,
                       bool cancelButton, QWidget* parent)
    : QDialog(parent) {
    // Frameless, so the window manager draws no title of its own. The icon flag has no effect.
    Qt::WindowFlags flags = Qt::Dialog | Qt::FramelessWindowHint;
    if (maxButton) flags |= Qt::WindowMaximizeButtonHint;
    if (minButton) flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    Q_UNUSED(icon);
    build(resizable, closeButton, confirmButton, cancelButton);
}

// Defaults: close, confirm and cancel on, not resizable, no maximise or minimise hint.
BaseDialog::BaseDialog(QWidget* parent) : BaseDialog(false, false, false, false, true, true, true, parent) {}

void BaseDialog::build(bool resizable, bool closeButton, bool confirmButton, bool cancelButton) {
    // The size grip is what makes the dialog resizable.
    setSizeGripEnabled(resizable);
    QVBoxLayout* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_title = new BaseTitle(this);
    m_title->setCloseButtonShow(closeButton);
    root->addWidget(m_title);

    // The holder keeps the margin layout, so setCenterWidget swaps only the inner widget and a
    // margin set by setCenterMargin stays.
    QWidget* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("ziraz_BaseDialog_CenterHolder"));
    m_centerLayout = new QVBoxLayout(holder);
    m_centerLayout->setContentsMargins(9, 9, 9, 9);
    m_center = new QWidget(holder);
    m_center->setObjectName(QStringLiteral("ziraz_BaseDialog_Center"));
    m_centerLayout->addWidget(m_center);
    // Stretch 1 gives the centre all spare height; the title and bottom bars keep their natural
    // height.
    root->addWidget(holder, 1);

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("ziraz_BaseDialog_Bottom"));
    QHBoxLayout* bottom = new QHBoxLayout(m_bottom);
    bottom->addStretch(1);
    m_confirm = new QPushButton(tr("OK"), m_bottom);
    m_confirm->setObjectName(QStringLiteral("ziraz_BaseDialog_Confirm"));
    m_cancel = new QPushButton(tr("Cancel"), m_bottom);
    m_cancel->setObjectName(QStringLiteral("ziraz_BaseDialog_Cancel"));
    // Without auto-default, QDialog presses no default button on Enter; keyPressEvent alone
    // decides.
    m_confirm->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    // Hidden buttons still exist, so the setters and accessors stay valid for all flag choices.
    m_confirm->setVisible(confirmButton);
    m_cancel->setVisible(cancelButton);
    bottom->addWidget(m_confirm);
    bottom->addWidget(m_cancel);
    root->addWidget(m_bottom);

    connect(m_confirm, &QPushButton::clicked, this, &BaseDialog::onConfirmButtonClicked);
    connect(m_cancel, &QPushButton::clicked, this, &BaseDialog::onCancelButtonClicked);
    connect(m_title, &BaseTitle::SignalCloseClicked, this, &BaseDialog::onCloseButtonClicked);
}

void BaseDialog::setTitle(const QString& title) {
    m_title->setTitle(title);
    setWindowTitle(title);
}

QString BaseDialog::title() const { return m_title->title(); }

void BaseDialog::setCenterWidget(QWidget* widget) {
    // Passing the current centre would delete the widget being set.
    if (!widget || widget == m_center) return;
    QWidget* holder = m_center->parentWidget();
    m_centerLayout->removeWidget(m_center);
    // Deletes the old centre with its children, including any form set up on getSetupUiWidget().
    delete m_center;
    m_center = widget;
    widget->setParent(holder);
    m_centerLayout->addWidget(widget);
    // A widget given a new parent is hidden until shown.
    widget->show();
}

void BaseDialog::setCenterMargin(int margin) { m_centerLayout->setContentsMargins(margin, margin, margin, margin); }

void BaseDialog::setConfirmButtonText(const QString& text) { m_confirm->setText(text); }

void BaseDialog::setCancelButtonText(const QString& text) { m_cancel->setText(text); }

void BaseDialog::setConfirmButtonVisible(bool visible) { m_confirm->setVisible(visible); }

void BaseDialog::setCancelButtonVisible(bool visible) { m_cancel->setVisible(visible); }

void BaseDialog::setConfirmButtonEnabled(bool enabled) { m_confirm->setEnabled(enabled); }

void BaseDialog::setBottomVisible(bool visible) { m_bottom->setVisible(visible); }

// isHidden() reports the bar's own state even before the dialog itself is shown, when isVisible()
// would be false.
bool BaseDialog::isBottomVisible() const { return !m_bottom->isHidden(); }

void BaseDialog::setCloseButtonVisible(bool visible) { m_title->setCloseButtonShow(visible); }

void BaseDialog::SetFixedSize(int width, int height) { setFixedSize(width, height); }

// The flags are read only at click and key time, so they may be changed at any point, even while
// the dialog runs.
void BaseDialog::setEnableDefaultConnections(bool confirm, bool cancel, bool close, bool escape, bool enter) {
    m_connConfirm = confirm;
    m_connCancel = cancel;
    m_connClose = close;
    m_connEscape = escape;
    m_connEnter = enter;
}

void BaseDialog::setConfirmButtonBehavior(bool accepts) { m_confirmAccepts = accepts; }

// A presenter answer is stored with setResult so result() agrees with it, and no window is shown.
// The message boxes below call QDialog::exec directly, since they already asked the presenter
// under their own kind.
int BaseDialog::exec() {
    DialogCall call;
    call.kind = DialogKind::Modal;
    call.title = title();
    call.parent = parentWidget();
    call.dialog = this;
    if (std::optional<int> answer = PresentDialog(call)) {
        setResult(*answer);
        return *answer;
    }
    return QDialog::exec();
}

void BaseDialog::onConfirmButtonClicked() {
    // The signal is emitted on every click; it is accepted only when both the behaviour and the
    // built-in reaction are on.
    emit signalConfirmButtonClicked();
    if (m_confirmAccepts && m_connConfirm) accept();
}

void BaseDialog::onCancelButtonClicked() {
    emit signalCancelButtonClicked();
    if (m_connCancel) reject();
}

void BaseDialog::onCloseButtonClicked() {
    emit signalCloseButtonClicked();
    if (m_connClose) reject();
}

void BaseDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_connEscape) reject();
        // Escape is consumed even when it is not to reject, so QDialog's own Escape handling
        // cannot reject.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter confirms only when a click on the button could: visible, enabled and with the
        // bottom bar shown. The key is consumed either way.
        if (m_connEnter && m_confirm->isVisible() && m_confirm->isEnabled() && !m_bottom->isHidden())
            onConfirmButtonClicked();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// --- message boxes ------------------------------------------------------------

namespace {

// A message dialog of the toolkit: an optional icon and a centred text.
BaseDialog* MakeMessageDialog(QWidget* parent, const QString& title, const QString& text, const QString& iconPath,
                              bool cancel) {
    // Close and confirm are on and cancel as asked. Delete-on-close is off because each caller
    // deletes the dialog after exec.
    BaseDialog* dialog = new BaseDialog(false, false, false, false, true, true, cancel, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setTitle(title);
    // No parent; setCenterWidget makes the holder its parent.
    QWidget* center = new QWidget;
    QHBoxLayout* layout = new QHBoxLayout(center);
    if (!iconPath.isEmpty()) {
        QLabel* icon = new QLabel(center);
        icon->setObjectName(QStringLiteral("ziraz_Message_Icon"));
        icon->setPixmap(QPixmap(iconPath));
        layout->addWidget(icon);
    }
    QLabel* label = new QLabel(text, center);
    label->setObjectName(QStringLiteral("ziraz_Message_Text"));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    dialog->setCenterWidget(center);
    return dialog;
}

}  // namespace

int WarningDialog::showWarningDialog(int displayMs, int pictureType, const QString& text, QWidget* parent,
                                     QLineEdit* lineEdit, QLabel* label, const QStringList& icons, const QSize& size) {
    // Filled before the presenter is asked, so a presented call fills them too.
    if (lineEdit) lineEdit->setText(text);
    if (label) label->setText(text);
    DialogCall call;
    call.kind = DialogKind::Warning;
    call.number = displayMs;
    call.pictureType = pictureType;
    call.text = text;
    call.parent = parent;
    call.icons = icons;
    call.size = size;
    if (std::optional<int> answer = PresentDialog(call)) return *answer;

    // A picture type outside `icons` means no icon.
    const QString icon = (pictureType >= 0 && pictureType < icons.size()) ? icons.at(pictureType) : QString();
    BaseDialog* dialog = MakeMessageDialog(parent, QString(), text, icon, false);
    // No buttons; the box ends by its timer, the title's close button or Escape.
    dialog->setBottomVisible(false);
    if (size.isValid()) {
        // The size asked for, but never shorter than the text needs at that
        // width: a longer text wraps onto more lines than it was made for.
        int height = size.height();
        // The word-wrapped label makes the height depend on the width. Example: asked 310x120
        // while the text needs 160 pixels at 310 wide, the box becomes 310x160.
        if (QLayout* layout = dialog->layout()) {
            layout->activate();
            if (layout->hasHeightForWidth()) height = std::max(height, layout->totalHeightForWidth(size.width()));
        }
        dialog->resize(size.width(), height);
    }
    // The timer is tied to the dialog, so it does not fire after the dialog is gone. Its accept()
    // makes exec return 1.
    if (displayMs > 0) QTimer::singleShot(displayMs, dialog, &QDialog::accept);
    const int result = dialog->QDialog::exec();
    delete dialog;
    return result;
}

int WarningDlg::ShowMessageInfo(const QString& title, const QString& text, QWidget* parent) {
    DialogCall call;
    call.kind = DialogKind::MessageInfo;
    call.title = title;
    call.text = text;
    call.parent = parent;
    if (std::optional<int> answer = PresentDialog(call)) return *answer;
    BaseDialog* dialog = MakeMessageDialog(parent, title, text, QString(), false);
    dialog->QDialog::exec();
    delete dialog;
    // 1 however the box was closed.
    return 1;
}

int WarningDlg::CheckMessageInfo(const QString& title, const QString& text, QWidget* parent) {
    DialogCall call;
    call.kind = DialogKind::CheckMessage;
    call.title = title;
    call.text = text;
    call.parent = parent;
    if (std::optional<int> answer = PresentDialog(call)) return *answer;
    BaseDialog* dialog = MakeMessageDialog(parent, title, text, QString(), true);
    dialog->setConfirmButtonText(QObject::tr("Yes"));
    dialog->setCancelButtonText(QObject::tr("No"));
    // Only Yes, or Enter on it, accepts; No, close and Escape give 0.
    const int result = dialog->QDialog::exec() == QDialog::Accepted ? 1 : 0;
    delete dialog;
    return result;
}

// --- notices ------------------------------------------------------------------

InformationDlg::InformationDlg(QWidget* parent)
    : QLabel(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("ziraz_InformationDlg"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMargin(12);
    setWordWrap(true);
    // The widths of path lines and text lines are measured against this maximum.
    setMaximumWidth(560);
}

void InformationDlg::SetNoticeArea(const QRect& area) {
    NoticeAreaSet() = area;
    // Open notices move to the new area at once.
    StackNotices();
}

void InformationDlg::mousePressEvent(QMouseEvent* event) {
    Q_UNUSED(event);
    // Any click closes; a notice that deletes on close then lets the others close up.
    close();
}

QStringList InformationDlg::PathLines(const QString& path, const QFontMetrics& metrics, int width) {
    // A path that fits, or a width of 0 or less, gives a single line.
    if (width <= 0 || metrics.horizontalAdvance(path) <= width) return {path};
    // The last separator of either kind. Example: "C:/a/b/pic.png" gives cut 6, folder "C:/a/b/"
    // and name "pic.png". With no separator, cut is -1 and the whole path is the name.
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString folder = path.left(cut + 1);
    const QString name = path.mid(cut + 1);
    QStringList lines;
    // The folder always takes exactly one line, shortened in the middle when too wide.
    if (!folder.isEmpty()) lines << metrics.elidedText(folder, Qt::ElideMiddle, width);
    // The name on lines of its own, broken where a line is full.
    QString line;
    for (int i = 0; i < name.size(); ++i) {
        // A surrogate pair stays together.
        const int n = (name.at(i).isHighSurrogate() && i + 1 < name.size()) ? 2 : 1;
        const QString piece = name.mid(i, n);
        // The line breaks before a piece that would overflow. A piece wider than the whole width
        // still goes on a line by itself, since an empty line is never broken.
        if (!line.isEmpty() && metrics.horizontalAdvance(line + piece) > width) {
            lines << line;
            line.clear();
        }
        line += piece;
        // Steps past the low surrogate just taken.
        i += n - 1;
    }
    if (!line.isEmpty()) lines << line;
    return lines;
}

InformationDlg* InformationDlg::ShowInformationAtScreenRightBottom(const QString& text, QWidget* parent, bool isPath,
                                                                   bool stay, bool autoClose) {
    DialogCall call;
    call.kind = DialogKind::Information;
    call.text = text;
    call.parent = parent;
    call.flags[0] = isPath;
    call.flags[1] = stay;
    call.flags[2] = autoClose;
    // Any answer at all, whatever its value, replaces the notice.
    if (PresentDialog(call)) return nullptr;
    // A widget application is needed; under a QCoreApplication or QGuiApplication alone, no widget
    // may be made.
    if (!QApplication::instance() || !qobject_cast<QApplication*>(QApplication::instance())) return nullptr;
    InformationDlg* note = new InformationDlg(parent);
    note->setAttribute(Qt::WA_DeleteOnClose);
    if (isPath) {
        note->setToolTip(text);
        note->setText(NoticePathLines(note, text).join(QLatin1Char('\n')));
    } else {
        note->setText(text);
        // Each line whole, as far as the notice's width allows.
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, note->fontMetrics().horizontalAdvance(line));
        // Example: a 400-pixel longest line with margin 12 gives a minimum width of 428; a
        // 700-pixel one is capped at 560 and wraps.
        note->setMinimumWidth(std::min(note->maximumWidth(), widest + 2 * note->margin() + 4));
    }
    note->adjustSize();
    MoveToRightBottom(note, parent);
    note->show();
    // `stay` wins over `autoClose`; a staying notice closes only when clicked.
    if (autoClose && !stay) QTimer::singleShot(kDisplayMs, note, &QWidget::close);
    return note;
}

void SnapshotInfoWnd::ShowInformationAtScreenRightBottom(const QString& text, QWidget* parent) {
    DialogCall call;
    call.kind = DialogKind::SnapshotInfo;
    call.text = text;
    call.parent = parent;
    if (PresentDialog(call)) return;
    if (!qobject_cast<QApplication*>(QApplication::instance())) return;
    InformationDlg* note = new InformationDlg(parent);
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->setToolTip(text);
    // The picture, and under it where it was saved.
    const QSize shown = QPixmap(text).size().scaled(240, 135, Qt::KeepAspectRatio);
    QStringList lines = NoticePathLines(note, text);
    // Escaped, since they go into rich text.
    for (QString& line : lines) line = line.toHtmlEscaped();
    const QString path = lines.join(QStringLiteral("<br>"));
    if (shown.isValid() && !shown.isEmpty()) {
        note->setTextFormat(Qt::RichText);
        // The image is referred to by a file URL, HTML-escaped for the attribute.
        note->setText(QStringLiteral("<div align=\"center\"><img src=\"%1\" width=\"%2\" height=\"%3\"><br>%4</div>")
                          .arg(QUrl::fromLocalFile(text).toString().toHtmlEscaped())
                          .arg(shown.width())
                          .arg(shown.height())
                          .arg(path));
    } else {
        // Without an image, plain text, one path line per line.
        note->setText(NoticePathLines(note, text).join(QLatin1Char('\n')));
    }
    note->adjustSize();
    MoveToRightBottom(note, parent);
    note->show();
    // Snapshot notices close themselves after kDisplayMs in every case.
    QTimer::singleShot(InformationDlg::kDisplayMs, note, &QWidget::close);
}

// --- wait and progress dialogs ------------------------------------------------

ChaseDialog::ChaseDialog(QWidget* parent, const QString& animationPath, const QString& text, bool cancelable)
    : BaseDialog(false, false, false, false, true, false, cancelable, parent) {
    QWidget* center = new QWidget;
    QVBoxLayout* layout = new QVBoxLayout(center);
    QLabel* animation = new QLabel(center);
    animation->setAlignment(Qt::AlignCenter);
    // With no animation file, the label stays empty and only the text shows.
    if (QFile::exists(animationPath)) {
        QMovie* movie = new QMovie(animationPath, QByteArray(), animation);
        animation->setMovie(movie);
        movie->start();
    }
    m_text = new QLabel(text, center);
    m_text->setAlignment(Qt::AlignCenter);
    layout->addWidget(animation);
    layout->addWidget(m_text);
    setCenterWidget(center);
    setBottomVisible(cancelable);
}

QString ChaseDialog::text() const { return m_text->text(); }

// Accepting makes exec() return 1.
void ChaseDialog::OnStopChaseByAccept() { accept(); }

// Every button is off, the title's close button included; the code ends it, though Escape still
// rejects by default.
Progress::Progress(QWidget* parent) : BaseDialog(false, false, false, false, false, false, false, parent) {
    QWidget* center = new QWidget;
    QVBoxLayout* layout = new QVBoxLayout(center);
    m_bar = new QProgressBar(center);
    // 0 to 100 until the first OnProgressChanged sets the step count.
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    layout->addWidget(m_bar);
    setCenterWidget(center);
    setBottomVisible(false);
}

int Progress::value() const { return m_bar->value(); }

int Progress::maximum() const { return m_bar->maximum(); }

void Progress::OnProgressChanged(int index, int count) {
    // A count of 0 or less is ignored, leaving the bar as it was.
    if (count <= 0) return;
    m_bar->setRange(0, count);
    // Counts the step as done. Example: index 2 of 5 shows 3/5; index 9 of 5 is clamped to 5, and
    // index -5 to 0.
    m_bar->setValue(qBound(0, index + 1, count));
}

// --- about panel --------------------------------------------------------------

DialogAbout::DialogAbout(QObject* parent) : QWidgetAction(parent) {
    // Made without a parent; setDefaultWidget below hands it to the action, and each menu shows
    // this one panel.
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("ziraz_DialogAbout"));
    QVBoxLayout* layout = new QVBoxLayout(m_panel);
    QHBoxLayout* top = new QHBoxLayout;
    top->addStretch(1);
    m_corner = new QPushButton(m_panel);
    top->addWidget(m_corner);
    layout->addLayout(top);
    m_name = new QLabel(m_panel);
    m_version = new QLabel(m_panel);
    m_licence = new QLabel(m_panel);
    // Hidden until setLicence gives a non-empty text.
    m_licence->setVisible(false);
    layout->addWidget(m_name);
    layout->addWidget(m_version);
    layout->addWidget(m_licence);
    QHBoxLayout* bottom = new QHBoxLayout;
    m_btn1 = new QPushButton(m_panel);
    m_btn2 = new QPushButton(m_panel);
    bottom->addWidget(m_btn1);
    bottom->addWidget(m_btn2);
    layout->addLayout(bottom);
    // The button signals are forwarded as the action's own signals.
    connect(m_btn1, &QPushButton::clicked, this, &DialogAbout::siganlBtn1Clicked);
    connect(m_btn2, &QPushButton::clicked, this, &DialogAbout::siganlBtn2Clicked);
    connect(m_corner, &QPushButton::clicked, this, &DialogAbout::signalConerBtnClicked);
    setDefaultWidget(m_panel);
}

void DialogAbout::setName(const QString& text) { m_name->setText(text); }
void DialogAbout::setVersion(const QString& text) { m_version->setText(text); }
QString DialogAbout::version() const { return m_version->text(); }
QString DialogAbout::name() const { return m_name->text(); }
void DialogAbout::setLicence(const QString& text) {
    m_licence->setText(text);
    // Clearing the licence hides its line again.
    m_licence->setVisible(!text.isEmpty());
}
QString DialogAbout::licence() const { return m_licence->text(); }
void DialogAbout::setCornerButtonText(const QString& text) { m_corner->setText(text); }
void DialogAbout::setCornerButtonVisible(bool visible) { m_corner->setVisible(visible); }
void DialogAbout::setButton1Text(const QString& text) { m_btn1->setText(text); }
void DialogAbout::setButton2Text(const QString& text) { m_btn2->setText(text); }

void DialogAbout::setBottomButtonsVisible(bool visible) {
    m_btn1->setVisible(visible);
    m_btn2->setVisible(visible);
}

}  // namespace ziraz
