#pragma once

#include <cstring>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

// The engine's small vectors: four single-precision lanes (Float4), four integer lanes (Int4,
// also the masks that comparisons give: all ones where true), two double lanes (Double2). Every
// operator works lane by lane with the same IEEE rounding as the scalar operation, so vector
// and scalar forms give identical bits.
//
// With a GCC or Clang that offers the vector builtins used here they are the compilers' vector
// extensions (SSE on x86, NEON on ARM); any other compiler (GCC before 12 lacks
// __builtin_shufflevector) gets plain arrays with the same operators, which give the same
// results (define SCORVANE_PLAIN_VECTORS to try that form with any compiler).
#if defined (__has_builtin)
 #if __has_builtin (__builtin_shufflevector) && __has_builtin (__builtin_convertvector)
  #define SCORVANE_HAS_VECTOR_BUILTINS 1
 #endif
#endif

#if (defined (__GNUC__) || defined (__clang__)) && defined (SCORVANE_HAS_VECTOR_BUILTINS) && ! defined (SCORVANE_PLAIN_VECTORS)
 #define SCORVANE_VECTOR_EXTENSIONS 1
#else
 #define SCORVANE_VECTOR_EXTENSIONS 0
#endif

namespace scorvane::simd
{
#if SCORVANE_VECTOR_EXTENSIONS
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = int __attribute__ ((vector_size (16)));
using Double2 = double __attribute__ ((vector_size (16)));

inline Int4 bitsOf (Float4 v) noexcept { return (Int4) v; }
inline Float4 fromBits (Int4 v) noexcept { return (Float4) v; }

// Lanes truncated towards zero, and back.
inline Int4 truncateToInt (Float4 v) noexcept { return __builtin_convertvector (v, Int4); }
inline Float4 toFloat (Int4 v) noexcept { return __builtin_convertvector (v, Float4); }

// Lanes picked from a (indices 0..3) and b (4..7).
template <int i0, int i1, int i2, int i3>
inline Float4 shuffle (Float4 a, Float4 b) noexcept
{
    return __builtin_shufflevector (a, b, i0, i1, i2, i3);
}

// { values[i], values[i + 1], values[j], values[j + 1] }, as two 8-byte reads.
inline Float4 pairsAt (const float* values, unsigned i, unsigned j) noexcept
{
    double left, right;
    std::memcpy (&left, values + i, sizeof left);
    std::memcpy (&right, values + j, sizeof right);
    return (Float4) Double2 { left, right };
}

// { first[0], first[1], second[0], second[1] }, as two 8-byte reads.
inline Float4 pairsFrom (const float* first, const float* second) noexcept
{
    double left, right;
    std::memcpy (&left, first, sizeof left);
    std::memcpy (&right, second, sizeof right);
    return (Float4) Double2 { left, right };
}

// Lanes 0 and 1 to first[0] and first[1], lanes 2 and 3 to second[0] and second[1].
inline void storePairs (float* first, float* second, Float4 v) noexcept
{
    const Double2 pairs = (Double2) v;
    const double left = pairs[0], right = pairs[1];
    std::memcpy (first, &left, sizeof left);
    std::memcpy (second, &right, sizeof right);
}
#else
template <typename T, int N>
struct Lanes
{
    T v[N];

    T& operator[] (int i) noexcept { return v[i]; }
    T operator[] (int i) const noexcept { return v[i]; }
};

using Float4 = Lanes<float, 4>;
using Int4 = Lanes<int, 4>;
using Double2 = Lanes<double, 2>;

template <typename T, int N, typename Op>
inline Lanes<T, N> eachLane (Lanes<T, N> a, Lanes<T, N> b, Op op) noexcept
{
    Lanes<T, N> r;
    for (int i = 0; i < N; ++i)
        r.v[i] = op (a.v[i], b.v[i]);
    return r;
}

template <typename T, int N>
inline Lanes<T, N> broadcastLanes (T x) noexcept
{
    Lanes<T, N> r;
    for (int i = 0; i < N; ++i)
        r.v[i] = x;
    return r;
}

 #define SCORVANE_LANE_OPERATOR(op)                                                                                      \
    template <typename T, int N> inline Lanes<T, N> operator op (Lanes<T, N> a, Lanes<T, N> b) noexcept                \
    { return eachLane (a, b, [] (T x, T y) { return x op y; }); }                                                      \
    template <typename T, int N> inline Lanes<T, N> operator op (Lanes<T, N> a, T b) noexcept                          \
    { return a op broadcastLanes<T, N> (b); }                                                                          \
    template <typename T, int N> inline Lanes<T, N> operator op (T a, Lanes<T, N> b) noexcept                          \
    { return broadcastLanes<T, N> (a) op b; }                                                                          \
    template <typename T, int N> inline Lanes<T, N>& operator op##= (Lanes<T, N>& a, Lanes<T, N> b) noexcept           \
    { return a = a op b; }

SCORVANE_LANE_OPERATOR (+)
SCORVANE_LANE_OPERATOR (-)
SCORVANE_LANE_OPERATOR (*)
SCORVANE_LANE_OPERATOR (/)
SCORVANE_LANE_OPERATOR (&)
SCORVANE_LANE_OPERATOR (|)
 #undef SCORVANE_LANE_OPERATOR

inline Int4 operator~ (Int4 a) noexcept
{
    return eachLane (a, a, [] (int x, int) { return ~x; });
}

