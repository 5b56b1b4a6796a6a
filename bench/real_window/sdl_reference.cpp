// The reference for the real-window figures: a minimal SDL2 program that
// composes and presents the same frames as the game directly, with nothing
// between it and SDL. Run from the folder with the game's bitmaps.
#include <SDL.h>

#include <cstdio>

namespace {

constexpr int kWidth = 640, kHeight = 480;

SDL_Surface* Load(const char* file, SDL_Surface* target, bool keyed) {
    SDL_Surface* loaded = SDL_LoadBMP(file);
    if (!loaded) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurface(loaded, target->format, 0);
    SDL_FreeSurface(loaded);
    if (converted && keyed) SDL_SetColorKey(converted, SDL_TRUE | SDL_RLEACCEL, 0);
    return converted;
}

Uint32 Tick(Uint32 interval, void*) {
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    return interval;
}

}  // namespace

int main(int, char**) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("Reference", 0, 0, kWidth, kHeight, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    SDL_Surface* screen = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!screen) return 1;
    SDL_Surface* title = Load("Title.bmp", screen, false);
    SDL_Surface* menu = Load("StartupMenu.bmp", screen, true);
    SDL_Surface* sprite = Load("p0.bmp", screen, true);
    if (!title || !menu || !sprite) return 1;

    // The title frame: picture, then the three items with the first highlighted.
    SDL_BlitSurface(title, nullptr, screen, nullptr);
    for (int i = 0; i < 3; ++i) {
        SDL_Rect from{i == 0 ? 100 : 0, 40 * i, 100, 30}, to{270, 240 + 60 * i, 100, 30};
        SDL_BlitSurface(menu, &from, screen, &to);
    }
    SDL_UpdateWindowSurface(window);

    // The play frame's positions come from the same generator as the game's.
    SDL_Point positions[20];
    unsigned state = 1;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
    for (SDL_Point& p : positions) {
        p.x = next() % 600;
        p.y = next() % 200 + 200;
    }

    // Held arrows walk every character 8 pixels a tick, as in the game.
    int walk = 0;
    for (SDL_Event e; SDL_WaitEvent(&e);) {
        if (e.type == SDL_QUIT) break;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) break;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_RETURN) SDL_AddTimer(32, Tick, nullptr);
        if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && !e.key.repeat) {
            const int step = e.key.keysym.sym == SDLK_LEFT ? -8 : e.key.keysym.sym == SDLK_RIGHT ? 8 : 0;
            walk += e.type == SDL_KEYDOWN ? step : -step;
        }
        if (e.type == SDL_USEREVENT) {
            for (SDL_Point& p : positions) p.x += walk;
            SDL_Rect area{0, 0, kWidth, kHeight};
            SDL_FillRect(screen, &area, SDL_MapRGB(screen->format, 255, 255, 255));
            for (const SDL_Point& p : positions) {
                SDL_Rect to{p.x - 42, p.y - 174, sprite->w, sprite->h};
                SDL_BlitSurface(sprite, nullptr, screen, &to);
            }
            SDL_UpdateWindowSurface(window);
        }
    }
    SDL_Quit();
    return 0;
}
