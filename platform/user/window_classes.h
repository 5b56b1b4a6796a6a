// The registry of window classes: looked up by name without regard to case,
// or by the atom RegisterClassExA handed out.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

namespace plat::user {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    // The menu as registered: a resource number (MAKEINTRESOURCE) or a name.
    LPCSTR menuId = nullptr;
    std::string menuName;
};

class WindowClassRegistry {
public:
    static WindowClassRegistry& Get();

    // Null when no class has that name (or atom, for MAKEINTATOM-style names).
    std::shared_ptr<const WindowClass> Find(LPCSTR nameOrAtom) const;
    ATOM Add(const WNDCLASSEXA& wc);
    bool Remove(LPCSTR nameOrAtom);
    void Clear();

private:
    WindowClassRegistry();
    static std::string Key(const std::string& name);
    // Keyed by the lower-case name; windows keep their class alive on their own.
    std::map<std::string, std::shared_ptr<const WindowClass>> classes_;
    ATOM nextAtom_ = 0xC000;
};

}  // namespace plat::user
