// The ten bitmaps the game reads from its folder, as the build lists them
// (CORVANEL_BITMAP_NAMES: the names, quoted, comma-separated).
#pragma once

namespace test_support {

inline constexpr const char* kGameBitmaps[] = {CORVANEL_BITMAP_NAMES};

}  // namespace test_support
