/*
 * Pins down the table-driven curves: the console gain constants, the two position scales, the
 * 200-point shaper tables and their interpolating reader, the warm, console and UK curves built on
 * those tables, and the 4097-point analog tube tables with their curves. Reference values are
 * written as literals and compared exactly or within a stated tolerance, mostly through
 * expectCases. The table-shape tests check signs, monotonic runs, slopes and extremes, so a
 * regenerated table that drifts fails. End behaviour is covered as well: saturation to a constant
 * value, table-end values for huge and infinite inputs, and not-a-number inputs, which the
 * two-stage curves turn into 0 while the analog curves pass them on.
 */
#include "engine/curves/ConsoleCurves.h"
#include "engine/curves/ConsoleGains.h"
#include "engine/curves/CurveLookup.h"
#include "engine/curves/CurveTables.h"
#include "engine/curves/TransformerCurves.h"
#include "engine/curves/TubeCurves.h"

#include "support/CurveCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
namespace alg = scorvane::algorithms;
namespace console = scorvane::consolecurves;
namespace luts = scorvane::shaperluts;
namespace luts2 = scorvane::shaperluts2;
namespace analog = scorvane::analogcurves::detail;
using scorvane::testing::Curve;
using scorvane::testing::CurveCase;
using scorvane::testing::NamedCurve;
using scorvane::testing::expectCases;

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
// The float just under 12, the top of the analog tables' [-12, 12] input range.
const float largestBelow12 = std::nextafter (12.0f, 0.0f);



// Used by the not-a-number test; it lists the seven curves that return 0 for such input.
const NamedCurve twoStageCurves[] = {
    { "warm", alg::tube::warm },     { "mode0", console::mode0 },         { "mode1", console::mode1 },
    { "mode2", console::mode2 },     { "mode3", console::mode3 },         { "uk73", alg::transformer::uk73 },
    { "uk4k", alg::transformer::uk4k },
};

// The three tube curves read from the 4097-point tables; they pass not-a-number through instead of
// returning 0.
const NamedCurve analogCurves[] = {
    { "analog25", alg::tube::analog25 }, { "analog60", alg::tube::analog60 }, { "analog100", alg::tube::analog100 },
};

using Table200 = const float (&)[200];
using Table4097 = const float (&)[4097];

double slopeAt0 (Table200 table, double scale) { return static_cast<double> (table[1]) * scale; }
// The last step of the table, 198 to 199, in the same units as slopeAt0.
double slopeAtEnd (Table200 table, double scale) { return static_cast<double> (table[199] - table[198]) * scale; }

// Entries per unit of input; 199 / 142.143 ≈ 1.4 means the first-stage tables span inputs 0 to
// 1.4, and 199 / 281.471 ≈ 0.707 for the output stage.
constexpr double firstScale = scorvane::curvelookup::firstStageScale;
constexpr double outputScale = scorvane::curvelookup::outputStageScale;
} // namespace

// ---- the gain constants and position scales ---------------------------------------------------

TEST (CurveConstants, GainsAreTenToTheDecibelsOverTwenty)
{
    // Compile-time constants: nothing to initialise, so no two threads can race on first use.
    static_assert (scorvane::consolegain::gDoff > 0.0 && scorvane::consolecurves::c3 > 0.0);

    // Each gain is checked twice: bit for bit against the stated literal, and to within a few ulps
    // against 10^(dB/20), e.g. -10 dB gives 10^-0.5 = 0.316227766.
    const struct
    {
        const char* name;
        double value;
        double decibels;
        double stated;
    } gains[] = {
        { "gDoff", scorvane::consolegain::gDoff, -10.0, 0.31622776601683794 },
        { "OC", scorvane::consolegain::OC, 46.5, 211.34890398366477 },
        { "S", console::S, 10.0, 3.1622776601683795 },
        { "c0", console::c0, 51.5, 375.8374042884443 },
        { "c1", console::c1, 58.0, 794.3282347242813 },
        { "c2", console::c2, 54.5, 530.8844442309885 },
        { "c3", console::c3, 56.0, 630.957344480193 },
    };
    for (const auto& gain : gains)
    {
        // Exact equality, so a constant recomputed with different rounding fails here even if it
        // passes the formula check.
        EXPECT_EQ (gain.value, gain.stated) << gain.name;
        EXPECT_DOUBLE_EQ (gain.value, std::pow (10.0, gain.decibels / 20.0)) << gain.name;
    }
}

