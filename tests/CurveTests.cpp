/*
 * Tests the eleven formula-based curves (tape, soft clip, diode hard clip and foldback) against
 * stated values and on oddness, finiteness for large inputs and not-a-number propagation.
 * langevinReference supplies a double-precision reference, free of cancellation, against which the
 * tape curve's relative error is measured over a wide sweep. The diode solver that the hard-clip
 * curves use is tested on its own: zero at zero, odd symmetry, the residual of its equation, and
 * bit-for-bit agreement with a fixed eight-step Newton iteration written out in the test. The
 * foldback tests pin west coast's first peak and its unbounded growth.
 */
#include "engine/curves/FoldbackCurves.h"
#include "engine/curves/HardClipCurves.h"
#include "engine/curves/SoftClipCurves.h"
#include "engine/curves/TapeCurves.h"

#include "support/CurveCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
namespace alg = scorvane::algorithms;
using scorvane::testing::Curve;
using scorvane::testing::CurveCase;
using scorvane::testing::NamedCurve;
using scorvane::testing::expectCases;


// The eleven formula curves.
const std::vector<NamedCurve>& analyticCurves()
{
    // Built once on first use; the not-a-number and finiteness tests walk every entry.
    static const std::vector<NamedCurve> curves {
        { "magnetic", alg::tape::magnetic },   { "studio", alg::tape::studio },
        { "cubic", alg::softclip::cubic },     { "softclip sine", alg::softclip::sine },
        { "tanhSC", alg::softclip::tanhSC },   { "diodeGe", alg::hardclip::diodeGe },
        { "diodeSi", alg::hardclip::diodeSi }, { "led", alg::hardclip::led },
        { "triangle", alg::foldback::triangle }, { "foldback sine", alg::foldback::sine },
        { "westCoast", alg::foldback::westCoast },
    };
    return curves;
}


// The Langevin function coth(u) - 1/u of u = 3x in double precision, by its series where the
// formula itself would cancel.
double langevinReference (double x)
{
    // Below |u| = 0.01 the series u/3 - u³/45 + 2u⁵/945 - u⁷/4725 replaces coth(u) - 1/u, whose
    // two terms are then nearly equal; it also returns 0 at u = 0 without dividing.
    const double u = 3.0 * x;
    if (std::fabs (u) < 0.01)
    {
        const double u2 = u * u;
        return u * (1.0 / 3.0 + u2 * (-1.0 / 45.0 + u2 * (2.0 / 945.0 + u2 * (-1.0 / 4725.0))));
    }
    return 1.0 / std::tanh (u) - 1.0 / u;
}
} // namespace

TEST (TapeCurves, StatedValues)
{
    // For tiny x the curve is close to x itself, hence 0.00003 with a tolerance of 5e-12.
    expectCases ({
        { "magnetic", alg::tape::magnetic, 1.0f, 0.67164, 5e-6 },
        { "magnetic", alg::tape::magnetic, 12.0f, 0.97222, 5e-6 },
        { "magnetic", alg::tape::magnetic, -1.0f, -0.67164, 5e-6 },
        { "magnetic", alg::tape::magnetic, 0.00003f, 0.00003, 5e-12 },
        { "studio", alg::tape::studio, 1.0f, 0.88137, 5e-6 },
        { "studio", alg::tape::studio, -3.0f, -1.81845, 5e-6 },
    });
}

TEST (TapeCurves, MagneticIsExactlyLinearBelowTheSwitchPoint)
{
    // Below |3x| = 0.0001 the curve is 3x * 0.33333334, bit for bit.
    for (const float x : { 0.00003f, -0.00003f, 1e-6f, 3.3e-5f, 1e-30f })
        EXPECT_EQ (alg::tape::magnetic (x), (3.0f * x) * 0.33333334f) << x;
}

