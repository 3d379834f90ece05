#include "tests/support/ReferenceBandModule.h"

#include "engine/ApproxEqual.h"
#include "engine/curves/CurveFamilies.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double tableEnd = 12.0;

// Five-point Gauss-Legendre nodes and weights on [-1, 1]: exact for polynomials up to degree 9.
constexpr double gaussNodes[5] = { -0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640 };
constexpr double gaussWeights[5] = { 0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665, 0.2369268850561891 };

// One ulp of single precision relative to 1, doubled for safety.
constexpr double singleRounding = 2.0 * 1.1920928955078125e-7;

void limitEdges (float lowHz, float highHz, double rate, float& low, float& high)
{
    const auto nyquist = (float) (rate * 0.5);
    low = lowHz < 20.0f ? 20.0f : std::min (lowHz, 0.9f * nyquist);
    high = highHz < 1.05f * low ? 1.05f * low : std::min (highHz, 0.95f * nyquist);
}
} // namespace

void ReferenceBandModule::setFamily (int newFamily)
{
    family = newFamily;
    if (isPrepared)
        buildAD1Lut();
}

void ReferenceBandModule::setBand (float lowHz, float highHz)
{
    float low, high;
    limitEdges (lowHz, highHz, sampleRate, low, high);

    if (scorvane::approximatelyEqual (low, bandLowHz) && scorvane::approximatelyEqual (high, bandHighHz))
        return;

    bandLowHz = low;
    bandHighHz = high;
    bandPending = true;
}

void ReferenceBandModule::updateSplitters()
{
    float low, high;
    limitEdges (bandLowHz, bandHighHz, sampleRate, low, high);
    lowSplitter.setCutoffFrequency (low);
    highSplitter.setCutoffFrequency (high);
}

double ReferenceBandModule::curveAt (double x) const
{
    return (double) curve ((float) std::clamp (x, -tableEnd, tableEnd));
}

double ReferenceBandModule::integralBetween (double a, double b) const
{
    const double half = (b - a) * 0.5, centre = (a + b) * 0.5;
    double sum = 0.0;
    for (int i = 0; i < 5; ++i)
        sum += gaussWeights[i] * curveAt (centre + half * gaussNodes[i]);
    return sum * half;
}

void ReferenceBandModule::buildAD1Lut()
{
    curve = scorvane::algorithms::curveFor (family, variant);

    const int fineIntervals = intervals * finePerInterval;
    const double fineStep = tableStep / finePerInterval;
    fineIntegral.assign ((size_t) fineIntervals + 1, 0.0);

    const int zero = fineIntervals / 2;
    for (int j = zero; j < fineIntervals; ++j)
        fineIntegral[(size_t) j + 1] = fineIntegral[(size_t) j] + integralBetween ((j - zero) * fineStep, (j + 1 - zero) * fineStep);
    for (int j = zero; j > 0; --j)
        fineIntegral[(size_t) j - 1] = fineIntegral[(size_t) j] - integralBetween ((j - 1 - zero) * fineStep, (j - zero) * fineStep);

    const auto pointX = [] (int k) { return (k - intervals / 2) * tableStep; };

    intervalGap.assign ((size_t) intervals, 0.0);
    for (int k = 0; k < intervals; ++k)
    {
        const double a = curveAt (pointX (k)), b = curveAt (pointX (k + 1));
        // Places that are no simple binary fractions: the curves that look up tables of their
        // own round their position there, which makes fine steps visible only off such places.
        for (int i = 0; i < 64; ++i)
        {
            const double t = (i + 0.318309886) / 64.0;
            intervalGap[(size_t) k] = std::max (intervalGap[(size_t) k], std::abs (curveAt (pointX (k) + t * tableStep) - (a + t * (b - a))));
        }
    }

    bendAtPoint.assign ((size_t) intervals + 1, 0.0);
    for (int k = 1; k < intervals; ++k)
        bendAtPoint[(size_t) k] = std::abs (curveAt (pointX (k + 1)) - 2.0 * curveAt (pointX (k)) + curveAt (pointX (k - 1))) / tableStep;
}

double ReferenceBandModule::integralFrom0 (double v) const
{
    if (v <= -tableEnd)
        return fineIntegral.front() + (v + tableEnd) * curveAt (-tableEnd);
    if (v >= tableEnd)
        return fineIntegral.back() + (v - tableEnd) * curveAt (tableEnd);

    const double fineStep = tableStep / finePerInterval;
    const int zero = intervals * finePerInterval / 2;
    const int j = std::clamp ((int) std::floor (v / fineStep) + zero, 0, intervals * finePerInterval - 1);
    return fineIntegral[(size_t) j] + integralBetween ((j - zero) * fineStep, v);
}

