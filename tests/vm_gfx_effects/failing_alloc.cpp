// The wrapped ovm::BlockAlloc(int32_t, bool) of failing_alloc.h, under its
// linker name: counts down to the one call that is refused and hands every
// other call to the real one.
#include "tests/vm_gfx_effects/failing_alloc.h"

// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" uint8_t* __real__ZN3ovm10BlockAllocEib(int32_t size, bool zeroed);

namespace {
int32_t g_failIn = 0;
int32_t g_refused = 0;
}  // namespace

extern "C" uint8_t* __wrap__ZN3ovm10BlockAllocEib(int32_t size, bool zeroed) {
  if (g_failIn > 0 && --g_failIn == 0) {
    ++g_refused;
    return nullptr;
  }
  return __real__ZN3ovm10BlockAllocEib(size, zeroed);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace gfx_test {

void FailBankIn(int32_t n) { g_failIn = n > 0 ? n : 0; }
int32_t BanksRefused() { return g_refused; }

}  // namespace gfx_test
