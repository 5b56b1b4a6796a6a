/*
 * Owns the GDI's device contexts and objects in three handle tables: contexts, created objects and
 * stock objects. The constructor fills the stock table, and AddDC then selects the defaults from
 * it into a new context. Selection changes go through Swap, which keeps each object's count of the
 * contexts holding it, and DeleteObject refuses a created object while that count is above zero.
 * Reset empties the first two tables and keeps the stock objects, so their handles stay valid.
 */
#include "gdi/gdi_registry.h"

#include "core/diagnostics.h"

#include <utility>

namespace plat::gdi {
namespace {

// Handle tags, so that a window, DC or object handle is never taken for another.
constexpr uintptr_t kDcTag = 0x4443;
constexpr uintptr_t kObjectTag = 0x474F;
constexpr uintptr_t kStockTag = 0x4753;

GdiObject StockBrush(COLORREF color, bool hollow = false) { return GdiObject{Brush{color, hollow}, true, 0}; }
GdiObject StockPen(int style, COLORREF color) { return GdiObject{Pen{style, 1, color}, true, 0}; }

}  // namespace

GdiRegistry& GdiRegistry::Get() {
    // Never destroyed, like every service of the layer: the program's static
    // objects may still call in from their destructors.
    static GdiRegistry* const registry = new GdiRegistry;
    return *registry;
}

// An index that gets no addStock call keeps the 0 its array slot started with.
GdiRegistry::GdiRegistry() : dcs_(kDcTag), objects_(kObjectTag), stock_(kStockTag) {
    auto addStock = [this](int index, GdiObject object) {
        stockHandles_[index] = stock_.Add(std::make_unique<GdiObject>(std::move(object)));
    };
    addStock(WHITE_BRUSH, StockBrush(RGB(255, 255, 255)));
    addStock(LTGRAY_BRUSH, StockBrush(RGB(192, 192, 192)));
    addStock(GRAY_BRUSH, StockBrush(RGB(128, 128, 128)));
    addStock(DKGRAY_BRUSH, StockBrush(RGB(64, 64, 64)));
    addStock(BLACK_BRUSH, StockBrush(RGB(0, 0, 0)));
    addStock(NULL_BRUSH, StockBrush(RGB(0, 0, 0), true));
    addStock(WHITE_PEN, StockPen(PS_SOLID, RGB(255, 255, 255)));
    addStock(BLACK_PEN, StockPen(PS_SOLID, RGB(0, 0, 0)));
    addStock(NULL_PEN, StockPen(PS_NULL, RGB(0, 0, 0)));
    // Both font indices name the one font there is.
    addStock(SYSTEM_FONT, GdiObject{Font{}, true, 0});
    addStock(DEFAULT_GUI_FONT, GdiObject{Font{}, true, 0});
    // Lives in the stock table but gets no entry in stockHandles_, so Stock cannot return it. Its
    // stock flag lets Select put it into several memory contexts at once.
    defaultBitmap_ =
        stock_.Add(std::make_unique<GdiObject>(GdiObject{Bitmap{PixelStorage(PixelFormat::Xrgb8888, 1, 1)}, true, 0}));
    RegisterReset(ResetOrder::Gdi, [] { Get().Reset(); });
}

HDC GdiRegistry::AddDC(std::unique_ptr<DeviceContext> dc) {
    // Cleared before the swaps, because Swap lowers the count of whatever a slot already names. A
    // handle left in the state would lose a selection that was never counted.
    dc->state = DcState{};
    Swap(&dc->state.pen, stockHandles_[BLACK_PEN]);
    Swap(&dc->state.brush, stockHandles_[WHITE_BRUSH]);
    Swap(&dc->state.font, stockHandles_[SYSTEM_FONT]);
    if (dc->GetKind() == DeviceContext::Kind::Memory) Swap(&dc->state.bitmap, defaultBitmap_);
    CountLive(LiveKind::DeviceContext, 1);
    return ToHandle<HDC>(dcs_.Add(std::move(dc)));
}

void GdiRegistry::RemoveDC(HDC handle) {
    // Remove hands over ownership, so the handle is already dead while the state can still be read
    // below. An unknown handle stops here and leaves the live count alone.
    std::unique_ptr<DeviceContext> dc = dcs_.Remove(reinterpret_cast<uintptr_t>(handle));
    if (!dc) return;
    for (uintptr_t* slot : {&dc->state.pen, &dc->state.brush, &dc->state.font, &dc->state.bitmap}) {
        // Swapping in 0 lowers the old object's count and raises none.
        Swap(slot, 0);
    }
    CountLive(LiveKind::DeviceContext, -1);
}

HGDIOBJ GdiRegistry::AddObject(GdiObject object) {
    // Overrides whatever the caller filled in: a created object starts deletable and selected
    // nowhere.
    object.stock = false;
    object.selections = 0;
    CountLive(LiveKind::GdiObject, 1);
    return ToHandle<HGDIOBJ>(objects_.Add(std::make_unique<GdiObject>(std::move(object))));
}

GdiObject* GdiRegistry::FindObject(uintptr_t value) const {
    if (GdiObject* object = objects_.Find(value)) return object;
    return stock_.Find(value);
}

GdiObject* GdiRegistry::FindObject(HGDIOBJ object) const { return FindObject(reinterpret_cast<uintptr_t>(object)); }

bool GdiRegistry::DeleteObject(HGDIOBJ handle) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    // Tested first, since a stock handle is not in objects_ and would otherwise be reported as a
    // failure.
    if (stock_.Find(value)) return true;
    GdiObject* object = objects_.Find(value);
    // A brush selected into two contexts has a count of 2 and can go only after both have replaced
    // it or ended.
    if (!object || object->selections > 0) return false;
    objects_.Remove(value);
    CountLive(LiveKind::GdiObject, -1);
    return true;
}

