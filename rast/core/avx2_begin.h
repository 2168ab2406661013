// Compiles the rest of the including file, up to avx2_end.h, for AVX2.
// Such code runs only after a start-up check that the processor has AVX2.
#if defined(__x86_64__)
#define OVR_AVX2_TARGET 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#endif
