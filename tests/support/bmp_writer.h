// A tiny writer of Windows bitmap files for the reader's tests: every header
// version, palettes, bit-field masks, raw or run-length pixel data.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bmp_test {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// The fields of a bitmap file, which WriteBmp lays out in order.
struct BmpFields {
    uint32_t headerSize = 40;  // 12 (OS/2), 40, 52, 56, 108, 124
    int32_t width = 0;
    int32_t height = 0;  // negative: top-down
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<Rgb> palette;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    std::vector<uint8_t> pixels;  // packed rows or a run-length stream
    // Where the pixels start; 0 puts them right after the palette.
    uint32_t pixelOffset = 0;
};

inline void PutWord(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutDword(std::vector<uint8_t>& out, uint32_t v) {
    PutWord(out, v & 0xFFFF);
    PutWord(out, v >> 16);
}

inline std::vector<uint8_t> WriteBmp(const BmpFields& fields) {
    std::vector<uint8_t> info;
    PutDword(info, fields.headerSize);
    if (fields.headerSize == 12) {
        PutWord(info, static_cast<uint16_t>(fields.width));
        PutWord(info, static_cast<uint16_t>(fields.height));
        PutWord(info, fields.planes);
        PutWord(info, fields.bitCount);
    } else {
        PutDword(info, static_cast<uint32_t>(fields.width));
        PutDword(info, static_cast<uint32_t>(fields.height));
        PutWord(info, fields.planes);
        PutWord(info, fields.bitCount);
        PutDword(info, fields.compression);
        PutDword(info, static_cast<uint32_t>(fields.pixels.size()));
        PutDword(info, 2835);
        PutDword(info, 2835);
        PutDword(info, fields.colorsUsed);
        PutDword(info, 0);
        const bool masksInHeader = fields.headerSize >= 52;
        if (masksInHeader) {
            PutDword(info, fields.redMask);
            PutDword(info, fields.greenMask);
            PutDword(info, fields.blueMask);
        }
        if (fields.headerSize >= 56) PutDword(info, fields.alphaMask);
        if (fields.headerSize >= 108) PutDword(info, 0x73524742);  // 'sRGB'
        while (info.size() < fields.headerSize) info.push_back(0);
        if (!masksInHeader && fields.compression == 3) {
            PutDword(info, fields.redMask);
            PutDword(info, fields.greenMask);
            PutDword(info, fields.blueMask);
        }
    }
    for (const Rgb& c : fields.palette) {
        info.push_back(c.b);
        info.push_back(c.g);
        info.push_back(c.r);
        if (fields.headerSize != 12) info.push_back(0);
    }
    const uint32_t offset = fields.pixelOffset ? fields.pixelOffset : static_cast<uint32_t>(14 + info.size());
    std::vector<uint8_t> file{'B', 'M'};
    PutDword(file, static_cast<uint32_t>(offset + fields.pixels.size()));
    PutDword(file, 0);
    PutDword(file, offset);
    file.insert(file.end(), info.begin(), info.end());
    file.resize(std::max<size_t>(file.size(), offset), 0);
    file.insert(file.end(), fields.pixels.begin(), fields.pixels.end());
    return file;
}

// Packs pixel values (palette indices or raw pixels of `bits` bits, little
// endian for 16 and more) into padded rows, bottom row first unless topDown.
inline std::vector<uint8_t> PackRows(int width, int height, int bits, bool topDown,
                                     const std::function<uint32_t(int x, int y)>& value) {
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    std::vector<uint8_t> out(stride * height, 0);
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        uint8_t* line = out.data() + stride * row;
        for (int x = 0; x < width; ++x) {
            const uint32_t v = value(x, y);
            if (bits < 8) {
                const int bit = x * bits;
                line[bit / 8] |= static_cast<uint8_t>(v << (8 - bits - bit % 8));
            } else {
                for (int byte = 0; byte < bits / 8; ++byte) {
                    line[x * bits / 8 + byte] = static_cast<uint8_t>(v >> (8 * byte));
                }
            }
        }
    }
    return out;
}

// Run-length encodes rows of palette indices, bottom row first: runs of equal
// values as counted runs, stretches of three or more changing values in
// absolute mode, then end of line and finally end of bitmap. Four-bit
// streams pack two indices a byte.
inline std::vector<uint8_t> EncodeRle(int width, int height, int bits,
                                      const std::function<uint8_t(int x, int y)>& value) {
    std::vector<uint8_t> out;
    for (int row = height - 1; row >= 0; --row) {
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 255 && value(x + run, row) == value(x, row)) ++run;
            if (run >= 2 || width - x < 3) {
                out.push_back(static_cast<uint8_t>(run));
                const uint8_t v = value(x, row);
                out.push_back(bits == 4 ? static_cast<uint8_t>(v << 4 | v) : v);
                x += run;
                continue;
            }
            int changing = 1;
            while (x + changing < width && changing < 255 &&
                   (x + changing + 1 >= width || value(x + changing, row) != value(x + changing + 1, row))) {
                ++changing;
            }
            if (changing < 3) changing = 3;
            out.push_back(0);
            out.push_back(static_cast<uint8_t>(changing));
            const size_t start = out.size();
            for (int i = 0; i < changing; ++i) {
                const uint8_t v = value(x + i, row);
                if (bits == 8) {
                    out.push_back(v);
                } else if (i % 2 == 0) {
                    out.push_back(static_cast<uint8_t>(v << 4));
                } else {
                    out.back() |= v;
                }
            }
            if ((out.size() - start) % 2) out.push_back(0);
            x += changing;
        }
        out.push_back(0);
        out.push_back(row == 0 ? 1 : 0);
    }
    return out;
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace bmp_test
