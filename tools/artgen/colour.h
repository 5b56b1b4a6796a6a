// Colours of the art: 24-bit RGB values and the named colours the sources use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace artgen {

class SourceLine;

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// The colour a fraction `t` (0 to 1) of the way from `from` to `to`.
Rgb Mix(Rgb from, Rgb to, double t);

// The palette file: one "name red green blue" per line.
class NamedColours {
public:
    static NamedColours Load(const std::filesystem::path& path);

    // The colour called `name`; a source error at `where` when there is none.
    Rgb Get(const std::string& name, const SourceLine& where) const;

private:
    std::map<std::string, Rgb> colours_;
};

}  // namespace artgen
