#pragma once

// The one way the program picks a vector path at run time: where the compiler can build a function
// twice, once for processors with 32-byte vector instructions (AVX2) and once for the rest, it
// marks it ORVANE_VECTOR_CLONES and the program picks the one that fits when it starts (function
// multi-versioning). Elsewhere the mark is empty and the function is built once.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define ORVANE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef ORVANE_VECTOR_CLONES
#define ORVANE_VECTOR_CLONES
#endif
