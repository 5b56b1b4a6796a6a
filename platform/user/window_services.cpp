// What the drawing services ask of the window manager: which windows exist
// and which of their pixels are visible on the screen.
#include "user/window_services.h"

#include "core/virtual_screen.h"
#include "user/window_table.h"

#include <algorithm>

namespace plat::user {
namespace {

// Clips to the screen, to every ancestor's client area, and takes away the
// top-level windows lying above the window's own top-level window.
void ClipToSurroundings(HWND hwnd, Region* region) {
    const WindowTable& table = WindowTable::Get();
    region->Intersect(VirtualScreen::Get().Bounds());
    for (const Window* window = table.Find(hwnd); window && window->IsChild();) {
        window = table.Find(window->parent);
        RECT client{};
        if (window && ClientScreenRect(window->handle, &client)) region->Intersect(client);
    }
    const std::vector<HWND>& topLevel = table.TopLevel();
    auto own = std::find(topLevel.begin(), topLevel.end(), table.TopLevelOf(hwnd));
    if (own == topLevel.end()) return;
    for (auto above = own + 1; above != topLevel.end(); ++above) {
        RECT rect{};
        if (table.VisibleChain(*above) && WindowScreenRect(*above, &rect)) region->Subtract(rect);
    }
}

}  // namespace

bool IsLiveWindow(HWND hwnd) { return WindowTable::Get().Find(hwnd) != nullptr; }

Region PaintRegion(HWND hwnd) {
    const WindowTable& table = WindowTable::Get();
    RECT client{};
    if (!table.VisibleChain(hwnd) || !ClientScreenRect(hwnd, &client)) return Region();
    Region region(client);
    for (HWND child : table.Find(hwnd)->children) {
        RECT rect{};
        const Window* window = table.Find(child);
        if (window && window->Visible() && WindowScreenRect(child, &rect)) region.Subtract(rect);
    }
    ClipToSurroundings(hwnd, &region);
    return region;
}

Region ClipperRegion(HWND hwnd) {
    RECT outer{};
    if (!WindowTable::Get().VisibleChain(hwnd) || !WindowScreenRect(hwnd, &outer)) return Region();
    Region region(outer);
    ClipToSurroundings(hwnd, &region);
    return region;
}

}  // namespace plat::user
