// Typed reads and writes: bytes, 16- and 32-bit integers, floats and raw
// memory, least significant byte first.
#include <bit>
#include <cstdint>

#include "orvane/ov_vm.h"
#include "vm/files/file_channel.h"

namespace ovm {
namespace {

// n bytes at the handle as an unsigned little-endian value; bytes past the
// end of the file read as 0.
template <size_t N>
[[gnu::noinline]] uint32_t ReadLE(void* handle, int32_t position) {
  uint8_t b[N] = {};
  FileAccess access(handle, position);
  if (access) access->Read(b, N);
  uint32_t v = 0;
  for (size_t i = 0; i < N; ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
  return v;
}

// The low n bytes of value, least significant first.
template <size_t N>
int32_t WriteLE(void* handle, int32_t position, uint32_t value) {
  uint8_t b[N];
  for (size_t i = 0; i < N; ++i) b[i] = static_cast<uint8_t>(value >> (8 * i));
  FileAccess access(handle, position);
  if (access) access->Write(b, N);
  return 0;
}

}  // namespace
}  // namespace ovm

extern "C" {

OV_VM_API int32_t VM_FileReadB(void* handle, int32_t position) {
  // A byte at the current offset, the read loop's step, straight from the buffer.
  if (ovm::FileChannel* ch = ovm::ChannelOf(handle); ch && position < 0 && ch->HasBuffered())
    return ch->TakeByte();
  return static_cast<int32_t>(ovm::ReadLE<1>(handle, position));
}

OV_VM_API int32_t VM_FileReadW(void* handle, int32_t position) {
  return static_cast<int32_t>(ovm::ReadLE<2>(handle, position));
}

OV_VM_API int32_t VM_FileReadL(void* handle, int32_t position) {
  return static_cast<int32_t>(ovm::ReadLE<4>(handle, position));
}

OV_VM_API float VM_FileReadF(void* handle, int32_t position) {
  return std::bit_cast<float>(ovm::ReadLE<4>(handle, position));
}

OV_VM_API int32_t VM_FileReadMem(void* handle, int32_t position, void* memory, int32_t length) {
  if (!memory || length <= 0) return 0;
  ovm::FileAccess access(handle, position);
  if (!access) return 0;
  return static_cast<int32_t>(access->Read(memory, static_cast<size_t>(length)));
}

OV_VM_API int32_t VM_FileWriteB(void* handle, int32_t position, int32_t value) {
  return ovm::WriteLE<1>(handle, position, static_cast<uint32_t>(value));
}

OV_VM_API int32_t VM_FileWriteW(void* handle, int32_t position, int32_t value) {
  return ovm::WriteLE<2>(handle, position, static_cast<uint32_t>(value));
}

OV_VM_API int32_t VM_FileWriteL(void* handle, int32_t position, int32_t value) {
  return ovm::WriteLE<4>(handle, position, static_cast<uint32_t>(value));
}

OV_VM_API int32_t VM_FileWriteF(void* handle, int32_t position, float value) {
  return ovm::WriteLE<4>(handle, position, std::bit_cast<uint32_t>(value));
}

OV_VM_API int32_t VM_FileWriteMem(void* handle, int32_t position, const void* first,
                                  const void* last) {
  if (!handle) return 0;
  const auto from = reinterpret_cast<uintptr_t>(first);
  const auto to = reinterpret_cast<uintptr_t>(last);
  // A range given backwards is empty, not a length that wraps.
  if (!first || !last || to <= from) return 1;
  ovm::FileAccess access(handle, position);
  if (access) access->Write(first, to - from);
  return 1;
}

}  // extern "C"