double ReferenceBandModule::shaped (double previous, double current) const
{
    const double step = current - previous;
    if (std::isnan (step))
        return std::nan ("");

    if (std::abs (step) < tableStep / finePerInterval)
        return step == 0.0 ? curveAt (current) : integralBetween (previous, current) / step;

    return (integralFrom0 (current) - integralFrom0 (previous)) / step;
}

double ReferenceBandModule::shapingAllowance (double previous, double current) const
{
    // The table's straight lines against the curve, over the intervals the step touches and
    // their neighbours (a short step reads the line of its current value's interval).
    const auto intervalOf = [] (double v) { return std::clamp ((int) std::floor (v / tableStep) + intervals / 2, 0, intervals - 1); };
    const int from = std::max (0, intervalOf (std::min (previous, current)) - 1);
    const int to = std::min (intervals - 1, intervalOf (std::max (previous, current)) + 1);
    double gap = 0.0, bend = 0.0;
    for (int k = from; k <= to; ++k)
    {
        gap = std::max (gap, intervalGap[(size_t) k]);
        bend = std::max ({ bend, bendAtPoint[(size_t) k], bendAtPoint[(size_t) k + 1] });
    }

    const double step = std::abs (current - previous);
    const double value = std::abs (shaped (previous, current));
    double rounding = singleRounding * 4.0 * value;

    if (step > tableStep)
    {
        // A difference of stored single-precision antiderivatives, over the step.
        rounding += singleRounding * (std::abs (integralFrom0 (current)) + std::abs (integralFrom0 (previous))) / step;
    }

    // The curves compute in single precision, several of them looking up positions counted from
    // -12: their values carry rounding of up to about one ulp of 12 times their slope (and one of
    // 1 on their own), which the means of short steps show and the table's lines smooth over.
    const double slope = std::abs (curveAt (current + 1.0e-3) - curveAt (current - 1.0e-3)) / 2.0e-3;
    const double curveRounding = 2.0 * (9.5367431640625e-7 * (1.0 + slope) + singleRounding * std::abs (curveAt (current)));

    return 2.0 * gap + bend * std::min (step, tableStep) + rounding + curveRounding;
}

void ReferenceBandModule::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    lowSplitter.prepare (spec);
    highSplitter.prepare (spec);
    driveGain.reset (sampleRate, 0.02);
    mixAmount.reset (sampleRate, 0.02);
    outGain.reset (sampleRate, 0.02);
    for (auto& eq : tapeEq)
        eq.prepare (sampleRate);
    isPrepared = true;
    bandPending = false;
    updateSplitters();
    buildAD1Lut();
    lowSplitter.reset();
    highSplitter.reset();
    for (auto& eq : tapeEq)
        eq.clearStates();
    previousInput[0] = previousInput[1] = 0.0f;
}

void ReferenceBandModule::process (juce::dsp::AudioBlock<float>& block)
{
    const bool studioTape = family == 1 && variant == 1;

    for (auto& channel : allowance)
        channel.assign (block.getNumSamples(), 0.0);

    for (size_t n = 0; n < block.getNumSamples(); ++n)
    {
        const double drive = driveGain.getNextValue();
        const double mix = mixAmount.getNextValue();
        const double out = outGain.getNextValue();

        for (int c = 0; c < (int) block.getNumChannels(); ++c)
        {
            const float x = block.getSample (c, (int) n);

            float unusedLow, high, band, unusedHigh;
            lowSplitter.processSample (c, x, unusedLow, high);
            highSplitter.processSample (c, high, band, unusedHigh);

            float e = band;
            if (studioTape)
                e = (float) tapeEq[(size_t) c].processSample ((double) band);

            // The driven band as the product forms it, a single-precision product.
            const float K = (float) ((double) e * drive);
            const float P = previousInput[c];
            previousInput[c] = K;

            const double y = shaped (P, K);
            const double result = ((double) x + (y - band) * mix) * out;
            block.setSample (c, (int) n, (float) result);

            // The shaping's allowance carried through the mix, and the rounding of the mix itself
            // and of the crossovers' single-precision states (a few ulps of the signal).
            const double signal = std::abs ((double) x) + std::abs ((double) band) + std::abs (y);
            allowance[(size_t) c][n] = (shapingAllowance (P, K) * mix + singleRounding * 16.0 * signal) * std::abs (out);
        }
    }
}
