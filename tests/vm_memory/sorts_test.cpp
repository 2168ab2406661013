// The three sorts against std::sort, against a plain copy of the
// partition-exchange sort for record lists, and on an input built to make
// that sort quadratic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "orvane/ov_vm.h"

namespace {

// Tests the integer, float and record-list sorts by running them on generated inputs and comparing
// the results with independently computed ones. MakeInts supplies patterned integers,
// ExpectFloatOrder judges float results where plain comparison is not enough, and ReferenceSort
// reproduces the exact order expected for records with equal keys. AdversarialKeys drives that
// same ReferenceSort with a comparison that decides key values as it goes, and the resulting keys
// are then fed to the real sorts. Random inputs come from fixed seeds, so a failure can be
// repeated.
enum class Shape { kRandom, kSorted, kReversed, kEqual, kFewDistinct, kOrganPipe, kSawtooth };
const Shape kShapes[] = {Shape::kRandom,      Shape::kSorted,    Shape::kReversed, Shape::kEqual,
                         Shape::kFewDistinct, Shape::kOrganPipe, Shape::kSawtooth};

// Two of the shapes, kRandom and kFewDistinct, advance rng; the others depend on the index and n
// alone.
std::vector<int32_t> MakeInts(Shape shape, size_t n, std::mt19937& rng) {
  std::vector<int32_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    const auto k = static_cast<int32_t>(i);
    switch (shape) {
      case Shape::kRandom:
        v[i] = static_cast<int32_t>(rng());
        break;
      case Shape::kSorted:
        v[i] = k * 3 - 1000;
        break;
      case Shape::kReversed:
        v[i] = -k * 7;
        break;
      case Shape::kEqual:
        v[i] = -42;
        break;
      case Shape::kFewDistinct:
        v[i] = static_cast<int32_t>(rng() % 4) - 2;
        break;
      case Shape::kOrganPipe:
        // Rises to the middle and falls again: n = 6 gives 0, 1, 2, 3, 2, 1.
        v[i] = std::min(k, static_cast<int32_t>(n) - k);
        break;
      case Shape::kSawtooth:
        v[i] = k % 17 - 8;
        break;
    }
  }
  return v;
}

TEST(SortArrayI, MatchesStdSortOverSizesAndShapes) {
  std::mt19937 rng(12345);
  for (size_t n : {2u, 3u, 17u, 63u, 64u, 65u, 1000u, 70000u}) {
    for (Shape shape : kShapes) {
      SCOPED_TRACE(::testing::Message() << "n " << n << " shape " << static_cast<int>(shape));
      std::vector<int32_t> v = MakeInts(shape, n, rng);
      // Plants the extreme values at the ends, which keeps sorted input sorted but puts both at
      // the wrong end of reversed input. Random input gets INT32_MIN + 1 instead of INT32_MIN.
      v.front() = INT32_MIN + (shape == Shape::kRandom);
      v.back() = INT32_MAX;
      std::vector<int32_t> expect = v;
      std::sort(expect.begin(), expect.end());
      VM_SortArrayI(v.data(), 0, static_cast<int32_t>(n) - 1);
      ASSERT_EQ(v, expect);
    }
  }
}

TEST(SortArrayI, SortsOnlyTheInclusiveRange) {
  std::mt19937 rng(7);
  // {0, 0} is a single element and {3, 2} an empty range; both must leave the array unchanged. The
  // upper bound is inclusive, hence the + 1 for std::sort below.
  for (auto [lo, hi] : {std::pair{0, 0}, {3, 2}, {5, 6}, {10, 500}, {0, 999}, {998, 999}}) {
    SCOPED_TRACE(::testing::Message() << lo << ".." << hi);
    std::vector<int32_t> v = MakeInts(Shape::kRandom, 1000, rng);
    std::vector<int32_t> expect = v;
    if (lo < hi) std::sort(expect.begin() + lo, expect.begin() + hi + 1);
    VM_SortArrayI(v.data(), lo, hi);
    EXPECT_EQ(v, expect);
  }
  int32_t small[] = {5, 3, 9, 3};
  std::vector<int32_t> expect(small, small + 4);
  std::sort(expect.begin(), expect.end());
  VM_SortArrayI(small, 0, 3);
  EXPECT_EQ(std::vector<int32_t>(small, small + 4), expect);
  VM_SortArrayI(nullptr, 0, 3);
}

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

float FromBits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

