// Trace lines of the window manager: "Function(arguments) = result" per call,
// as the other services write them, and "msg" lines per delivered message.
#pragma once

#include "core/diagnostics.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace plat::user {

std::string MessageName(UINT message);

namespace trace_detail {

std::string Quote(std::string_view text);
std::string Hex(uintptr_t value);

inline std::string Format(const char* text) {
    if (!text) return "NULL";
    // Resource and class names may be small integers rather than strings.
    if (IS_INTRESOURCE(text)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(text));
    return Quote(text);
}
inline std::string Format(const std::string& text) { return Quote(text); }

template <typename T>
std::string Format(const T& value) {
    if constexpr (std::is_pointer_v<T>) {
        return value ? Hex(reinterpret_cast<uintptr_t>(value)) : "NULL";
    } else {
        return std::to_string(value);
    }
}

}  // namespace trace_detail

template <typename Result, typename... Args>
void Trace(const char* function, const Result& result, const Args&... args) {
    if (!TraceEnabled()) return;
    std::string line = function;
    line += '(';
    const char* separator = "";
    ((line += separator, line += trace_detail::Format(args), separator = ", "), ...);
    line += ") = ";
    line += trace_detail::Format(result);
    TraceLine(line);
}

void TraceMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace plat::user
