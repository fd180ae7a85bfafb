#pragma once

// On processors with AVX-512, glibc's string functions (memchr, memcpy, the
// comparisons) use EVEX instructions that leave the upper halves of the vector
// registers marked in use on some Intel processors; every SSE instruction after
// them, the arithmetic of a reader's loop included, then pays a transition
// penalty until a vzeroupper. Called at the head of each row's arithmetic, it
// clears that state where the processor has AVX, and does nothing elsewhere
// (or where the code is itself built for AVX, which pays no such penalty).
inline void clearUpperVectorState()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__AVX__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        __asm__ volatile("vzeroupper");
#endif
}
