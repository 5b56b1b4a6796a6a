// The browser backend; the page's half of it is page.js.
#include "host/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// The page's side, in page.js; these only pass the values across.
// The event kinds go across with their numbers, so that backend.h alone numbers them.
EM_JS(int, corvanel_page_open, (int keyDown, int keyUp, int focusLost), {
    return Module.corvanelPage.open({keyDown: keyDown, keyUp: keyUp, focusLost: focusLost}) ? 1 : 0;
});
EM_ASYNC_JS(void, corvanel_page_wait, (double milliseconds), {
    await Module.corvanelPage.wait(milliseconds);
});
EM_JS(int, corvanel_page_take, (int* event), {
    const taken = Module.corvanelPage.take();
    if (!taken) return 0;
    HEAP32.set(taken, event >> 2);
    return 1;
});
EM_JS(void, corvanel_page_show, (const char* title, int width, int height), {
    Module.corvanelPage.show(UTF8ToString(title), width, height);
});
// Rows [top, top + rows) of the window, `width` pixels wide each; of them the
// columns [left, left + columns) changed. No rows: a frame that changed nothing.
EM_JS(void, corvanel_page_present, (int top, int width, int rows, int left, int columns, const uint32_t* rgba), {
    Module.corvanelPage.present(top, width, rows, left, columns, HEAPU8.subarray(rgba, rgba + width * rows * 4));
});
EM_JS(void, corvanel_page_busy, (double milliseconds), { Module.corvanelPage.busy(milliseconds); });
EM_ASYNC_JS(void, corvanel_page_message_box, (const char* caption, const char* text), {
    await Module.corvanelPage.messageBox(UTF8ToString(caption), UTF8ToString(text));
});

namespace plat::host::web {
namespace {

class WebBackend final : public Backend {
public:
    WebBackend() : start_(emscripten_get_now()), awake_(start_) {}

    const char* Name() const override { return "web"; }
    bool OpenDisplay(std::string*) override { return true; }
    // As the headless host's, so that the program lays its window out alike.
    DisplayMode HostDisplayMode() override { return DisplayMode{}; }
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

    // The canvas keeps the window's last picture (shown_, and the screen's
    // own pixels behind it in shownScreen_); only the rows that differ go
    // across, so a frame drawn again unchanged costs the page nothing.
    void Present(uintptr_t, const PixelView& screen, const RECT& windowRect, const RECT& changed) override {
        const int windowWidth = windowRect.right - windowRect.left;
        const int windowHeight = windowRect.bottom - windowRect.top;
        if (windowWidth != shownWidth_ || windowHeight != shownHeight_) {
            shownWidth_ = windowWidth;
            shownHeight_ = windowHeight;
            shown_.assign(static_cast<size_t>(windowWidth) * windowHeight, 0);
            shownScreen_.assign(shown_.size(), kNeverOnScreen);
        }
        const int left = changed.left - windowRect.left;
        const int width = changed.right - changed.left;
        int first = -1, last = -1;
        for (int y = changed.top; y < changed.bottom; ++y) {
            const size_t at = static_cast<size_t>(y - windowRect.top) * windowWidth + left;
            if (screen.format == PixelFormat::Xrgb8888) {
                // The screen's pixels first: one comparison, no conversion, for a row drawn again alike.
                const uint32_t* row = reinterpret_cast<const uint32_t*>(screen.Row(y)) + changed.left;
                if (std::equal(row, row + width, shownScreen_.begin() + at)) continue;
                std::copy(row, row + width, shownScreen_.begin() + at);
                for (int x = 0; x < width; ++x) {
                    const uint32_t p = row[x];  // 0x00RRGGBB to the canvas's bytes R, G, B, A
                    shown_[at + x] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
                }
            } else {
                // Palette indices: the same index may have a new colour, so compare colours.
                std::fill_n(shownScreen_.begin() + at, width, kNeverOnScreen);
                row_.resize(static_cast<size_t>(width));
                for (int x = 0; x < width; ++x) {
                    row_[x] = 0xFF000000u | DecodePixel(screen, ReadPixel(screen, changed.left + x, y));
                }
                if (std::equal(row_.begin(), row_.end(), shown_.begin() + at)) continue;
                std::copy(row_.begin(), row_.end(), shown_.begin() + at);
            }
            if (first < 0) first = y - windowRect.top;
            last = y - windowRect.top;
        }
        const int rows = first < 0 ? 0 : last - first + 1;
        corvanel_page_present(first < 0 ? 0 : first, windowWidth, rows, left, width,
                              shown_.data() + static_cast<size_t>(first < 0 ? 0 : first) * windowWidth);
    }

    void ShowMessageBox(const char* caption, const char* text) override {
        corvanel_page_message_box(caption ? caption : "", text ? text : "");
    }

private:
    // No screen pixel has its top byte set: a row marked so always differs.
    static constexpr uint32_t kNeverOnScreen = 0xFFFFFFFFu;

    double start_;
    double awake_;  // when the last wait ended: the time since is the program's work
    std::vector<uint32_t> shown_, shownScreen_, row_;
    int shownWidth_ = 0, shownHeight_ = 0;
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
