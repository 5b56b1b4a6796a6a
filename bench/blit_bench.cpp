// One frame of the play screen, drawn as the game draws it through our GDI
// and DirectDraw, beside the same frame composed with SDL2 software surfaces,
// at three virtual screen sizes. Only the 640 x 480 window is ever visible.
#include "core/virtual_screen.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <corvanel/platform_test.h>
#include <ddraw.h>
#include <windows.h>

#include <utility>

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr int kSpriteWidth = 84;
constexpr int kSpriteHeight = 180;
constexpr int kSprites = 20;
// The SDL frame's floor colour. Rectangle in DrawFrame fills with the device context's default
// brush, which is white too.
constexpr uint32_t kWhite = 0xFFFFFF;

// The figure on the sprite, on black: head, body, arms, legs.
struct Part {
    RECT rect;
    uint32_t color;
};
constexpr Part kFigure[] = {
    {{27, 0, 57, 30}, 0xF0C090},    {{22, 30, 62, 100}, 0x3050C0},  {{6, 34, 22, 96}, 0xF0C090},
    {{62, 34, 78, 96}, 0xF0C090},   {{24, 100, 40, 172}, 0x404040}, {{44, 100, 60, 172}, 0x404040},
    {{18, 172, 40, 180}, 0x603010}, {{44, 172, 66, 180}, 0x603010},
};

// Where the twenty characters stand in the window: spread over the floor,
// two of them half off the edges.
POINT SpritePosition(int i) {
    // x is -42 here and 598 for the next one, so 42 of the 84 columns fall outside the window each
    // time.
    if (i == 0) return POINT{-kSpriteWidth / 2, 250};
    if (i == 1) return POINT{kWindowWidth - kSpriteWidth / 2, 250};
    // The remainders keep the rest wholly inside: x is at most 555 and y runs from 60 to 299. For
    // i = 7, x is 679 % 556 = 123 and y is 60 + 371 % 240 = 191.
    return POINT{(i * 97) % (kWindowWidth - kSpriteWidth), 60 + (i * 53) % (kWindowHeight - kSpriteHeight - 60)};
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The game's display: a 640 x 480 pop-up at (0, 0), a primary surface, a
// screen-sized back buffer, one clipper on both, and a colour-keyed sprite.
class GameDisplay {
public:
    // The screen mode is set before Open because the primary surface takes its size from it. Open
    // registers the same class name each time and nothing here unregisters it, so the platform
    // reset has to come first.
    GameDisplay(int screenWidth, int screenHeight) {
        plat::testing::ResetPlatform();
        ok_ = plat::testing::SetScreenMode(screenWidth, screenHeight, 32) && Open();
    }
    // Open can stop at any step, so each pointer is tested. The window goes last, since the
    // clipper and the cooperative level refer to it.
    ~GameDisplay() {
        if (sprite_) sprite_->Release();
        if (clipper_) clipper_->Release();
        if (back_) back_->Release();
        if (primary_) primary_->Release();
        if (dd_) dd_->Release();
        if (window_) DestroyWindow(window_);
    }
    bool Ok() const { return ok_; }

    // `walk` moves every character that many pixels to the right.
    void DrawFrame(int walk = 0) {
        HDC dc = nullptr;
        if (back_->GetDC(&dc) == DD_OK) {
            Rectangle(dc, 0, 0, kWindowWidth, kWindowHeight);
            back_->ReleaseDC(dc);
        }
        for (int i = 0; i < kSprites; ++i) {
            const POINT at = SpritePosition(i);
            RECT to{at.x + walk, at.y, at.x + walk + kSpriteWidth, at.y + kSpriteHeight};
            back_->Blt(&to, sprite_, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
        }
        primary_->Blt(nullptr, back_, nullptr, DDBLT_WAIT, nullptr);
    }

private:
    bool Open() {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = FrameProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "BlitBenchWin";
        if (!RegisterClassExA(&wc)) return false;
        // It must be visible: the clipper follows the window's visible region, and a hidden window
        // would let nothing through.
        window_ = CreateWindowExA(0, "BlitBenchWin", "Corvanel", WS_POPUP | WS_VISIBLE, 0, 0, kWindowWidth,
                                  kWindowHeight, nullptr, nullptr, wc.hInstance, nullptr);
        if (!window_ || DirectDrawCreate(nullptr, &dd_, nullptr) != DD_OK) return false;
        if (dd_->SetCooperativeLevel(window_, DDSCL_NORMAL) != DD_OK) return false;
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        // A primary surface is described by its caps alone; its size and format come from the
        // screen mode.
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        if (dd_->CreateSurface(&desc, &primary_, nullptr) != DD_OK) return false;
        // Fills desc with the primary's width and height, which the back buffer then reuses. The
        // flags are set again below, so only caps and size are taken from it and the pixel format
        // follows the mode.
        if (primary_->GetSurfaceDesc(&desc) != DD_OK) return false;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        if (dd_->CreateSurface(&desc, &back_, nullptr) != DD_OK) return false;
        if (dd_->CreateClipper(0, &clipper_, nullptr) != DD_OK || clipper_->SetHWnd(0, window_) != DD_OK) return false;
        if (primary_->SetClipper(clipper_) != DD_OK || back_->SetClipper(clipper_) != DD_OK) return false;
        // The flags and caps still say off-screen plain with a given size, so only the size
        // changes for the sprite.
        desc.dwWidth = kSpriteWidth;
        desc.dwHeight = kSpriteHeight;
        if (dd_->CreateSurface(&desc, &sprite_, nullptr) != DD_OK) return false;
        for (const Part& part : kFigure) {
            RECT rect = part.rect;
            DDBLTFX fx{};
            fx.dwSize = sizeof fx;
            fx.dwFillColor = part.color;
            if (sprite_->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx) != DD_OK) return false;
        }
        // Both ends of the colour range are 0, so exactly black is left out when DrawFrame blits
        // with DDBLT_KEYSRC.
        DDCOLORKEY black{0, 0};
        return sprite_->SetColorKey(DDCKEY_SRCBLT, &black) == DD_OK;
    }

    bool ok_ = false;
    HWND window_ = nullptr;
    IDirectDraw* dd_ = nullptr;
    IDirectDrawSurface* primary_ = nullptr;
    IDirectDrawSurface* back_ = nullptr;
    IDirectDrawClipper* clipper_ = nullptr;
    IDirectDrawSurface* sprite_ = nullptr;
};

void OurFrame(benchmark::State& state) {
    // Set up outside the timed loop, so only DrawFrame is measured. The arguments are the width
    // and height that ScreenSizes passes, in that order.
    GameDisplay display(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!display.Ok()) {
        state.SkipWithError("the display could not be set up");
        return;
    }
    for (auto _ : state) display.DrawFrame();
}

// Walking: every character moves 8 pixels a frame, so no frame repeats the
// last; after 32 frames they start again where they were.
void OurWalkingFrame(benchmark::State& state) {
    GameDisplay display(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!display.Ok()) {
        state.SkipWithError("the display could not be set up");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        display.DrawFrame((frame++ % 32) * 8 - 128);
        benchmark::DoNotOptimize(plat::VirtualScreen::Get().TakeChanges());
    }
}

// A frame, and what of it a present would show (core/virtual_screen.h): the
// rows the frame wrote compared with the last presented picture.
void OurFrameChanges(benchmark::State& state) {
    GameDisplay display(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!display.Ok()) {
        state.SkipWithError("the display could not be set up");
        return;
    }
    for (auto _ : state) {
        display.DrawFrame();
        // Runs the comparison within the timed loop, so the difference from OurFrame is its cost.
        // DoNotOptimize keeps the compiler from dropping a result nobody reads.
        benchmark::DoNotOptimize(plat::VirtualScreen::Get().TakeChanges());
    }
}

// Setting the display up and drawing its first frame: screen-sized buffers
// must cost only the pages the window's frame touches.
void OurFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        // Made and destroyed in each iteration, so the figure also includes the release of the
        // surfaces and the window.
        GameDisplay display(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        if (!display.Ok()) {
            state.SkipWithError("the display could not be set up");
            return;
        }
        display.DrawFrame();
    }
}

