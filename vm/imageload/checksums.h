// The two checksums of PNG files: CRC-32 of chunks and Adler-32 of zlib data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ovm::imageload {

// CRC-32 (polynomial 0xEDB88320, reflected), continued from crc (0 to start).
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size);

// Adler-32, continued from adler (1 to start).
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size);

// The forms of Adler-32: the plain byte loop and the vector forms (x86-64
// only). All give the same value for any input.
using AdlerFn = uint32_t (*)(uint32_t adler, const uint8_t* data, size_t size);
uint32_t Adler32Plain(uint32_t adler, const uint8_t* data, size_t size);
#if defined(__x86_64__)
uint32_t Adler32Sse2(uint32_t adler, const uint8_t* data, size_t size);
uint32_t Adler32Avx2(uint32_t adler, const uint8_t* data, size_t size);
#endif

// The form Adler32 runs for a feature word (vm/memory/cpu.h): AVX2, else
// SSE2, else plain, never one the processor lacks.
AdlerFn AdlerFor(uint32_t features);

}  // namespace ovm::imageload
