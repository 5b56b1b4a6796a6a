// Parsing of CORVANEL_SCREEN.
#include "host/headless/screen_mode.h"

#include "core/pixels.h"
#include "core/quoted_text.h"

#include <cstdlib>
#include <vector>

namespace plat::host::headless {
namespace {

bool ParseNumber(const std::string& text, int* value) {
    // Six digits at most, so the largest value, 999999, fits an int; a sign or a space fails the
    // digit check below.
    if (text.empty() || text.size() > 6) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    *value = std::atoi(text.c_str());
    return true;
}

}  // namespace

bool ParseScreenMode(const std::string& text, DisplayMode* mode, std::string* error) {
    // It starts with one empty part and each x opens another: "640x480x8" gives three, while
    // "640x" gives "640" and an empty one, which ParseNumber refuses.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == 'x' || c == 'X')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    // Filled apart from *mode, which therefore stays as it was on every failure.
    DisplayMode parsed;
    // The count comes first, since parts[1] and parts[2] may be read only once they are known to
    // exist.
    bool ok = (parts.size() == 2 || parts.size() == 3) && ParseNumber(parts[0], &parsed.width) &&
              ParseNumber(parts[1], &parsed.height) &&
              (parts.size() == 2 || ParseNumber(parts[2], &parsed.bitsPerPixel));
    if (!ok) {
        *error = "CORVANEL_SCREEN: expected WxH or WxHxBPP, got " + Quoted(text);
        return false;
    }
    // For plain WxH this checks the depth that DisplayMode starts with.
    switch (parsed.bitsPerPixel) {
        case 4:
        case 8:
        case 15:
        case 16:
        case 24:
        case 32:
            break;
        default:
            *error =
                "CORVANEL_SCREEN: depth " + std::to_string(parsed.bitsPerPixel) + " is not one of 4, 8, 15, 16, 24, 32";
            return false;
    }
    // ParseNumber lets 0 through, so "0x480" is refused here.
    if (parsed.width < 1 || parsed.height < 1 || parsed.width > kMaxSide || parsed.height > kMaxSide) {
        *error = "CORVANEL_SCREEN: " + std::to_string(parsed.width) + "x" + std::to_string(parsed.height) +
                 " is outside 1x1 to " + std::to_string(kMaxSide) + "x" + std::to_string(kMaxSide);
        return false;
    }
    *mode = parsed;
    return true;
}

}  // namespace plat::host::headless
