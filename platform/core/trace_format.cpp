#include "core/trace_format.h"

#include <windows.h>

#include <cstdio>

namespace plat::trace {

std::string Quote(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                // One line per call, in ASCII whatever the text holds.
                if (byte < 0x20 || byte >= 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
                    quoted += escaped;
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

std::string Hex(uintptr_t value) {
    if (value == 0) return "0";
    char text[24];
    std::snprintf(text, sizeof text, "%#llx", static_cast<unsigned long long>(value));
    return text;
}

std::string Format(std::string_view text) { return Quote(text); }

std::string Format(const std::string& text) { return Quote(text); }

std::string Format(const char* text) {
    if (!text) return "NULL";
    // Resource and class names may be small numbers standing in for a string.
    if (IS_INTRESOURCE(text)) {
        char number[24];
        std::snprintf(number, sizeof number, "#%llu",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(text)));
        return number;
    }
    return Quote(text);
}

std::string Format(const RECT* rect) {
    if (!rect) return "NULL";
    // Appended, not "{" + List(...): GCC 12 at -O2 warns falsely (-Wrestrict)
    // on a literal joined before a temporary string.
    std::string braced = "{";
    braced += List(rect->left, rect->top, rect->right, rect->bottom);
    braced += '}';
    return braced;
}

std::string Format(HResult result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result.value));
    return text;
}

}  // namespace plat::trace
