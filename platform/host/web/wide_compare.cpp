// memcmp for the page, where the screen's rows are compared with what was
// presented (core/virtual_screen.cpp) through it: the C library's compares
// four bytes a turn; this one compares 64, in four of WebAssembly's vectors,
// and finds the byte that decides the order one by one after.
#include <wasm_simd128.h>

#include <cstddef>

extern "C" int memcmp(const void* first, const void* second, size_t count) {
    const unsigned char* a = static_cast<const unsigned char*>(first);
    const unsigned char* b = static_cast<const unsigned char*>(second);
    for (; count >= 64; count -= 64, a += 64, b += 64) {
        const v128_t same = wasm_v128_and(wasm_v128_and(wasm_i8x16_eq(wasm_v128_load(a), wasm_v128_load(b)),
                                                        wasm_i8x16_eq(wasm_v128_load(a + 16), wasm_v128_load(b + 16))),
                                          wasm_v128_and(wasm_i8x16_eq(wasm_v128_load(a + 32), wasm_v128_load(b + 32)),
                                                        wasm_i8x16_eq(wasm_v128_load(a + 48), wasm_v128_load(b + 48))));
        if (!wasm_i8x16_all_true(same)) break;
    }
    for (; count >= 16; count -= 16, a += 16, b += 16) {
        if (!wasm_i8x16_all_true(wasm_i8x16_eq(wasm_v128_load(a), wasm_v128_load(b)))) break;
    }
    for (; count; --count, ++a, ++b) {
        if (*a != *b) return *a - *b;
    }
    return 0;
}
