// The browser build writes no PNG files: libpng is not there, and a picture
// of the page is the canvas itself.
#include "core/png_file.h"

namespace plat {

bool WritePng(const std::string& path, const PixelView&, const RECT&, std::string* error) {
    *error = path + ": pictures are not saved in the browser";
    return false;
}

}  // namespace plat
