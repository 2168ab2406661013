// The wrapped calloc of failing_calloc.h: counts down to the one call that
// fails, and hands every other call to the real calloc.
#include "tests/vm_gfx_effects/failing_calloc.h"

#include <cstddef>

extern "C" void* __real_calloc(size_t count, size_t size);  // NOLINT(bugprone-reserved-identifier)

namespace {
int32_t g_failIn = 0;
int32_t g_refused = 0;
}  // namespace

extern "C" void* __wrap_calloc(size_t count, size_t size) {  // NOLINT(bugprone-reserved-identifier)
  if (g_failIn > 0 && --g_failIn == 0) {
    ++g_refused;
    return nullptr;
  }
  return __real_calloc(count, size);
}

namespace gfx_test {

void FailCallocIn(int32_t n) { g_failIn = n > 0 ? n : 0; }
int32_t CallocsRefused() { return g_refused; }

}  // namespace gfx_test
