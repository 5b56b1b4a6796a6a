#include "core/region.h"
#include "host/sdl/picture_scaling.h"
#include "host/sdl/x11/x_presenters.h"
#include "host/sdl/x11/x_shared_screen.h"

namespace plat::host {
namespace {

class XScreenPresenter : public SdlPresenter {
public:
    explicit XScreenPresenter(XWindow& window)
        : indexed_(window.Indexed()), window_(window.parts()), shared_(window_) {}

    bool Present(const PixelView& screen, const RECT& windowRect, const ScreenChanges& changes) override {
        // A new palette shows through the map at once, and every pixel changed anyway.
        if (indexed_) window_.Colors().Follow(screen);
        // The server reads only within the screen.
        if (!SameRect(RectIntersect(windowRect, screen.Bounds()), windowRect) || !shared_.Attach(screen)) {
            shownRect_ = RECT{};
            return false;
        }
        const bool whole = !SameRect(windowRect, shownRect_);
        const RECT shown = whole ? RectOffset(windowRect, -windowRect.left, -windowRect.top) : changes.Bounds();
        shownRect_ = RECT{};
        if (!RectEmpty(shown) &&
            !shared_.Put(RectOffset(shown, windowRect.left, windowRect.top), shown.left, shown.top)) {
            return false;
        }
        shownRect_ = windowRect;
        return true;
    }

    bool Redraw(const PixelView& screen, const RECT& windowRect) override {
        shownRect_ = RECT{};
        if (!RectEmpty(windowRect)) return Present(screen, windowRect, ScreenChanges());
        // Nothing shown yet: black until the first frame.
        GC gc = XCreateGC(window_.display, window_.window, 0, nullptr);
        XSetForeground(window_.display, gc, indexed_ ? window_.Colors().Black() : 0);
        XFillRectangle(window_.display, window_.window, gc, 0, 0, 0x7FFF, 0x7FFF);
        XFreeGC(window_.display, gc);
        XFlush(window_.display);
        return true;
    }

private:
    const bool indexed_;
    XWindow::Parts& window_;
    XSharedScreen shared_;
    RECT shownRect_{};  // where, on the screen, the window shows the screen whole; empty when nowhere
};

}  // namespace

std::unique_ptr<SdlPresenter> CreateXScreenPresenter(XWindow& window) {
    return std::make_unique<XScreenPresenter>(window);
}

}  // namespace plat::host