HGDIOBJ GdiRegistry::Stock(int index) const {
    if (index < 0 || index >= static_cast<int>(stockHandles_.size())) return nullptr;
    return ToHandle<HGDIOBJ>(stockHandles_[index]);
}

HGDIOBJ GdiRegistry::Select(DeviceContext& dc, HGDIOBJ handle) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    GdiObject* object = FindObject(value);
    if (!object) return nullptr;
    uintptr_t* slot = nullptr;
    if (object->As<Pen>()) {
        slot = &dc.state.pen;
    } else if (object->As<Brush>()) {
        slot = &dc.state.brush;
    } else if (object->As<Font>()) {
        slot = &dc.state.font;
    } else {
        // A bitmap goes into one memory DC at a time; the stock one anywhere.
        if (dc.GetKind() != DeviceContext::Kind::Memory) return nullptr;
        // Selecting a bitmap again into the context that already holds it is allowed; Swap then
        // changes nothing and the same handle comes back as the previous one.
        if (!object->stock && object->selections > 0 && dc.state.bitmap != value) return nullptr;
        slot = &dc.state.bitmap;
    }
    const uintptr_t previous = *slot;
    Swap(slot, value);
    return ToHandle<HGDIOBJ>(previous);
}

// Moves one selection: with pen A at 1 and pen B at 0, replacing A by B leaves A at 0 and B at 1.
// The slot must not be written elsewhere while a context is live, or the counts drift.
void GdiRegistry::Swap(uintptr_t* slot, uintptr_t value) {
    if (*slot == value) return;
    if (GdiObject* old = FindObject(*slot)) --old->selections;
    if (GdiObject* now = FindObject(value)) ++now->selections;
    *slot = value;
}

void GdiRegistry::Reset() {
    // Both sizes must be read before the tables are cleared, or nothing would be subtracted.
    CountLive(LiveKind::DeviceContext, -static_cast<int>(dcs_.Size()));
    CountLive(LiveKind::GdiObject, -static_cast<int>(objects_.Size()));
    dcs_.Clear();
    objects_.Clear();
    // Clearing the contexts does not go through Swap, so the counts they left on stock objects are
    // zeroed by hand.
    stock_.ForEach([](uintptr_t, GdiObject& object) { object.selections = 0; });
    // Memory DCs may have drawn on the shared default bitmap.
    if (Bitmap* bitmap = Find<Bitmap>(defaultBitmap_)) FillPixels(bitmap->View(), RECT{0, 0, 1, 1}, 0);
}

}  // namespace plat::gdi
