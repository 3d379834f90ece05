#include "editor/CurvePreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using namespace scorvane::ui;
namespace algorithms = scorvane::algorithms;

constexpr int softClipFamily = 3, tapeFamily = 1;

float identity (float x) { return x; }

float peakOf (const std::vector<float>& values)
{
    auto peak = 0.0f;
    for (auto v : values)
        peak = std::max (peak, std::abs (v));
    return peak;
}

TEST (CurvePreview, PicksTheFirstDriveThatVisiblyShapesTheSine)
{
    // The tanh soft clipper already departs enough at drive 2; the tape asinh curve needs 8;
    // a straight line never departs and gets the last candidate.
    EXPECT_FLOAT_EQ (curvePreviewDrive (algorithms::curveFor (softClipFamily, 2)), 2.0f);
    EXPECT_FLOAT_EQ (curvePreviewDrive (algorithms::curveFor (tapeFamily, 1)), 8.0f);
    EXPECT_FLOAT_EQ (curvePreviewDrive (identity), 14.0f);
}

TEST (CurvePreview, IsOnePeriodNormalisedToFullHeightForEveryType)
{
    for (int family = 0; family < algorithms::numFamilies; ++family)
        for (int variant = 0; variant <= algorithms::highestVariant (family); ++variant)
            for (auto mix : { 0.0f, 0.5f, 1.0f })
            {
                const auto preview = computeCurvePreview (family, variant, mix);
                ASSERT_EQ ((int) preview.size(), curvePreviewPoints);
                EXPECT_NEAR (peakOf (preview), 1.0f, 1.0e-5f) << family << " " << variant << " " << mix;
                EXPECT_TRUE (std::all_of (preview.begin(), preview.end(), [] (float v) { return std::isfinite (v); }));
            }
}

TEST (CurvePreview, MixBlendsTheDrivenSineWithTheCurve)
{
    // Mix 0: the normalised sine itself, whatever the type.
    const auto dry = computeCurvePreview (softClipFamily, 0, 0.0f);
    for (int j = 0; j < curvePreviewPoints; ++j)
        EXPECT_NEAR (dry[(size_t) j], std::sin ((float) j * 0.028559934f), 2.0e-3f);

    // Mix 50 % of the cubic soft clipper at drive 2: half of the driven sine plus half of the curve,
    // divided by the blend's peak of 1.5 at the crest.
    const auto cubic = algorithms::curveFor (softClipFamily, 0);
    ASSERT_FLOAT_EQ (curvePreviewDrive (cubic), 2.0f);
    const auto half = computeCurvePreview (softClipFamily, 0, 0.5f);
    for (int j = 0; j < curvePreviewPoints; j += 11)
    {
        const auto x = 2.0f * std::sin ((float) j * 0.028559934f);
        EXPECT_NEAR (half[(size_t) j], (x + 0.5f * (cubic (x) - x)) / 1.5f, 2.0e-3f);
    }

    // Type indices past the family's last show its last curve; the mix is clamped.
    EXPECT_EQ (computeCurvePreview (softClipFamily, 99, 1.0f), computeCurvePreview (softClipFamily, 2, 1.0f));
    EXPECT_EQ (computeCurvePreview (softClipFamily, 0, 3.0f), computeCurvePreview (softClipFamily, 0, 1.0f));
}
} // namespace
