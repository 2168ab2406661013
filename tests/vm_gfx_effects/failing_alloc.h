// Bank allocations that fail on demand: the test program is linked with the
// bank manager's block allocation wrapped, so that the n-th bank made from
// now on finds no memory.
#pragma once

#include <cstdint>

namespace gfx_test {

// The n-th bank block from now (1 = the next) is refused; 0 cancels.
void FailBankIn(int32_t n);
// Bank blocks refused since the program started.
int32_t BanksRefused();

}  // namespace gfx_test
