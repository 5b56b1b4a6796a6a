// How the trace writes a value: every call line and message line goes through
// these, so one kind of value reads the same whichever service wrote it.
// All cold, as TraceLine is (core/diagnostics.h).
#pragma once

#include <windef.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace plat::trace {

// An HRESULT has the type of a plain int; this marks one to be written in hex.
// Made implicitly from an HRESULT, so a method's body can return its own.
struct HResult {
    HResult(HRESULT result) : value(result) {}
    HRESULT value;
};

// "text" with quotes, backslashes and bytes outside printable ASCII escaped.
[[gnu::cold]] std::string Quote(std::string_view text);
// 0 or 0x-prefixed lower-case hex.
[[gnu::cold]] std::string Hex(uintptr_t value);

[[gnu::cold]] std::string Format(std::string_view text);
[[gnu::cold]] std::string Format(const std::string& text);
// NULL, #N for a resource or atom number passed as a name, otherwise the string.
[[gnu::cold]] std::string Format(const char* text);
// {left, top, right, bottom}, or NULL.
[[gnu::cold]] std::string Format(const RECT* rect);
[[gnu::cold]] std::string Format(HResult result);

// Handles and other pointers in hex (NULL when null), integers in decimal.
template <typename T>
[[gnu::cold]] std::string Format(const T& value) {
    if constexpr (std::is_pointer_v<T>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (std::is_same_v<Pointee, char>) {
            return Format(static_cast<const char*>(value));
        } else if constexpr (std::is_same_v<Pointee, RECT>) {
            return Format(static_cast<const RECT*>(value));
        } else {
            return value ? Hex(reinterpret_cast<uintptr_t>(value)) : "NULL";
        }
    } else {
        static_assert(std::is_integral_v<T>, "the trace writes pointers, strings, rectangles and integers");
        return std::to_string(value);
    }
}

// "a, b, c"
template <typename... Values>
[[gnu::cold]] std::string List(const Values&... values) {
    std::string text;
    [[maybe_unused]] const char* separator = "";
    ((text += separator, text += Format(values), separator = ", "), ...);
    return text;
}

}  // namespace plat::trace
