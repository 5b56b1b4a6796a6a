// The browser backend; the page's half of it is page.js.
#include "host/web/web_backend.h"

#include "core/region.h"

#include <emscripten.h>
#include <wasm_simd128.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// The page's side, in page.js; these only pass the values across.
// The event kinds go across with their numbers, so that backend.h alone numbers them.
EM_JS(int, corvanel_page_open, (int keyDown, int keyUp, int focusLost),
      { return Module.corvanelPage.open({keyDown : keyDown, keyUp : keyUp, focusLost : focusLost}) ? 1 : 0; });
EM_JS(int, corvanel_page_width, (), { return Module.corvanelPage.width; });
EM_JS(int, corvanel_page_height, (), { return Module.corvanelPage.height; });
EM_ASYNC_JS(void, corvanel_page_wait, (double milliseconds), { await Module.corvanelPage.wait(milliseconds); });
EM_JS(int, corvanel_page_take, (int* event), {
    const taken = Module.corvanelPage.take();
    if (!taken) return 0;
    HEAP32.set(taken, event >> 2);
    return 1;
});
EM_JS(void, corvanel_page_show, (const char* title, int width, int height),
      { Module.corvanelPage.show(UTF8ToString(title), width, height); });
// The window's picture, `width` x `height` at `rgba` in the canvas's byte
// order, of which the rectangle [left, right) x [top, bottom) changed.
EM_JS(void, corvanel_page_present,
      (int left, int top, int right, int bottom, int width, int height, const uint32_t* rgba),
      { Module.corvanelPage.present(left, top, right, bottom, width, height, rgba); });
EM_JS(void, corvanel_page_busy, (double milliseconds), { Module.corvanelPage.busy(milliseconds); });
EM_ASYNC_JS(void, corvanel_page_message_box, (const char* caption, const char* text),
            { await Module.corvanelPage.messageBox(UTF8ToString(caption), UTF8ToString(text)); });

namespace plat::host::web {
namespace {

class WebBackend final : public Backend {
public:
    WebBackend() : start_(emscripten_get_now()), awake_(start_) {}

    const char* Name() const override { return "web"; }
    bool OpenDisplay(std::string*) override { return true; }
    // The page's desktop is its canvas, as shell.html sizes it: a screen no
    // larger than the window, where a desktop-sized one would cost the start
    // a clear of tens of megabytes of fresh memory.
    DisplayMode HostDisplayMode() override {
        DisplayMode mode;
        mode.width = corvanel_page_width();
        mode.height = corvanel_page_height();
        return mode;
    }
    uint64_t NowMs() override { return static_cast<uint64_t>(emscripten_get_now() - start_); }

    bool WaitEvent(uint64_t deadlineMs, HostEvent* event) override {
        corvanel_page_busy(emscripten_get_now() - awake_);
        bool arrived = false;
        for (;;) {
            int taken[3];
            if (corvanel_page_take(taken)) {
                event->kind = static_cast<EventKind>(taken[0]);
                event->virtualKey = taken[1];
                event->repeat = taken[2] != 0;
                arrived = true;
                break;
            }
            const uint64_t now = NowMs();
            if (deadlineMs != kNoDeadline && now >= deadlineMs) break;
            corvanel_page_wait(deadlineMs == kNoDeadline ? -1.0 : static_cast<double>(deadlineMs - now));
        }
        awake_ = emscripten_get_now();
        return arrived;
    }

    void ShowTopLevel(const TopLevelWindow& window) override {
        corvanel_page_show(window.title.c_str(), window.rect.right - window.rect.left,
                           window.rect.bottom - window.rect.top);
    }
    // The page keeps the last picture: the program is about to end.
    void HideTopLevel(uintptr_t) override {}

    // The canvas keeps the window's last picture, and shown_ a copy of it in
    // the canvas's byte order: the changed spans are converted into the copy,
    // and the rectangle that holds them goes across. What
    // changed is found before, once for every backend (core/virtual_screen.h).
    void Present(uintptr_t, const PixelView& screen, const RECT& windowRect, const ScreenChanges& changes) override {
        const int width = windowRect.right - windowRect.left, height = windowRect.bottom - windowRect.top;
        const bool whole = !EqualRect(windowRect, shownRect_);
        if (whole) {
            shownRect_ = windowRect;
            shown_.assign(static_cast<size_t>(width) * height, 0xFF000000u);
        }
        const RECT onScreen = RectOffset(RectIntersect(windowRect, screen.Bounds()), -windowRect.left, -windowRect.top);
        auto convert = [&](int y, int left, int right) {
            uint32_t* out = shown_.data() + static_cast<size_t>(y) * width;
            const int sy = windowRect.top + y;
            if (screen.format == PixelFormat::Xrgb8888) {
                ToCanvasBytes(reinterpret_cast<const uint32_t*>(screen.Row(sy)) + windowRect.left, out, left, right);
            } else {
                for (int x = left; x < right; ++x) {
                    out[x] = 0xFF000000u | DecodePixel(screen, ReadPixel(screen, windowRect.left + x, sy));
                }
            }
        };
        RECT sent = changes.Bounds();
        if (whole) {
            for (int y = onScreen.top; y < onScreen.bottom; ++y) convert(y, onScreen.left, onScreen.right);
            sent = RECT{0, 0, width, height};
        } else {
            for (const RowSpan& span : changes.Rows()) convert(span.y, span.left, span.right);
        }
        if (RectEmpty(sent)) return;
        corvanel_page_present(sent.left, sent.top, sent.right, sent.bottom, width, height, shown_.data());
    }

    void ShowMessageBox(const char* caption, const char* text) override {
        corvanel_page_message_box(caption ? caption : "", text ? text : "");
    }

private:
    // 0x00RRGGBB, in memory B, G, R and a spare byte, to the canvas's bytes
    // R, G, B, A: four pixels a turn in one of WebAssembly's vectors.
    static void ToCanvasBytes(const uint32_t* row, uint32_t* out, int left, int right) {
        const v128_t opaque = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
        int x = left;
        for (; x + 4 <= right; x += 4) {
            const v128_t bgrx = wasm_v128_load(row + x);
            const v128_t rgbx = wasm_i8x16_shuffle(bgrx, bgrx, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
            wasm_v128_store(out + x, wasm_v128_or(rgbx, opaque));
        }
        for (; x < right; ++x) {
            const uint32_t p = row[x];
            out[x] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
        }
    }

    static bool EqualRect(const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }

    double start_;
    double awake_;  // when the last wait ended: the time since is the program's work
    std::vector<uint32_t> shown_;
    RECT shownRect_{};
};

}  // namespace

std::unique_ptr<Backend> CreateFromPage(std::string* error) {
    if (!corvanel_page_open(static_cast<int>(EventKind::KeyDown), static_cast<int>(EventKind::KeyUp),
                            static_cast<int>(EventKind::FocusLost))) {
        *error = "web: the page has no canvas with the id \"corvanel\"";
        return nullptr;
    }
    return std::make_unique<WebBackend>();
}

}  // namespace plat::host::web
