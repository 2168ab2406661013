// Sorts of plain arrays. Integers and floats are put in order by a radix
// sort of order-preserving 32-bit keys (O(n), no bad inputs); short runs,
// record lists and the case where no scratch memory is left use a
// partition-exchange sort with the middle element as pivot that turns to
// heap sort when its recursion gets too deep, so no input is quadratic.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "orvane/ov_vm.h"
#include "vm/memory/sorts.h"

namespace ovm {
namespace {

// Runs shorter than this go to the partition sort.
constexpr int64_t kRadixMin = 64;

// Heap sort of [lo, hi] through the access policy.
template <class A>
void HeapSort(A& acc, int64_t lo, int64_t hi) {
  const int64_t n = hi - lo + 1;
  auto sift = [&](int64_t root, int64_t end) {
    for (;;) {
      int64_t child = 2 * root + 1;
      if (child >= end) return;
      if (child + 1 < end && acc.Key(lo + child) < acc.Key(lo + child + 1)) ++child;
      if (!(acc.Key(lo + root) < acc.Key(lo + child))) return;
      acc.Swap(lo + root, lo + child);
      root = child;
    }
  };
  for (int64_t i = n / 2 - 1; i >= 0; --i) sift(i, n);
  for (int64_t end = n - 1; end > 0; --end) {
    acc.Swap(lo, lo + end);
    sift(0, end);
  }
}

// Partition-exchange sort of [lo, hi]: pivot is the middle element's key;
// the smaller side recurses, the larger one loops. After `depth` levels the
// rest of the range is heap sorted.
template <class A>
void PartitionSort(A& acc, int64_t lo, int64_t hi, int depth) {
  while (lo < hi) {
    if (depth-- <= 0) {
      HeapSort(acc, lo, hi);
      return;
    }
    int64_t i = lo;
    int64_t j = hi;
    const auto pivot = acc.Key((lo + hi) / 2);
    do {
      while (acc.Key(i) < pivot) ++i;
      while (pivot < acc.Key(j)) --j;
      if (i <= j) {
        acc.Swap(i, j);
        ++i;
        --j;
      }
    } while (i <= j);
    if (j - lo < hi - i) {
      if (lo < j) PartitionSort(acc, lo, j, depth);
      lo = i;
    } else {
      if (i < hi) PartitionSort(acc, i, hi, depth);
      hi = j;
    }
  }
}

// Four times the bit length of n: well beyond the depth that random or
// ordered input reaches, so the heap sort only takes over on bad input.
int DepthLimit(int64_t n) {
  int bits = 0;
  while (n > 0) {
    ++bits;
    n >>= 1;
  }
  return 4 * bits + 4;
}

// Order-preserving keys: signed integers flip the sign bit; floats flip all
// bits when negative and the sign bit otherwise (so -0 sorts before +0).
struct IntKey {
  using T = int32_t;
  static uint32_t Key(int32_t v) { return static_cast<uint32_t>(v) ^ 0x80000000u; }
  static int32_t Value(uint32_t k) { return static_cast<int32_t>(k ^ 0x80000000u); }
};

struct FloatKey {
  using T = float;
  static uint32_t Key(float v) {
    uint32_t b;
    std::memcpy(&b, &v, 4);
    return b ^ ((b & 0x80000000u) ? 0xFFFFFFFFu : 0x80000000u);
  }
  static float Value(uint32_t k) {
    const uint32_t b = k ^ ((k & 0x80000000u) ? 0x80000000u : 0xFFFFFFFFu);
    float v;
    std::memcpy(&v, &b, 4);
    return v;
  }
};

// Access policy over a plain array compared by key.
template <class K>
struct ArrayAccess {
  typename K::T* a;
  uint32_t Key(int64_t i) const { return K::Key(a[i]); }
  void Swap(int64_t i, int64_t j) { std::swap(a[i], a[j]); }
};

// LSD radix sort of a[0 .. n-1], one byte per pass, through the scratch
// keys tmp[0 .. n-1]. Passes in which every key has the same byte are skipped.
template <class K>
void RadixSort(typename K::T* a, int64_t n, uint32_t* tmp) {
  static_assert(sizeof(typename K::T) == 4);
  int64_t hist[4][256] = {};
  for (int64_t i = 0; i < n; ++i) {
    const uint32_t k = K::Key(a[i]);
    tmp[i] = k;
    ++hist[0][k & 0xFF];
    ++hist[1][(k >> 8) & 0xFF];
    ++hist[2][(k >> 16) & 0xFF];
    ++hist[3][k >> 24];
  }
  const uint32_t first = tmp[0];
  bool inTmp = true;  // where the data lives now: tmp as keys, or a as values
  for (int pass = 0; pass < 4; ++pass) {
    const int shift = 8 * pass;
    int64_t* h = hist[pass];
    if (h[(first >> shift) & 0xFF] == n) continue;
    int64_t sum = 0;
    for (int b = 0; b < 256; ++b) {
      const int64_t c = h[b];
      h[b] = sum;
      sum += c;
    }
    if (inTmp) {
      for (int64_t i = 0; i < n; ++i) {
        const uint32_t k = tmp[i];
        a[h[(k >> shift) & 0xFF]++] = K::Value(k);
      }
    } else {
      for (int64_t i = 0; i < n; ++i) {
        const uint32_t k = K::Key(a[i]);
        tmp[h[(k >> shift) & 0xFF]++] = k;
      }
    }
    inTmp = !inTmp;
  }
  if (inTmp) {
    for (int64_t i = 0; i < n; ++i) a[i] = K::Value(tmp[i]);
  }
}

template <class K>
bool InKeyOrder(const typename K::T* a, int64_t n) {
  for (int64_t i = 1; i < n; ++i) {
    if (K::Key(a[i]) < K::Key(a[i - 1])) return false;
  }
  return true;
}

template <class K>
void SortByKey(typename K::T* a, int64_t n) {
  if (n < 2 || InKeyOrder<K>(a, n)) return;
  if (n >= kRadixMin) {
    if (auto* tmp =
            static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * static_cast<size_t>(n)))) {
      RadixSort<K>(a, n, tmp);
      std::free(tmp);
      return;
    }
  }
  ArrayAccess<K> acc{a};
  PartitionSort(acc, 0, n - 1, DepthLimit(n));
}

