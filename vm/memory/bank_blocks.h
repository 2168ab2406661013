// The data blocks of banks: a bank of `size` bytes owns a block of size +
// kBankSpareBytes bytes whose spare bytes are always zero. Small blocks come
// from size classes carved out of large slabs and are reused from a free list
// per class; larger ones from the C heap. The block's size is the bank's, so
// no block carries a header.
#pragma once

#include <cstdint>

namespace ovm {

// A block for a bank of `size` bytes (size >= 0): zero-filled, or with its
// `size` bytes left as they come when `zeroed` is false. Null when there is
// no memory.
uint8_t* BlockAlloc(int32_t size, bool zeroed);

// Returns the block of a bank of `size` bytes (null is ignored).
void BlockFree(uint8_t* block, int32_t size);

// The block of a bank resized from oldSize to newSize bytes: the first
// min(oldSize, newSize) bytes kept, the rest zero. Null when there is no
// memory; the old block then stays as it was.
uint8_t* BlockResize(uint8_t* block, int32_t oldSize, int32_t newSize);

// Gives the slabs back to the C heap when no small block is in use.
void BlockReleaseIdle();

}  // namespace ovm
