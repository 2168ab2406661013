// The processor features the wide forms of both libraries use, the probe
// that finds them and the names that mask them off. Header-only: OV_VM and
// OV_RAST each keep their own feature word and disable mask (ovm::Cpu... in
// vm/memory/cpu.h, ovr::Cpu... in rast/core/cpu.h) over this one probe, and
// every wide form asks its library's word. The plain forms need nothing.
#pragma once

#include <cstdint>
#include <cstring>

namespace ov_cpu {

// X(enum name, bit, level word): the word names the feature in a level such
// as "noavx2" (see ParseLevel).
//   Word  the word-at-a-time forms of any 64-bit processor: 8-byte refills
//         and match copies of inflate, the memchr skips of the text search
//   Sse2  16-byte vectors (always there on x86-64)
//   Avx2  32-byte vectors
//   Bmi2  the variable shifts of inflate's fast loop
//   Trace the execute loop's traces of counting loops (any processor; listed
//         so that a level can run the plain loop as the oracle)
#define OV_CPU_FEATURES(X) \
  X(Word, 0, "word")       \
  X(Sse2, 1, "sse2")       \
  X(Avx2, 2, "avx2")       \
  X(Bmi2, 3, "bmi2")       \
  X(Trace, 4, "trace")

enum Feature : uint32_t {
#define OV_CPU_ENUM(name, bit, word) k##name = 1u << bit,
  OV_CPU_FEATURES(OV_CPU_ENUM)
#undef OV_CPU_ENUM
};

// Every feature at once: the disable mask of the plain level.
inline constexpr uint32_t kAll = 0
#define OV_CPU_ALL(name, bit, word) | k##name
    OV_CPU_FEATURES(OV_CPU_ALL)
#undef OV_CPU_ALL
    ;

// Reported beside the features but no wide form uses it, so no level masks
// it: the MMX bit (leaf 1 of the identification instruction, EDX bit 23),
// which the rasteriser's MMX switch starts from.
inline constexpr uint32_t kMmx = 1u << 31;
static_assert((kAll & kMmx) == 0);

// What this processor offers. __builtin_cpu_supports also checks that the
// system saves the 32-byte registers, so kAvx2 means usable, not only listed.
inline uint32_t Probe() {
  uint32_t f = kTrace | (sizeof(void*) == 8 ? uint32_t{kWord} : 0);
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("mmx")) f |= kMmx;
#endif
#if defined(__x86_64__)
  f |= kSse2;
  if (__builtin_cpu_supports("avx2")) f |= kAvx2;
  if (__builtin_cpu_supports("bmi2")) f |= kBmi2;
#endif
  return f;
}

// One library's feature word: what the processor offers, less the features
// masked off. `disabled` is 0 unless a test or benchmark program sets a
// level (through its library's Cpu()); the libraries never set it.
struct Selector {
  uint32_t probed = Probe();
  uint32_t disabled = 0;
  uint32_t Features() const { return probed & ~disabled; }
  bool Has(uint32_t features) const { return (Features() & features) == features; }
};

// A level as the test and benchmark programs take it from ORVANE_CPU: empty
// or "native" (nothing masked), "plain" (everything masked), or a comma-
// separated list of "no<feature>" words, e.g. "noavx2,nobmi2". The disable
// mask goes to *mask; false for a word it does not know.
inline bool ParseLevel(const char* text, uint32_t* mask) {
  uint32_t m = 0;
  while (text && *text) {
    const char* end = std::strchr(text, ',');
    const size_t n = end ? static_cast<size_t>(end - text) : std::strlen(text);
    auto is = [&](const char* word) {
      return std::strlen(word) == n && std::strncmp(text, word, n) == 0;
    };
    auto isNo = [&](const char* word) {
      return n == 2 + std::strlen(word) && std::strncmp(text, "no", 2) == 0 &&
             std::strncmp(text + 2, word, n - 2) == 0;
    };
    bool known = is("native") || n == 0;
    if (is("plain")) {
      m = kAll;
      known = true;
    }
#define OV_CPU_PARSE(name, bit, word) \
  if (isNo(word)) {                   \
    m |= k##name;                     \
    known = true;                     \
  }
    OV_CPU_FEATURES(OV_CPU_PARSE)
#undef OV_CPU_PARSE
    if (!known) return false;
    text = end ? end + 1 : nullptr;
  }
  *mask = m;
  return true;
}

}  // namespace ov_cpu
