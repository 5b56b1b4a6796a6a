// The browser build writes no PNG files: libpng is not there, and a picture
// of the page is the canvas itself.
#include "core/png_file.h"

namespace plat {

bool WritePng(const std::string& path, const PixelView&, const RECT&, std::string* error) {
    *error = path + ": pictures are not saved in the browser";
    return false;
}

bool WriteNewPng(const std::function<std::string(int)>& nameFor, const PixelView& view, const RECT& rect, std::string*,
                 std::string* error) {
    return WritePng(nameFor(1), view, rect, error);
}

}  // namespace plat
