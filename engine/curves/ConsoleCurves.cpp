/*
 * Maps an input through up to two 200-entry magnitude tables in double precision, then restores
 * the sign, scales by trim and the curve's make-up gain, and rounds to float once at the end.
 * mode0 reads only the shared output table kLUT_A. mode1 to mode3 drive the input by S and read a
 * first-stage table before kLUT_A.
 */
#include "engine/curves/ConsoleCurves.h"

#include "engine/curves/ConsoleGains.h"
#include "engine/curves/CurveLookup.h"
#include "engine/curves/CurveTables.h"

#include <cmath>

namespace scorvane::consolecurves
{
namespace
{
    // Fixed 0.1 factor, multiplied in with each curve's make-up gain at the output.
    constexpr double trim = 0.1;

    // mode2 and mode3 squash the driven magnitude with a / (3 + a) before the first stage, so
    // they never reach that table's end and keep rising slowly for any input.
    float squashedConsole (float x, const float (&firstStage)[200], double makeUp)
    {
        using namespace curvelookup;

        const double b = static_cast<double> (x) * S;
        const double a = std::fabs (b);
        const double y1 = readMagnitudeTable (firstStage, (a / (3.0 + a)) * firstStageScale);
        const double y2 = readMagnitudeTable (shaperluts::kLUT_A, std::fabs (y1) * outputStageScale);
        // The sign comes from the driven input b and not from the table value, which is taken as a
        // magnitude.
        return static_cast<float> (std::copysign (std::fabs (y2), b) * trim * makeUp);
    }
} // namespace

float mode0 (float x)
{
    using namespace curvelookup;

    const double v = readMagnitudeTable (shaperluts::kLUT_A, std::fabs (static_cast<double> (x)) * outputStageScale);
    return static_cast<float> (std::copysign (v, static_cast<double> (x)) * trim * c0);
}

float mode1 (float x)
{
    using namespace curvelookup;

    const double b = static_cast<double> (x) * S;
    // mode1 reads separate first-stage tables for the two polarities; signbit sends -0.0 to the
    // negative table.
    const auto& firstStage = std::signbit (b) ? shaperluts::kPre1_neg : shaperluts::kPre1_pos;
    const double y1 = readMagnitudeTable (firstStage, std::fabs (b) * firstStageScale);
    const double y2 = readMagnitudeTable (shaperluts::kLUT_A, std::fabs (y1) * outputStageScale);
    return static_cast<float> (std::copysign (std::fabs (y2), b) * trim * c1);
}

float mode2 (float x)
{
    return squashedConsole (x, shaperluts::kPre2, c2);
}

float mode3 (float x)
{
    return squashedConsole (x, shaperluts::kPre3, c3);
}
} // namespace scorvane::consolecurves
