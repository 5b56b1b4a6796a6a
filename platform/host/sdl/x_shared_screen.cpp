/*
 * Draws parts of a System V shared memory segment on an X11 window through the MIT-SHM extension.
 * The constructor decides whether the window qualifies, Attach maps the segment here and in the
 * server, and Put and Row then work from that attachment, which stays until another screen
 * replaces it or the object goes. A window that does not fit, or a refused attachment, turns
 * sharing off for the object's whole life.
 */
#include "host/sdl/x_shared_screen.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/shm.h>

namespace plat::host {
namespace {

// Global because Xlib gives an error handler no pointer of the caller's; Attach clears it before
// its request and reads it after.
bool attachRefused = false;

// Xlib reports a refused attachment (a server on another machine, another
// user's segment) asynchronously, to a handler that would end the program.
int NoteRefusal(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

}  // namespace

// The display and window are SDL's; the graphics context, image and local mapping are ours to
// release. A non-null image means the segment is attached on both sides.
struct XSharedScreen::Connection {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    GC gc = nullptr;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    bool broken = false;  // refused once: copying from then on
};

XSharedScreen::XSharedScreen(SDL_Window* window) : x_(std::make_unique<Connection>()) {
    SDL_SysWMinfo info;
    // SDL reads the version from the structure to know its layout, so it is filled in before the
    // call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        x_->broken = true;
        return;
    }
    x_->display = info.info.x11.display;
    x_->window = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XShmQueryExtension(x_->display) || !XGetWindowAttributes(x_->display, x_->window, &attributes) ||
        attributes.depth != 24 ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor) ||
        attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
        attributes.visual->blue_mask != 0xFF) {
        x_->broken = true;
        return;
    }
    x_->visual = attributes.visual;
    // Made only for a window that passed the checks, and kept when an attachment is refused later,
    // so Clear still works then.
    x_->gc = XCreateGC(x_->display, x_->window, 0, nullptr);
}

// Both steps talk to the X server, so SDL's display must still be open here.
XSharedScreen::~XSharedScreen() {
    Detach();
    if (x_->gc) XFreeGC(x_->display, x_->gc);
}

void XSharedScreen::Detach() {
    if (!x_->image) return;
    XShmDetach(x_->display, &x_->segment);
    // Waits until the server has handled the detach before the mapping goes away here.
    XSync(x_->display, False);
    x_->image->data = nullptr;  // the pixels are not Xlib's to free
    XDestroyImage(x_->image);
    x_->image = nullptr;
    shmdt(x_->segment.shmaddr);
    x_->segment = {};
}

bool XSharedScreen::Attach(const PixelView& screen) {
    if (x_->broken) return false;
    // Depends on this screen alone, so it does not set broken: a later screen may still attach.
    if (screen.sharedId < 0 || screen.format != PixelFormat::Xrgb8888) return false;
    if (x_->image && x_->segment.shmid == screen.sharedId && x_->image->bytes_per_line == screen.pitch &&
        x_->image->height == screen.height) {
        return true;
    }
    Detach();
    // The image keeps a pointer to the segment's description: it lives in x_.
    XShmSegmentInfo& segment = x_->segment;
    segment.shmid = screen.sharedId;
    segment.readOnly = True;
    // Our own attachment: it keeps the segment while the server may read it.
    void* address = shmat(segment.shmid, nullptr, SHM_RDONLY);
    // shmat reports failure as -1, not null. The next call may try again.
    if (address == reinterpret_cast<void*>(-1)) {
        segment = {};
        return false;
    }
    segment.shmaddr = static_cast<char*>(address);
    // As wide as the screen's rows are apart, which may be more than its width.
    XImage* image = XShmCreateImage(x_->display, x_->visual, 24, ZPixmap, segment.shmaddr, &segment,
                                    static_cast<unsigned>(screen.pitch / 4), static_cast<unsigned>(screen.height));
    bool attached = false;
    // Xlib works out its own row length, which must match ours: a pitch of 2560 gives 640 pixels
    // and 2560 bytes again, while 2562 also gives 640 pixels and is turned down.
    if (image && image->bytes_per_line == screen.pitch && image->bits_per_pixel == 32 &&
        image->byte_order == LSBFirst) {
        // Errors of earlier requests arrive now, at the handler they belong to, and are not taken
        // for a refusal.
        XSync(x_->display, False);
        attachRefused = false;
        auto* previous = XSetErrorHandler(NoteRefusal);
        attached = XShmAttach(x_->display, &segment);
        // XShmAttach only queues the request; this brings the server's answer in while NoteRefusal
        // is still installed.
        XSync(x_->display, False);
        XSetErrorHandler(previous);
        attached = attached && !attachRefused;
    }
    if (!attached) {
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
        shmdt(address);
        segment = {};
        x_->broken = true;
        return false;
    }
    x_->image = image;
    return true;
}

bool XSharedScreen::Put(const RECT& from, int x, int y) {
    if (!x_->image) return false;
    // The right and bottom edges are exclusive: left 10 and right 50 send 40 columns. False asks
    // for no completion event, as the XSync below does the waiting.
    if (!XShmPutImage(x_->display, x_->window, x_->gc, x_->image, from.left, from.top, x, y,
                      static_cast<unsigned>(from.right - from.left), static_cast<unsigned>(from.bottom - from.top),
                      False)) {
        return false;
    }
    XSync(x_->display, False);
    return true;
}

bool XSharedScreen::Clear(int width, int height) {
    if (!x_->gc) return false;
    XSetForeground(x_->display, x_->gc, 0);
    XFillRectangle(x_->display, x_->window, x_->gc, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(x_->display, False);
    return true;
}

// Needs a successful Attach first and y within the image's height, neither checked here. The
// mapping is read-only, so writing through the pointer would fault.
const uint32_t* XSharedScreen::Row(int y) const {
    return reinterpret_cast<const uint32_t*>(x_->segment.shmaddr + static_cast<ptrdiff_t>(y) * x_->image->bytes_per_line);
}

}  // namespace plat::host
