#pragma once

#include <cstring>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

// Four single-precision lanes for the band module's block passes, as GCC and Clang vector
// extensions: every operator works lane by lane with the same IEEE rounding as the scalar
// operation, so vector and scalar forms give identical bits. Maps to SSE on x86 and NEON on ARM.
#if ! (defined (__GNUC__) || defined (__clang__))
 #error "The band module's block passes need GCC or Clang vector extensions"
#endif

namespace scorvane::simd
{
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = int __attribute__ ((vector_size (16)));

inline Float4 load (const float* source) noexcept
{
    Float4 v;
    std::memcpy (&v, source, sizeof v);
    return v;
}

inline void store (float* destination, Float4 v) noexcept
{
    std::memcpy (destination, &v, sizeof v);
}

inline Float4 broadcast (float x) noexcept
{
    return Float4 { x, x, x, x };
}

// Lanes of a where the mask is set (all ones), lanes of b elsewhere.
inline Float4 select (Int4 mask, Float4 a, Float4 b) noexcept
{
    return (Float4) ((mask & (Int4) a) | (~mask & (Int4) b));
}

inline Float4 abs (Float4 v) noexcept
{
    return (Float4) ((Int4) v & 0x7fffffff);
}

// a > b ? a : b per lane, b where either is NaN (what SSE's maxps does).
inline Float4 greaterOf (Float4 a, Float4 b) noexcept
{
#if defined (__SSE2__)
    return _mm_max_ps (a, b);
#else
    return select (a > b, a, b);
#endif
}

// a < b ? a : b per lane, b where either is NaN (what SSE's minps does).
inline Float4 lesserOf (Float4 a, Float4 b) noexcept
{
#if defined (__SSE2__)
    return _mm_min_ps (a, b);
#else
    return select (a < b, a, b);
#endif
}

// { previous[3], current[0], current[1], current[2] }: each lane's predecessor in a stream.
inline Float4 predecessors (Float4 previous, Float4 current) noexcept
{
#if defined (__SSE2__)
    const __m128 edge = _mm_shuffle_ps (previous, current, _MM_SHUFFLE (0, 0, 3, 3));
    return _mm_shuffle_ps (edge, current, _MM_SHUFFLE (2, 1, 2, 0));
#else
    return __builtin_shufflevector (previous, current, 3, 4, 5, 6);
#endif
}

// The four lanes as plain integers in memory, ready to index with.
inline void storeIndices (int* destination, Int4 indices) noexcept
{
#if defined (__SSE2__)
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (destination), (__m128i) indices);
#else
    std::memcpy (destination, &indices, sizeof indices);
#endif
}

// (float) ((double) lane * factor) in every lane.
inline Float4 multiplyInDouble (Float4 v, double factor) noexcept
{
#if defined (__SSE2__)
    // GCC spells the generic form below out lane by lane.
    const __m128d f = _mm_set1_pd (factor);
    const __m128 low = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (v), f));
    const __m128 high = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (v, v)), f));
    return _mm_movelh_ps (low, high);
#else
    using Float2 = float __attribute__ ((vector_size (8)));
    using Double2 = double __attribute__ ((vector_size (16)));
    const Double2 low = __builtin_convertvector (__builtin_shufflevector (v, v, 0, 1), Double2) * factor;
    const Double2 high = __builtin_convertvector (__builtin_shufflevector (v, v, 2, 3), Double2) * factor;
    return __builtin_shufflevector (__builtin_convertvector (low, Float2), __builtin_convertvector (high, Float2), 0, 1, 2, 3);
#endif
}

inline bool anyLane (Int4 mask) noexcept
{
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
}

inline bool allLanes (Int4 mask) noexcept
{
    return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
}
} // namespace scorvane::simd
