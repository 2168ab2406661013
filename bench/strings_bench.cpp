// String library: appending one character at a time, and replace and split
// over large strings. Each case runs at two sizes; equal rates at both sizes
// show time linear in the length. std::string doing the same work is the peer.
// The worst cases of the substring search run under both search forms.
#include <cstring>
#include <string>

#include "bench/bench_common.h"
#include "orvane/ov_vm.h"
#include "tests/cpu_level.h"
#include "vm/memory/cpu.h"

namespace {

// The bank manager, opened once for the whole program.
const bool kOpen = [] {
  VM_OpenMemoryManager(1024);
  return true;
}();

int32_t NewString(const std::string& text) {
  const int32_t s = VM_NewOVStr(static_cast<int32_t>(text.size()));
  std::memcpy(VM_StrFirstChrPtr(s), text.data(), text.size());
  VM_StrRefreshLen(s, static_cast<int32_t>(text.size()));
  return s;
}

// Words of 3 to 9 letters separated by ", ", one word in 64 being "the", and
// a ';' every 256 bytes: below the 65536 matches and boundaries that one
// replace or split handles, so every byte of the input is worked on.
std::string WordText(size_t bytes) {
  std::string s;
  s.reserve(bytes + 16);
  uint32_t x = 12345;
  while (s.size() < bytes) {
    x = x * 1664525u + 1013904223u;
    s.append(3 + (x >> 28) % 7, static_cast<char>('a' + (x >> 20) % 26));
    s += (x >> 10) % 64 == 0 ? ", the, " : ", ";
  }
  s.resize(bytes);
  for (size_t i = 255; i < bytes; i += 256) s[i] = ';';
  return s;
}

void RegisterAppend(const char* name, int count) {
  ov_bench::Row(name, "ours", [count](benchmark::State& state) {
    const int32_t x = NewString("x");
    for (auto _ : state) {
      const int32_t s = VM_NewOVStr(0);
      for (int i = 0; i < count; ++i) VM_AddStrings(s, s, x);
      benchmark::DoNotOptimize(VM_StrLen(s));
      VM_Free(s);
    }
    VM_Free(x);
    ov_bench::SetRate(state, count, 1e6, "Mchar/s");
  });
  // The same work: a one-character string appended to a string that grows.
  ov_bench::Row(name, "std_string", [count](benchmark::State& state) {
    const std::string x = "x";
    for (auto _ : state) {
      std::string s;
      for (int i = 0; i < count; ++i) s += x;
      benchmark::DoNotOptimize(s.data());
    }
    ov_bench::SetRate(state, count, 1e6, "Mchar/s");
  });
  // Less work than ours (a character, not a string, is appended): the
  // append's floor.
  ov_bench::Row(name, "std_string_char", [count](benchmark::State& state) {
    for (auto _ : state) {
      std::string s;
      for (int i = 0; i < count; ++i) s += 'x';
      benchmark::DoNotOptimize(s.data());
    }
    ov_bench::SetRate(state, count, 1e6, "Mchar/s");
  });
}

// One VM_StrReplace of every `find` in `text` per iteration.
void ReplaceEach(benchmark::State& state, const std::string& text, const std::string& find,
                 const char* replacement) {
  const int32_t src = NewString(text);
  const int32_t fnd = NewString(find);
  const int32_t rep = NewString(replacement);
  const int32_t dst = VM_NewOVStr(0);
  for (auto _ : state) {
    VM_StrReplace(src, fnd, rep, 1, 0, 0, dst);
    benchmark::DoNotOptimize(VM_StrLen(dst));
  }
  for (int32_t s : {src, fnd, rep, dst}) VM_Free(s);
  ov_bench::SetRate(state, static_cast<double>(text.size()), 1e6, "MB/s");
}

void RegisterReplace(const char* name, size_t bytes) {
  ov_bench::Row(name, "ours", [bytes](benchmark::State& state) {
    ReplaceEach(state, WordText(bytes), "the", "a");
  });
  ov_bench::Row(name, "std_string", [bytes](benchmark::State& state) {
    // Find and append, at most 65536 matches like ours.
    const std::string src = WordText(bytes);
    for (auto _ : state) {
      std::string out;
      size_t at = 0;
      int matches = 0;
      for (size_t m; matches < 65536 && (m = src.find("the", at)) != std::string::npos; ++matches) {
        out.append(src, at, m - at).append("a");
        at = m + 3;
      }
      out.append(src, at, std::string::npos);
      benchmark::DoNotOptimize(out.data());
    }
    ov_bench::SetRate(state, static_cast<double>(bytes), 1e6, "MB/s");
  });
}

void RegisterSplit(const char* name, size_t bytes) {
  ov_bench::Row(name, "ours", [bytes](benchmark::State& state) {
    const int32_t src = NewString(WordText(bytes));
    const int32_t delimiters = NewString(";");
    for (auto _ : state) benchmark::DoNotOptimize(VM_StrSplit(src, delimiters));
    VM_Free(src);
    VM_Free(delimiters);
    ov_bench::SetRate(state, static_cast<double>(bytes), 1e6, "MB/s");
  });
}

// Worst cases for a substring search: 10 MB of 'a' and a needle of 4096
// bytes that almost matches everywhere. "aab" is 'a' x 4095 then 'b'; "aaba"
// puts the 'b' one before the end, so its last byte matches at every place.
std::string AlmostNeedle(const char* shape) {
  std::string n(4096, 'a');
  n[std::strcmp(shape, "aab") == 0 ? 4095 : 4094] = 'b';
  return n;
}

constexpr size_t kWorstBytes = 10u << 20;

// Each worst case under the fast search ("ours") and the plain scan that
// came before it ("plain").
template <class Fn>
void RegisterBothForms(const char* name, Fn body) {
  ov_bench::Row(name, "ours", [body](benchmark::State& state) { body(state); });
  ov_bench::Row(name, "plain", [body](benchmark::State& state) {
    const ov_test::CpuScope plain(ovm::Cpu(), ov_cpu::kAll);
    body(state);
  });
}

void RegisterWorstInstring(const char* name, const char* shape, int32_t ignoreCase) {
  RegisterBothForms(name, [shape, ignoreCase](benchmark::State& state) {
    const int32_t h = NewString(std::string(kWorstBytes, 'a'));
    const int32_t n = NewString(AlmostNeedle(shape));
    for (auto _ : state) benchmark::DoNotOptimize(VM_StrInstring(h, n, 1, ignoreCase));
    VM_Free(h);
    VM_Free(n);
    ov_bench::SetRate(state, static_cast<double>(kWorstBytes), 1e6, "MB/s");
  });
}

void RegisterWorstReplace(const char* name, const char* shape) {
  RegisterBothForms(name, [shape](benchmark::State& state) {
    ReplaceEach(state, std::string(kWorstBytes, 'a'), AlmostNeedle(shape), "x");
  });
}

const bool kRegistered = [] {
  RegisterAppend("add_strings_100k", 100000);
  RegisterAppend("add_strings_1M", 1000000);
  RegisterReplace("replace_1MB", 1u << 20);
  RegisterReplace("replace_10MB", 10u << 20);
  RegisterSplit("split_1MB", 1u << 20);
  RegisterSplit("split_10MB", 10u << 20);
  RegisterWorstInstring("str_instring_aab_10MB", "aab", 0);
  RegisterWorstInstring("str_instring_aaba_10MB", "aaba", 0);
  RegisterWorstInstring("str_instring_fold_aaba_10MB", "aaba", 1);
  RegisterWorstReplace("str_replace_aab_10MB", "aab");
  RegisterWorstReplace("str_replace_aaba_10MB", "aaba");
  return kOpen;
}();

}  // namespace

BENCHMARK_MAIN();
