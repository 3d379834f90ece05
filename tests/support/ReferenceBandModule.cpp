#include "tests/support/ReferenceBandModule.h"

#include "engine/ApproxEqual.h"
#include "engine/curves/CurveFamilies.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float tableStep = 0.0029296875f;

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

void ReferenceBandModule::buildAD1Lut()
{
    const auto curve = scorvane::algorithms::curveFor (family, variant);

    ad1Lut[0] = 0.0f;
    double sum = 0.0;
    double previousX = -12.0;

    for (int k = 1; k <= 8192; ++k)
    {
        const double x = k * 0.0029296875 - 12.0;
        const double m = (previousX + x) * 0.5;
        const float y = curve ((float) m);
        sum = sum + y * 0.0029296875;
        ad1Lut[(size_t) k] = (float) sum;
        previousX = x;
    }

    curveAtMinus12 = curve (-12.0f);
    curveAtPlus12 = curve (12.0f);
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

float ReferenceBandModule::antiderivative (float v) const
{
    if (v <= -12.0f)
        return (v + 12.0f) * curveAtMinus12 + ad1Lut[0];

    if (v >= 12.0f)
        return (v - 12.0f) * curveAtPlus12 + ad1Lut[8192];

    const float p = (v + 12.0f) / tableStep;
    const int i = std::clamp ((int) p, 0, 8191);
    const float f = p - (float) i;
    return (1.0f - f) * ad1Lut[(size_t) i] + f * ad1Lut[(size_t) i + 1];
}

void ReferenceBandModule::process (juce::dsp::AudioBlock<float>& block)
{
    const bool studioTape = family == 1 && variant == 1;
    const auto curve = scorvane::algorithms::curveFor (family, variant);

    for (size_t n = 0; n < block.getNumSamples(); ++n)
    {
        const float drive = driveGain.getNextValue();
        const float mix = mixAmount.getNextValue();
        const float out = outGain.getNextValue();

        for (int c = 0; c < (int) block.getNumChannels(); ++c)
        {
            const float x = block.getSample (c, (int) n);

            float unusedLow, high, band, unusedHigh;
            lowSplitter.processSample (c, x, unusedLow, high);
            highSplitter.processSample (c, high, band, unusedHigh);

            float e = band;
            if (studioTape)
                e = (float) tapeEq[(size_t) c].processSample ((double) band);

            const float K = e * drive;
            const float P = previousInput[c];
            const float d = K - P;

            float y;
            if (std::abs (d) > 0.0001f)
                y = (antiderivative (K) - antiderivative (P)) / d;
            else
                y = curve ((P + K) * 0.5f);

            previousInput[c] = K;
            block.setSample (c, (int) n, (x + (y - band) * mix) * out);
        }
    }
}
