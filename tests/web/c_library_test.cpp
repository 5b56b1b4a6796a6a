// The page's own memcpy, memmove, memcmp, memset and wmemset
// (platform/host/web) against byte-by-byte loops: every length up to a few
// hundred bytes, every alignment of a vector, overlapping copies both ways,
// and a difference at every place, with bytes above 127 (which order as
// unsigned). Run by scripts/web-check.sh under node.
// Built with -fno-builtin, so that the loops stay loops and the calls stay
// calls to the functions tested.
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <vector>

namespace {

// Decides the exit status in main; the checks carry on after a failure and add to it.
int failures = 0;

// Counts each failure but prints the first ten, so that one broken function doesn't flood the
// output.
void Fail(const char* what, size_t length, size_t offset, size_t at) {
    if (++failures <= 10) std::printf("FAIL: %s, length %zu, offset %zu, at %zu\n", what, length, offset, at);
}

// memcmp promises the sign of its result and not its size, so both sides are brought to -1, 0 or 1
// before they are compared.
int Sign(int value) { return (value > 0) - (value < 0); }

int ByteCompare(const unsigned char* a, const unsigned char* b, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// Each byte's value names its place, so a byte copied from the wrong place
// or not copied shows.
void Number(std::vector<unsigned char>& bytes) {
    // Seven is odd, so any 256 neighbouring places hold 256 different values: place 0 holds 3,
    // place 36 holds 255 and place 37 wraps to 6. A slip of 300 places still shows, because it
    // changes the value by 2100 mod 256, which is 52.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
}

// The buffers must hold the furthest access, which is the overlapping move: offset 15, shift 300
// and length 600 end at 915, within 1200. Raising one of these limits may mean larger buffers.
void CheckCopy() {
    std::vector<unsigned char> source(1200), bytes(1200), expected(1200);
    Number(source);
    for (size_t offset = 0; offset < 16; ++offset) {
        for (size_t length = 0; length <= 600; ++length) {
            for (unsigned char& byte : bytes) byte = 0x5A;
            // The source starts three bytes further into its buffer than the destination, so
            // buffers aligned alike still give the two pointers different alignments.
            if (std::memcpy(&bytes[offset], &source[offset + 3], length) != &bytes[offset]) {
                Fail("memcpy's result", length, offset, 0);
            }
            // Walks the whole buffer and not just the copied range, so a write before or after it
            // is caught as well.
            for (size_t i = 0; i < bytes.size(); ++i) {
                const bool inside = i >= offset && i < offset + length;
                if (bytes[i] != (inside ? source[i + 3] : 0x5A)) {
                    Fail("memcpy", length, offset, i);
                    break;
                }
            }
            // Overlapping, forwards and backwards by less than a vector and by more.
            for (const size_t shift : {size_t{1}, size_t{17}, size_t{300}}) {
                for (const bool forwards : {true, false}) {
                    Number(bytes);
                    expected = bytes;
                    // Forwards puts the destination above the source. With offset 0, shift 17 and
                    // length 20, bytes 0 to 19 go to 17 to 36, and a plain low-to-high copy would
                    // overwrite 17 to 19 before reading them. Backwards is the mirror case.
                    // Lengths up to the shift don't overlap.
                    const size_t from = forwards ? offset : offset + shift, to = forwards ? offset + shift : offset;
                    // Reads from bytes, which is still untouched, and writes to a separate buffer,
                    // so the overlap can't disturb the expected result.
                    for (size_t i = 0; i < length; ++i) expected[to + i] = bytes[from + i];
                    if (std::memmove(&bytes[to], &bytes[from], length) != &bytes[to]) {
                        Fail("memmove's result", length, offset, 0);
                    }
                    if (bytes != expected)
                        Fail(forwards ? "memmove forwards" : "memmove backwards", length, offset, shift);
                }
            }
        }
    }
}

void CheckCompare() {
    std::vector<unsigned char> a(512), b(512);
    for (size_t offset = 0; offset < 16; ++offset) {
        for (size_t length = 0; length <= 300; ++length) {
            for (size_t i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<unsigned char>(i * 37 + 11);
            if (std::memcmp(&a[offset], &b[offset], length) != 0) Fail("memcmp of equal bytes", length, offset, 0);
            for (size_t at = 0; at < length; ++at) {
                // One value lies below the byte it replaces and the other mostly above. Against
                // 11, the byte at place 0, 0xF0 must order as larger; read as signed it would be
                // -16 and the sign would flip.
                for (const unsigned char other : {static_cast<unsigned char>(0x00), static_cast<unsigned char>(0xF0)}) {
                    const unsigned char kept = b[offset + at];
                    // Writing the value already there would leave the ranges equal, so there would
                    // be no difference to test.
                    if (kept == other) continue;
                    b[offset + at] = other;
                    const int expected = ByteCompare(&a[offset], &b[offset], length);
                    if (Sign(std::memcmp(&a[offset], &b[offset], length)) != expected) {
                        Fail("memcmp of bytes that differ once", length, offset, at);
                    }
                    // Put back before the next place is tried, so that each comparison meets
                    // exactly one difference.
                    b[offset + at] = kept;
                }
            }
        }
    }
}

void CheckFill() {
    std::vector<unsigned char> bytes(600);
    std::vector<wchar_t> wide(300);
    for (size_t offset = 0; offset < 16; ++offset) {
        // The cap of 520 ends this loop first: 15 + 520 + 8 is 543, within the 600 bytes, so
        // untouched bytes remain after the fill to show an overrun.
        for (size_t length = 0; length + offset + 8 <= bytes.size() && length <= 520; ++length) {
            for (unsigned char& byte : bytes) byte = 0x5A;
            std::memset(&bytes[offset], 0xC3, length);
            for (size_t i = 0; i < bytes.size(); ++i) {
                const bool inside = i >= offset && i < offset + length;
                if (bytes[i] != (inside ? 0xC3 : 0x5A)) {
                    Fail("memset", length, offset, i);
                    break;
                }
            }
        }
        // Offset and length count wchar_t elements here, not bytes. Again the cap decides: 15 +
        // 260 + 4 is 279, within 300.
        for (size_t length = 0; length + offset + 4 <= wide.size() && length <= 260; ++length) {
            for (wchar_t& pixel : wide) pixel = 0x01020304;
            // The four low bytes all differ, so a fill that repeats a single byte or starts
            // partway through an element shows.
            const wchar_t value = static_cast<wchar_t>(0x00FFEEDD);
            if (std::wmemset(&wide[offset], value, length) != &wide[offset])
                Fail("wmemset's result", length, offset, 0);
            for (size_t i = 0; i < wide.size(); ++i) {
                const bool inside = i >= offset && i < offset + length;
                if (wide[i] != (inside ? value : 0x01020304)) {
                    Fail("wmemset", length, offset, i);
                    break;
                }
            }
        }
    }
}

}  // namespace

int main() {
    CheckCopy();
    CheckCompare();
    CheckFill();
    std::printf("%s: %d failures\n", failures ? "FAILED" : "passed", failures);
    return failures ? 1 : 0;
}
