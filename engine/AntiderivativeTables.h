#pragma once

#include "engine/curves/CurveFamilies.h"

#include <array>

namespace scorvane
{
// The antiderivative of one transfer curve over [-12, 12], for first-order anti-aliased
// shaping. Entry k belongs to x = -12 + k * 24/8192; entry 0 is 0.
struct AntiderivativeTable
{
    static constexpr int numPoints = 8193;
    static constexpr float range = 12.0f;
    static constexpr float step = 0.0029296875f; // 24 / 8192, exact in binary

    std::array<float, numPoints> values {};
    float curveAtMinus12 = 0.0f;
    float curveAtPlus12 = 0.0f;

    // The curve at +0 and -0: silence and a drive of 0 ask for these on every sample, and
    // several curves are costly to evaluate.
    float curveAtPositiveZero = 0.0f;
    float curveAtNegativeZero = 0.0f;

    // Fills the table as the midpoint-rule integral of the curve from -12, summed in double.
    void integrate (algorithms::CurveFunction curve) noexcept;
};

// The finished table of a family's curve at a type index (clamped like the family tables).
// All 21 tables are integrated together at the first call and shared, read-only, by every
// module of the program; later calls only look one up. The first call takes tens of
// milliseconds, so it belongs on a thread that may block (see warmUpAntiderivativeTables).
const AntiderivativeTable& antiderivativeTableFor (int family, int variant) noexcept;

// Integrates all tables now unless that has happened; call it where blocking is harmless
// (preparation) so that no audio block ever pays for it.
void warmUpAntiderivativeTables() noexcept;

// All zeros: what a module holds before its first preparation.
const AntiderivativeTable& emptyAntiderivativeTable() noexcept;
} // namespace scorvane