// Ascending float order, -0 before +0, every NaN at the end; the same
// multiset of bit patterns as the input.
void ExpectFloatOrder(const std::vector<float>& input, const std::vector<float>& got) {
  // NaNs are set aside because they break the ordering that std::sort requires of operator<.
  std::vector<float> numbers;
  size_t nans = 0;
  for (float f : input) {
    if (std::isnan(f)) {
      ++nans;
    } else {
      numbers.push_back(f);
    }
  }
  std::sort(numbers.begin(), numbers.end());
  ASSERT_EQ(got.size(), input.size());
  for (size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(got[i], numbers[i]) << "element " << i;
  for (size_t i = numbers.size(); i < got.size(); ++i) ASSERT_TRUE(std::isnan(got[i])) << i;
  // The comparison above treats -0 and +0 as equal, so the order of neighbouring zeros needs its
  // own check.
  for (size_t i = 1; i < numbers.size(); ++i) {
    ASSERT_FALSE(got[i] == 0.0f && got[i - 1] == 0.0f && !std::signbit(got[i - 1]) &&
                 std::signbit(got[i]))
        << "+0 before -0 at " << i;
  }
  // Comparing bit patterns catches a zero that lost its sign or a NaN whose payload changed,
  // neither of which the checks above can see.
  std::vector<uint32_t> in, out;
  for (float f : input) in.push_back(Bits(f));
  for (float f : got) out.push_back(Bits(f));
  std::sort(in.begin(), in.end());
  std::sort(out.begin(), out.end());
  EXPECT_EQ(in, out);
}

TEST(SortArrayF, OrdersFloatsWithZerosInfinitiesAndNans) {
  const float inf = std::numeric_limits<float>::infinity();
  // 0xFFC00001 is a NaN with its sign bit set; it must still end up behind +infinity.
  const float specials[] = {0.0f,
                            -0.0f,
                            inf,
                            -inf,
                            FromBits(0x7FC00000),
                            FromBits(0xFFC00001),
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::max(),
                            FromBits(0x7F800001)};
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    // Seeds divisible by 3 use 40 elements; the others use 3100 to 4100.
    const size_t n = seed % 3 == 0 ? 40 : 3000 + seed * 100;  // both sort paths
    std::vector<float> v(n);
    for (float& f : v) {
      const auto pick = rng() % 10;
      if (pick < 2) {
        f = specials[rng() % std::size(specials)];
      } else if (pick < 5) {
        f = static_cast<float>(static_cast<int>(rng() % 21) - 10);  // many equal values
      } else {
        // Scales a fraction between about -1 and 1 by a power of two from 2^-30 to 2^29, giving
        // widely spread magnitudes of both signs.
        f = std::ldexp(static_cast<float>(rng() % 2000000) / 1e6f - 1.0f,
                       static_cast<int>(rng() % 60) - 30);
      }
    }
    const std::vector<float> input = v;
    VM_SortArrayF(v.data(), 0, static_cast<int32_t>(n) - 1);
    ExpectFloatOrder(input, v);
  }
}

TEST(SortArrayF, MatchesStdSortOnSortedAndReversedInput) {
  for (bool reversed : {false, true}) {
    std::vector<float> v(5000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = (static_cast<float>(i) - 2500.0f) * 0.25f;
    if (reversed) std::reverse(v.begin(), v.end());
    std::vector<float> expect = v;
    std::sort(expect.begin(), expect.end());
    VM_SortArrayF(v.data(), 0, 4999);
    EXPECT_EQ(v, expect) << reversed;
  }
}

// The partition-exchange sort written out plainly: middle element as pivot,
// recursion on the left part, a loop on the right one.
template <class Less, class Swap>
void ReferenceSort(int64_t lo, int64_t hi, const std::function<int32_t(int64_t)>& key, Less less,
                   Swap swap) {
  while (lo < hi) {
    int64_t i = lo, j = hi;
    // The pivot is held by value, so swapping the middle element away does not change what the
    // scans compare against. For keys 3, 1, 2 the pivot is 1; one swap gives 1, 3, 2 and leaves i
    // = 1, j = 0, so the loop goes on with 3, 2.
    const int32_t pivot = key((lo + hi) / 2);
    do {
      while (less(key(i), pivot)) ++i;
      while (less(pivot, key(j))) --j;
      // Equal keys are swapped too, and i == j swaps an element with itself. Skipping either would
      // change the order of ties or keep the loop from advancing.
      if (i <= j) swap(i++, j--);
    } while (i <= j);
    if (lo < j) ReferenceSort(lo, j, key, less, swap);
    lo = i;
  }
}

// The pointers refer to this object's own words, which are sized before any pointer is taken and
// must not be resized afterwards. A copied Records would still point into the original's words.
struct Records {
  std::vector<int32_t> words;  // {key, value} pairs
  std::vector<int32_t*> ptrs;
  explicit Records(const std::vector<int32_t>& keys) : words(keys.size() * 2) {
    for (size_t i = 0; i < keys.size(); ++i) {
      words[2 * i] = keys[i];
      // The original index makes each record unique, so the order among equal keys becomes
      // visible.
      words[2 * i + 1] = static_cast<int32_t>(i);
    }
    for (size_t i = 0; i < keys.size(); ++i) ptrs.push_back(&words[2 * i]);
  }
  std::vector<std::pair<int32_t, int32_t>> Pairs() const {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t* p : ptrs) out.emplace_back(p[0], p[1]);
    return out;
  }
};