bool IsNan(float v) { return v != v; }

// Access policy over pointers to {key, value} records: the records' two
// words move, the pointers stay.
struct RecordAccess {
  int32_t** p;
  int32_t Key(int64_t i) const { return p[i][0]; }
  void Swap(int64_t i, int64_t j) {
    int32_t* x = p[i];
    int32_t* y = p[j];
    const int32_t k = x[0], v = x[1];
    x[0] = y[0];
    x[1] = y[1];
    y[0] = k;
    y[1] = v;
  }
};

}  // namespace

void SortInts(int32_t* a, int64_t n) { SortByKey<IntKey>(a, n); }

void SortFloats(float* a, int64_t n) {
  SortByKey<FloatKey>(a, n);
  // Negative NaNs have the smallest keys: move them behind the positive
  // ones, so every NaN ends up after +infinity.
  int64_t lead = 0;
  while (lead < n && IsNan(a[lead])) ++lead;
  std::rotate(a, a + lead, a + n);
}

void SortRecords(int32_t** records, int64_t n) {
  if (n < 2) return;
  RecordAccess acc{records};
  PartitionSort(acc, 0, n - 1, DepthLimit(n));
}

}  // namespace ovm

extern "C" {

OV_VM_API void VM_SortArrayI(int32_t* array, int32_t lo, int32_t hi) {
  if (array && lo >= 0 && lo < hi) ovm::SortInts(array + lo, static_cast<int64_t>(hi) - lo + 1);
}

OV_VM_API void VM_SortArrayF(float* array, int32_t lo, int32_t hi) {
  if (array && lo >= 0 && lo < hi) ovm::SortFloats(array + lo, static_cast<int64_t>(hi) - lo + 1);
}

OV_VM_API void VM_SortIntList(int32_t** array, int32_t lo, int32_t hi) {
  if (array && lo >= 0 && lo < hi) ovm::SortRecords(array + lo, static_cast<int64_t>(hi) - lo + 1);
}

}  // extern "C"
