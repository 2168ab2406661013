// Allocation failures on demand: the test program is linked with calloc
// wrapped, so that the bank manager's and every other linked object's
// calloc can be made to fail once.
#pragma once

#include <cstdint>

namespace gfx_test {

// The n-th calloc from now (1 = the next) returns null; 0 cancels.
void FailCallocIn(int32_t n);
// Callocs refused since the program started.
int32_t CallocsRefused();

}  // namespace gfx_test
