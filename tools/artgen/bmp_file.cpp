// The BITMAPFILEHEADER, BITMAPINFOHEADER and rows of a 24-bit BI_RGB file.
#include "bmp_file.h"

#include "byte_writer.h"

namespace artgen {

// Builds a whole bitmap in memory, headers first and then the rows from the bottom up, and hands
// it to the file writer in one piece. The sizes in the headers are worked out beforehand, so they
// must agree with the bytes the row loop puts out.
void WriteBmp(const std::filesystem::path& path, const Canvas& canvas) {
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and become 16, 4 pixels
    // take 12 and stay 12.
    const uint32_t rowBytes = (static_cast<uint32_t>(canvas.Width()) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(canvas.Height());
    constexpr uint32_t kHeadersBytes = 14 + 40;

    ByteWriter out;
    out.U16(0x4D42);  // "BM"
    out.U32(kHeadersBytes + imageBytes);
    out.U16(0);
    out.U16(0);
    out.U32(kHeadersBytes);

    out.U32(40);
    out.U32(static_cast<uint32_t>(canvas.Width()));
    out.U32(static_cast<uint32_t>(canvas.Height()));  // positive: bottom-up
    out.U16(1);                                       // planes
    out.U16(24);                                      // bits per pixel
    out.U32(0);                                       // BI_RGB
    out.U32(imageBytes);
    out.U32(2835);  // 72 dots per inch
    out.U32(2835);
    out.U32(0);
    out.U32(0);

    for (int y = canvas.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const Rgb colour = canvas.Opaque(x, y) ? canvas.At(x, y) : Rgb{};
            out.U8(colour.b);
            out.U8(colour.g);
            out.U8(colour.r);
        }
        for (uint32_t pad = static_cast<uint32_t>(canvas.Width()) * 3; pad < rowBytes; ++pad) out.U8(0);
    }
    WriteFileAtomically(path, out.Bytes());
}

}  // namespace artgen
