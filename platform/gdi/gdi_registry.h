// The GDI's tables: device contexts and objects by handle, the stock objects,
// and the bookkeeping of which object is selected where.
#pragma once

#include "core/handle_table.h"
#include "gdi/device_context.h"
#include "gdi/gdi_objects.h"

#include <windows.h>

#include <array>
#include <memory>

namespace plat::gdi {

class GdiRegistry {
public:
    static GdiRegistry& Get();

    // Takes a new context, gives it the defaults of a fresh DC and counts it.
    HDC AddDC(std::unique_ptr<DeviceContext> dc);
    DeviceContext* FindDC(HDC dc) const { return dcs_.Find(dc); }
    // Ends a context: what it had selected becomes deletable again.
    void RemoveDC(HDC dc);

    HGDIOBJ AddObject(GdiObject object);
    // Stock or created; null for a stale or foreign handle.
    GdiObject* FindObject(HGDIOBJ object) const;
    GdiObject* FindObject(uintptr_t value) const;
    template <typename T>
    T* Find(uintptr_t value) const {
        GdiObject* object = FindObject(value);
        return object ? object->As<T>() : nullptr;
    }
    // FALSE for a stale handle or an object still selected; TRUE (and
    // nothing done) for a stock object.
    bool DeleteObject(HGDIOBJ object);

    // Null for an index that names no stock object here.
    HGDIOBJ Stock(int index) const;
    HBITMAP DefaultBitmap() const { return ToHandle<HBITMAP>(defaultBitmap_); }

    // Selects into the context; the previous object of that kind, or null
    // when the object cannot go there.
    HGDIOBJ Select(DeviceContext& dc, HGDIOBJ object);

    // Drops every context and created object (the platform's reset).
    void Reset();

private:
    GdiRegistry();
    void Swap(uintptr_t* slot, uintptr_t value);

    HandleTable<DeviceContext> dcs_;
    HandleTable<GdiObject> objects_;
    HandleTable<GdiObject> stock_;
    std::array<uintptr_t, DEFAULT_GUI_FONT + 1> stockHandles_{};
    uintptr_t defaultBitmap_ = 0;
};

}  // namespace plat::gdi
