// One trace line per GDI call: "Function(arguments) = result".
#pragma once

#include "core/diagnostics.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace plat::gdi {

namespace trace_detail {

// Quotes and backslashes are escaped and control characters become question marks, so text cannot
// break the one-line trace: a tab between a and b prints as "a?b".
inline std::string Format(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
        // control characters.
        quoted += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    }
    return quoted + "\"";
}
// Without this overload a std::string would match the template below exactly and fail to compile
// in std::to_string.
inline std::string Format(const std::string& text) { return Format(std::string_view(text)); }

template <typename T>
std::string Format(const T& value) {
    // A plain char pointer also lands here and prints as an address; text has to arrive as a
    // string or string_view to be quoted.
    if constexpr (std::is_pointer_v<T>) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%#llx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
        return value ? buffer : "NULL";
    } else {
        return std::to_string(value);
    }
}

}  // namespace trace_detail

template <typename Result, typename... Args>
void Trace(const char* function, const Result& result, const Args&... args) {
    // Leaves before any argument is formatted, so a disabled trace builds no strings.
    if (!TraceEnabled()) return;
    std::string line = function;
    line += '(';
    [[maybe_unused]] const char* separator = "";
    ((line += separator, line += trace_detail::Format(args), separator = ", "), ...);
    line += ") = ";
    line += trace_detail::Format(result);
    TraceLine(line);
}

}  // namespace plat::gdi
