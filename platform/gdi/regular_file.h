// Reads a whole regular file into memory, never blocking on a FIFO or a
// device and never reading more than a bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::gdi {

// False with the reason (an errno text, or what the file is) on failure.
bool ReadRegularFile(const char* path, size_t maxBytes, std::vector<uint8_t>* bytes, std::string* reason);

}  // namespace plat::gdi
