// Plain memory blocks of the OV_ family. Each block carries its size in a
// header just before the bytes handed out, so OV_MemSize can report it.
#include <cstdlib>
#include <cstring>

#include "orvane/ov_vm.h"

namespace ovm {
namespace {

// Header before each block: the size, padded so the bytes stay 16-aligned.
struct alignas(16) BlockHeader {
  int64_t size;
};
static_assert(sizeof(BlockHeader) == 16);

inline BlockHeader* HeaderOf(const void* pointer) {
  return reinterpret_cast<BlockHeader*>(static_cast<uint8_t*>(const_cast<void*>(pointer)) -
                                        sizeof(BlockHeader));
}

inline void* BytesOf(BlockHeader* header) { return header + 1; }

}  // namespace
}  // namespace ovm

using namespace ovm;

extern "C" {

OV_VM_API void* OV_AllocMem(int32_t size) {
  if (size < 0) return nullptr;
  auto* h =
      static_cast<BlockHeader*>(std::calloc(sizeof(BlockHeader) + static_cast<size_t>(size), 1));
  if (!h) return nullptr;
  h->size = size;
  return BytesOf(h);
}

OV_VM_API void OV_FreeMem(void* pointer) {
  if (pointer) std::free(HeaderOf(pointer));
}

OV_VM_API int32_t OV_MemSize(const void* pointer) {
  return pointer ? static_cast<int32_t>(HeaderOf(pointer)->size) : 0;
}

// Bytes beyond the old size are zeroed; a null block is allocated afresh.
OV_VM_API void* OV_ResizeMem(void* pointer, int32_t size) {
  if (!pointer) return OV_AllocMem(size);
  if (size < 0) return nullptr;
  const int64_t old = HeaderOf(pointer)->size;
  auto* h = static_cast<BlockHeader*>(
      std::realloc(HeaderOf(pointer), sizeof(BlockHeader) + static_cast<size_t>(size)));
  if (!h) return nullptr;
  h->size = size;
  if (size > old)
    std::memset(static_cast<uint8_t*>(BytesOf(h)) + old, 0, static_cast<size_t>(size - old));
  return BytesOf(h);
}

// Overlapping ranges copy as memmove does; a negative length copies nothing.
OV_VM_API int32_t OV_CopyMemory(const void* source, void* destination, int32_t length) {
  if (length <= 0) return 0;
  std::memmove(destination, source, static_cast<size_t>(length));
  return length;
}

OV_VM_API void OV_PokeIntRect(void* pointer, int32_t a, int32_t b, int32_t c, int32_t d) {
  const int32_t words[4] = {a, b, c, d};
  std::memcpy(pointer, words, sizeof(words));
}

OV_VM_API void OVp_PokeINT(void* pointer, int32_t value) { std::memcpy(pointer, &value, 4); }

OV_VM_API void OV_PokeWord(void* pointer, int32_t value) {
  const auto v = static_cast<uint16_t>(value);
  std::memcpy(pointer, &v, 2);
}

OV_VM_API void OV_PokeByte(void* pointer, int32_t value) {
  *static_cast<uint8_t*>(pointer) = static_cast<uint8_t>(value);
}

OV_VM_API int32_t OV_PeekINT(const void* pointer) {
  int32_t v;
  std::memcpy(&v, pointer, 4);
  return v;
}

OV_VM_API int32_t OV_PeekWord(const void* pointer) {
  uint16_t v;
  std::memcpy(&v, pointer, 2);
  return v;
}

OV_VM_API int32_t OV_PeekByte(const void* pointer) { return *static_cast<const uint8_t*>(pointer); }

}  // extern "C"
