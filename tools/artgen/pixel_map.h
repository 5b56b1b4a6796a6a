// Text pixel maps: one character per pixel, with a legend naming each
// character's colour from the palette ("clear" for no pixel).
//
//   size W H
//   colour CHAR NAME        one per character used ('#' and '"' cannot be used)
//   pixels
//   ...H rows of exactly W characters...
#pragma once

#include "canvas.h"
#include "colour.h"

#include <filesystem>

namespace artgen {

Canvas LoadPixelMap(const std::filesystem::path& path, const NamedColours& colours);

}  // namespace artgen
