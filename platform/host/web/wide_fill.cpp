// wmemset for the page, where the pixel fills store their 32-bit rows with it:
// the C library's is a loop of single stores built without WebAssembly's
// vectors; this one stores sixteen pixels a turn, four vectors of four.
#include <wasm_simd128.h>

#include <cstddef>
#include <cwchar>

extern "C" wchar_t* wmemset(wchar_t* destination, wchar_t value, size_t count) {
    static_assert(sizeof(wchar_t) == 4);
    wchar_t* out = destination;
    const v128_t four = wasm_i32x4_splat(value);
    for (; count >= 16; count -= 16, out += 16) {
        wasm_v128_store(out, four);
        wasm_v128_store(out + 4, four);
        wasm_v128_store(out + 8, four);
        wasm_v128_store(out + 12, four);
    }
    for (; count >= 4; count -= 4, out += 4) wasm_v128_store(out, four);
    for (; count; --count) *out++ = value;
    return destination;
}
