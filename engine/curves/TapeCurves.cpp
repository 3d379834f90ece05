#include "engine/curves/TapeCurves.h"

#include <cmath>

namespace scorvane::algorithms::tape
{
namespace
{
    // Below this |3x| the Langevin function is u/3 to well within single precision.
    constexpr float linearLimit = 0.0001f;

    // Between linearLimit and this |3x| the two reciprocals of coth(u) - 1/u are nearly equal
    // and their difference keeps only a few correct bits (at |u| = 0.0003 none at all), so quiet
    // material would come out as coarse noise. The Taylor series of the same function is exact
    // to single precision there.
    constexpr float seriesLimit = 0.1f;

    float langevinSeries (float u)
    {
        const float u2 = u * u;
        // u/3 - u^3/45 + 2u^5/945; the next term, u^7/4725, is below 1e-9 of the result here.
        return u * (1.0f / 3.0f + u2 * (-1.0f / 45.0f + u2 * (2.0f / 945.0f)));
    }
} // namespace

float magnetic (float x)
{
    const float u = 3.0f * x;
    const float magnitude = std::fabs (u);

    if (magnitude < linearLimit)
        return u * 0.33333334f;

    if (magnitude < seriesLimit)
        return langevinSeries (u);

    return 1.0f / std::tanh (u) - 1.0f / u;
}

float studio (float x)
{
    return std::asinh (x);
}
} // namespace scorvane::algorithms::tape
