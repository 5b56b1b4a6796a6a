/*
 * Turns arbitrary bytes into a double-quoted, printable form for messages, and strips a leading
 * byte order mark from text. Quoted walks its input one UTF-8 sequence at a time, using Utf8Length
 * to decide whether to copy or escape.
 */
#include "core/quoted_text.h"

#include <cstdio>

namespace plat {
namespace {

// The length of the UTF-8 sequence at the start of `text`; 0 when it is not
// one (a stray continuation byte, an overlong or cut sequence, a surrogate).
size_t Utf8Length(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte unchecked, so `text` must not be empty; the loop in Quoted ensures
    // that.
    const unsigned char lead = byte(0);
    size_t length;
    unsigned minimum;
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong forms, and leads above F4 only codes past 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    // Keeps the lead's payload bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    unsigned code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

std::string Escaped(const char* format, unsigned value) {
    char text[12];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    size_t at = 0;
    // The limit counts input characters or bad bytes, not output, so no escape is cut in half.
    for (size_t shown = 0; at < text.size() && shown < kQuotedCharacters; ++shown) {
        const std::string_view rest = text.substr(at);
        const size_t length = Utf8Length(rest);
        const auto byte = static_cast<unsigned char>(rest[0]);
        if (length == 0) {
            quoted += Escaped("\\x%02x", byte);
            // Stepping a single byte lets decoding resume at the next valid lead.
            at += 1;
            continue;
        }
        if (rest.substr(0, length) == kByteOrderMark) {
            quoted += "\\ufeff";
        } else if (byte == '"' || byte == '\\') {
            quoted += '\\';
            quoted += rest[0];
        } else if (byte == '\n') {
            quoted += "\\n";
        } else if (byte == '\r') {
            quoted += "\\r";
        } else if (byte == '\t') {
            quoted += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            quoted += Escaped("\\x%02x", byte);
        } else {
            quoted.append(rest.substr(0, length));
        }
        at += length;
    }
    quoted += '"';
    // Bytes remain only when the limit ended the loop; the size given is the whole input's.
    if (at < text.size()) quoted += "... (" + std::to_string(text.size()) + " bytes)";
    return quoted;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    // substr clamps its count, so text shorter than the mark simply compares unequal.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    return text;
}

}  // namespace plat
