// Enlarged PNG previews of the pictures, for looking at the art while making it.
#pragma once

#include "canvas.h"
#include "character.h"

#include <filesystem>
#include <vector>

namespace artgen {

// `picture` enlarged `scale` times, clear pixels shown as a grey checkerboard.
void WritePreview(const std::filesystem::path& path, const Canvas& picture, int scale);

// All frames side by side on a white floor, each anchored on the floor line,
// as the play screen shows them.
void WriteSpriteSheetPreview(const std::filesystem::path& path, const std::vector<Sprite>& sprites, int scale);

}  // namespace artgen
