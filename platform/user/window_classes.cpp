// Window classes: RegisterClassExA, UnregisterClassA and the registry behind them.
#include "user/window_classes.h"

#include "core/api_call.h"
#include "core/diagnostics.h"
#include "user/window_table.h"

#include <algorithm>
#include <cctype>

namespace plat::user {

// Keeps the registered window classes in one map and answers the class calls from it.
// RegisterClassExA checks the structure and refuses a name already taken, then Add copies the
// fields into a new record and gives it an atom. Find turns a name or an atom into that record for
// registering, unregistering and querying alike. Records are handed out as shared pointers, so a
// holder can go on using one after Remove or Clear has dropped it from the map.
WindowClassRegistry& WindowClassRegistry::Get() {
    // Never destroyed, like every service of the layer: the program's static
    // objects may still call in from their destructors.
    static WindowClassRegistry* const registry = new WindowClassRegistry;
    return *registry;
}

WindowClassRegistry::WindowClassRegistry() {
    RegisterReset(ResetOrder::WindowClasses, [] { Get().Clear(); });
}

// Folds case so that "MyClass" and "MYCLASS" meet at one key. The lambda takes unsigned char
// because std::tolower is undefined for negative values other than EOF, which a plain char above
// 0x7F can be.
std::string WindowClassRegistry::Key(const std::string& name) {
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

std::shared_ptr<const WindowClass> WindowClassRegistry::Find(LPCSTR nameOrAtom) const {
    if (!nameOrAtom) return nullptr;
    if (IS_INTRESOURCE(nameOrAtom)) {
        const auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(nameOrAtom));
        // The map is ordered by name, so finding an atom means walking the entries.
        for (const auto& [key, windowClass] : classes_) {
            if (windowClass->atom == atom) return windowClass;
        }
        return nullptr;
    }
    auto it = classes_.find(Key(nameOrAtom));
    return it == classes_.end() ? nullptr : it->second;
}

// Relies on the caller's checks: the class name must be a real string and not yet registered. A
// duplicate would replace the map entry while the live count still went up by one.
ATOM WindowClassRegistry::Add(const WNDCLASSEXA& wc) {
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = wc.lpszClassName;
    // Neither Remove nor Clear winds the counter back: once the class with atom 0xC000 is gone,
    // the next one still gets 0xC001.
    windowClass->atom = nextAtom_++;
    windowClass->style = wc.style;
    windowClass->proc = wc.lpfnWndProc;
    windowClass->instance = wc.hInstance;
    windowClass->icon = wc.hIcon;
    windowClass->smallIcon = wc.hIconSm;
    windowClass->cursor = wc.hCursor;
    windowClass->background = wc.hbrBackground;
    windowClass->classExtra = wc.cbClsExtra;
    windowClass->windowExtra = wc.cbWndExtra;
    // A null menu name also passes this test, leaving menuId null and menuName empty; it must not
    // reach the string assignment below.
    if (IS_INTRESOURCE(wc.lpszMenuName)) {
        windowClass->menuId = wc.lpszMenuName;
    } else {
        windowClass->menuName = wc.lpszMenuName;
    }
    classes_[Key(windowClass->name)] = windowClass;
    CountLive(LiveKind::WindowClass, 1);
    return windowClass->atom;
}

bool WindowClassRegistry::Remove(LPCSTR nameOrAtom) {
    std::shared_ptr<const WindowClass> windowClass = Find(nameOrAtom);
    if (!windowClass) return false;
    // Erases by the record's own name, since the caller may have passed an atom. The local shared
    // pointer keeps that name alive during the erase.
    classes_.erase(Key(windowClass->name));
    CountLive(LiveKind::WindowClass, -1);
    return true;
}

void WindowClassRegistry::Clear() {
    CountLive(LiveKind::WindowClass, -static_cast<int>(classes_.size()));
    classes_.clear();
}

}  // namespace plat::user

using plat::user::WindowClassRegistry;

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    return plat::Call("RegisterClassExA", ATOM{0}, plat::Args(wc ? wc->lpszClassName : nullptr), [&]() -> ATOM {
        WindowClassRegistry& registry = WindowClassRegistry::Get();
        const bool valid = wc && wc->cbSize == sizeof(WNDCLASSEXA) && wc->lpfnWndProc && wc->lpszClassName &&
                           !IS_INTRESOURCE(wc->lpszClassName) && wc->lpszClassName[0] != '\0';
        return valid && !registry.Find(wc->lpszClassName) ? registry.Add(*wc) : 0;
    });
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance) {
    return plat::Call("UnregisterClassA", FALSE, plat::Args(className, instance), [&] {
        WindowClassRegistry& registry = WindowClassRegistry::Get();
        auto windowClass = registry.Find(className);
        // As on Windows, a class cannot go while windows of it exist.
        return windowClass && !plat::user::WindowTable::Get().AnyOfClass(*windowClass) && registry.Remove(className);
    });
}

// The layer runs one program module, so every class is that module's: the
// instance is not compared. The name comes back as the caller's own string.
BOOL WINAPI GetClassInfoExA(HINSTANCE instance, LPCSTR className, LPWNDCLASSEXA wc) {
    return plat::Call("GetClassInfoExA", FALSE, plat::Args(instance, className), [&]() -> BOOL {
        auto windowClass = WindowClassRegistry::Get().Find(className);
        if (!windowClass || !wc) return FALSE;
        wc->style = windowClass->style;
        wc->lpfnWndProc = windowClass->proc;
        wc->cbClsExtra = windowClass->classExtra;
        wc->cbWndExtra = windowClass->windowExtra;
        wc->hInstance = windowClass->instance;
        wc->hIcon = windowClass->icon;
        wc->hCursor = windowClass->cursor;
        wc->hbrBackground = windowClass->background;
        wc->lpszMenuName = windowClass->menuId != nullptr  ? windowClass->menuId
                           : windowClass->menuName.empty() ? nullptr
                                                           : windowClass->menuName.c_str();
        wc->lpszClassName = className;
        wc->hIconSm = windowClass->smallIcon;
        return windowClass->atom;
    });
}
