#include "host/wayland/wayland_window.h"

#include "host/wayland/opaque_copy.h"

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace plat::host::wayland {
namespace {

// The desktop entry's name (packaging/corvanel.desktop), which the
// compositor matches the window to for its icon and its name.
constexpr const char* kAppId = "corvanel";
// Two buffers take turns; a third covers a compositor that holds the one
// shown until the next is shown.
constexpr size_t kMostBuffers = 3;

// The unused byte of each XRGB pixel, all ones: a compositor may read it as
// alpha (weston's pixman renderer does), and the picture is opaque.
constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t XrgbAt(const PixelView& screen, int x, int y) {
    const COLORREF c = DecodePixel(screen, ReadPixel(screen, x, y));
    return kOpaque | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void ToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

}  // namespace

WaylandWindow::WaylandWindow(WaylandDisplay& display, const TopLevelWindow& top, int windowScale, bool fullScreen,
                             std::function<void()> closed)
    : display_(display), closed_(std::move(closed)), windowScale_(std::max(0, windowScale)) {
    width_ = std::max(1, static_cast<int>(top.rect.right - top.rect.left));
    height_ = std::max(1, static_cast<int>(top.rect.bottom - top.rect.top));
    unshown_ = RowRanges(height_, width_, false);
    surface_ = wl_compositor_create_surface(display_.Compositor());
    static const wl_surface_listener kSurfaceListener = {&WaylandWindow::Enter, &WaylandWindow::Leave};
    wl_surface_add_listener(surface_, &kSurfaceListener, this);
    if (display_.Viewporter()) viewport_ = wp_viewporter_get_viewport(display_.Viewporter(), surface_);
    if (display_.FractionalScales() && viewport_) {
        fractionalScale_ = wp_fractional_scale_manager_v1_get_fractional_scale(display_.FractionalScales(), surface_);
        static const wp_fractional_scale_v1_listener kScaleListener = {&WaylandWindow::PreferredScale};
        wp_fractional_scale_v1_add_listener(fractionalScale_, &kScaleListener, this);
    }
    xdgSurface_ = xdg_wm_base_get_xdg_surface(display_.WmBase(), surface_);
    static const xdg_surface_listener kXdgSurfaceListener = {&WaylandWindow::Configure};
    xdg_surface_add_listener(xdgSurface_, &kXdgSurfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    static const xdg_toplevel_listener kToplevelListener = {
        &WaylandWindow::ToplevelConfigure, &WaylandWindow::ToplevelClose, &ToplevelBounds, &ToplevelCapabilities};
    xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
    xdg_toplevel_set_title(toplevel_, top.title.c_str());
    xdg_toplevel_set_app_id(toplevel_, kAppId);
    // The game's window has no frame of its own, and we draw none: where the
    // compositor offers to draw one, it is asked to.
    if (display_.Decorations()) {
        decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(display_.Decorations(), toplevel_);
        zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    if (fullScreen) xdg_toplevel_set_fullscreen(toplevel_, nullptr);
    fullScreenAsked_ = fullScreen;
    // Mapped by the first buffer, which follows the first configure.
    wl_surface_commit(surface_);
    display_.Flush();
}

WaylandWindow::~WaylandWindow() {
    if (frame_) wl_callback_destroy(frame_);
    if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
    if (fractionalScale_) wp_fractional_scale_v1_destroy(fractionalScale_);
    if (viewport_) wp_viewport_destroy(viewport_);
    xdg_toplevel_destroy(toplevel_);
    xdg_surface_destroy(xdgSurface_);
    wl_surface_destroy(surface_);
    buffers_.clear();
    display_.Flush();
}

void WaylandWindow::Retitle(const std::string& title) {
    xdg_toplevel_set_title(toplevel_, title.c_str());
    display_.Flush();
}

void WaylandWindow::SetFullScreen(bool fullScreen) {
    fullScreenAsked_ = fullScreen;
    if (fullScreen) {
        xdg_toplevel_set_fullscreen(toplevel_, nullptr);
    } else {
        xdg_toplevel_unset_fullscreen(toplevel_);
    }
    display_.Flush();
}

void WaylandWindow::Present(const PixelView& screen, const RECT& windowRect, const ScreenChanges& changes) {
    const int width = windowRect.right - windowRect.left, height = windowRect.bottom - windowRect.top;
    if (width <= 0 || height <= 0) return;
    const bool whole = !screen_.bits || !SameRect(windowRect, rect_);
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        unshown_ = RowRanges(height_, width_, false);
        buffers_.clear();
        layoutScale120_ = 0;  // laid out anew
        LayOut();
    }
    screen_ = screen;
    rect_ = windowRect;
    if (whole) {
        unshown_ = RowRanges(height_, width_, true);
    } else {
        for (const RowSpan& span : changes.Rows()) {
            unshown_.Add(span.y, std::max(0, span.left), std::min(width_, span.right));
        }
    }
    DrawIfDue();
}

// Columns `left` to `right` of the window's row `y` as the virtual screen
// holds them now, opaque XRGB, black where the window lies off the screen
// (or before anything was presented).
void WaylandWindow::ReadRow(int y, int left, int right, uint32_t* out) const {
    const int sy = rect_.top + y;
    for (int x = left; x < right;) {
        const int sx = rect_.left + x;
        if (!screen_.bits || sy < 0 || sy >= screen_.height || sx < 0 || sx >= screen_.width) {
            *out++ = kOpaque;
            ++x;
            continue;
        }
        const int run = std::min(right - x, screen_.width - sx);
        if (screen_.format == PixelFormat::Xrgb8888) {
            CopyOpaque(reinterpret_cast<const uint32_t*>(screen_.Row(sy)) + sx, out, run);
        } else {
            for (int i = 0; i < run; ++i) out[i] = XrgbAt(screen_, sx + i, sy);
        }
        out += run;
        x += run;
    }
}

// Fractional scaling's word first; else the output's own pixels against its
// logical size, which a viewport can show one for one; else its whole scale.
int WaylandWindow::Scale120() const {
    if (fractionalScale_ && preferred120_ > 0) return preferred120_;
    const Output* output = OnOutput();
    if (!output) return kScaleUnit;
    return viewport_ ? output->Scale120() : output->scale * kScaleUnit;
}

// The output it last entered, else the first.
const Output* WaylandWindow::OnOutput() const {
    const Output* output = on_ ? display_.Find(on_) : nullptr;
    if (!output && !display_.Outputs().empty()) output = display_.Outputs().front().get();
    return output;
}

// The block of a window the compositor leaves to its own size.
int WaylandWindow::WindowBlock(int scale120) const {
    if (windowScale_ > 0) return BlockForWindowScale(windowScale_, scale120);
    const Output* output = OnOutput();
    if (!output || output->width <= 0 || output->height <= 0) return 1;
    return LargestBlockThatFits(width_, height_, output->width, output->height);
}

void WaylandWindow::LayOut() {
    const int scale120 = Scale120();
    const int block = WindowBlock(scale120);
    const int logicalWidth = askedWidth_ > 0 ? askedWidth_ : LogicalLengthFor(width_ * block, scale120);
    const int logicalHeight = askedHeight_ > 0 ? askedHeight_ : LogicalLengthFor(height_ * block, scale120);
    if (scale120 == layoutScale120_ && logicalWidth == layout_.logicalWidth && logicalHeight == layout_.logicalHeight) {
        return;
    }
    const PictureLayout layout = LayOutPicture(width_, height_, logicalWidth, logicalHeight, scale120);
    if (layout.bufferWidth != layout_.bufferWidth || layout.bufferHeight != layout_.bufferHeight ||
        layout.block != layout_.block || layout.x != layout_.x || layout.y != layout_.y) {
        buffers_.clear();  // the compositor keeps what it shows of them
    }
    layout_ = layout;
    layoutScale120_ = scale120;
    if (viewport_) {
        wp_viewport_set_destination(viewport_, logicalWidth, logicalHeight);
    } else {
        wl_surface_set_buffer_scale(surface_, scale120 / kScaleUnit);
    }
    relaidOut_ = true;
}

void WaylandWindow::OutputsChanged() {
    if (!configured_) return;
    LayOut();
    DrawIfDue();
}

ShmBuffer* WaylandWindow::FreeBuffer() {
    for (auto& buffer : buffers_) {
        if (!buffer->Busy()) return buffer.get();
    }
    if (buffers_.size() >= kMostBuffers) return nullptr;
    std::unique_ptr<ShmBuffer> made =
        ShmBuffer::Create(display_.Shm(), layout_.bufferWidth, layout_.bufferHeight, width_, height_);
    if (!made) {
        std::fprintf(stderr, "wayland: no memory for a %d x %d picture\n", layout_.bufferWidth, layout_.bufferHeight);
        return nullptr;
    }
    buffers_.push_back(std::move(made));
    return buffers_.back().get();
}

void WaylandWindow::MakeFirstBuffer() {
    // Full screen, the configure gives the size, and the layout with it.
    if (configured_ || fullScreenAsked_ || !buffers_.empty()) return;
    // Laid out as the first configure would, unless it says otherwise:
    // then the buffer goes, as on any change of the layout.
    LayOut();
    FreeBuffer();
}

void WaylandWindow::DrawIfDue() {
    if (!configured_ || frame_ || (!unshown_.Any() && !relaidOut_)) return;
    if (ShmBuffer* buffer = FreeBuffer()) Draw(*buffer);
}

// Copies from the virtual screen what the buffer lacks and what this frame
// changed, each row's changed columns alone, each picture pixel a block of
// buffer pixels.
void WaylandWindow::Draw(ShmBuffer& buffer) {
    const int block = layout_.block;
    RowRanges& stale = buffer.Stale();
    for (int y = 0; y < height_; ++y) {
        ColumnRange range = stale[y];
        const ColumnRange& changed = unshown_[y];
        if (!changed.Empty()) {
            range = range.Empty()
                        ? changed
                        : ColumnRange{std::min(range.left, changed.left), std::max(range.right, changed.right)};
        }
        if (range.Empty()) continue;
        const int top = layout_.y + y * block;
        if (top >= buffer.Height()) break;
        const int first = layout_.x + range.left * block;
        const int last = std::min(layout_.x + range.right * block, buffer.Width());
        if (first >= last) continue;
        uint32_t* out = buffer.Row(top);
        if (block == 1) {
            ReadRow(y, range.left, range.left + (last - first), out + first);
        } else {
            const int columns = (last - first + block - 1) / block;
            row_.resize(static_cast<size_t>(columns));
            ReadRow(y, range.left, range.left + columns, row_.data());
            for (int x = 0, at = first; at < last; ++x, at += block) {
                std::fill(out + at, out + std::min(at + block, last), row_[static_cast<size_t>(x)]);
            }
        }
        for (int k = 1; k < block && top + k < buffer.Height(); ++k) {
            std::copy(out + first, out + last, buffer.Row(top + k) + first);
        }
    }
    Damage(buffer);
    for (auto& other : buffers_) {
        if (other.get() != &buffer) other->Stale().Add(unshown_);
    }
    stale.Clear();
    unshown_.Clear();
    relaidOut_ = false;
    wl_surface_attach(surface_, buffer.Handle(), 0, 0);
    frame_ = wl_surface_frame(surface_);
    static const wl_callback_listener kFrameListener = {&WaylandWindow::FrameDone};
    wl_callback_add_listener(frame_, &kFrameListener, this);
    wl_surface_commit(surface_);
    shown_ = true;
    buffer.Attached();
    display_.Flush();
}

// The compositor holds the last buffer shown: this frame's changes are all
// that differ from it, each run of rows as one rectangle around them.
void WaylandWindow::Damage(const ShmBuffer& buffer) {
    if (relaidOut_) {
        wl_surface_damage_buffer(surface_, 0, 0, buffer.Width(), buffer.Height());
        return;
    }
    const int block = layout_.block;
    for (int y = 0; y < height_;) {
        if (unshown_[y].Empty()) {
            ++y;
            continue;
        }
        int left = unshown_[y].left, right = unshown_[y].right, end = y;
        for (; end < height_ && !unshown_[end].Empty(); ++end) {
            left = std::min(left, unshown_[end].left);
            right = std::max(right, unshown_[end].right);
        }
        wl_surface_damage_buffer(surface_, layout_.x + left * block, layout_.y + y * block, (right - left) * block,
                                 (end - y) * block);
        y = end;
    }
}

void WaylandWindow::Configure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* self = static_cast<WaylandWindow*>(data);
    xdg_surface_ack_configure(surface, serial);
    self->configured_ = true;
    self->LayOut();
    // Every configure is answered with a commit, a buffer first of all.
    self->relaidOut_ = true;
    if (self->frame_) {
        wl_callback_destroy(self->frame_);
        self->frame_ = nullptr;
    }
    self->DrawIfDue();
}

// A size that goes with full screen, maximised, tiled or a resize by the
// user is the compositor's to give; otherwise (floating) it is a hint, and
// the game's window keeps the size of its picture at the current scale.
void WaylandWindow::ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
    auto* self = static_cast<WaylandWindow*>(data);
    bool given = false;
    const auto* state = static_cast<const uint32_t*>(states->data);
    for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
        switch (state[i]) {
            case XDG_TOPLEVEL_STATE_FULLSCREEN:
            case XDG_TOPLEVEL_STATE_MAXIMIZED:
            case XDG_TOPLEVEL_STATE_RESIZING:
            case XDG_TOPLEVEL_STATE_TILED_LEFT:
            case XDG_TOPLEVEL_STATE_TILED_RIGHT:
            case XDG_TOPLEVEL_STATE_TILED_TOP:
            case XDG_TOPLEVEL_STATE_TILED_BOTTOM:
                given = true;
                break;
            default:
                break;
        }
    }
    self->askedWidth_ = given ? std::max(0, width) : 0;
    self->askedHeight_ = given ? std::max(0, height) : 0;
}

void WaylandWindow::ToplevelClose(void* data, xdg_toplevel*) { static_cast<WaylandWindow*>(data)->closed_(); }

void WaylandWindow::Enter(void* data, wl_surface*, wl_output* output) {
    auto* self = static_cast<WaylandWindow*>(data);
    self->on_ = output;
    self->OutputsChanged();
}

void WaylandWindow::Leave(void*, wl_surface*, wl_output*) {}

void WaylandWindow::PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale120) {
    auto* self = static_cast<WaylandWindow*>(data);
    self->preferred120_ = static_cast<int>(scale120);
    self->OutputsChanged();
}

void WaylandWindow::FrameDone(void* data, wl_callback* callback, uint32_t) {
    auto* self = static_cast<WaylandWindow*>(data);
    wl_callback_destroy(callback);
    self->frame_ = nullptr;
    self->DrawIfDue();
}

}  // namespace plat::host::wayland