TEST (TapeCurves, MagneticKeepsItsDigitsForQuietMaterial)
{
    // Just above the switch point the two reciprocals of coth(u) - 1/u are almost equal; their
    // difference in single precision would keep no correct digit at |3x| = 0.0003.
    double worst = 0.0;
    float worstAt = 0.0f;
    // x grows by a factor of 1.0005 from 1e-6 to 12, about 32,600 magnitudes, each tried with both
    // signs.
    for (double x = 1e-6; x <= 12.0; x *= 1.0005)
    {
        for (const float input : { static_cast<float> (x), -static_cast<float> (x) })
        {
            const double reference = langevinReference (static_cast<double> (input));
            // The error is relative, so quiet inputs count as much as loud ones.
            const double error = std::fabs (static_cast<double> (alg::tape::magnetic (input)) - reference) / std::fabs (reference);
            if (error > worst)
            {
                worst = error;
                worstAt = input;
            }
        }
    }
    EXPECT_LT (worst, 1e-4) << "at x = " << worstAt;
}

TEST (SoftClipCurves, StatedValues)
{
    // cubic at 0.5 gives 1.5·0.5 - 0.5·0.5³ = 0.6875 and holds ±1 from ±1 outward; softclip sine
    // at 0.5 gives sin(π/4) = 0.70711; tanh(1) = 0.76159.
    expectCases ({
        { "cubic", alg::softclip::cubic, 0.5f, 0.6875, 0.0 },
        { "cubic", alg::softclip::cubic, -0.5f, -0.6875, 0.0 },
        { "cubic", alg::softclip::cubic, 1.0f, 1.0, 0.0 },
        { "cubic", alg::softclip::cubic, 3.0f, 1.0, 0.0 },
        { "cubic", alg::softclip::cubic, -1.0f, -1.0, 0.0 },
        { "cubic", alg::softclip::cubic, -3.0f, -1.0, 0.0 },
        { "sine", alg::softclip::sine, 0.5f, 0.70711, 5e-6 },
        { "sine", alg::softclip::sine, 1.0f, 1.0, 0.0 },
        { "sine", alg::softclip::sine, 7.0f, 1.0, 0.0 },
        { "sine", alg::softclip::sine, -7.0f, -1.0, 0.0 },
        { "tanhSC", alg::softclip::tanhSC, 1.0f, 0.76159, 5e-6 },
        { "tanhSC", alg::softclip::tanhSC, -12.0f, -1.0, 1e-7 },
    });
}

TEST (HardClipCurves, StatedValues)
{
    // The three diodes agree at 1.0 to within 5e-4 but separate at 12.
    expectCases ({
        { "diodeGe", alg::hardclip::diodeGe, 1.0f, 0.800, 5e-4 },
        { "diodeSi", alg::hardclip::diodeSi, 1.0f, 0.800, 5e-4 },
        { "led", alg::hardclip::led, 1.0f, 0.800, 5e-4 },
        { "diodeGe", alg::hardclip::diodeGe, 0.001f, 0.0023981, 5e-8 },
        { "diodeGe", alg::hardclip::diodeGe, 12.0f, 1.1155, 5e-5 },
        { "diodeSi", alg::hardclip::diodeSi, 12.0f, 1.0215, 5e-5 },
        { "led", alg::hardclip::led, 12.0f, 0.99916, 5e-6 },
    });
}

