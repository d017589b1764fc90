// Hot loops built twice: for processors with 256-bit vectors (AVX2) and for
// every x86-64 processor, the one to run chosen when the program starts, so
// that one binary runs everywhere.  Wider vectors only take more elements
// of a loop at once: every element is computed by the same operations in the
// same order and rounded as in the plain loop (contraction into fused
// multiply-adds stays off for both builds).
#pragma once

#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones) && !defined(__SANITIZE_ADDRESS__)
#define VORN_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef VORN_WIDE_VECTORS
#define VORN_WIDE_VECTORS
#endif