// The values are passed as the benchmark's third argument and appear as "path" in its name. The
// first two differ in how the sprite is encoded, the last two in how much of the back buffer is
// copied.
enum SdlPath { kColorKey, kRle, kRleWholeScreen };

// The same frame with SDL2 alone: the fill, twenty keyed blits, and the copy.
void SdlFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto path = static_cast<SdlPath>(state.range(2));
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* back = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormat(0, kSpriteWidth, kSpriteHeight, 32, SDL_PIXELFORMAT_RGB888);
    if (!screen || !back || !sprite) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_FillRect(sprite, nullptr, 0);
    for (const Part& part : kFigure) {
        SDL_Rect rect{part.rect.left, part.rect.top, part.rect.right - part.rect.left,
                      part.rect.bottom - part.rect.top};
        SDL_FillRect(sprite, &rect, part.color);
    }
    SDL_SetColorKey(sprite, SDL_TRUE, 0);
    if (path != kColorKey) SDL_SetSurfaceRLE(sprite, 1);
    SDL_Rect window{0, 0, kWindowWidth, kWindowHeight};
    SDL_Rect whole{0, 0, width, height};
    SDL_Rect* copied = path == kRleWholeScreen ? &whole : &window;
    // Sprites stay inside the window, as the clipper keeps ours.
    SDL_SetClipRect(back, &window);
    for (auto _ : state) {
        SDL_FillRect(back, &window, kWhite);
        for (int i = 0; i < kSprites; ++i) {
            const POINT at = SpritePosition(i);
            SDL_Rect to{at.x, at.y, kSpriteWidth, kSpriteHeight};
            SDL_BlitSurface(sprite, nullptr, back, &to);
        }
        SDL_Rect to = *copied;
        SDL_BlitSurface(back, copied, screen, &to);
    }
    SDL_FreeSurface(sprite);
    SDL_FreeSurface(back);
    SDL_FreeSurface(screen);
}

void ScreenSizes(benchmark::internal::Benchmark* bench) {
    for (auto [w, h] : {std::pair{640, 480}, std::pair{1920, 1080}, std::pair{3840, 2160}}) bench->Args({w, h});
}

void SdlPaths(benchmark::internal::Benchmark* bench) {
    for (auto [w, h] : {std::pair{640, 480}, std::pair{1920, 1080}, std::pair{3840, 2160}}) {
        // Three paths at each of three sizes give nine runs of SdlFrame.
        for (int path : {kColorKey, kRle, kRleWholeScreen}) bench->Args({w, h, path});
    }
}

}  // namespace

BENCHMARK(OurFrame)->Apply(ScreenSizes)->ArgNames({"w", "h"})->Unit(benchmark::kMicrosecond);
BENCHMARK(OurWalkingFrame)->Apply(ScreenSizes)->ArgNames({"w", "h"})->Unit(benchmark::kMicrosecond);
BENCHMARK(OurFrameChanges)->Apply(ScreenSizes)->ArgNames({"w", "h"})->Unit(benchmark::kMicrosecond);
BENCHMARK(OurFirstFrame)->Apply(ScreenSizes)->ArgNames({"w", "h"})->Unit(benchmark::kMicrosecond)->Iterations(30);
BENCHMARK(SdlFrame)->Apply(SdlPaths)->ArgNames({"w", "h", "path"})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
