// The two checksums of PNG files: CRC-32 of chunks and Adler-32 of zlib data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovm::imageload {

// CRC-32 (polynomial 0xEDB88320, reflected), continued from crc (0 to start).
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size);

// Adler-32, continued from adler (1 to start).
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size);

}  // namespace ovm::imageload
