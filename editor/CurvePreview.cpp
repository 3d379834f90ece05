/*
 * Builds a plot of the module's curve in three steps. It makes one sine period, then tries the
 * trial drives in turn until the curve's peak-normalised output departs from the sine far enough.
 * At that drive it blends the driven sine with the curve's output by the mix and scales the result
 * to a peak of 1. The same sine table feeds both the drive search and the final plot, so they
 * sample identical points.
 */
#include "editor/CurvePreview.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace scorvane::ui
{
namespace
{
constexpr std::array<float, 7> kPreviewDrives { 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 10.0f, 14.0f };
constexpr float angleStep = 0.028559934f; // one period over the preview's points
constexpr float deviationThreshold = 0.28f;
constexpr float peakFloor = 1.0e-6f;

std::vector<float> sinePeriod()
{
    // Sample j of the table is sin(j * angleStep), for curvePreviewPoints samples.
    std::vector<float> sine ((size_t) curvePreviewPoints);
    for (int j = 0; j < curvePreviewPoints; ++j)
        sine[(size_t) j] = std::sin ((float) j * angleStep);
    return sine;
}

float peakOf (const std::vector<float>& values)
{
    // Starting at peakFloor keeps the divisor positive, so an all-zero output is divided without
    // fault and stays zero.
    auto peak = peakFloor;
    for (auto v : values)
        peak = std::max (peak, std::abs (v));
    return peak;
}

float curvePreviewDrive (algorithms::CurveFunction curve, const std::vector<float>& sine)
{
    std::vector<float> shaped (sine.size());

    for (auto drive : kPreviewDrives)
    {
        for (size_t j = 0; j < sine.size(); ++j)
            shaped[j] = curve (sine[j] * drive);

        // Dividing by the peak compares shape only: a curve that merely scales its input, like k *
        // x, gives almost no deviation and falls through to the last drive.
        const auto peak = peakOf (shaped);
        auto deviation = 0.0f;
        for (size_t j = 0; j < sine.size(); ++j)
            deviation = std::max (deviation, std::abs (shaped[j] / peak - sine[j]));

        if (deviation >= deviationThreshold)
            return drive;
    }

    return kPreviewDrives.back();
}
} // namespace

float curvePreviewDrive (algorithms::CurveFunction curve)
{
    return curvePreviewDrive (curve, sinePeriod());
}

std::vector<float> computeCurvePreview (int family, int variant, float mix)
{
    const auto curve = algorithms::curveFor (family, variant);
    const auto sine = sinePeriod();
    const auto drive = curvePreviewDrive (curve, sine);
    // With a mix of 0 the plot is the driven sine, which normalisation turns back into the plain
    // sine.
    const auto wet = juce::jlimit (0.0f, 1.0f, mix);

    std::vector<float> preview (sine.size());
    for (size_t j = 0; j < sine.size(); ++j)
    {
        const auto x = sine[j] * drive;
        // This is a linear blend: wet 0.5 lands halfway between the dry x and curve(x).
        preview[j] = x + wet * (curve (x) - x);
    }

    const auto gain = 1.0f / peakOf (preview);
    for (auto& v : preview)
        v *= gain;

    return preview;
}
} // namespace scorvane::ui
