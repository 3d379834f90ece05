#include "engine/BandSplitter.h"

#include <cmath>

namespace scorvane
{
namespace
{
    constexpr double pi = 3.141592653589793238462643383279502884;

    struct Coefficients
    {
        float g, R2, R2plusG, h;

        explicit Coefficients (const BandSplitter::Crossover& c) noexcept
            : g (c.g), R2 (c.R2), R2plusG (c.R2 + c.g), h (c.h)
        {
        }
    };

    // One second-order section of the crossover; s1 and s2 are its integrator states.
    struct SectionOutputs
    {
        float yH, yB, yL;
    };

    inline SectionOutputs runSection (float input, float& s1, float& s2, const Coefficients& c) noexcept
    {
        SectionOutputs y;
        y.yH = (input - c.R2plusG * s1 - s2) * c.h;
        y.yB = c.g * y.yH + s1;
        s1 = c.g * y.yH + y.yB;
        y.yL = c.g * y.yB + s2;
        s2 = c.g * y.yB + y.yL;
        return y;
    }

    // High output of the crossover at the low edge (the low and high outputs sum to an allpass).
    inline float highOutput (float x, float& s1, float& s2, float& s3, float& s4, const Coefficients& c) noexcept
    {
        const auto first = runSection (x, s1, s2, c);
        const auto second = runSection (first.yL, s3, s4, c);
        return first.yL - c.R2 * first.yB + first.yH - second.yL;
    }

    // Low output of the crossover at the high edge.
    inline float lowOutput (float x, float& s1, float& s2, float& s3, float& s4, const Coefficients& c) noexcept
    {
        const auto first = runSection (x, s1, s2, c);
        return runSection (first.yL, s3, s4, c).yL;
    }
} // namespace

void BandSplitter::Crossover::tune (float cutoffHz, double rate) noexcept
{
    g = (float) std::tan (pi * cutoffHz / rate);
    R2 = (float) std::sqrt (2.0);
    h = (float) (1.0 / (1.0 + R2 * g + g * g));
}

void BandSplitter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void BandSplitter::setEdges (float lowHz, float highHz) noexcept
{
    lowEdge.tune (lowHz, sampleRate);
    highEdge.tune (highHz, sampleRate);
}

void BandSplitter::reset() noexcept
{
    for (auto& state : states)
        state = ChannelState {};
}

void BandSplitter::processMono (const float* input, float* band, int numSamples) noexcept
{
    const Coefficients lo (lowEdge), hi (highEdge);
    auto s = states[0];

    for (int n = 0; n < numSamples; ++n)
    {
        const auto high = highOutput (input[n], s.low1, s.low2, s.low3, s.low4, lo);
        band[n] = lowOutput (high, s.high1, s.high2, s.high3, s.high4, hi);
    }

    states[0] = s;
}

void BandSplitter::processStereo (const float* input0, const float* input1, float* band0, float* band1, int numSamples) noexcept
{
    // The two channels' recursions are independent, so running them side by side hides much
    // of each one's latency.
    const Coefficients lo (lowEdge), hi (highEdge);
    auto s = states[0];
    auto t = states[1];

    for (int n = 0; n < numSamples; ++n)
    {
        const auto high0 = highOutput (input0[n], s.low1, s.low2, s.low3, s.low4, lo);
        const auto high1 = highOutput (input1[n], t.low1, t.low2, t.low3, t.low4, lo);
        band0[n] = lowOutput (high0, s.high1, s.high2, s.high3, s.high4, hi);
        band1[n] = lowOutput (high1, t.high1, t.high2, t.high3, t.high4, hi);
    }

    states[0] = s;
    states[1] = t;
}
} // namespace scorvane
