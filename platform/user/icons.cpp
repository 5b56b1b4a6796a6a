// LoadIconA and LoadCursorA. Handles are derived from the resource
// identifier, so loading the same icon twice gives the same handle and there
// is nothing to count or free.
#include "user/icons.h"

#include "core/api_call.h"
#include "core/handle_table.h"

#include <corvanel/resources.h>

namespace plat::user {
namespace {

constexpr uintptr_t kProgramIconTag = HandleTag(0x4943);
constexpr uintptr_t kStockIconTag = HandleTag(0x4953);
constexpr uintptr_t kStockCursorTag = HandleTag(0x4353);
constexpr uintptr_t kTagMask = kHandleTagMask;

// The system's icon and cursor identifiers (IDI_APPLICATION, IDC_ARROW and their neighbours).
constexpr int kFirstStockIcon = 32512, kLastStockIcon = 32518;
constexpr int kFirstStockCursor = 32512, kLastStockCursor = 32651;

const CorvanelIconResource* FindIconResource(int id) {
    int count = 0;
    const CorvanelIconResource* icons = corvanel_icon_resources(&count);
    for (int i = 0; icons && i < count; ++i) {
        if (icons[i].id == id) return &icons[i];
    }
    return nullptr;
}

int ResourceId(LPCSTR name) { return IS_INTRESOURCE(name) ? static_cast<int>(reinterpret_cast<uintptr_t>(name)) : -1; }

}  // namespace

bool IconPixels(HICON icon, std::vector<uint32_t>* pixels, int* size) {
    const auto value = reinterpret_cast<uintptr_t>(icon);
    if ((value & kTagMask) != kProgramIconTag) return false;
    const CorvanelIconResource* resource = FindIconResource(static_cast<int>(value & 0xFFFF));
    if (!resource || resource->size <= 0 || !resource->argb) return false;
    pixels->assign(resource->argb, resource->argb + resource->size * resource->size);
    *size = resource->size;
    return true;
}

}  // namespace plat::user

// The program without icons links this empty table; res/ defines the real one.
extern "C" __attribute__((weak)) const CorvanelIconResource* corvanel_icon_resources(int* count) {
    if (count) *count = 0;
    return nullptr;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    using namespace plat::user;
    return plat::Call("LoadIconA", HICON{}, plat::Args(instance, name), [&] {
        uintptr_t value = 0;
        const int id = ResourceId(name);
        if (id >= 0) {
            if (!instance) {
                if (id >= kFirstStockIcon && id <= kLastStockIcon) value = kStockIconTag | static_cast<uintptr_t>(id);
            } else if (FindIconResource(id)) {
                value = kProgramIconTag | static_cast<uintptr_t>(id);
            }
        }
        return plat::ToHandle<HICON>(value);
    });
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    using namespace plat::user;
    return plat::Call("LoadCursorA", HCURSOR{}, plat::Args(instance, name), [&] {
        uintptr_t value = 0;
        const int id = ResourceId(name);
        // The program has no cursor resources of its own: only the system's cursors load.
        if (!instance && id >= kFirstStockCursor && id <= kLastStockCursor) {
            value = kStockCursorTag | static_cast<uintptr_t>(id);
        }
        return plat::ToHandle<HCURSOR>(value);
    });
}
