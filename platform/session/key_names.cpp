/*
 * Translates between key names and virtual-key codes, through one table for the named keys and the
 * character itself for letters and digits, so that a name produced here is read back as the same
 * code.
 */
#include "session/key_names.h"

#include <windows.h>

#include <cctype>

namespace plat::session {
namespace {

struct NamedKey {
    const char* name;
    int virtualKey;
};
constexpr NamedKey kNamedKeys[] = {
    {"Left", VK_LEFT},     {"Right", VK_RIGHT},   {"Up", VK_UP},       {"Down", VK_DOWN},
    {"Return", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Space", VK_SPACE},
};

bool SameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Both must end together, so "Le" or "Lefty" does not pass for "Left".
    return i == a.size() && b[i] == '\0';
}

}  // namespace

int VirtualKeyFromName(const std::string& name) {
    for (const NamedKey& key : kNamedKeys) {
        if (SameIgnoringCase(name, key.name)) return key.virtualKey;
    }
    // The codes of letters and digits are their uppercase ASCII values: "a" gives 65 and "7" gives
    // 55.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        return std::toupper(static_cast<unsigned char>(name[0]));
    }
    return 0;
}

std::string NameOfVirtualKey(int virtualKey) {
    for (const NamedKey& key : kNamedKeys) {
        if (key.virtualKey == virtualKey) return key.name;
    }
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
        return std::string(1, static_cast<char>(virtualKey));
    }
    return {};
}

}  // namespace plat::session
