#include "engine/curves/HardClipCurves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace scorvane::algorithms::hardclip
{
namespace
{
    constexpr float thermalVoltage = 0.0453f;
    constexpr int newtonSteps = 8;

    // Keeps sinh and cosh finite in single precision; the comparisons let a NaN through.
    float clampExponent (float u)
    {
        if (u > 40.0f)
            return 40.0f;

        if (u < -40.0f)
            return -40.0f;

        return u;
    }

    bool sameBits (float a, float b)
    {
        std::uint32_t bitsA, bitsB;
        std::memcpy (&bitsA, &a, sizeof bitsA);
        std::memcpy (&bitsB, &b, sizeof bitsB);
        return bitsA == bitsB;
    }
} // namespace

float diodeSolve (float x, float Is)
{
    // Start from the smaller of the two asymptotes: y = x for small inputs, the diode's
    // logarithmic branch for large ones.
    const float a = std::fabs (x);
    const float start = std::min (a, thermalVoltage * std::asinh (a / Is));
    float y = x >= 0.0f ? start : -start;

    const float c = Is / thermalVoltage;

    float before = y;

    for (int step = 0; step < newtonSteps; ++step)
    {
        const float u = clampExponent (y / thermalVoltage);
        const float f = (Is * std::sinh (u) + y) - x;
        const float slope = c * std::cosh (u) + 1.0f;
        const float next = y - f / slope;

        // A step depends on y alone, so once y keeps its bits every further step would give
        // them again: stopping here changes nothing and spares the remaining sinh and cosh calls.
        if (sameBits (next, y))
            break;

        // Often the last bit flips back and forth instead: once a step gives the value of two
        // steps before, the steps alternate between two values, and the last of the fixed number
        // is known without taking them.
        if (step > 0 && sameBits (next, before))
            return (newtonSteps - 1 - step) % 2 == 0 ? next : y;

        before = y;
        y = next;
    }

    return y;
}

float diodeGe (float x)
{
    return diodeSolve (x, 0.001f) * 2.451f;
}

float diodeSi (float x)
{
    return diodeSolve (x, 1.1e-5f) * 1.551f;
}

float led (float x)
{
    return diodeSolve (x, 1e-6f) * 1.303f;
}
} // namespace scorvane::algorithms::hardclip
