// File channels: a byte-by-byte read loop with an end test before each byte
// (the common program loop; both calls are served from the channel's
// buffer), CR LF lines read and written, and 32-bit values written and read
// at the current position, beside the same work done with C stdio directly.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_common.h"
#include "orvane/ov_vm.h"

namespace {

constexpr int kBytes = 1 << 20;  // bytes per iteration of the byte loop
constexpr int kLines = 20000;    // lines of 40 characters
constexpr int kLineChars = 40;
constexpr int kLongs = 1 << 18;  // 32-bit values

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          ("ov_files_bench_" + std::to_string(getpid()) + "_" + name))
      .string();
}

void PutFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A string bank holding text.
int32_t Str(const std::string& text) {
  const int32_t s = VM_NewOVStr(static_cast<int32_t>(text.size()));
  VM_PeekMemToStr(s, text.data(), static_cast<int32_t>(text.size()));
  return s;
}

struct Manager {
  Manager() { VM_OpenMemoryManager(1000); }
  ~Manager() {
    VM_FreeALLBanks();
    VM_CloseMemoryManager();
  }
};

// How the byte loop's file is read in each of our rows.
enum class ByteLoop {
  kEndTest,    // opened, read with the end test before each byte, closed
  kOpenOnce,   // the same loop on one channel moved back to 0: no open or close
  kNoEndTest,  // opened, read kBytes times without the end test, closed
};

void OursByteLoop(benchmark::State& state, const std::string& path, ByteLoop form) {
  PutFile(path, std::string(kBytes, 'x'));
  Manager m;
  const int32_t name = Str(path);
  void* kept = form == ByteLoop::kOpenOnce ? VM_FileRead(name) : nullptr;
  for (auto _ : state) {
    void* h = kept ? kept : VM_FileRead(name);
    if (kept) VM_FileSetPos(h, 0);
    int64_t sum = 0;
    if (form == ByteLoop::kNoEndTest) {
      for (int i = 0; i < kBytes; ++i) sum += VM_FileReadB(h, -1);
    } else {
      while (!VM_FileEOF(h)) sum += VM_FileReadB(h, -1);
    }
    if (!kept) VM_FileClose(h);
    benchmark::DoNotOptimize(sum);
  }
  if (kept) VM_FileClose(kept);
  ov_bench::SetRate(state, kBytes, 1e6, "MB/s");
  std::filesystem::remove(path);
}

void RegisterByteLoop() {
  const std::string path = TempPath("bytes");
  // Our two references split the loop's time: opening and closing against
  // the calls, and the end test's share of the calls.
  for (const auto& [impl, form] :
       {std::pair{"ours", ByteLoop::kEndTest}, std::pair{"ours-open-once", ByteLoop::kOpenOnce},
        std::pair{"ours-no-end-test", ByteLoop::kNoEndTest}}) {
    ov_bench::Row("read_1MiB_bytes_with_eof_test", impl,
                  [path, f = form](benchmark::State& state) { OursByteLoop(state, path, f); });
  }
  ov_bench::Row("read_1MiB_bytes_with_eof_test", "stdio", [path](benchmark::State& state) {
    PutFile(path, std::string(kBytes, 'x'));
    for (auto _ : state) {
      std::FILE* f = std::fopen(path.c_str(), "rb");
      int64_t sum = 0;
      for (int c; (c = std::getc(f)) != EOF;) sum += c;
      std::fclose(f);
      benchmark::DoNotOptimize(sum);
    }
    ov_bench::SetRate(state, kBytes, 1e6, "MB/s");
    std::filesystem::remove(path);
  });
}

std::string LineText() { return std::string(kLineChars, 'a'); }

void RegisterLines() {
  const std::string path = TempPath("lines");
  ov_bench::Row("write_then_read_20k_lines", "ours", [path](benchmark::State& state) {
    Manager m;
    const int32_t name = Str(path);
    const int32_t text = Str(LineText());
    const int32_t line = VM_NewOVStr(0);
    for (auto _ : state) {
      void* w = VM_FileWrite(name);
      for (int i = 0; i < kLines; ++i) VM_FileWriteStr(w, -1, text);
      VM_FileClose(w);
      void* r = VM_FileRead(name);
      int64_t total = 0;
      for (int i = 0; i < kLines; ++i) {
        VM_FileReadStr(r, -1, line);
        total += VM_StrLen(line);
      }
      VM_FileClose(r);
      benchmark::DoNotOptimize(total);
    }
    ov_bench::SetRate(state, kLines, 1e6, "Mlines/s");
    std::filesystem::remove(path);
  });
  ov_bench::Row("write_then_read_20k_lines", "stdio", [path](benchmark::State& state) {
    const std::string text = LineText();
    std::vector<char> buf(4096);
    for (auto _ : state) {
      std::FILE* w = std::fopen(path.c_str(), "wb");
      for (int i = 0; i < kLines; ++i) {
        std::fwrite(text.data(), 1, text.size(), w);
        std::fwrite("\r\n", 1, 2, w);
      }
      std::fclose(w);
      std::FILE* r = std::fopen(path.c_str(), "rb");
      int64_t total = 0;
      for (int i = 0; i < kLines && std::fgets(buf.data(), 4096, r); ++i)
        total += static_cast<int64_t>(std::strcspn(buf.data(), "\r"));
      std::fclose(r);
      benchmark::DoNotOptimize(total);
    }
    ov_bench::SetRate(state, kLines, 1e6, "Mlines/s");
    std::filesystem::remove(path);
  });
}

void RegisterLongs() {
  const std::string path = TempPath("longs");
  ov_bench::Row("write_then_read_256k_longs", "ours", [path](benchmark::State& state) {
    Manager m;
    const int32_t name = Str(path);
    for (auto _ : state) {
      void* w = VM_FileWrite(name);
      for (int i = 0; i < kLongs; ++i) VM_FileWriteL(w, -1, i * 7);
      VM_FileClose(w);
      void* r = VM_FileRead(name);
      int64_t sum = 0;
      for (int i = 0; i < kLongs; ++i) sum += VM_FileReadL(r, -1);
      VM_FileClose(r);
      benchmark::DoNotOptimize(sum);
    }
    ov_bench::SetRate(state, 2.0 * kLongs, 1e6, "Mvalues/s");
    std::filesystem::remove(path);
  });
  ov_bench::Row("write_then_read_256k_longs", "stdio", [path](benchmark::State& state) {
    for (auto _ : state) {
      std::FILE* w = std::fopen(path.c_str(), "wb");
      for (int i = 0; i < kLongs; ++i) {
        const int32_t v = i * 7;
        std::fwrite(&v, 4, 1, w);
      }
      std::fclose(w);
      std::FILE* r = std::fopen(path.c_str(), "rb");
      int64_t sum = 0;
      for (int i = 0; i < kLongs; ++i) {
        int32_t v = 0;
        if (std::fread(&v, 4, 1, r) == 1) sum += v;
      }
      std::fclose(r);
      benchmark::DoNotOptimize(sum);
    }
    ov_bench::SetRate(state, 2.0 * kLongs, 1e6, "Mvalues/s");
    std::filesystem::remove(path);
  });
}

const int kRegistered = (RegisterByteLoop(), RegisterLines(), RegisterLongs(), 0);

}  // namespace

BENCHMARK_MAIN();
