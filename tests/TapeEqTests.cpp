/*
 * Checks the EQ from several sides: its measured steady-state response at 48 kHz against target
 * levels, the warped frequency each section gets at various rates (with capping below Nyquist at
 * low rates), the 48 kHz fallback for bad rates, DC decay and state clearing by prepare, and
 * bit-equality of block, mono and stereo runs with per-sample processing. Each measurement builds
 * a fresh EQ, so no state is carried between points.
 */
#include "engine/TapeFaceType1Eq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using scorvane::TapeFaceType1Eq;

namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

// Steady-state gain of the EQ for a sine, from its projection onto sine and cosine over one
// second (a whole number of periods) after two seconds of settling.
double measuredGainDb (double hertz, double rate)
{
    TapeFaceType1Eq eq;
    eq.prepare (rate);

    // At 48 kHz this is 96000 settling samples and a 48000-sample window; integer test frequencies
    // therefore fill the window with whole periods.
    const int settle = (int) (2.0 * rate);
    const int window = (int) rate;
    double sinePart = 0.0, cosinePart = 0.0;

    for (int n = 0; n < settle + window; ++n)
    {
        const double phase = 2.0 * pi * hertz * n / rate;
        const double output = eq.processSample (std::sin (phase));

        if (n >= settle)
        {
            sinePart += output * std::sin (phase);
            cosinePart += output * std::cos (phase);
        }
    }

    // Over whole periods each projection sums to about A·window/2, so doubling and dividing by
    // window gives A; unity gain yields 2·(window/2)/window = 1, or 0 dB.
    const double amplitude = 2.0 * std::hypot (sinePart, cosinePart) / window;
    return 20.0 * std::log10 (amplitude);
}

// The warped frequency g that a section ended up with, recovered from its coefficients.
double warpedFrequency (const TapeFaceType1Eq::SvfSection& section)
{
    // Relies on a2 being g times a1 in the section's coefficients.
    return section.a2 / section.a1;
}
} // namespace

TEST (TapeEq, ResponseAt48kHzMatchesTheVoicing)
{
    const struct
    {
        double hertz;
        double expectedDb;
    } points[] = { { 10.0, -12.2 }, { 20.0, -2.5 },  { 50.0, 0.16 },    { 1000.0, -0.2 },
                   { 3600.0, 0.83 }, { 15000.0, -2.9 }, { 20000.0, -14.5 } };

    for (const auto& point : points)
        EXPECT_NEAR (measuredGainDb (point.hertz, 48000.0), point.expectedDb, 0.15) << point.hertz << " Hz";
}

TEST (TapeEq, SectionsAreCappedBelowNyquistOnlyAtLowRates)
{
    // The voiced frequency of each section at 48 kHz, from its stored warped value.
    const double voiced[] = { 0.0013089976883990935, 0.2400787594991434, 0.07870170676435624, 1.69916656553718,
                              1.508496596469524,     0.001809035739103371, 0.1383167595202293 };

    const struct
    {
        double rate;
        double cappedHz; // 0 where no section is capped
        int firstCapped;
        int lastCapped;
    } cases[] = { { 48000.0, 0.0, -1, -1 },   { 44100.0, 0.0, -1, -1 }, { 96000.0, 0.0, -1, -1 },
                  { 32000.0, 15680.0, 3, 3 }, { 24000.0, 11760.0, 3, 4 } };

    for (const auto& c : cases)
    {
        TapeFaceType1Eq eq;
        eq.prepare (c.rate);

        for (int i = 0; i < TapeFaceType1Eq::numSections; ++i)
        {
            // With both bounds at -1 no index qualifies, so no section is expected capped.
            const bool capped = i >= c.firstCapped && i <= c.lastCapped;
            // Inverts g = tan(pi·f/48000) to get the voiced hertz, then re-warps it at the case's
            // rate; the capped values are 0.49 of the rate (15680 = 0.49·32000, 11760 =
            // 0.49·24000).
            const double hertz = capped ? c.cappedHz : std::atan (voiced[i]) * 48000.0 / pi;
            EXPECT_NEAR (warpedFrequency (eq.sections[(size_t) i]), std::tan (pi * hertz / c.rate), 1e-12)
                << "section " << i << " at " << c.rate << " Hz";
        }
    }

    TapeFaceType1Eq at48k;
    at48k.prepare (48000.0);
    for (int i = 0; i < TapeFaceType1Eq::numSections; ++i)
        EXPECT_NEAR (warpedFrequency (at48k.sections[(size_t) i]), voiced[i], 1e-12) << "section " << i;
}

