// The sorts behind VM_SortArrayI, VM_SortArrayF and VM_SortIntList, on
// n elements from the given address, ascending.
#pragma once

#include <cstdint>

namespace ovm {

void SortInts(int32_t* a, int64_t n);
// Floats in float order; -0 before +0, every NaN after +infinity.
void SortFloats(float* a, int64_t n);
// Pointers to {key, value} records, by key; the records' contents move.
void SortRecords(int32_t** records, int64_t n);

}  // namespace ovm
