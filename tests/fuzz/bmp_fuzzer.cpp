// Feeds arbitrary bytes to the bitmap reader behind LoadImageA: it must
// refuse or decode every input without a read outside it, undefined
// behaviour or an allocation beyond its bound.
#include "gdi/bmp_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    std::string problem;
    const plat::PixelStorage pixels = plat::gdi::DecodeBmp(file, &problem);
    if (pixels.Valid()) {
        // A decoded image is whole: touch its last row so a short block shows.
        const plat::PixelView view = pixels.View(nullptr);
        volatile uint8_t last = view.Row(view.height - 1)[view.width * 4 - 1];
        static_cast<void>(last);
    } else if (problem.empty()) {
        std::abort();  // a refusal always says why
    }
    return 0;
}
