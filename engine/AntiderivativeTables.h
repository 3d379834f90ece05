#pragma once

#include "engine/curves/CurveFamilies.h"

#include <array>
#include <cstddef>

namespace scorvane
{
// One transfer curve over [-12, 12] for first-order anti-aliased shaping: the curve at 8193
// points spaced 24/8192 apart, and the exact antiderivative of the curve's straight-line
// interpolation between them. Point k belongs to x = (k - 4096) * step; the antiderivative
// counts from x = 0, so that quiet signals read values as small as themselves.
struct AntiderivativeTable
{
    static constexpr int numPoints = 8193;
    static constexpr int zeroPoint = 4096;
    static constexpr int lastInterval = numPoints - 2;
    static constexpr float range = 12.0f;
    static constexpr float step = 0.0029296875f; // 24 / 8192, exact in binary

    // values[2k] is the antiderivative at point k, values[2k + 1] the curve there: one 16-byte
    // read gives an interval's antiderivative and both of its curve values.
    alignas (16) std::array<float, 2 * numPoints> values {};
    float curveAtMinus12 = 0.0f;
    float curveAtPlus12 = 0.0f;

    float antiderivativeAt (int point) const noexcept { return values[(std::size_t) (2 * point)]; }
    float curveAt (int point) const noexcept { return values[(std::size_t) (2 * point + 1)]; }

    // Samples the curve and sums the intervals' exact integrals (trapezoids) outwards from 0 in
    // double precision.
    void integrate (algorithms::CurveFunction curve) noexcept;
};

// The finished table of a family's curve at a type index (clamped like the family tables).
// All 21 tables are integrated together at the first call and shared, read-only, by every
// module of the program; later calls only look one up. The first call takes a few
// milliseconds, so it belongs on a thread that may block (see warmUpAntiderivativeTables).
const AntiderivativeTable& antiderivativeTableFor (int family, int variant) noexcept;

// Integrates all tables now unless that has happened; call it where blocking is harmless
// (preparation) so that no audio block ever pays for it.
void warmUpAntiderivativeTables() noexcept;

// All zeros: what a module holds before its first preparation.
const AntiderivativeTable& emptyAntiderivativeTable() noexcept;
} // namespace scorvane
