#include "engine/TapeFaceType1Eq.h"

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
    // A local copy lets the compiler keep all fourteen states in registers.
    auto local = sections;

    for (int n = 0; n < numSamples; ++n)
    {
        double x = (double) input[n];

        for (auto& section : local)
            x = runSection (section, x);

        output[n] = (float) x;
    }

    for (size_t i = 0; i < sections.size(); ++i)
    {
        sections[i].state1 = local[i].state1;
        sections[i].state2 = local[i].state2;
    }
}
} // namespace scorvane
