// A memory DC holding a bitmap of known size and colour, for GDI tests that
// use nothing but the Windows API.
#pragma once

#include <windows.h>

#include <string>

namespace gdi_test {

// A bitmap in the screen's colours: made for the screen's context where
// there is one. (A fresh memory DC holds a monochrome bitmap, and Windows
// makes what is compatible with it monochrome too; our layer offers no
// screen context and makes every bitmap in full colour.)
inline HBITMAP ScreenBitmap(HDC memoryDc, int width, int height) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen ? screen : memoryDc, width, height);
    if (screen) ReleaseDC(nullptr, screen);
    return bitmap;
}

class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = RGB(1, 2, 3)) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = ScreenBitmap(dc_, width, height);
        oldBitmap_ = SelectObject(dc_, bitmap_);
        Fill(fill);
    }
    ~Canvas() {
        SelectObject(dc_, oldBitmap_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    HBITMAP Bitmap() const { return bitmap_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    void Fill(COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        RECT all{0, 0, width_, height_};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

    // The picture as text, one character per pixel from `legend` (colour ->
    // character), '?' for any other colour; rows end in '\n'.
    template <typename Legend>
    std::string Picture(Legend legend) const {
        std::string out;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) out += legend(At(x, y));
            out += '\n';
        }
        return out;
    }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ oldBitmap_;
};

}  // namespace gdi_test
