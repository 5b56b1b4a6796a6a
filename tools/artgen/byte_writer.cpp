// Byte output and safe file replacement.
#include "byte_writer.h"

#include "source_file.h"

#include <fstream>

namespace artgen {

// Splits numbers into bytes, lowest first, and replaces files by way of a temporary one. The
// 32-bit form goes through the 16-bit one, so 0x12345678 comes out as 78 56 34 12.
void ByteWriter::U16(uint16_t value) {
    U8(static_cast<uint8_t>(value & 0xFF));
    U8(static_cast<uint8_t>(value >> 8));
}

void ByteWriter::U32(uint32_t value) {
    U16(static_cast<uint16_t>(value & 0xFFFF));
    U16(static_cast<uint16_t>(value >> 16));
}

void WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path temporary = path;
    // Appended to the full name, so the temporary file lies in the target's own directory.
    temporary += ".part";
    {
        // This scope closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw ArtError(temporary.string() + ": cannot be written");
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) throw ArtError(path.string() + ": cannot be replaced: " + error.message());
}

}  // namespace artgen
