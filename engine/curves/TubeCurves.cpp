/*
 * Tube curves: warm runs two table stages whose tables depend on the sign, in double precision,
 * while each of the three analog curves reads one whole tabulated curve.
 */
#include "engine/curves/TubeCurves.h"

#include "engine/curves/ConsoleGains.h"
#include "engine/curves/CurveLookup.h"
#include "engine/curves/CurveTables.h"

#include <cmath>

namespace scorvane::algorithms::tube
{
float warm (float x)
{
    using namespace curvelookup;

    // The first 1.5 is applied in single precision, the second in double.
    const double b = static_cast<double> (x * 1.5f) * 1.5;

    // Sign means the sign bit here, so -0 takes the negative tables.
    const auto& firstStage = std::signbit (b) ? shaperluts::kPre1_neg : shaperluts::kPre1_pos;
    const double y1 = readMagnitudeTable (firstStage, std::fabs (b) * firstStageScale);
    const double h = std::copysign (std::fabs (y1), b) * consolegain::gDoff;

    // The output table is chosen by the sign bit of h, and that same sign is put back on |y2| at
    // the end.
    const auto& outputStage = std::signbit (h) ? shaperluts2::kPOST_pos : shaperluts::kLUT_A;
    const double y2 = readMagnitudeTable (outputStage, std::fabs (h) * outputStageScale);

    constexpr double trim = 1.2732;
    // Divides out the gDoff applied at h and one factor of 1.5, then OC and trim set the output
    // level.
    return static_cast<float> (std::copysign (std::fabs (y2), h) / consolegain::gDoff / 1.5 * consolegain::OC * trim);
}

float analog25 (float x)
{
    return curvelookup::readCurveTable (analogcurves::detail::kSat25, x);
}

float analog60 (float x)
{
    return curvelookup::readCurveTable (analogcurves::detail::kSat60, x);
}

float analog100 (float x)
{
    return curvelookup::readCurveTable (analogcurves::detail::kSat100, x);
}
} // namespace scorvane::algorithms::tube
