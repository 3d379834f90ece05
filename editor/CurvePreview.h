#pragma once

#include "engine/curves/CurveFamilies.h"

#include <vector>

// The shape a module screen plots: one period of a sine through the module's curve, driven hard
// enough that the shaping shows, blended with the module's mix and scaled to full height.
namespace scorvane::ui
{
constexpr int curvePreviewPoints = 220;

// The first of the trial drives 2, 3, 4, 6, 8, 10, 14 at which the curve's normalised output
// departs from the sine by 0.28 or more; 14 when none does (a curve close to a straight line).
float curvePreviewDrive (algorithms::CurveFunction curve);

// `family` is the module index, `variant` the type index (clamped by the family), `mix` 0..1.
// Returns curvePreviewPoints values in -1..1, peak-normalised.
std::vector<float> computeCurvePreview (int family, int variant, float mix);
} // namespace scorvane::ui
