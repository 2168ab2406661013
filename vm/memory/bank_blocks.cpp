// Bank data blocks: size classes of 16 bytes up to kPoolMax, carved from
// 64 KiB slabs and kept on one free list per class; the C heap beyond.
#include "vm/memory/bank_blocks.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "vm/memory/banks.h"

// Under AddressSanitizer the slabs are poisoned except for the bytes of the
// blocks in use, so that a read past a bank (and its spare bytes) or into a
// returned block is caught as it would be on the C heap.
#if defined(__SANITIZE_ADDRESS__)
#define OVM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OVM_ASAN 1
#endif
#endif
#ifdef OVM_ASAN
#include <sanitizer/asan_interface.h>
#define OVM_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define OVM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define OVM_POISON(p, n) ((void)(p), (void)(n))
#define OVM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace ovm {
namespace {

constexpr size_t kGrain = 16;      // class c holds blocks of (c + 1) * 16 bytes
constexpr size_t kPoolMax = 1024;  // largest block from a class
constexpr size_t kClasses = kPoolMax / kGrain;
constexpr size_t kSlabBytes = size_t{1} << 16;
constexpr size_t kSlabHeader = 16;  // the link to the next slab, padded to the grain
static_assert(kSlabHeader % kGrain == 0 && kSlabHeader >= sizeof(void*));
static_assert(kPoolMax + kSlabHeader <= kSlabBytes);

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  FreeBlock* free[kClasses] = {};
  uint8_t* carve = nullptr;  // unused part of the newest slab
  uint8_t* carveEnd = nullptr;
  uint8_t* slabs = nullptr;  // newest slab; each starts with the link to the one before
  int64_t live = 0;          // blocks handed out and not returned
};
Pool gPool;

// Bytes a block of a bank of `size` bytes takes.
inline size_t BlockBytes(int32_t size) { return static_cast<size_t>(size) + kBankSpareBytes; }

inline bool FromPool(size_t bytes) { return bytes <= kPoolMax; }

inline size_t ClassOf(size_t bytes) { return (bytes - 1) / kGrain; }

// Bytes of a block of class c.
inline size_t ClassBytes(size_t c) { return (c + 1) * kGrain; }

// A block of class c from a new slab part; null when no slab can be had.
uint8_t* Carve(size_t c) {
  const size_t bytes = ClassBytes(c);
  if (static_cast<size_t>(gPool.carveEnd - gPool.carve) < bytes) {
    auto* slab = static_cast<uint8_t*>(std::malloc(kSlabBytes));
    if (!slab) return nullptr;
    std::memcpy(slab, &gPool.slabs, sizeof gPool.slabs);
    gPool.slabs = slab;
    gPool.carve = slab + kSlabHeader;
    gPool.carveEnd = slab + kSlabBytes;
    OVM_POISON(gPool.carve, kSlabBytes - kSlabHeader);
  }
  uint8_t* block = gPool.carve;
  gPool.carve += bytes;
  return block;
}

uint8_t* PoolAlloc(size_t bytes) {
  const size_t c = ClassOf(bytes);
  uint8_t* block;
  if (FreeBlock* f = gPool.free[c]) {
    OVM_UNPOISON(f, sizeof *f);
    gPool.free[c] = f->next;
    block = reinterpret_cast<uint8_t*>(f);
  } else {
    block = Carve(c);
    if (!block) return nullptr;
  }
  ++gPool.live;
  OVM_UNPOISON(block, bytes);
  return block;
}

void PoolFree(uint8_t* block, size_t bytes) {
  const size_t c = ClassOf(bytes);
  auto* f = reinterpret_cast<FreeBlock*>(block);
  f->next = gPool.free[c];
  gPool.free[c] = f;
  --gPool.live;
  OVM_POISON(block, ClassBytes(c));
}

}  // namespace

uint8_t* BlockAlloc(int32_t size, bool zeroed) {
  const size_t bytes = BlockBytes(size);
  const bool pooled = FromPool(bytes);
  if (!pooled && zeroed) return static_cast<uint8_t*>(std::calloc(bytes, 1));
  uint8_t* block = pooled ? PoolAlloc(bytes) : static_cast<uint8_t*>(std::malloc(bytes));
  if (!block) return nullptr;
  // All of it, or only the spare bytes after the bank's.
  const size_t keep = zeroed ? 0 : static_cast<size_t>(size);
  std::memset(block + keep, 0, bytes - keep);
  return block;
}

void BlockFree(uint8_t* block, int32_t size) {
  if (!block) return;
  const size_t bytes = BlockBytes(size);
  if (FromPool(bytes)) {
    PoolFree(block, bytes);
  } else {
    std::free(block);
  }
}

uint8_t* BlockResize(uint8_t* block, int32_t oldSize, int32_t newSize) {
  const size_t oldBytes = BlockBytes(oldSize);
  const size_t newBytes = BlockBytes(newSize);
  const size_t kept = static_cast<size_t>(oldSize < newSize ? oldSize : newSize);
  uint8_t* grown;
  if (FromPool(oldBytes) && FromPool(newBytes) && ClassOf(oldBytes) == ClassOf(newBytes)) {
    grown = block;  // the class block has room for both sizes
    OVM_UNPOISON(block, newBytes);
    OVM_POISON(block + newBytes, ClassBytes(ClassOf(newBytes)) - newBytes);
  } else if (!FromPool(oldBytes) && !FromPool(newBytes)) {
    // The C heap may extend the block where it stands, or remap its pages.
    grown = static_cast<uint8_t*>(std::realloc(block, newBytes));
    if (!grown) return nullptr;
  } else {
    grown = BlockAlloc(newSize, false);
    if (!grown) return nullptr;
    std::memcpy(grown, block, kept);
    BlockFree(block, oldSize);
  }
  std::memset(grown + kept, 0, newBytes - kept);
  return grown;
}

void BlockReleaseIdle() {
  if (gPool.live != 0) return;
  for (uint8_t* slab = gPool.slabs; slab;) {
    uint8_t* before;
    std::memcpy(&before, slab, sizeof before);
    OVM_UNPOISON(slab, kSlabBytes);
    std::free(slab);
    slab = before;
  }
  gPool = Pool{};
}

}  // namespace ovm
