// System services: the millisecond timer, the available physical memory,
// the function-key query, the module instance behind a window and the
// window debug entry.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "orvane/ov_platform.h"
#include "orvane/ov_vm.h"

namespace {

// ---- Available memory -----------------------------------------------------

constexpr uint64_t kMemoryCeiling = std::numeric_limits<int32_t>::max();

// a * b, or the ceiling when the product passes it.
uint64_t ProductUpTo(uint64_t a, uint64_t b, uint64_t ceiling) {
  if (a != 0 && b > ceiling / a) return ceiling;
  return std::min(a * b, ceiling);
}

// The number of kB after "MemAvailable:" in one line of /proc/meminfo;
// false when the line is another one or the number is not all digits.
bool ParseMemAvailable(const char* line, uint64_t* kb) {
  static constexpr char kKey[] = "MemAvailable:";
  if (std::strncmp(line, kKey, sizeof kKey - 1) != 0) return false;
  const char* p = line + sizeof kKey - 1;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p < '0' || *p > '9') return false;
  uint64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Beyond the ceiling the exact value no longer matters.
    v = std::min<uint64_t>(v * 10 + static_cast<uint64_t>(*p - '0'), kMemoryCeiling);
  }
  *kb = v;
  return true;
}

// What the kernel estimates can be handed out without swapping, in bytes up
// to the ceiling; false when /proc/meminfo does not say.
bool MemAvailableBytes(uint64_t* bytes) {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return false;
  char line[256];
  bool found = false;
  uint64_t kb = 0;
  while (!found && std::fgets(line, sizeof line, f)) found = ParseMemAvailable(line, &kb);
  std::fclose(f);
  if (found) *bytes = ProductUpTo(kb, 1024, kMemoryCeiling);
  return found;
}

// Free pages times the page size, up to the ceiling.
uint64_t FreePagesBytes() {
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return ProductUpTo(static_cast<uint64_t>(pages), static_cast<uint64_t>(pageSize), kMemoryCeiling);
}

// ---- Function keys ----------------------------------------------------------

// One entry of the key-state table, indexed by scan code.
struct KeyState {
  int32_t state;
  int32_t reserved;
};

// The key-state table. Nothing fills it: every state word stays 0.
constexpr KeyState kKeyStates[256] = {};

// Scan codes of F1 to F12, in key order.
constexpr uint8_t kFunctionKeys[12] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                       0x41, 0x42, 0x43, 0x44, 0x57, 0x58};

// ---- Window instance ----------------------------------------------------------

void* InstanceOf(OV_Window* hwnd) {
  const OV_WindowOps* ops = hwnd ? hwnd->ops : nullptr;
  return ops && ops->GetInstance ? ops->GetInstance(hwnd) : nullptr;
}

}  // namespace

extern "C" {

// Milliseconds since boot (time spent suspended included where the clock
// has it), taken modulo 2^32.
OV_VM_API uint32_t Timer(void) {
  timespec t{};
#if defined(CLOCK_BOOTTIME)
  if (clock_gettime(CLOCK_BOOTTIME, &t) != 0) clock_gettime(CLOCK_MONOTONIC, &t);
#else
  clock_gettime(CLOCK_MONOTONIC, &t);
#endif
  const uint64_t ms =
      static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

// Available physical memory in bytes, saturated at 2^31 - 1: the kernel's
// MemAvailable estimate, else the free pages.
OV_VM_API int32_t OV_AvailSysMem(void) {
  uint64_t bytes = 0;
  if (!MemAvailableBytes(&bytes)) bytes = FreePagesBytes();
  return static_cast<int32_t>(std::min(bytes, kMemoryCeiling));
}

// The number (1 to 12) of the first function key whose state word is 0,
// else 0. The table is never filled, so this is 1.
OV_VM_API int32_t OV_KeyStateFKEYS(void) {
  for (int32_t key = 0; key < 12; ++key) {
    if (kKeyStates[kFunctionKeys[key]].state == 0) return key + 1;
  }
  return 0;
}

OV_VM_API void* VM_GethInstance(OV_Window* hwnd) { return InstanceOf(hwnd); }

OV_VM_API void* OV_GetHinstance(OV_Window* hwnd) { return InstanceOf(hwnd); }

OV_VM_API int32_t OV_WindowDebug(int32_t index) {
  (void)index;
  return 0;
}

OV_VM_API int32_t OV_WindowDebug2(int32_t index) { return OV_WindowDebug(index); }

}  // extern "C"
