#pragma once

// Linear-interpolation reads of the curve tables, shared by the tube and transformer curves.

#include <cmath>

namespace scorvane::curvelookup
{
// Position scales of the 200-entry tables, the single-precision values of 142.143 and 281.471
// widened: the first-stage tables span magnitudes 0 .. 1.4 (199 / 142.143), the output tables
// 0 .. 0.707 (199 / 281.471).
constexpr double firstStageScale = static_cast<double> (142.143f);
constexpr double outputStageScale = static_cast<double> (281.471f);

// Reads a 200-entry magnitude table at a position >= 0, in double precision.
// Both ends are decided in floating point before any conversion to int: a position beyond the
// int range (a huge input, or infinity) may not be converted at all, that would be undefined
// behaviour. Anything at or beyond the last entry reads as the last entry; a position that is
// not a number reads as the first entry.
inline double readMagnitudeTable (const float (&table)[200], double position) noexcept
{
    constexpr int last = 199;

    if (! (position >= 0.0))
        return static_cast<double> (table[0]);

    if (position >= static_cast<double> (last))
        return static_cast<double> (table[last]);

    const int i = static_cast<int> (position);
    const double f = position - static_cast<double> (i);
    return static_cast<double> (table[i + 1]) * f + (1.0 - f) * static_cast<double> (table[i]);
}

// Reads a 4097-entry curve table over [-12, 12] at x, in single precision. Outside the range
// the curve holds its end values. A NaN input reads nothing and is passed on.
inline float readCurveTable (const float (&table)[4097], float x) noexcept
{
    constexpr int last = 4096;

    if (x <= -12.0f)
        return table[0];

    if (x >= 12.0f)
        return table[last];

    if (std::isnan (x))
        return x;

    const float position = (x + 12.0f) * 170.666672f; // 4096 / 24 in single precision

    // The largest float below 12 rounds onto the last entry exactly.
    if (position >= static_cast<float> (last))
        return table[last];

    const int i = static_cast<int> (position);
    const float f = position - static_cast<float> (i);
    return table[i] + (table[i + 1] - table[i]) * f;
}
} // namespace scorvane::curvelookup
