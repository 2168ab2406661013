// OV_VM's processor feature word, probed on first use. Every wide form of
// the library (inflate's word-wide and BMI2 loops, the vector forms of
// Adler-32 and the PNG rows, the text search's skips) is chosen from
// Cpu().Features(); tests and benchmarks mask features through
// Cpu().disabled. It sits in the memory area because every area that has a
// wide form depends on it.
#pragma once

#include "common/cpu_features.h"

namespace ovm {

ov_cpu::Selector& Cpu();

}  // namespace ovm