TEST (CurveConstants, PositionScalesAreTheSinglePrecisionValues)
{
    // Both scales are doubles holding float-representable values, so exact comparison is
    // meaningful.
    EXPECT_EQ (firstScale, 142.14300537109375);
    EXPECT_EQ (outputScale, 281.47100830078125);
    EXPECT_NEAR (199.0 / firstScale, 1.4, 5e-6);
    EXPECT_NEAR (199.0 / outputScale, 0.707, 5e-6);
}

// ---- the 200-point tables ------------------------------------------------------------------

TEST (ShaperTables, TellingRowsAndFirstEntries)
{
    const struct
    {
        const char* name;
        Table200 table;
        // Sampled at the start, quarter, middle, the 142 used for kPre2's slope, and the last
        // entry.
        float rows[5]; // entries 1, 50, 100, 142, 199
    } tables[] = {
        { "kLUT_A", luts::kLUT_A, { 9.60174366e-05f, 0.00473003602f, 0.00921048597f, 0.0127875339f, 0.0173792802f } },
        { "kPre1_pos", luts::kPre1_pos, { -0.0010161543f, -0.0510698073f, -0.102634713f, -0.146277413f, -0.205873519f } },
        { "kPre1_neg", luts::kPre1_neg, { 0.00101581798f, 0.0502348319f, 0.0993292257f, 0.139686123f, 0.193174049f } },
        { "kPre2", luts::kPre2, { 0.00510026561f, 0.246085912f, 0.468357325f, 0.638196886f, 0.833320618f } },
        { "kPre3", luts::kPre3, { 0.00365264737f, 0.21455957f, 0.428433746f, 0.607270002f, 0.848785102f } },
        { "kM2", luts2::kM2, { 0.0221616179f, 0.162384614f, 0.168749556f, 0.170024469f, 0.171552971f } },
        { "kPOST_pos", luts2::kPOST_pos, { -9.60174366e-05f, -0.00473003602f, -0.00921048597f, -0.0127875339f, -0.0173792802f } },
    };
    // The positions of rows[0..4], in the same order.
    const int rowIndex[] = { 1, 50, 100, 142, 199 };

    for (const auto& t : tables)
    {
        // std::size on a reference-to-array gives the declared length, so this catches a resized
        // table.
        EXPECT_EQ (std::size (t.table), 200u) << t.name;
        EXPECT_EQ (t.table[0], 0.0f) << t.name;
        // EXPECT_EQ accepts -0.0f as equal to 0.0f; signbit rules the negative zero out.
        EXPECT_FALSE (std::signbit (t.table[0])) << t.name;
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (t.table[rowIndex[k]], t.rows[k]) << t.name << "[" << rowIndex[k] << "]";
    }
}

TEST (ShaperTables, PostTableIsTheNegatedOutputTable)
{
    // Exact negation for every entry, so kPOST_pos needs no shape checks of its own.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ (luts2::kPOST_pos[i], -luts::kLUT_A[i]) << i;
}

TEST (ShaperTables, SignsAndMonotonicGrowth)
{
    // Each table runs from 0 to its end without turning back; kPre1_pos runs downwards.
    const struct
    {
        const char* name;
        Table200 table;
        // Multiplying by -1 turns kPre1_pos's fall into a rise, so a single strict test covers
        // both directions.
        float direction;
    } tables[] = {
        { "kLUT_A", luts::kLUT_A, 1.0f }, { "kPre1_pos", luts::kPre1_pos, -1.0f }, { "kPre1_neg", luts::kPre1_neg, 1.0f },
        { "kPre2", luts::kPre2, 1.0f },   { "kPre3", luts::kPre3, 1.0f },          { "kM2", luts2::kM2, 1.0f },
    };
    for (const auto& t : tables)
        for (int i = 0; i < 199; ++i)
            EXPECT_GT (t.direction * (t.table[i + 1] - t.table[i]), 0.0f) << t.name << " between " << i << " and " << i + 1;
}

