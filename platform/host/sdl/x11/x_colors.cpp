/*
 * Decides which one-byte pixel value stands for each screen colour on a window of palette indices.
 * The constructor either creates a writable colour map or reads what the fixed one shows; Follow
 * then compares the screen's palette with the last one seen and, on a change, rewrites the map
 * where it can and rebuilds the index table. shown_ mirrors what the pixel values show, and the
 * nearest-colour lookups rest on it, so whatever writes the map must update it too. On a writable
 * map it is filled first by Follow, which therefore has to run before pixels are asked for.
 */
#include "host/sdl/x11/x_colors.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace plat::host {
namespace {

constexpr int kMostCells = 256;

// An even spread of colours for `cells` entries: as many levels a channel
// as a cube of them fits.
std::vector<PALETTEENTRY> Spread(int cells) {
    // 256 cells give 6 levels (216 colours, as 7 levels would need 343), stepping by 51; 16 cells
    // give 2. Below 8 cells there is one level, black alone, and the test in `level` avoids
    // dividing by zero.
    int levels = 1;
    while ((levels + 1) * (levels + 1) * (levels + 1) <= cells) ++levels;
    std::vector<PALETTEENTRY> entries;
    const auto level = [levels](int i) { return static_cast<BYTE>(levels > 1 ? i * 255 / (levels - 1) : 0); };
    for (int r = 0; r < levels; ++r) {
        for (int g = 0; g < levels; ++g) {
            for (int b = 0; b < levels; ++b) entries.push_back(PALETTEENTRY{level(r), level(g), level(b), 0});
        }
    }
    return entries;
}

// Widens 8 bits to X's 16 so that the ends meet: 255 * 257 is 65535.
unsigned short Channel(BYTE value) { return static_cast<unsigned short>(value * 257); }

}  // namespace

XColors::XColors(Display* display, Window window, Visual* visual, int visualClass, int cells)
    : display_(display), window_(window), visualClass_(visualClass), cells_(std::clamp(cells, 1, kMostCells)) {
    // AllocAll makes every cell ours to write, which XStoreColors needs.
    if (visualClass == PseudoColor || visualClass == GrayScale) {
        colormap_ = XCreateColormap(display, window, visual, AllocAll);
        XSetWindowColormap(display, window, colormap_);
        return;
    }
    // A fixed map: what each of its entries shows.
    XWindowAttributes attributes;
    // Zeroed, so the entries count as black if the window's attributes cannot be read.
    std::vector<PALETTEENTRY> entries(static_cast<size_t>(cells_));
    if (XGetWindowAttributes(display, window, &attributes)) {
        std::vector<XColor> colors(static_cast<size_t>(cells_));
        for (int i = 0; i < cells_; ++i) colors[i].pixel = static_cast<unsigned long>(i);
        XQueryColors(display, attributes.colormap, colors.data(), cells_);
        for (int i = 0; i < cells_; ++i) {
            entries[i] = PALETTEENTRY{static_cast<BYTE>(colors[i].red >> 8), static_cast<BYTE>(colors[i].green >> 8),
                                      static_cast<BYTE>(colors[i].blue >> 8), 0};
        }
    }
    shown_.Assign(cells_, entries.data());
}

XColors::~XColors() {
    if (colormap_) XFreeColormap(display_, colormap_);
}

// Writes cells 0 to count - 1 and records them in shown_. `count` must not exceed cells_; Follow's
// palette test and Spread both keep to that.
void XColors::Store(int count, const PALETTEENTRY* entries) {
    std::vector<XColor> colors(static_cast<size_t>(count));
    std::vector<PALETTEENTRY> shown(entries, entries + count);
    for (int i = 0; i < count; ++i) {
        if (visualClass_ == GrayScale) {
            // Weighted brightness: pure red becomes 255 * 30 / 100 = 76. The three channels are
            // stored equal because X leaves open which of them a GrayScale screen shows.
            const BYTE gray =
                static_cast<BYTE>((entries[i].peRed * 30 + entries[i].peGreen * 59 + entries[i].peBlue * 11) / 100);
            shown[i] = PALETTEENTRY{gray, gray, gray, 0};
        }
        colors[i].pixel = static_cast<unsigned long>(i);
        colors[i].red = Channel(shown[i].peRed);
        colors[i].green = Channel(shown[i].peGreen);
        colors[i].blue = Channel(shown[i].peBlue);
        colors[i].flags = DoRed | DoGreen | DoBlue;
    }
    XStoreColors(display_, colormap_, colors.data(), count);
    // No window manager may be there to install the window's map when it
    // gets the focus.
    XInstallColormap(display_, colormap_);
    shown_.Assign(count, shown.data());
}

bool XColors::Follow(const PixelView& screen) {
    const ColorTable* palette = screen.format == PixelFormat::Indexed8 ? screen.colors : nullptr;
    const int used = palette ? palette->Used() : 0;
    // The number of used entries is compared as well as their colours, since it decides whether
    // the palette fits the map.
    if (followed_ && used == paletteUsed_ &&
        (!palette || std::memcmp(palette->Entries().data(), palette_.data(), sizeof palette_) == 0)) {
        return false;
    }
    followed_ = true;
    paletteUsed_ = used;
    if (palette) palette_ = palette->Entries();
    identity_ = false;
    if (colormap_) {
        if (palette && used <= cells_) {
            Store(used, palette_.data());
            identity_ = true;
            spreadStored_ = false;
        } else if (!spreadStored_) {
            const std::vector<PALETTEENTRY> spread = Spread(cells_);
            Store(static_cast<int>(spread.size()), spread.data());
            spreadStored_ = true;
        }
    }
    // Rebuilt even when the map was left alone: on a fixed map or the spread, a new palette moves
    // indices to other nearest pixels. Direct colour goes through ColorPixel instead, so its table
    // is just zeros.
    for (int i = 0; i < 256; ++i) {
        indexPixels_[i] = identity_ ? static_cast<uint8_t>(i)
                          : palette ? shown_.Nearest(palette_[i].peRed, palette_[i].peGreen, palette_[i].peBlue)
                                    : 0;
    }
    return true;
}

}  // namespace plat::host
