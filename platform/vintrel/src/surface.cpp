// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "clock.h"

namespace vintrel {

class FrameView : public QWidget {
public:
    FrameView(QWidget* parent, std::shared_ptr<Surface> surface) : QWidget(parent), m_surface(std::move(surface)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("vintrel_view"));
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        lower();
        show();
    }
    ~FrameView() override { m_surface->ViewGone(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
    void resizeEvent(QResizeEvent*) override { m_surface->ViewResized(this, size()); }
    void paintEvent(QPaintEvent* event) override { m_surface->Paint(this, event->region()); }

private:
    std::shared_ptr<Surface> m_surface;
};

namespace {
// How long a redraw asked for while pictures come in waits for the next one
// (a picture every 40 ms at 25 fps; at slow speeds the view is redrawn).
constexpr int64_t kRedrawCarryMs = 100;

bool OnGuiThread() { return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread(); }

// Converts `region` (of the view) of a picture in YUV shown at the view's
// top left straight into the image the painter paints into (the window's
// own), where that is an image of 32-bit pixels the view reaches by a plain
// offset: the picture is written once, not made in RGB and then copied.
// False when the painter paints into something else.
bool ConvertIntoDevice(QPainter& painter, const YuvPicture& picture, const QRegion& region) {
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return false;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return false;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32 &&
        image->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate) return false;
    const QPoint offset(qRound(transform.dx()), qRound(transform.dy()));
    if (offset.x() != transform.dx() || offset.y() != transform.dy()) return false;
    // In place, where the painter writes too (the image is its own, never
    // shared while painted).
    uchar* bits = const_cast<uchar*>(image->constBits());
    const qsizetype stride = image->bytesPerLine();
    const QRect within = image->rect().translated(-offset).intersected(picture.Rect());
    ConvertYuvToRgb32(picture, region.intersected(within), bits, static_cast<int>(stride), offset);
    return true;
}
}  // namespace

Surface::~Surface() = default;

void Surface::Attach(QWidget* window) {
    Detach();
    if (!window || !QCoreApplication::instance()) return;
    uint64_t serial;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        serial = ++m_serial;
    }
    if (OnGuiThread()) {
        CreateView(window, serial);
        return;
    }
    QPointer<QWidget> guarded(window);
    std::weak_ptr<Surface> weak = shared_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guarded, weak, serial]() {
            auto self = weak.lock();
            if (self && guarded) self->CreateView(guarded.data(), serial);
        },
        Qt::QueuedConnection);
}

void Surface::CreateView(QWidget* window, uint64_t serial) {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (serial != m_serial || m_view) return;  // detached again meanwhile
    }
    auto* view = new FrameView(window, shared_from_this());
    std::lock_guard<std::mutex> lk(m_mutex);
    m_view = view;
    m_redrawFor = nullptr;
    m_viewSize = view->size();
    m_updatePending = false;
}

bool Surface::ViewSize(QSize* size) {
    std::lock_guard<std::mutex> lk(m_mutex);
    if (!m_view || m_viewSize.isEmpty()) return false;
    *size = m_viewSize;
    return true;
}

QRect Surface::Region() {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_region;
}

void Surface::SetResizeHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> hk(m_handlerMutex);
    m_resizeHandler = std::move(handler);
}

void Surface::ViewResized(FrameView* view, const QSize& size) {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (view != m_view || size == m_viewSize) return;
        m_viewSize = size;
    }
    std::lock_guard<std::mutex> hk(m_handlerMutex);
    if (m_resizeHandler) m_resizeHandler();
}

void Surface::Detach() {
    std::lock_guard<std::mutex> lk(m_mutex);
    ++m_serial;
    m_viewSize = QSize();
    m_redrawFor = nullptr;   // a held redraw's timer goes with its view
    if (m_view) {
        QMetaObject::invokeMethod(m_view, "deleteLater", Qt::QueuedConnection);
        m_view = nullptr;
    }
}

