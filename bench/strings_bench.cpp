// String library: appending one character at a time, and replace and split
// over large strings. Each case runs at two sizes; equal rates at both sizes
// show time linear in the length. std::string doing the same work is the peer.
#include <cstring>
#include <string>

#include "bench/bench_common.h"
#include "orvane/ov_vm.h"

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
  ov_bench::Row(name, "std_string", [count](benchmark::State& state) {
    for (auto _ : state) {
      std::string s;
      for (int i = 0; i < count; ++i) s += 'x';
      benchmark::DoNotOptimize(s.data());
    }
    ov_bench::SetRate(state, count, 1e6, "Mchar/s");
  });
}

void RegisterReplace(const char* name, size_t bytes) {
  ov_bench::Row(name, "ours", [bytes](benchmark::State& state) {
    const int32_t src = NewString(WordText(bytes));
    const int32_t find = NewString("the");
    const int32_t rep = NewString("a");
    const int32_t dst = VM_NewOVStr(0);
    for (auto _ : state) {
      VM_StrReplace(src, find, rep, 1, 0, 0, dst);
      benchmark::DoNotOptimize(VM_StrLen(dst));
    }
    for (int32_t s : {src, find, rep, dst}) VM_Free(s);
    ov_bench::SetRate(state, static_cast<double>(bytes), 1e6, "MB/s");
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

const bool kRegistered = [] {
  RegisterAppend("add_strings_100k", 100000);
  RegisterAppend("add_strings_1M", 1000000);
  RegisterReplace("replace_1MB", 1u << 20);
  RegisterReplace("replace_10MB", 10u << 20);
  RegisterSplit("split_1MB", 1u << 20);
  RegisterSplit("split_10MB", 10u << 20);
  return kOpen;
}();

}  // namespace

BENCHMARK_MAIN();
