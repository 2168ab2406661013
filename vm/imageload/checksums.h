// The two checksums of PNG files: CRC-32 of chunks and Adler-32 of zlib data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovm::imageload {

// CRC-32 (polynomial 0xEDB88320, reflected), continued from crc (0 to start).
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size);

// Adler-32, continued from adler (1 to start).
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size);

// The forms of Adler-32: the plain byte loop, and the vector forms (SSE2,
// and AVX2 where the processor has it) that Adler32 uses by default. All
// give the same value for any input.
uint32_t Adler32Plain(uint32_t adler, const uint8_t* data, size_t size);
uint32_t Adler32Sse2(uint32_t adler, const uint8_t* data, size_t size);
uint32_t Adler32Avx2(uint32_t adler, const uint8_t* data, size_t size);
bool HaveAvx2();

// On (the default) Adler32 runs the fastest vector form; off, the plain one.
void SetChecksumsWide(bool on);
bool ChecksumsWide();

}  // namespace ovm::imageload