TEST(SortIntList, MovesRecordContentsInTheOrderOfThePartitionSort) {
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const size_t n = 1 + rng() % 3000;
    std::vector<int32_t> keys(n);
    for (int32_t& k : keys) k = static_cast<int32_t>(rng() % 25) - 12;  // many equal keys
    Records ours(keys), ref(keys);
    const std::vector<int32_t*> before = ours.ptrs;
    VM_SortIntList(ours.ptrs.data(), 0, static_cast<int32_t>(n) - 1);
    ReferenceSort(
        0, static_cast<int64_t>(n) - 1, [&](int64_t i) { return ref.ptrs[size_t(i)][0]; },
        [](int32_t a, int32_t b) { return a < b; },
        [&](int64_t i, int64_t j) {
          std::swap(ref.ptrs[size_t(i)][0], ref.ptrs[size_t(j)][0]);
          std::swap(ref.ptrs[size_t(i)][1], ref.ptrs[size_t(j)][1]);
        });
    EXPECT_EQ(ours.ptrs, before);  // the pointers stay in place
    // Exact equality includes the order of ties, so a sort that is correct by key but partitions
    // differently fails here.
    ASSERT_EQ(ours.Pairs(), ref.Pairs());
  }
}

// Builds, with McIlroy's adversary, keys on which the plain partition sort
// makes a quadratic number of comparisons; returns the keys and that count.
std::pair<std::vector<int32_t>, int64_t> AdversarialKeys(int32_t n) {
  // Marks a key whose value is still undecided. It exceeds every decided value, since those run
  // from 0 to n - 1.
  const int32_t gas = n;
  std::vector<int32_t> val(static_cast<size_t>(n), gas), items(static_cast<size_t>(n));
  // The sort moves item numbers while val stays indexed by item, so val ends up holding the keys
  // in their original input positions.
  for (size_t i = 0; i < items.size(); ++i) items[i] = int32_t(i);
  auto value = [&](int32_t i) -> int32_t& { return val[size_t(i)]; };
  int32_t solid = 0, candidate = 0;
  int64_t compares = 0;
  auto less = [&](int32_t x, int32_t y) {
    ++compares;
    // When two undecided items meet, one is fixed at the next smallest value, preferring the
    // candidate, which is likely the pivot. For n = 4000 the first pass fixes item 0 at 0 and the
    // pivot, item 1999, at 1, so it splits off just two items after scanning nearly all of them.
    if (value(x) == gas && value(y) == gas) value(x == candidate ? x : y) = solid++;
    if (value(x) == gas) {
      candidate = x;
    } else if (value(y) == gas) {
      candidate = y;
    }
    return value(x) < value(y);
  };
  ReferenceSort(
      0, n - 1, [&](int64_t i) { return items[size_t(i)]; }, less,
      [&](int64_t i, int64_t j) { std::swap(items[size_t(i)], items[size_t(j)]); });
  // Undecided items have compared greater than the decided ones, so giving them the remaining
  // numbers keeps those outcomes and makes val a permutation of 0 to n - 1.
  for (int32_t& v : val) {
    if (v == gas) v = solid++;
  }
  return {val, compares};
}

TEST(SortIntList, StaysCorrectOnAnInputThatIsQuadraticForThePlainSort) {
  const int32_t n = 4000;
  auto [keys, compares] = AdversarialKeys(n);
  // The bound is 1,000,000 comparisons, against roughly 48,000 for n log2 n.
  ASSERT_GT(compares, int64_t{n} * n / 16);  // the input really is a bad one
  Records r(keys);
  VM_SortIntList(r.ptrs.data(), 0, n - 1);
  auto got = r.Pairs();
  // The keys are a permutation of 0 to n - 1, so the sorted key at position i must be i itself.
  for (int32_t i = 0; i < n; ++i) ASSERT_EQ(got[size_t(i)].first, i) << "element " << i;
  for (auto [key, index] : got) ASSERT_EQ(keys[size_t(index)], key);  // pairs stay together
  // The same keys as plain integers.
  std::vector<int32_t> ints = keys;
  VM_SortArrayI(ints.data(), 0, n - 1);
  for (int32_t i = 0; i < n; ++i) ASSERT_EQ(ints[size_t(i)], i);
}

}  // namespace
