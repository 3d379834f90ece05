#include "engine/curves/FoldbackCurves.h"

#include <cmath>

namespace scorvane::algorithms::foldback
{
float triangle (float x)
{
    // Truncated remainder (sign of x), moved into [0, 4).
    float r = x - 4.0f * std::trunc (x / 4.0f);

    if (r < 0.0f)
        r = r + 4.0f;

    if (r < 1.0f)
        return r;

    if (r < 3.0f)
        return 2.0f - r;

    return r - 4.0f;
}

float sine (float x)
{
    return std::sin (1.5f * x);
}

namespace
{
    struct FolderCell
    {
        float threshold;
        float a;
        float b;
        float gain;
    };

    // Added in this order, not in threshold order: the sum is rounded step by step, so the
    // order is part of the curve.
    constexpr FolderCell westCoastCells[] = {
        { 0.6f, 0.8333f, -0.5f, -12.0f },
        { 2.994f, 0.3768f, -1.1281f, -27.777f },
        { 5.46f, 0.2829f, -1.5446f, -21.428f },
        { 1.8f, 0.5743f, -1.0338f, 17.647f },
        { 4.08f, 0.2673f, -1.0907f, 36.363f },
    };
} // namespace

float westCoast (float x)
{
    const float v = 3.0f * x;
    const float s = v < 0.0f ? -1.0f : 1.0f;
    const float m = std::fabs (v);
    float d = 5.0f * v;

    for (const auto& cell : westCoastCells)
        if (m > cell.threshold)
            d = d + cell.gain * (cell.a * v + cell.b * s);

    return d * 0.29481f;
}
} // namespace scorvane::algorithms::foldback
