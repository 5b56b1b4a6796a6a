// The smallest real-window program the game is measured beside on each
// desktop: an SDL2 window showing a 640 x 480 streaming texture, drawn once
// and then still, as the game's title is; after Return, redrawn and presented
// every 32 ms, as the game's play is, its pattern moving while an arrow is
// held.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;

Uint32 Tick(Uint32 interval, void*) {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    return interval;
}

}  // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("Loop", 0, 0, kWidth, kHeight, SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                 : nullptr;
    if (!texture) return 1;
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    int offset = 0, walk = 0;
    const auto draw = [&] {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                pixels[static_cast<size_t>(y) * kWidth + x] = ((x + offset) / 32 + y / 32) % 2 ? 0x3060c0 : 0xe0c040;
            }
        }
        SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    };
    draw();
    bool ticking = false;
    for (SDL_Event e; SDL_WaitEvent(&e);) {
        if (e.type == SDL_QUIT) break;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_RETURN && !ticking) {
            ticking = SDL_AddTimer(32, Tick, nullptr) != 0;
        }
        if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && !e.key.repeat) {
            const int step = e.key.keysym.sym == SDLK_LEFT ? -8 : e.key.keysym.sym == SDLK_RIGHT ? 8 : 0;
            walk += e.type == SDL_KEYDOWN ? step : -step;
        }
        if (e.type == SDL_USEREVENT) {
            offset += walk;
            draw();
        }
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
            draw();
        }
    }
    SDL_Quit();
    return 0;
}
