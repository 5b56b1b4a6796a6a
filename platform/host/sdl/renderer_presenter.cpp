/*
 * Keeps a window's picture in a streaming texture and draws it through an SDL renderer. While the
 * window's rectangle stays the same, Present uploads just the bounds of the changes; otherwise it
 * hands over to Redraw, which refills the texture and makes a new one if the size differs. Render
 * then repaints the whole output from the texture, without looking at the screen again.
 * windowRect_ and the texture's size say what the texture holds, and both the choice of path and
 * Upload's coordinates rest on them.
 */
#include "host/sdl/renderer_presenter.h"

#include "core/region.h"
#include "host/sdl/picture_scaling.h"

#include <vector>

namespace plat::host {
namespace {

class RendererPresenter : public SdlPresenter {
public:
    explicit RendererPresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~RendererPresenter() override {
        // The texture goes first, because destroying a renderer also frees its textures.
        if (texture_) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(renderer_);
    }

    bool Present(const PixelView& screen, const RECT& windowRect, const ScreenChanges& changes) override {
        // After a move the texture shows another part of the screen, so uploading the changes
        // alone would leave the rest stale.
        if (!texture_ || !SameRect(windowRect, windowRect_)) return Redraw(screen, windowRect);
        if (!Upload(screen, changes.Bounds())) return false;
        Render();
        return true;
    }

    bool Redraw(const PixelView& screen, const RECT& windowRect) override {
        if (RectEmpty(windowRect)) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            SDL_RenderPresent(renderer_);
            return true;
        }
        // The texture still holds the picture: the window only changed size.
        if (texture_ && SameRect(windowRect, windowRect_)) {
            Render();
            return true;
        }
        const int width = windowRect.right - windowRect.left, height = windowRect.bottom - windowRect.top;
        // A window that moved without changing size keeps its texture and only has it refilled.
        if (!texture_ || width != textureWidth_ || height != textureHeight_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
            // texture_ is null after this failure, so the next Present comes back to Redraw and
            // tries again.
            if (!texture_) return false;
            textureWidth_ = width;
            textureHeight_ = height;
        }
        // Set before Upload, which uses it to turn window coordinates into screen ones.
        windowRect_ = windowRect;
        if (!Upload(screen, RECT{0, 0, width, height})) return false;
        Render();
        return true;
    }

private:
    // `part` (window coordinates) of the screen into the texture: from the
    // screen's own rows where they are XRGB and hold the part, else through
    // a converted copy of the part.
    bool Upload(const PixelView& screen, const RECT& part) {
        if (RectEmpty(part)) return true;
        const SDL_Rect area{part.left, part.top, part.right - part.left, part.bottom - part.top};
        const RECT onScreen = RectOffset(part, windowRect_.left, windowRect_.top);
        // The part equals its own intersection with the screen only when it lies wholly inside;
        // reading rows directly would otherwise run past the screen's edges.
        if (screen.format == PixelFormat::Xrgb8888 && SameRect(RectIntersect(onScreen, screen.Bounds()), onScreen)) {
            const uint8_t* first = screen.Row(onScreen.top) + static_cast<ptrdiff_t>(onScreen.left) * 4;
            return SDL_UpdateTexture(texture_, &area, first, static_cast<int>(screen.pitch)) == 0;
        }
        part_.resize(static_cast<size_t>(area.w) * area.h);
        for (int y = 0; y < area.h; ++y) {
            // XrgbRow returns the window's whole row, so the part starts part.left pixels in; the
            // row is copied out at once because converted_ is reused for the next.
            const uint32_t* row = XrgbRow(screen, windowRect_, part.top + y, &converted_) + part.left;
            std::copy(row, row + area.w, part_.data() + static_cast<size_t>(y) * area.w);
        }
        return SDL_UpdateTexture(texture_, &area, part_.data(), area.w * 4) == 0;
    }

    void Render() {
        // Asked for on each draw, so a resized window is placed anew without another upload.
        int outWidth = 0, outHeight = 0;
        SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
        const Placement at = PlacePicture(textureWidth_, textureHeight_, outWidth, outHeight);
        SDL_Rect target{at.x, at.y, textureWidth_ * at.scale, textureHeight_ * at.scale};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
        SDL_RenderPresent(renderer_);
    }

    SDL_Renderer* renderer_;
    RECT windowRect_{};  // of the picture the texture holds
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    std::vector<uint32_t> converted_, part_;
};

}  // namespace

std::unique_ptr<SdlPresenter> CreateRendererPresenter(SDL_Window* window) {
    // SDL reads this hint when a texture is created, so it has to be set before Redraw makes one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return nullptr;
    return std::make_unique<RendererPresenter>(renderer);
}

}  // namespace plat::host