// kPre1_pos slopes are negated so every expected value is positive.
TEST (ShaperTables, StatedSlopes)
{
    // Slopes per unit of each table's own input.
    const struct
    {
        const char* what;
        double slope;
        double expected;
        double tolerance;
    } cases[] = {
        { "kLUT_A at 0", slopeAt0 (luts::kLUT_A, outputScale), 0.0270, 5e-5 },
        { "kLUT_A at the end", slopeAtEnd (luts::kLUT_A, outputScale), 0.0220, 5e-5 },
        { "kPre1_pos at 0", -slopeAt0 (luts::kPre1_pos, firstScale), 0.1444, 5e-5 },
        { "kPre1_pos at the end", -slopeAtEnd (luts::kPre1_pos, firstScale), 0.1490, 5e-5 },
        { "kPre1_neg at 0", slopeAt0 (luts::kPre1_neg, firstScale), 0.1444, 5e-5 },
        { "kPre1_neg at the end", slopeAtEnd (luts::kPre1_neg, firstScale), 0.1316, 5e-5 },
        { "kPre2 at 0", slopeAt0 (luts::kPre2, firstScale), 0.725, 5e-4 },
        { "kPre2 at 142", static_cast<double> (luts::kPre2[143] - luts::kPre2[141]) * 0.5 * firstScale, 0.547, 5e-4 },
        { "kPre3 at 0", slopeAt0 (luts::kPre3, firstScale), 0.519, 5e-4 },
        { "kM2 at 0", slopeAt0 (luts2::kM2, firstScale), 3.15, 5e-3 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (c.slope, c.expected, c.tolerance) << c.what;

    // kLUT_A is nearly straight, its slope falling towards the end.
    for (int i = 0; i < 199; ++i)
    {
        // The bounds 0.0219 and 0.0275 bracket the stated end slopes of 0.0220 and 0.0270.
        const double slope = static_cast<double> (luts::kLUT_A[i + 1] - luts::kLUT_A[i]) * outputScale;
        EXPECT_GT (slope, 0.0219) << i;
        EXPECT_LT (slope, 0.0275) << i;
    }
    // kPre3 rises with a slope of about 0.60 from entry 50 on; kM2 is nearly flat at about 0.17.
    for (int i = 50; i < 199; ++i)
    {
        // From entry 50 to the end, i.e. the upper three quarters of each table.
        EXPECT_NEAR (static_cast<double> (luts::kPre3[i + 1] - luts::kPre3[i]) * firstScale, 0.60, 0.015) << i;
        EXPECT_NEAR (luts2::kM2[i], 0.17, 0.01) << i;
    }
}

// ---- the 200-point lookup -------------------------------------------------------------------

TEST (MagnitudeTableRead, InterpolatesInsideAndHoldsTheEnds)
{
    using scorvane::curvelookup::readMagnitudeTable;
    // Positions are in entry units, not input units.
    const auto& t = luts::kLUT_A;

    // A whole position returns its entry, and a fractional one blends its neighbours, e.g. 50.25
    // gives 0.75·t[50] + 0.25·t[51].
    EXPECT_EQ (readMagnitudeTable (t, 0.0), 0.0);
    EXPECT_EQ (readMagnitudeTable (t, 50.0), static_cast<double> (t[50]));
    EXPECT_DOUBLE_EQ (readMagnitudeTable (t, 50.25), 0.75 * static_cast<double> (t[50]) + 0.25 * static_cast<double> (t[51]));
    // The last interval, 198 to 199, still interpolates.
    EXPECT_DOUBLE_EQ (readMagnitudeTable (t, 198.5), 0.5 * static_cast<double> (t[198]) + 0.5 * static_cast<double> (t[199]));

    // At and beyond the last entry, however far: no conversion of a huge position to int.
    const double beyond[] = { 199.0, 199.5, 1e9, 2147483648.0, 1e30, 1e300, std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity() };
    // Covers 2^31, one past the int range, and the largest double and infinity; each must return
    // t[199].
    for (const double position : beyond)
        EXPECT_EQ (readMagnitudeTable (t, position), static_cast<double> (t[199])) << position;

    // Not a number reads as below the table.
    EXPECT_EQ (readMagnitudeTable (t, std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ (readMagnitudeTable (luts2::kM2, -std::numeric_limits<double>::quiet_NaN()), 0.0);
}

// ---- warm, console and UK curves -----------------------------------------------------------

TEST (TwoStageCurves, StatedValues)
{
    // warm is asymmetric (0.15918 against -0.15752 at ±0.1), while mode2, uk73 and uk4k give
    // mirrored values at ±12.
    expectCases ({
        { "warm", alg::tube::warm, 0.1f, 0.15918, 5e-6 },
        { "warm", alg::tube::warm, -0.1f, -0.15752, 5e-6 },
        { "mode2", console::mode2, 12.0f, 0.79354, 5e-6 },
        { "mode2", console::mode2, 100.0f, 0.83609, 5e-6 },
        { "mode2", console::mode2, -12.0f, -0.79354, 5e-6 },
        { "uk73", alg::transformer::uk73, 12.0f, 1.2011, 5e-5 },
        { "uk73", alg::transformer::uk73, -12.0f, -1.2011, 5e-5 },
        { "uk4k", alg::transformer::uk4k, 12.0f, 1.0297, 5e-5 },
        { "uk4k", alg::transformer::uk4k, -12.0f, -1.0297, 5e-5 },
    });
    // The small-signal gain of warm: output over input at 1e-4 is about 1.576.
    EXPECT_NEAR (static_cast<double> (alg::tube::warm (1e-4f)) / static_cast<double> (1e-4f), 1.576, 5e-4);
}

TEST (TwoStageCurves, SaturationValues)
{
    // From where the first stage reaches its last entry on, and for every larger input -
    // including ones whose table position is beyond the int range, and infinity.
    const float beyondEnd[] = { 1.0f, 12.0f, 1e9f, 1e30f, std::numeric_limits<float>::max(), infinity };

    // Each curve's first input is where it stops changing; beyondEnd then repeats the same
    // expected value out to infinity.
    std::vector<CurveCase> cases {
        { "warm", alg::tube::warm, 0.6223f, 1.0000173, 5e-8 },
        { "warm", alg::tube::warm, -0.6223f, -0.93868, 5e-6 },
        { "mode0", console::mode0, 0.707f, 0.653178, 5e-7 },
        { "mode0", console::mode0, -0.707f, -0.653178, 5e-7 },
        { "mode1", console::mode1, 0.4428f, 0.43359, 5e-6 },
        { "mode1", console::mode1, -0.4428f, -0.40762, 5e-6 },
    };
    // Six cases for each of the six beyondEnd inputs, plus the six threshold cases: 42 in all.
    for (const float x : beyondEnd)
    {
        cases.push_back ({ "warm", alg::tube::warm, x, 1.0000173, 5e-8 });
        cases.push_back ({ "warm", alg::tube::warm, -x, -0.93868, 5e-6 });
        cases.push_back ({ "mode0", console::mode0, x, 0.653178, 5e-7 });
        cases.push_back ({ "mode0", console::mode0, -x, -0.653178, 5e-7 });
        cases.push_back ({ "mode1", console::mode1, x, 0.43359, 5e-6 });
        cases.push_back ({ "mode1", console::mode1, -x, -0.40762, 5e-6 });
    }
    expectCases (cases);

    // Saturated means constant: the exact same value all the way out.
    EXPECT_EQ (alg::tube::warm (0.7f), alg::tube::warm (1e9f));
    EXPECT_EQ (alg::tube::warm (-0.7f), alg::tube::warm (-infinity));
    EXPECT_EQ (console::mode1 (0.5f), console::mode1 (infinity));
}

TEST (TwoStageCurves, WarmIsAsymmetric)
{
    // The positive output exceeds the mirrored negative one, e.g. 0.15918 against 0.15752 at 0.1.
    for (const float x : { 0.01f, 0.1f, 0.3f, 1.0f })
        EXPECT_GT (alg::tube::warm (x), -alg::tube::warm (-x)) << x;
}

TEST (TwoStageCurves, StatedOddCurvesAreOdd)
{
    const NamedCurve odd[] = {
        { "mode0", console::mode0 }, { "mode2", console::mode2 }, { "mode3", console::mode3 },
        { "uk73", alg::transformer::uk73 }, { "uk4k", alg::transformer::uk4k },
    };
    // x grows by a factor of 1.37 from 1e-5 to below 2e4, about 68 points, and oddness must hold
    // bit for bit; warm and mode1 are left out because their two sides differ.
    for (const auto& c : odd)
        for (float x = 1e-5f; x < 2e4f; x *= 1.37f)
            EXPECT_EQ (c.curve (-x), -c.curve (x)) << c.name << " at " << x;
}

TEST (TwoStageCurves, SquashedCurvesKeepRisingForLargeInputs)
{
    // mode2, mode3, uk73 and uk4k never reach their first-stage table ends.
    const NamedCurve squashed[] = {
        { "mode2", console::mode2 }, { "mode3", console::mode3 },
        { "uk73", alg::transformer::uk73 }, { "uk4k", alg::transformer::uk4k },
    };
    // Strictly rising from curve(0) to 1000 in steps of a factor of 1.1, so a plateau or clamp
    // fails.
    for (const auto& c : squashed)
    {
        float previous = c.curve (0.0f);
        for (float x = 0.01f; x <= 1000.0f; x *= 1.1f)
        {
            const float y = c.curve (x);
            EXPECT_GT (y, previous) << c.name << " at " << x;
            previous = y;
        }
    }
}

TEST (TwoStageCurves, NotANumberGivesZero)
{
    for (const auto& c : twoStageCurves)
    {
        // Both signs of not-a-number must give exactly 0.
        EXPECT_EQ (c.curve (notANumber), 0.0f) << c.name;
        EXPECT_EQ (c.curve (-notANumber), 0.0f) << c.name;
    }
}

// ---- the 4097-point tables and analog curves ------------------------------------------------

namespace
{
// Reference data for one analog table: its end entries, the entry after the origin, and the index,
// x position and value of its unique minimum and maximum.
struct AnalogTable
{
    const char* name;
    Table4097 table;
    Curve curve;
    float first;
    int minimumIndex;
    double minimumX;
    float minimum;
    float afterZero;
    int maximumIndex;
    double maximumX;
    float maximum;
    float last;
};

const AnalogTable analogTables[] = {
    { "kSat25", analog::kSat25, alg::tube::analog25, -0.881008983f, 1716, -1.945, -0.982773602f, 0.00587998098f, 3310, 7.39, 2.48713064f, 2.43648601f },
    { "kSat60", analog::kSat60, alg::tube::analog60, -0.290205747f, 1939, -0.639, -0.322185099f, 0.00588292303f, 2462, 2.426, 0.815358877f, 0.800523579f },
    { "kSat100", analog::kSat100, alg::tube::analog100, -0.100538157f, 2011, -0.217, -0.111611083f, 0.00592016848f, 2191, 0.838, 0.282470405f, 0.277331412f },
};

// Maps an entry to its input over [-12, 12] in steps of 24/4096 = 0.005859375, e.g. 2048 gives 0
// and 3310 gives 7.3945, the kSat25 maximum.
double xOfIndex (int i) { return -12.0 + i * 24.0 / 4096.0; }
} // namespace

TEST (AnalogTubeTables, EndsOriginAndExtrema)
{
    for (const auto& t : analogTables)
    {
        EXPECT_EQ (std::size (t.table), 4097u) << t.name;
        EXPECT_EQ (t.table[0], t.first) << t.name;
        // Entry 2048 sits at x = 0.
        EXPECT_EQ (t.table[2048], 0.0f) << t.name;
        EXPECT_EQ (t.table[2049], t.afterZero) << t.name;
        EXPECT_EQ (t.table[4096], t.last) << t.name;

        const auto* begin = std::begin (t.table);
        const auto lowest = std::min_element (begin, std::end (t.table));
        const auto highest = std::max_element (begin, std::end (t.table));
        EXPECT_EQ (lowest - begin, t.minimumIndex) << t.name;
        EXPECT_EQ (*lowest, t.minimum) << t.name;
        // The extreme must occur once only, so min_element's first hit is the only one.
        EXPECT_EQ (std::count (begin, std::end (t.table), t.minimum), 1) << t.name;
        EXPECT_NEAR (xOfIndex (t.minimumIndex), t.minimumX, 5e-4) << t.name;
        EXPECT_EQ (highest - begin, t.maximumIndex) << t.name;
        EXPECT_EQ (*highest, t.maximum) << t.name;
        EXPECT_EQ (std::count (begin, std::end (t.table), t.maximum), 1) << t.name;
        // A coarser tolerance than the minimum's, since the stated maximum positions carry fewer
        // digits.
        EXPECT_NEAR (xOfIndex (t.maximumIndex), t.maximumX, 5e-3) << t.name;
    }
}

TEST (AnalogTubeTables, ShapeThroughTheOrigin)
{
    for (const auto& t : analogTables)
    {
        // A slope of about 1 at the origin.
        EXPECT_NEAR (static_cast<double> (t.table[2049]) / (24.0 / 4096.0), 1.0, 0.02) << t.name;
        // The sign of x everywhere.
        for (int i = 0; i < 2048; ++i)
            ASSERT_LT (t.table[i], 0.0f) << t.name << "[" << i << "]";
        // Entry 2048 is skipped by both loops because it is exactly 0.
        for (int i = 2049; i <= 4096; ++i)
            ASSERT_GT (t.table[i], 0.0f) << t.name << "[" << i << "]";
        // Rising from the minimum to the maximum, overshooting each end value.
        for (int i = t.minimumIndex; i < t.maximumIndex; ++i)
            ASSERT_LT (t.table[i], t.table[i + 1]) << t.name << "[" << i << "]";
        // Both extremes lie inside the range, so each table overshoots its end values.
        EXPECT_LT (t.minimum, t.first) << t.name;
        EXPECT_GT (t.maximum, t.last) << t.name;
        // Asymmetric.
        EXPECT_GT (t.last, -2.0f * t.first) << t.name;
    }
}

TEST (AnalogCurves, StatedValues)
{
    // The end values are compared exactly; -50 gives the same as -12, and 1000 the same as 12.
    expectCases ({
        { "analog25", alg::tube::analog25, -12.0f, -0.881008983f, 0.0 },
        { "analog25", alg::tube::analog25, -50.0f, -0.881008983f, 0.0 },
        { "analog25", alg::tube::analog25, 12.0f, 2.43648601f, 0.0 },
        { "analog25", alg::tube::analog25, 1000.0f, 2.43648601f, 0.0 },
        { "analog60", alg::tube::analog60, 0.5f, 0.46927, 5e-6 },
        { "analog100", alg::tube::analog100, 1.0f, 0.27856, 5e-6 },
    });
}

TEST (AnalogCurves, HoldTheirEndValuesAndNeverReadPastTheTable)
{
    for (const auto& t : analogTables)
    {
        // The largest float below 12 lands exactly on the last entry.
        EXPECT_EQ (t.curve (largestBelow12), t.last) << t.name;
        const float nearFirst = t.curve (-largestBelow12);
        // Near -12 the result must lie between the first two entries.
        EXPECT_TRUE (nearFirst >= std::min (t.table[0], t.table[1]) && nearFirst <= std::max (t.table[0], t.table[1])) << t.name;
        for (const float x : { 12.0f, 12.5f, 1e30f, std::numeric_limits<float>::max(), infinity })
        {
            EXPECT_EQ (t.curve (x), t.last) << t.name << " at " << x;
            EXPECT_EQ (t.curve (-x), t.first) << t.name << " at " << -x;
        }
        // Both signed zeros give exactly 0, the value of entry 2048.
        EXPECT_EQ (t.curve (0.0f), 0.0f) << t.name;
        EXPECT_EQ (t.curve (-0.0f), 0.0f) << t.name;
        // On the grid the curve is the entry.
        EXPECT_EQ (t.curve (static_cast<float> (xOfIndex (t.maximumIndex))), t.maximum) << t.name;
        EXPECT_EQ (t.curve (static_cast<float> (xOfIndex (t.minimumIndex))), t.minimum) << t.name;
    }
}

TEST (AnalogCurves, NotANumberIsPassedOnWithoutATableRead)
{
    // Unlike the two-stage curves, not-a-number comes back as not-a-number.
    for (const auto& c : analogCurves)
        EXPECT_TRUE (std::isnan (c.curve (notANumber))) << c.name;
}

TEST (AnalogCurves, Analog25IntegratesToTheStatedAntiderivative)
{
    // The band module's table build: the midpoint rule over 8192 steps of [-12, 12], summed in
    // double precision.
    const double step = 0.0029296875;
    double sum = 0.0;
    double previous = -12.0;
    for (int k = 1; k <= 8192; ++k)
    {
        const double x = k * step - 12.0;
        sum += static_cast<double> (alg::tube::analog25 (static_cast<float> ((previous + x) * 0.5))) * step;
        previous = x;
    }
    EXPECT_NEAR (sum, 15.521, 5e-4);
}
