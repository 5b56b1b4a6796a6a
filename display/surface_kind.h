// How a Surface came to hold its platform surface.
#pragma once

#include <cstdint>

enum SurfaceKind : int32_t {
    SK_NONE = 0,
    SK_CREATED = 1,
    SK_BITMAP = 2,
    SK_VIEW = 3,
};