TEST (TapeEq, RatesThatAreNotPositiveFallBackTo48kHz)
{
    TapeFaceType1Eq reference;
    reference.prepare (48000.0);

    // NaN is included because every comparison with it is false, so a plain positivity check alone
    // would not catch it.
    for (const double rate : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
    {
        TapeFaceType1Eq eq;
        eq.prepare (rate);

        for (int i = 0; i < TapeFaceType1Eq::numSections; ++i)
        {
            const auto& a = eq.sections[(size_t) i];
            const auto& b = reference.sections[(size_t) i];
            // Exact equality is expected, so the fallback must take the same coefficient path as a
            // real 48 kHz prepare.
            EXPECT_EQ (a.a1, b.a1);
            EXPECT_EQ (a.a2, b.a2);
            EXPECT_EQ (a.a3, b.a3);
            EXPECT_EQ (a.m0, b.m0);
            EXPECT_EQ (a.m1, b.m1);
            EXPECT_EQ (a.m2, b.m2);
        }
    }
}

TEST (TapeEq, DcDecaysAndPrepareClearsTheStates)
{
    TapeFaceType1Eq eq;
    eq.prepare (48000.0);

    double output = 1.0;
    // Five seconds of constant input must die away, which holds only if the response has no gain
    // at DC.
    for (int n = 0; n < 5 * 48000; ++n)
        output = eq.processSample (1.0);
    EXPECT_NEAR (output, 0.0, 1e-6);

    // A second prepare must reset the internal states; leftover DC state would make zero input
    // give nonzero output.
    eq.prepare (48000.0);
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ (eq.processSample (0.0), 0.0);
}

TEST (TapeEq, BlockRunsMatchSampleBySample)
{
    TapeFaceType1Eq bySample[2], mono, left, right;
    for (auto* eq : { &bySample[0], &bySample[1], &mono, &left, &right })
        eq->prepare (96000.0);

    float input[2][300], monoOutput[300], output[2][300];
    for (int n = 0; n < 300; ++n)
    {
        input[0][n] = (float) std::sin (0.05 * n) * (n % 7 == 0 ? -0.9f : 0.4f);
        input[1][n] = (float) std::cos (0.31 * n) * 0.7f;
    }

    // Runs of several lengths, so that the states carried between calls are checked as well,
    // also for runs shorter than the EQ's seven sections.
    int start = 0;
    for (const int length : { 300, 5, 1, 150 })
    {
        // Offsets run 0, 0, 5, 6 with counts 300, 5, 1, 150; every instance keeps its state across
        // runs, so carried states are compared too.
        const int offset = start % 300;
        const int count = std::min (length, 300 - offset);
        mono.processSamples (input[0] + offset, monoOutput, count);
        // Left and right use their own instances, so channel 0 must match both the mono run and
        // bySample[0] exactly.
        TapeFaceType1Eq::processStereo (left, right, input[0] + offset, input[1] + offset, output[0], output[1], count);

        for (int n = 0; n < count; ++n)
        {
            const float expected0 = (float) bySample[0].processSample ((double) input[0][offset + n]);
            const float expected1 = (float) bySample[1].processSample ((double) input[1][offset + n]);
            ASSERT_EQ (monoOutput[n], expected0) << "run of " << length << ", sample " << n;
            ASSERT_EQ (output[0][n], expected0) << "run of " << length << ", sample " << n;
            ASSERT_EQ (output[1][n], expected1) << "run of " << length << ", sample " << n;
        }

        start += count;
    }
}
