// Pictures drawn from a script: one drawing command per line, painted in
// order (the title picture and the menu picture).
#pragma once

#include "canvas.h"
#include "character.h"
#include "colour.h"
#include "lettering.h"

#include <filesystem>
#include <vector>

namespace artgen {

Canvas DrawPicture(const std::filesystem::path& script, const NamedColours& colours, const Font& font,
                   const std::vector<Sprite>& sprites);

}  // namespace artgen
