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

// For masks whose lanes are all ones or all zeros, as comparisons give them.
inline bool anyLane (Int4 mask) noexcept
{
#if defined (__SSE2__)
    return _mm_movemask_ps ((__m128) mask) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

inline bool allLanes (Int4 mask) noexcept
{
#if defined (__SSE2__)
    return _mm_movemask_ps ((__m128) mask) == 0xf;
#else
    return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
#endif
}
} // namespace scorvane::simd
