/*
 * Both transformer curves pass the input's magnitude through a first lookup table, then through
 * the shared kLUT_A output table, and put the input's sign back on at the end.
 */
#include "engine/curves/TransformerCurves.h"

#include "engine/curves/ConsoleGains.h"
#include "engine/curves/CurveLookup.h"
#include "engine/curves/CurveTables.h"

#include <cmath>

namespace scorvane::algorithms::transformer
{
float uk73 (float x)
{
    using namespace curvelookup;

    const double a = std::fabs (static_cast<double> (x) * 1.5);
    // a / (3 + a) squashes the unbounded magnitude into [0, 1) before scaling it into the table;
    // for example, x = 2 gives a = 3 and 0.5.
    const double y1 = readMagnitudeTable (shaperluts::kPre2, (a / (3.0 + a)) * firstStageScale);
    const double m = std::fabs (y1) / 1.5;
    const double y2 = readMagnitudeTable (shaperluts::kLUT_A, m * outputStageScale);

    constexpr double trim = 0.8852;
    return static_cast<float> (std::copysign (std::fabs (y2), static_cast<double> (x)) / 1.5 * consolegain::OC * trim);
}

float uk4k (float x)
{
    using namespace curvelookup;

    // The input is first divided by 10, then takes the same 1.5 factor and squash as uk73.
    const double a = std::fabs ((static_cast<double> (x) / 10.0) * 1.5);
    const double y1 = readMagnitudeTable (shaperluts2::kM2, (a / (3.0 + a)) * firstStageScale);
    const double m = std::fabs (y1) * 1.5 * consolegain::gDoff;
    const double y2 = readMagnitudeTable (shaperluts::kLUT_A, m * outputStageScale);

    constexpr double trim = 1.1065;
    return static_cast<float> (std::copysign (std::fabs (y2), static_cast<double> (x)) / consolegain::gDoff / 1.5 * consolegain::OC * trim);
}
} // namespace scorvane::algorithms::transformer