TEST (HardClipCurves, SmallInputSlopes)
{
    // Output over input at 0.001 approximates the slope at the origin.
    const struct
    {
        const char* name;
        Curve curve;
        double slope;
    } cases[] = {
        { "diodeGe", alg::hardclip::diodeGe, 2.398 },
        { "diodeSi", alg::hardclip::diodeSi, 1.551 },
        { "led", alg::hardclip::led, 1.303 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (static_cast<double> (c.curve (0.001f)) / 0.001, c.slope, 5e-4) << c.name;
}

TEST (HardClipCurves, SolverIsOddAndZeroAtZero)
{
    for (const float saturationCurrent : { 0.001f, 1.1e-5f, 1e-6f })
    {
        // Each of the three saturation currents must give exactly 0 at zero.
        EXPECT_EQ (alg::hardclip::diodeSolve (0.0f, saturationCurrent), 0.0f);
        for (const float x : { 1e-6f, 0.01f, 0.3f, 1.0f, 2.5f, 12.0f, 1000.0f })
            EXPECT_EQ (alg::hardclip::diodeSolve (-x, saturationCurrent), -alg::hardclip::diodeSolve (x, saturationCurrent))
                << "Is " << saturationCurrent << " x " << x;
    }
}

TEST (HardClipCurves, SolverSatisfiesTheDiodeEquation)
{
    // x = y + Is sinh(y / Vt), checked in double precision on the single-precision answer.
    for (const float saturationCurrent : { 0.001f, 1.1e-5f, 1e-6f })
        for (const float x : { 0.001f, 0.1f, 0.5f, 1.0f, 4.0f, 12.0f })
        {
            const double y = alg::hardclip::diodeSolve (x, saturationCurrent);
            // 0.0453 is the same thermal voltage that allSteps below uses.
            const double implied = y + static_cast<double> (saturationCurrent) * std::sinh (y / static_cast<double> (0.0453f));
            // A relative tolerance of 1e-4 plus 1e-6 absolute, so the smallest input is not held
            // to an impossible bound.
            EXPECT_NEAR (implied, static_cast<double> (x), 1e-4 * static_cast<double> (x) + 1e-6) << "Is " << saturationCurrent << " x " << x;
        }
}

TEST (HardClipCurves, SolverGivesTheBitsOfAllItsNewtonSteps)
{
    // The solver skips steps that cannot change its result (a settled or an alternating
    // estimate); every answer must still be, bit for bit, that of all eight steps taken.
    const auto allSteps = [] (float x, float Is)
    {
        // Newton's method on Is·sinh(y/Vt) + y - x = 0, starting from the smaller of |x| and
        // Vt·asinh(|x|/Is), given the sign of x.
        constexpr float thermalVoltage = 0.0453f;
        const float a = std::fabs (x);
        const float start = std::min (a, thermalVoltage * std::asinh (a / Is));
        float y = x >= 0.0f ? start : -start;
        const float c = Is / thermalVoltage;

        for (int step = 0; step < 8; ++step)
        {
            // Clamping u to ±40 keeps sinh and cosh finite in float; cosh(40) is about 1.2e17.
            const float u = std::clamp (y / thermalVoltage, -40.0f, 40.0f);
            // The derivative of the residual is (Is/Vt)·cosh(u) + 1, with c = Is/Vt precomputed.
            y = y - ((Is * std::sinh (u) + y) - x) / (c * std::cosh (u) + 1.0f);
        }

        return y;
    };

    // Comparing bits tells +0 from -0, which == would treat as equal.
    const auto bitsOf = [] (float v)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        return bits;
    };

    for (const float saturationCurrent : { 0.001f, 1.1e-5f, 1e-6f })
    {
        int mismatches = 0;
        // 120,001 inputs from -15 to 15 in steps of 2.5e-4, per saturation current.
        for (int i = -60000; i <= 60000; ++i)
        {
            const float x = (float) i * 2.5e-4f;
            if (bitsOf (alg::hardclip::diodeSolve (x, saturationCurrent)) != bitsOf (allSteps (x, saturationCurrent)))
                ++mismatches;
        }
        // Inputs far beyond the sweep, where the clamp on u is active.
        for (const float x : { 20.0f, 100.0f, 1e6f, -1e6f })
            if (bitsOf (alg::hardclip::diodeSolve (x, saturationCurrent)) != bitsOf (allSteps (x, saturationCurrent)))
                ++mismatches;

        EXPECT_EQ (mismatches, 0) << "Is " << saturationCurrent;
    }
}

TEST (FoldbackCurves, StatedValues)
{
    expectCases ({
        { "triangle", alg::foldback::triangle, 0.5f, 0.5, 0.0 },
        { "triangle", alg::foldback::triangle, 1.0f, 1.0, 0.0 },
        { "triangle", alg::foldback::triangle, 1.5f, 0.5, 0.0 },
        { "triangle", alg::foldback::triangle, 3.0f, -1.0, 0.0 },
        { "triangle", alg::foldback::triangle, -1.0f, -1.0, 0.0 },
        { "triangle", alg::foldback::triangle, -1.5f, -0.5, 0.0 },
        { "triangle", alg::foldback::triangle, 12.0f, 0.0, 0.0 },
        { "sine", alg::foldback::sine, 1.0f, 0.99749, 5e-6 },
        { "sine", alg::foldback::sine, 3.0f, -0.97753, 5e-6 },
        { "westCoast", alg::foldback::westCoast, 0.1f, 0.44221, 5e-6 },
        { "westCoast", alg::foldback::westCoast, 0.2f, 0.88443, 5e-6 },
        { "westCoast", alg::foldback::westCoast, 0.5f, -0.44204, 5e-6 },
        { "westCoast", alg::foldback::westCoast, 1.0f, 0.91328, 5e-6 },
        { "westCoast", alg::foldback::westCoast, 12.0f, -14.067, 5e-4 },
    });
}

TEST (FoldbackCurves, WestCoastShape)
{
    // The slope at the origin, about 4.4222.
    EXPECT_NEAR (static_cast<double> (alg::foldback::westCoast (0.001f)) / 0.001, 4.4222, 5e-5);

    // 3 * 0.2f is exactly the first threshold, which folds nothing: the strict test keeps the peak.
    EXPECT_EQ (alg::foldback::westCoast (0.2f), (5.0f * (3.0f * 0.2f)) * 0.29481f);
    // Inputs on either side of 0.2 give less, so 0.2 is a peak.
    EXPECT_LT (alg::foldback::westCoast (0.21f), alg::foldback::westCoast (0.2f));
    EXPECT_LT (alg::foldback::westCoast (0.19f), alg::foldback::westCoast (0.2f));

    // Grows without bound.
    EXPECT_GT (std::fabs (alg::foldback::westCoast (100.0f)), 100.0f);
    EXPECT_GT (std::fabs (alg::foldback::westCoast (1000.0f)), std::fabs (alg::foldback::westCoast (100.0f)));
}

TEST (AnalyticCurves, StatedOddCurvesAreOdd)
{
    const NamedCurve odd[] = {
        { "magnetic", alg::tape::magnetic }, { "diodeGe", alg::hardclip::diodeGe },
        { "diodeSi", alg::hardclip::diodeSi }, { "led", alg::hardclip::led },
        { "westCoast", alg::foldback::westCoast },
    };
    // x grows by a factor of 1.37 from 1e-5 to below 40, and oddness must hold bit for bit.
    for (const auto& c : odd)
        for (float x = 1e-5f; x < 40.0f; x *= 1.37f)
            EXPECT_EQ (c.curve (-x), -c.curve (x)) << c.name << " at " << x;
}

TEST (AnalyticCurves, NotANumberGivesNotANumber)
{
    for (const auto& c : analyticCurves())
    {
        // Both signs of not-a-number must come back as not-a-number, unlike the table curves,
        // which return 0.
        EXPECT_TRUE (std::isnan (c.curve (std::numeric_limits<float>::quiet_NaN()))) << c.name;
        EXPECT_TRUE (std::isnan (c.curve (-std::numeric_limits<float>::quiet_NaN()))) << c.name;
    }
    // The solver passes not-a-number through as well.
    EXPECT_TRUE (std::isnan (alg::hardclip::diodeSolve (std::numeric_limits<float>::quiet_NaN(), 0.001f)));
}

TEST (AnalyticCurves, FiniteForEveryFiniteInputInTheTableRange)
{
    // The band module integrates each curve over [-12, 12] and may evaluate it far outside.
    for (const auto& c : analyticCurves())
        for (const float x : { -1e6f, -12.0f, -5.5f, -1e-3f, 0.0f, 1e-3f, 0.7f, 5.5f, 12.0f, 1e6f })
            EXPECT_TRUE (std::isfinite (c.curve (x))) << c.name << " at " << x;
}
