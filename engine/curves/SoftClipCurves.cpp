/*
 * Soft-clip curves: cubic and sine are clamped to ±1 outside [-1, 1], while tanh needs no clamp.
 */
#include "engine/curves/SoftClipCurves.h"

#include <cmath>

namespace scorvane::algorithms::softclip
{
float cubic (float x)
{
    if (x >= 1.0f)
        return 1.0f;

    if (x <= -1.0f)
        return -1.0f;

    // At x = 1 this gives 1.5 - 0.5 = 1 with slope 1.5 - 1.5 = 0, so the polynomial meets the
    // clamp smoothly.
    return 1.5f * x + ((-0.5f * x) * x) * x;
}

float sine (float x)
{
    if (x >= 1.0f)
        return 1.0f;

    if (x <= -1.0f)
        return -1.0f;

    constexpr float halfPi = 1.57079637f;
    return std::sin (x * halfPi);
}

float tanhSC (float x)
{
    return std::tanh (x);
}
} // namespace scorvane::algorithms::softclip
