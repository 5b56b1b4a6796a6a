// Little-endian byte output for the Windows file formats, written whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace artgen {

class ByteWriter {
public:
    void U8(uint8_t value) { bytes_.push_back(value); }
    void U16(uint16_t value);
    void U32(uint32_t value);
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// Writes through a temporary file and renames it, so an interrupted build
// never leaves a half-written picture that looks up to date.
void WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace artgen
