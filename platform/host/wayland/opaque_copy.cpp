/*
 * Copies pixels while setting their top byte, by one of two routes with the same result.
 * CopyOpaque takes the AVX2 loop or the plain one, from a choice made once per process.
 */
#include "host/wayland/opaque_copy.h"

#include "core/shortcuts.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace plat::host::wayland {
namespace {

// OR with this sets the top byte and leaves the colour bits as they were.
constexpr uint32_t kOpaque = 0xFF000000u;

void CopyPlain(const uint32_t* from, uint32_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = from[i] | kOpaque;
}

// Eight pixels an instruction where the processor has AVX2 (the compiler
// makes four of the plain loop), unless the shortcuts are off.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void CopyAvx2(const uint32_t* from, uint32_t* out, int count) {
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(kOpaque));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // The unaligned load and store let a run start at any pixel.
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(pixels, opaque));
    }
    // The rest, fewer than eight: a count of 19 leaves 3 after two rounds.
    CopyPlain(from + i, out + i, count - i);
}

bool UseAvx2() {
    static const bool use = TakeShortcuts() && __builtin_cpu_supports("avx2");
    return use;
}
#else
void CopyAvx2(const uint32_t* from, uint32_t* out, int count) { CopyPlain(from, out, count); }
bool UseAvx2() { return false; }
#endif

}  // namespace

void CopyOpaque(const uint32_t* from, uint32_t* out, int count) {
    if (UseAvx2()) {
        CopyAvx2(from, out, count);
    } else {
        CopyPlain(from, out, count);
    }
}

}  // namespace plat::host::wayland
