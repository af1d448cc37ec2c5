// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a port's frames go on screen: a child view filling the window the
// caller gave (a QWidget). The view is created, painted and removed on the
// GUI thread only; decode threads hand images over through the surface.
#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "vintrel/vintrel.h"
#include "yuv_picture.h"

class QPainter;
class QRegion;
class QWidget;

namespace vintrel {

class FrameView;

// A picture for the screen: the whole frame in RGB32, or (`fitted`) the
// shown part of it made at the view's size: in YUV, converted as it is
// painted, or in RGB32 where the frame's layout asks for the general scaler.
struct ScreenImage {
    QImage rgb;
    std::shared_ptr<const YuvPicture> yuv;
    bool fitted = false;
    bool IsNull() const { return rgb.isNull() && !yuv; }
};

class Surface : public std::enable_shared_from_this<Surface> {
public:
    explicit Surface(int port) : m_port(port) {}
    ~Surface();

    // Any thread. Shows the images in `window` (null: draw nowhere).
    void Attach(QWidget* window);
    void Detach();
    // Any thread: the image to show; repaints the view. A fitted image is
    // already the shown part of the picture at the view's size; otherwise
    // the view shows the region of it, scaled.
    void SetImage(const QImage& image, bool fitted = false);
    void SetImage(const ScreenImage& image);
    // Any thread: paints the view again. While pictures come in, the next
    // picture's paint (of the whole view) does it; the view is repainted for
    // it only if no picture follows within a short while.
    void Repaint();
    // Source rectangle in picture pixels; empty = whole picture.
    void SetRegion(const QRect& region);
    QRect Region();
    // Any thread: the size of the view, false while there is none.
    bool ViewSize(QSize* size);
    // Called (on the GUI thread) when the view changed its size; null to stop.
    void SetResizeHandler(std::function<void()> handler);
    void SetDrawCallback(OSTRUM_DRAW_CB cb, void* user);

    // GUI thread, from the view: paints `region` of it.
    void Paint(FrameView* view, const QRegion& region);
    void ViewGone(FrameView* view);
    void ViewResized(FrameView* view, const QSize& size);

private:
    void CreateView(QWidget* window, uint64_t serial);
    void UpdateLocked();
    void HoldRedraw(FrameView* view);
    void HeldRedrawDue(FrameView* view);

    const int m_port;
    std::mutex m_mutex;
    ScreenImage m_image;
    QRect m_region;
    QSize m_viewSize;
    std::mutex m_handlerMutex;   // held while the resize handler runs
    std::function<void()> m_resizeHandler;
    OSTRUM_DRAW_CB m_drawCb = nullptr;
    void* m_drawUser = nullptr;
    FrameView* m_view = nullptr;
    bool m_updatePending = false;
    FrameView* m_redrawFor = nullptr;   // the view whose redraw waits for the next picture
    int64_t m_imageAtMs = INT64_MIN;    // when the last picture came (NowMs)
    uint64_t m_serial = 0;
};

}  // namespace vintrel
