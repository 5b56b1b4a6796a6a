// Lets a platform-behaviour table expect Wine's answer where Wine departs from
// the documented behaviour that our layer follows.
#pragma once

#ifdef _WIN32
#include <windows.h>

inline bool UnderWine() {
    // Wine's ntdll exports its version; the system's own does not.
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
#else
inline bool UnderWine() { return false; }
#endif
