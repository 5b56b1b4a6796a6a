#include "host/sdl/x11/x_shared_screen.h"

#include <X11/Xutil.h>
#include <sys/shm.h>

namespace plat::host {
namespace {

bool attachRefused = false;

// Xlib reports a refused attachment (a server on another machine, another
// user's segment) asynchronously, to a handler that would end the program.
int NoteRefusal(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

// The server shows `screen`'s pixels as they are on `window`'s visual.
bool SameLayout(const PixelView& screen, XWindow::Parts& window) {
    if (screen.format == PixelFormat::Xrgb8888) {
        const Visual* v = window.visual;
        return window.depth == 24 && (window.visualClass == TrueColor || window.visualClass == DirectColor) &&
               v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
    }
    return window.depth == 8 && (window.visualClass == PseudoColor || window.visualClass == GrayScale) &&
           window.Colors().Identity();
}

}  // namespace

XSharedScreen::XSharedScreen(XWindow::Parts& window) : window_(window) {
    if (!XShmQueryExtension(window.display)) {
        refused_ = true;
        return;
    }
    gc_ = XCreateGC(window.display, window.window, 0, nullptr);
}

XSharedScreen::~XSharedScreen() {
    Detach();
    if (gc_) XFreeGC(window_.display, gc_);
}

void XSharedScreen::Detach() {
    if (!image_) return;
    XShmDetach(window_.display, &segment_);
    XSync(window_.display, False);
    image_->data = nullptr;  // the pixels are not Xlib's to free
    XDestroyImage(image_);
    image_ = nullptr;
    shmdt(segment_.shmaddr);
    segment_ = {};
}

bool XSharedScreen::Attach(const PixelView& screen) {
    if (refused_ || screen.sharedId < 0 || !SameLayout(screen, window_)) return false;
    const int depth = screen.format == PixelFormat::Xrgb8888 ? 24 : 8;
    const int bytes = BytesPerPixel(screen.format);
    if (image_ && segment_.shmid == screen.sharedId && image_->bytes_per_line == screen.pitch &&
        image_->height == screen.height && image_->depth == depth) {
        return true;
    }
    Detach();
    // The image keeps a pointer to the segment's description: it lives here.
    segment_.shmid = screen.sharedId;
    segment_.readOnly = True;
    // Our own attachment: it keeps the segment while the server may read it.
    void* address = shmat(segment_.shmid, nullptr, SHM_RDONLY);
    if (address == reinterpret_cast<void*>(-1)) {
        segment_ = {};
        return false;
    }
    segment_.shmaddr = static_cast<char*>(address);
    // As wide as the screen's rows are apart, which may be more than its width.
    XImage* image =
        XShmCreateImage(window_.display, window_.visual, static_cast<unsigned>(depth), ZPixmap, segment_.shmaddr,
                        &segment_, static_cast<unsigned>(screen.pitch / bytes), static_cast<unsigned>(screen.height));
    bool attached = false;
    if (image && image->bytes_per_line == screen.pitch && image->bits_per_pixel == bytes * 8 &&
        (bytes == 1 || image->byte_order == LSBFirst)) {
        XSync(window_.display, False);
        attachRefused = false;
        auto* previous = XSetErrorHandler(NoteRefusal);
        attached = XShmAttach(window_.display, &segment_);
        XSync(window_.display, False);
        XSetErrorHandler(previous);
        attached = attached && !attachRefused;
    }
    if (!attached) {
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        shmdt(address);
        segment_ = {};
        refused_ = true;
        return false;
    }
    image_ = image;
    return true;
}

bool XSharedScreen::Put(const RECT& from, int x, int y) {
    if (!image_) return false;
    if (!XShmPutImage(window_.display, window_.window, gc_, image_, from.left, from.top, x, y,
                      static_cast<unsigned>(from.right - from.left), static_cast<unsigned>(from.bottom - from.top),
                      False)) {
        return false;
    }
    XSync(window_.display, False);
    return true;
}

}  // namespace plat::host
