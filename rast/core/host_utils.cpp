// Small utilities for the host: memory fill, copy and compare, run lengths,
// the debug table and the cycle counters.
#include <cstring>

#include "orvane/ov_rast.h"
#include "rast/core/cpu.h"

namespace ovr {
namespace {

constexpr int32_t kDebugWords = 510;
constexpr int32_t kCycleCounters = 128;

int32_t gDebug[kDebugWords];
uint64_t gCycleStart[kCycleCounters];

// The element of a fill: size AND 7 of 0..4 gives 1, 1, 2, 3, 4 bytes of
// value, low byte first; 5..7 give 0 (nothing is written).
int32_t ElementBytes(int32_t size) {
  static constexpr int32_t kBytes[8] = {1, 1, 2, 3, 4, 0, 0, 0};
  return kBytes[size & 7];
}

void StoreElement(uint8_t* p, uint32_t value, int32_t bytes) {
  for (int32_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace
}  // namespace ovr

using namespace ovr;

extern "C" {

OV_RAST_API int32_t RAST_SetDebug(int32_t index, int32_t value) {
  if (index >= 0 && index < kDebugWords) gDebug[index] = value;
  return value;
}

OV_RAST_API int32_t RAST_GetDebug(int32_t index) {
  return index >= 0 && index < kDebugWords ? gDebug[index] : 0;
}

OV_RAST_API int32_t RAST_StartCC(int32_t index) {
  if (index < 0 || index >= kCycleCounters) return 0;
  gCycleStart[index] = ReadTimeStamp();
  return 1;
}

OV_RAST_API uint32_t RAST_GetCCTP(int32_t index) {
  if (index < 0 || index >= kCycleCounters) return 0;
  return static_cast<uint32_t>(ReadTimeStamp() - gCycleStart[index]);
}

// Ascending copy; memmove gives that result wherever it is defined and stays
// sound for the overlaps an ascending copy would smear.
OV_RAST_API int32_t CopyMemory(const void* src, void* dst, int32_t len) {
  if (len > 0) std::memmove(dst, src, static_cast<size_t>(len));
  return len;
}

// One element is stored, then the filled prefix is copied onto the rest,
// doubling each time: wide stores for every element size, three included.
OV_RAST_API void FillMemory(void* dst, int32_t count, int32_t value, int32_t size) {
  const int32_t bytes = ElementBytes(size);
  if (count <= 0 || bytes == 0) return;
  auto* p = static_cast<uint8_t*>(dst);
  if (bytes == 1) {
    std::memset(p, value & 0xFF, static_cast<size_t>(count));
    return;
  }
  const size_t total = static_cast<size_t>(count) * static_cast<size_t>(bytes);
  StoreElement(p, static_cast<uint32_t>(value), bytes);
  for (size_t done = static_cast<size_t>(bytes); done < total;) {
    const size_t n = done < total - done ? done : total - done;
    std::memcpy(p + done, p, n);
    done += n;
  }
}

// Element i at dst + i * step * bytes.
OV_RAST_API void FillMemoryEx(void* dst, int32_t step, int32_t count, int32_t value, int32_t size) {
  const int32_t bytes = ElementBytes(size);
  if (step == 0 || count <= 0 || bytes == 0) return;
  auto* p = static_cast<uint8_t*>(dst);
  const intptr_t stride = static_cast<intptr_t>(step) * bytes;
  for (int32_t i = 0; i < count; ++i) {
    StoreElement(p + static_cast<intptr_t>(i) * stride, static_cast<uint32_t>(value), bytes);
  }
}

OV_RAST_API int32_t CompareBytes(const void* a, const void* b, int32_t count) {
  if (count <= 0) return 1;
  return std::memcmp(a, b, static_cast<size_t>(count)) == 0 ? 1 : 0;
}

// Bytes and words are read as signed integers and compared with the whole
// value; 32-bit elements as words.
OV_RAST_API int32_t RAST_FindRunLength(const void* data, int32_t direction, int32_t count,
                                       int32_t size, int32_t value) {
  if (size != 1 && size != 2 && size != 4) return 0;
  const auto* p = static_cast<const uint8_t*>(data);
  const intptr_t stride = direction >= 0 ? size : -static_cast<intptr_t>(size);
  int32_t n = 0;
  for (; n < count; ++n) {
    const uint8_t* e = p + n * stride;
    int32_t element;
    if (size == 1) {
      element = (*e ^ 0x80) - 0x80;  // the byte as a signed value, -128..127
    } else if (size == 2) {
      int16_t w;
      std::memcpy(&w, e, sizeof w);
      element = w;
    } else {
      std::memcpy(&element, e, sizeof element);
    }
    if (element != value) break;
  }
  return n;
}

OV_RAST_API void* RAST_BankPTR(void* p) { return p; }

}  // extern "C"
