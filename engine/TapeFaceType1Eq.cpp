#include "engine/TapeFaceType1Eq.h"

#include "engine/Float4.h"

#include <cmath>

namespace scorvane
{
namespace
{
    // Each section as voiced at 48 kHz: its frequency already warped at that rate, its damping
    // and its three output weights (input, band-pass, low-pass).
    struct SectionDesign
    {
        double g48;
        double k;
        double m0;
        double m1;
        double m2;
    };

    constexpr double designRate = 48000.0;
    constexpr double pi = 3.141592653589793238462643383279502884;

    constexpr std::array<SectionDesign, TapeFaceType1Eq::numSections> designs { {
        { 0.0013089976883990935, 1.4084506542841726, 1.0, -1.4084507, -1.0 },  // 20 Hz high-pass, Q 0.71
        { 0.2400787594991434, 1.591834776565708, 1.0, 0.212836011, 0.0 },      // 3.6 kHz bell, +1.09 dB
        { 0.07870170676435624, 1.3320154879685742, 1.0, -0.0657951799, 0.0 },  // 1.2 kHz bell, -0.44 dB
        { 1.69916656553718, 1.4084507111163422, 0.0, 0.0, 1.0 },               // 15.9 kHz low-pass, Q 0.71
        { 1.508496596469524, 3.024697546006118, 1.0, -0.325827621, 0.0 },      // 15.1 kHz bell, -0.99 dB
        { 0.001809035739103371, 0.9627198682128626, 1.0, 0.0760035894, 0.0 },  // 27.6 Hz bell, +0.66 dB
        { 0.1383167595202293, 0.5263157902240545, 1.0, 0.0, 0.0 },             // 2.1 kHz bell at 0 dB
    } };

    inline double runSection (TapeFaceType1Eq::SvfSection& s, double x) noexcept
    {
        const double u = x - s.state2;
        const double bp = s.a1 * s.state1 + s.a2 * u;
        const double lp = s.a3 * u + (s.a2 * s.state1 + s.state2);
        s.state1 = 2.0 * bp - s.state1;
        s.state2 = 2.0 * lp - s.state2;
        return s.m2 * lp + (s.m0 * x + s.m1 * bp);
    }
} // namespace

void TapeFaceType1Eq::prepare (double sampleRate) noexcept
{
    const double rate = sampleRate > 0.0 ? sampleRate : designRate;

    // Sections above the cap would warp past the Nyquist frequency at low rates.
    const double cap = 0.49 * rate;

    for (int i = 0; i < numSections; ++i)
    {
        const auto& design = designs[(size_t) i];
        auto& section = sections[(size_t) i];

        const double designHz = std::atan (design.g48) * designRate / pi;
        const double hz = cap < designHz ? cap : designHz;
        const double g = std::tan (hz * pi / rate);

        section.a1 = 1.0 / ((design.k + g) * g + 1.0);
        section.a2 = section.a1 * g;
        section.a3 = section.a2 * g;
        section.m0 = design.m0;
        section.m1 = design.m1;
        section.m2 = design.m2;
    }

    clearStates();
}

void TapeFaceType1Eq::clearStates() noexcept
{
    for (auto& section : sections)
    {
        section.state1 = 0.0;
        section.state2 = 0.0;
    }
}

double TapeFaceType1Eq::processSample (double input) noexcept
{
    double x = input;

    for (auto& section : sections)
        x = runSection (section, x);

    return x;
}

void TapeFaceType1Eq::processSamples (const float* input, float* output, int numSamples) noexcept
{
    // A copy runs in the second lane on the same samples, giving the same values; only this
    // EQ's states are kept.
    TapeFaceType1Eq unused = *this;
    processStereo (*this, unused, input, input, output, output, numSamples);
}

namespace
{
    using simd::Double2;

    struct SectionLanes
    {
        Double2 a1, a2, a3, m0, m1, m2, state1, state2;
    };

    [[gnu::always_inline]] inline Double2 runLanes (SectionLanes& s, Double2 x) noexcept
    {
        const Double2 u = x - s.state2;
        const Double2 bp = s.a1 * s.state1 + s.a2 * u;
        const Double2 lp = s.a3 * u + (s.a2 * s.state1 + s.state2);
        s.state1 = 2.0 * bp - s.state1;
        s.state2 = 2.0 * lp - s.state2;
        return s.m2 * lp + (s.m0 * x + s.m1 * bp);
    }

    constexpr int lastSection = TapeFaceType1Eq::numSections - 1;

    // Section k works on sample t - k: its input is what section k - 1 produced in the previous
    // iteration, so running the sections from last to first reads each carry before it is
    // overwritten. While the pipeline fills and drains, sections without a sample rest.
    template <bool checked>
    [[gnu::always_inline]] inline void advance (SectionLanes* sections, Double2* carry, Double2 input, int t, int numSamples) noexcept
    {
#pragma GCC unroll 8
        for (int k = lastSection; k >= 0; --k)
        {
            if (checked && (t - k < 0 || t - k >= numSamples))
                continue;

            carry[k] = runLanes (sections[k], k == 0 ? input : carry[k - 1]);
        }
    }
} // namespace

void TapeFaceType1Eq::processStereo (TapeFaceType1Eq& left, TapeFaceType1Eq& right, const float* input0, const float* input1,
                                     float* output0, float* output1, int numSamples) noexcept
{
    SectionLanes sections[numSections];
    for (int k = 0; k < numSections; ++k)
    {
        const auto& l = left.sections[(size_t) k];
        const auto& r = right.sections[(size_t) k];
        auto& lanes = sections[k];
        lanes.a1 = Double2 { l.a1, r.a1 };
        lanes.a2 = Double2 { l.a2, r.a2 };
        lanes.a3 = Double2 { l.a3, r.a3 };
        lanes.m0 = Double2 { l.m0, r.m0 };
        lanes.m1 = Double2 { l.m1, r.m1 };
        lanes.m2 = Double2 { l.m2, r.m2 };
        lanes.state1 = Double2 { l.state1, r.state1 };
        lanes.state2 = Double2 { l.state2, r.state2 };
    }

    Double2 carry[numSections] {};

    for (int t = 0; t < numSamples + lastSection; ++t)
    {
        const Double2 input = t < numSamples ? Double2 { (double) input0[t], (double) input1[t] } : Double2 {};

        if (t >= lastSection && t < numSamples)
            advance<false> (sections, carry, input, t, numSamples);
        else
            advance<true> (sections, carry, input, t, numSamples);

        if (t >= lastSection)
        {
            output0[t - lastSection] = (float) carry[lastSection][0];
            output1[t - lastSection] = (float) carry[lastSection][1];
        }
    }

    for (int k = 0; k < numSections; ++k)
    {
        left.sections[(size_t) k].state1 = sections[k].state1[0];
        left.sections[(size_t) k].state2 = sections[k].state2[0];
        right.sections[(size_t) k].state1 = sections[k].state1[1];
        right.sections[(size_t) k].state2 = sections[k].state2[1];
    }
}
} // namespace scorvane
