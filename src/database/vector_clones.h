#pragma once

// The one way the program picks a vector path at run time: where the compiler can build a function
// twice, once for processors with 32-byte vector instructions (AVX2) and once for the rest, it
// marks it ORVANE_VECTOR_CLONES and the program picks the one that fits when it starts (function
// multi-versioning). Elsewhere the mark is empty and the function is built once.
//
// So it is too under ThreadSanitizer, which would instrument the function that picks the build:
// that function runs while the program is being loaded, before the sanitizer is ready for it, and
// the program would crash before it starts.
#if defined(__SANITIZE_THREAD__)
#define ORVANE_VECTOR_CLONES_UNSAFE
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVANE_VECTOR_CLONES_UNSAFE
#endif
#endif
#if defined(__x86_64__) && defined(__has_attribute) && !defined(ORVANE_VECTOR_CLONES_UNSAFE)
#if __has_attribute(target_clones)
#define ORVANE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef ORVANE_VECTOR_CLONES
#define ORVANE_VECTOR_CLONES
#endif