void Surface::UpdateLocked() {
    m_redrawFor = nullptr;   // the whole view is painted anyway
    if (m_view && !m_updatePending) {
        m_updatePending = true;
        // Called, not looked up by name: this comes with every picture.
        FrameView* view = m_view;
        QMetaObject::invokeMethod(view, [view] { view->update(); }, Qt::QueuedConnection);
    }
}

void Surface::SetImage(const QImage& image, bool fitted) {
    ScreenImage screen;
    screen.rgb = image;
    screen.fitted = fitted;
    SetImage(screen);
}

void Surface::SetImage(const ScreenImage& image) {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_image = image;
    m_imageAtMs = NowMs();
    UpdateLocked();
}

// The window around the view asks for a redraw whenever it paints anything
// of its own (its title's time, every second); a playing view paints the
// whole picture again with its next frame anyway, so the redraw waits for
// that instead of converting the picture once more in between.
void Surface::Repaint() {
    FrameView* view;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (m_imageAtMs == INT64_MIN || NowMs() - m_imageAtMs >= kRedrawCarryMs) {
            UpdateLocked();
            return;
        }
        if (!m_view || m_redrawFor == m_view) return;
        m_redrawFor = m_view;
        view = m_view;
    }
    HoldRedraw(view);
}

void Surface::HoldRedraw(FrameView* view) {
    // The timer lives with the view (and the surface at least as long, the
    // view keeps it): it goes with a view taken down meanwhile.
    auto start = [this, view] {
        QTimer::singleShot(static_cast<int>(kRedrawCarryMs), view, [this, view] { HeldRedrawDue(view); });
    };
    if (OnGuiThread()) start();
    else QMetaObject::invokeMethod(view, start, Qt::QueuedConnection);
}

void Surface::HeldRedrawDue(FrameView* view) {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (view != m_redrawFor) return;   // redrawn meanwhile, or another view's
        if (NowMs() - m_imageAtMs >= kRedrawCarryMs) {
            UpdateLocked();
            return;
        }
    }
    HoldRedraw(view);   // not that long yet on a clock turned by hand
}

void Surface::SetRegion(const QRect& region) {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_region = region;
    UpdateLocked();
}

void Surface::SetDrawCallback(OSTRUM_DRAW_CB cb, void* user) {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_drawCb = cb;
    m_drawUser = user;
}

void Surface::Paint(FrameView* view, const QRegion& region) {
    ScreenImage image;
    QRect source;
    OSTRUM_DRAW_CB cb;
    void* user;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_updatePending = false;
        image = m_image;
        source = m_region;
        cb = m_drawCb;
        user = m_drawUser;
    }
    QPainter painter(view);
    const QRect target = view->rect();
    if (image.IsNull()) {
        painter.fillRect(target, Qt::black);
    } else if (image.fitted) {
        // Made for this view, one column narrower for an odd width (scaled
        // only if the view changed its size since).
        const QSize size = image.yuv ? image.yuv->Rect().size() : image.rgb.size();
        if (size == target.size() || (size.height() == target.height() && size.width() == (target.width() & ~1))) {
            if (!image.yuv) painter.drawImage(target.topLeft(), image.rgb);
            else if (!ConvertIntoDevice(painter, *image.yuv, region))
                painter.drawImage(target.topLeft(), YuvPictureImage(*image.yuv));
            if (size.width() < target.width())
                painter.fillRect(QRect(target.left() + size.width(), target.top(), target.width() - size.width(),
                                       target.height()),
                                 Qt::black);
        } else {
            painter.drawImage(target, image.yuv ? YuvPictureImage(*image.yuv) : image.rgb);
        }
    } else {
        const QRect whole = image.rgb.rect();
        QRect shown = source.isValid() ? source.intersected(whole) : whole;
        if (!shown.isValid()) shown = whole;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, image.rgb, shown);
    }
    if (cb) cb(m_port, &painter, user);
}

void Surface::ViewGone(FrameView* view) {
    std::lock_guard<std::mutex> lk(m_mutex);
    if (m_view == view) {
        m_view = nullptr;
        m_viewSize = QSize();
    }
    if (m_redrawFor == view) m_redrawFor = nullptr;
}

}  // namespace vintrel