 #define SCORVANE_LANE_COMPARISON(op)                                                                                    \
    template <typename T> inline Int4 operator op (Lanes<T, 4> a, Lanes<T, 4> b) noexcept                              \
    { Int4 r; for (int i = 0; i < 4; ++i) r.v[i] = a.v[i] op b.v[i] ? -1 : 0; return r; }                               \
    template <typename T> inline Int4 operator op (Lanes<T, 4> a, T b) noexcept { return a op broadcastLanes<T, 4> (b); } \
    template <typename T> inline Int4 operator op (T a, Lanes<T, 4> b) noexcept { return broadcastLanes<T, 4> (a) op b; }

SCORVANE_LANE_COMPARISON (<)
SCORVANE_LANE_COMPARISON (<=)
SCORVANE_LANE_COMPARISON (>)
SCORVANE_LANE_COMPARISON (>=)
SCORVANE_LANE_COMPARISON (==)
SCORVANE_LANE_COMPARISON (!=)
 #undef SCORVANE_LANE_COMPARISON

inline Int4 bitsOf (Float4 v) noexcept
{
    Int4 r;
    std::memcpy (&r, &v, sizeof r);
    return r;
}

inline Float4 fromBits (Int4 v) noexcept
{
    Float4 r;
    std::memcpy (&r, &v, sizeof r);
    return r;
}

inline Int4 truncateToInt (Float4 v) noexcept
{
    Int4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = (int) v.v[i];
    return r;
}

inline Float4 toFloat (Int4 v) noexcept
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = (float) v.v[i];
    return r;
}

template <int i0, int i1, int i2, int i3>
inline Float4 shuffle (Float4 a, Float4 b) noexcept
{
    const auto pick = [&] (int i) { return i < 4 ? a.v[i] : b.v[i - 4]; };
    return Float4 { { pick (i0), pick (i1), pick (i2), pick (i3) } };
}

inline Float4 pairsAt (const float* values, unsigned i, unsigned j) noexcept
{
    return Float4 { { values[i], values[i + 1], values[j], values[j + 1] } };
}

inline Float4 pairsFrom (const float* first, const float* second) noexcept
{
    return Float4 { { first[0], first[1], second[0], second[1] } };
}

inline void storePairs (float* first, float* second, Float4 v) noexcept
{
    first[0] = v.v[0];
    first[1] = v.v[1];
    second[0] = v.v[2];
    second[1] = v.v[3];
}
#endif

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
    return fromBits ((mask & bitsOf (a)) | (~mask & bitsOf (b)));
}

// A recursion's state takes its next value: in every lane, or with masked set only in the lanes
// of active, the others keeping theirs (a pipeline filling or draining).
template <bool masked>
[[gnu::always_inline]] inline void advanceState (Float4& state, Float4 next, Int4 active) noexcept
{
    if constexpr (masked)
        state = select (active, next, state);
    else
        state = next;
}

inline Float4 abs (Float4 v) noexcept
{
    return fromBits (bitsOf (v) & 0x7fffffff);
}

// a > b ? a : b per lane, b where either is NaN (what SSE's maxps does).
inline Float4 greaterOf (Float4 a, Float4 b) noexcept
{
#if SCORVANE_VECTOR_EXTENSIONS && defined (__SSE2__)
    return _mm_max_ps (a, b);
#else
    return select (a > b, a, b);
#endif
}

// a < b ? a : b per lane, b where either is NaN (what SSE's minps does).
inline Float4 lesserOf (Float4 a, Float4 b) noexcept
{
#if SCORVANE_VECTOR_EXTENSIONS && defined (__SSE2__)
    return _mm_min_ps (a, b);
#else
    return select (a < b, a, b);
#endif
}

// { previous[3], current[0], current[1], current[2] }: each lane's predecessor in a stream.
inline Float4 predecessors (Float4 previous, Float4 current) noexcept
{
#if SCORVANE_VECTOR_EXTENSIONS && defined (__SSE2__)
    const __m128 edge = _mm_shuffle_ps (previous, current, _MM_SHUFFLE (0, 0, 3, 3));
    return _mm_shuffle_ps (edge, current, _MM_SHUFFLE (2, 1, 2, 0));
#else
    return shuffle<3, 4, 5, 6> (previous, current);
#endif
}

// For masks whose lanes are all ones or all zeros, as comparisons give them.
inline bool anyLane (Int4 mask) noexcept
{
#if SCORVANE_VECTOR_EXTENSIONS && defined (__SSE2__)
    return _mm_movemask_ps ((__m128) mask) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

inline bool allLanes (Int4 mask) noexcept
{
#if SCORVANE_VECTOR_EXTENSIONS && defined (__SSE2__)
    return _mm_movemask_ps ((__m128) mask) == 0xf;
#else
    return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
#endif
}
} // namespace scorvane::simd
