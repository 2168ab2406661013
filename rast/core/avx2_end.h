// Ends the AVX2 region opened by avx2_begin.h.
#if defined(__x86_64__)
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#undef OVR_AVX2_TARGET
#endif
