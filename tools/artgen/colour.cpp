// Colour arithmetic and the palette file.
#include "colour.h"

#include "source_file.h"

#include <cmath>

namespace artgen {

namespace {

// Blends two colours channel by channel, and reads a palette into a map from name to colour whose
// look-ups fail at the line that asked for an unknown name.
uint8_t MixChannel(uint8_t from, uint8_t to, double t) {
    // The difference is signed, so a falling channel works too: 200 to 100 at t = 0.25 gives 175.
    return static_cast<uint8_t>(std::lround(from + (to - from) * t));
}

}  // namespace

Rgb Mix(Rgb from, Rgb to, double t) {
    return {MixChannel(from.r, to.r, t), MixChannel(from.g, to.g, t), MixChannel(from.b, to.b, t)};
}

NamedColours NamedColours::Load(const std::filesystem::path& path) {
    NamedColours result;
    SourceFile file(path);
    SourceLine line;
    while (file.Next(line)) {
        line.ExpectCount(4);
        const Rgb colour{line.Byte(1), line.Byte(2), line.Byte(3)};
        // emplace keeps the first entry and returns false for a repeated name.
        if (!result.colours_.emplace(line.Word(0), colour).second)
            line.Fail("colour '" + line.Word(0) + "' is named twice");
    }
    return result;
}

Rgb NamedColours::Get(const std::string& name, const SourceLine& where) const {
    const auto found = colours_.find(name);
    if (found == colours_.end()) where.Fail("no colour named '" + name + "' in the palette");
    return found->second;
}

}  // namespace artgen
