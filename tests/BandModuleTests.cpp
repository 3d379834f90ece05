/*
 * Checks the band distortion module against a reference model and against itself. Scripts of
 * blocks, setting changes and rate changes run through both the product and the model. Each output
 * sample must match exactly or lie within the model's allowance for that sample. Other tests
 * compare the series path with one module after another bit for bit, and the splitter with two
 * framework Linkwitz-Riley crossovers. They also check the antiderivative tables against the
 * curves, and probe edge limits, zero and full mix, silence, empty blocks, carried-over states and
 * real-time behaviour. The internals helper opens the state of both kinds of module to one body of
 * test code.
 */
#include "engine/AntiderivativeTables.h"
#include "engine/BandDistortionModule.h"
#include "engine/curves/CurveFamilies.h"
#include "tests/support/RealtimeGuard.h"
#include "tests/support/ReferenceBandModule.h"
#include "support/Internals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

using scorvane::testing::internals;

// The reference keeps its state in the open; one piece of test code reads both.
static ReferenceBandModule& internals (ReferenceBandModule& module) { return module; }

namespace
{
// NaN marks a Change field as unchanged; NaN never equals itself, so apply tests fields with
// std::isnan.
constexpr float none = std::numeric_limits<float>::quiet_NaN();

juce::dsp::ProcessSpec specFor (double rate, int channels)
{
    // The maximum block size of 4096 matches the buffer that run allocates; no step in these
    // scripts asks for more.
    return { rate, 4096, (juce::uint32) channels };
}

float gainOf (float decibels)
{
    return juce::Decibels::decibelsToGain (decibels);
}

std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    // Copying the bits makes comparisons exact down to the sign of zero, where float == would call
    // -0 and +0 equal.
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

enum class Signal
{
    music,         // a few partials and some noise, about -6 dBFS
    quiet,         // the same 80 dB down: nearly every step is below the threshold
    loud,          // the same 30 dB up: far beyond the table after the drive
    signedZeros,   // music with runs of +0 and -0 samples
    silence
};

// Deterministic test material; sample index n counts from the start of the run.
float signalAt (Signal kind, int channel, int n, double rate)
{
    if (kind == Signal::silence)
        return 0.0f;

    // Samples 3 to 5, 15 to 17, 27 to 29 and so on are zeros, signed by parity: n = 3 gives +0, n
    // = 4 gives -0, n = 5 gives +0.
    if (kind == Signal::signedZeros && (n / 3) % 4 == 1)
        return (n % 2 == 0) ? -0.0f : 0.0f;

    // t divides the running index by the current rate, so after a rate change the time base
    // changes while n keeps counting.
    const double t = n / rate;
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    const double phase = channel * 0.7;
    // A multiplicative hash of n and the channel, wrapped to 32 bits; its top 24 bits over 2^24
    // lie in [0, 1), so noise lies in [-0.5, 0.5).
    const double noise = (double) ((std::uint32_t) (n * 2654435761u + (std::uint32_t) channel * 40503u) >> 8) / 16777216.0 - 0.5;
    // The peak can reach 0.3 + 0.15 + 0.08 + 0.025 = 0.555.
    double x = 0.3 * std::sin (twoPi * 110.0 * t + phase) + 0.15 * std::sin (twoPi * 1234.5 * t)
             + 0.08 * std::sin (twoPi * 7000.0 * t + phase) + 0.05 * noise;

    // Quiet peaks at most 0.555e-4, and loud at 30 * 0.555 = 16.65.
    if (kind == Signal::quiet)
        x *= 1.0e-4;
    else if (kind == Signal::loud)
        x *= 30.0;

    return (float) x;
}

// Settings changed at a block start, as the engine would hand them over; NaN or -1 = unchanged.
struct Change
{
    // -1 leaves the variant alone, and a newRate of 0 skips a new prepare.
    int variant = -1;
    float driveDb = none;
    float mix = none;
    float outDb = none;
    float lowHz = none;
    float highHz = none;
    double newRate = 0.0; // prepares the module again at this rate
};

struct Step
{
    int numSamples;
    Change change {};
};

struct Script
{
    int family;
    int variant;
    double rate;
    int channels;
    Signal signal;
    Change initial;
    std::vector<Step> steps;
};

template <typename Module>
void apply (Module& module, const Change& change, int channels)
{
    // Preparing comes first, so a variant, ramps and edges given with a new rate apply to the
    // freshly prepared module.
    if (change.newRate > 0.0)
        module.prepare (specFor (change.newRate, channels));

    if (change.variant >= 0)
    {
        internals (module).variant = change.variant;
        // Before the first prepare no table is built here; the antiderivative test shows the table
        // reading zero until prepare.
        if (internals (module).isPrepared)
            module.buildAD1Lut();
    }

    if (! std::isnan (change.driveDb))
        internals (module).driveGain.setTargetValue (gainOf (change.driveDb));
    if (! std::isnan (change.mix))
        internals (module).mixAmount.setTargetValue (change.mix);
    if (! std::isnan (change.outDb))
        internals (module).outGain.setTargetValue (gainOf (change.outDb));
    // Only lowHz is checked, so every Change that sets it must set highHz too.
    if (! std::isnan (change.lowHz))
        module.setBand (change.lowHz, change.highHz);

    // setBand only marks the band pending; the edges reach the crossovers when updateSplitters
    // runs, done here at the block start and only once the module is prepared.
    if (internals (module).isPrepared && internals (module).bandPending)
    {
        internals (module).bandPending = false;
        module.updateSplitters();
    }
}

// Every output sample of a script, block after block, channel after channel, and for the model
// the allowance of each.
struct Outputs
{
    std::vector<float> samples;
    std::vector<double> allowances;
};

template <typename Module>
Outputs run (const Script& script)
{
    // Product and model go through the same sequence: family, variant and the initial change, then
    // prepare at the script's rate.
    Module module;
    module.setFamily (script.family);
    internals (module).variant = script.variant;
    apply (module, script.initial, script.channels);
    module.prepare (specFor (script.rate, script.channels));

    Outputs outputs;
    // One buffer of 4096 samples serves every step; each block views only its first numSamples.
    juce::AudioBuffer<float> buffer (script.channels, 4096);
    int position = 0;
    double rate = script.rate;

    for (const auto& step : script.steps)
    {
        apply (module, step.change, script.channels);
        // rate follows each re-prepare, so the test signal is generated at the module's current
        // rate.
        if (step.change.newRate > 0.0)
            rate = step.change.newRate;

        for (int c = 0; c < script.channels; ++c)
            for (int n = 0; n < step.numSamples; ++n)
                buffer.setSample (c, n, signalAt (script.signal, c, position + n, rate));

        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) script.channels, (size_t) step.numSamples);
        module.process (block);

        for (int c = 0; c < script.channels; ++c)
        {
            // Samples are stored per block, left then right: a 37-sample stereo step adds 37 left
            // samples, then 37 right.
            outputs.samples.insert (outputs.samples.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + step.numSamples);
            // Only the model reports allowances, one vector per channel, appended in the same
            // order so that allowances[i] belongs to samples[i].
            if constexpr (std::is_same_v<Module, ReferenceBandModule>)
                outputs.allowances.insert (outputs.allowances.end(), module.allowance[(size_t) c].begin(), module.allowance[(size_t) c].end());
        }

        position += step.numSamples;
    }

    return outputs;
}

// The product's output against the model's, sample by sample, within the model's allowance.
void expectAsTheModel (const Script& script, const std::string& label)
{
    const auto product = run<BandDistortionModule> (script);
    const auto model = run<ReferenceBandModule> (script);
    ASSERT_EQ (product.samples.size(), model.samples.size());

    for (size_t i = 0; i < product.samples.size(); ++i)
    {
        // Equal outputs, or NaN from both, pass without using the allowance; a NaN on one side
        // only fails the check below.
        if (product.samples[i] == model.samples[i] || (std::isnan (product.samples[i]) && std::isnan (model.samples[i])))
            continue;

        // Taken in double so that the difference of two floats is not rounded before the
        // comparison.
        const double difference = std::abs ((double) product.samples[i] - (double) model.samples[i]);
        ASSERT_LE (difference, model.allowances[i])
            << label << ": output " << i << " is " << product.samples[i] << ", the model gives " << model.samples[i];
    }
}

// Steps of the given sizes that change nothing.
std::vector<Step> blocks (std::initializer_list<int> sizes)
{
    std::vector<Step> steps;
    for (auto size : sizes)
        steps.push_back ({ size });
    return steps;
}

// Drive 12 dB, mix 0.5, output -3 dB and edges spanning 20 Hz to 20 kHz: the starting point of
// most scripts.
const auto fullBand = [] { Change c; c.driveDb = 12.0f; c.mix = 0.5f; c.outDb = -3.0f; c.lowHz = 20.0f; c.highHz = 20000.0f; return c; }();
} // namespace

//==============================================================================
TEST (BandModule, ShapingFollowsTheModelForEveryType)
{
    // Every family and each of its variants, from 0 to the family's highest.
    for (int family = 0; family < scorvane::algorithms::numFamilies; ++family)
    {
        for (int variant = 0; variant <= scorvane::algorithms::highestVariant (family); ++variant)
        {
            const auto type = std::to_string (family) + "/" + std::to_string (variant);

            // Stereo at the default 2x module rate, blocks around the chunk size.
            expectAsTheModel ({ family, variant, 96000.0, 2, Signal::music, fullBand, blocks ({ 1024, 37, 256, 257, 1 }) },
                            type + " music");

            // Mono, a narrow band, hard drive: much of the band far outside the table.
            Change narrowHard;
            // Loud peaks of 16.65 times 24 dB (about 15.85) come to about 264, far past the
            // table's ends at ±12.
            narrowHard.driveDb = 24.0f;
            narrowHard.mix = 1.0f;
            narrowHard.lowHz = 200.0f;
            narrowHard.highHz = 3000.0f;
            expectAsTheModel ({ family, variant, 44100.0, 1, Signal::loud, narrowHard, blocks ({ 300, 513 }) }, type + " loud mono");

            // Tiny steps: the midpoint evaluation on nearly every sample.
            Change gentle;
            // Only the mix is set here; drive, output and edges stay as a fresh module has them.
            gentle.mix = 0.7f;
            expectAsTheModel ({ family, variant, 48000.0, 2, Signal::quiet, gentle, blocks ({ 512, 3 }) }, type + " quiet");

            // Ramps in progress across blocks, an edge change and a drive of 0.
            Change toHot, toSilentDrive, newEdges;
            toHot.driveDb = 20.0f;
            toHot.mix = 1.0f;
            toHot.outDb = 2.0f;
            // -100 dB is a gain of 1e-5, close to no drive at all.
            toSilentDrive.driveDb = -100.0f;
            toSilentDrive.mix = 0.25f;
            newEdges.lowHz = 500.0f;
            // 40 kHz is within the 96 kHz top limit of 0.475 * 96000 = 45600 Hz, so the edge
            // change really moves the top edge.
            newEdges.highHz = 40000.0f;
            // 700 samples start the hot ramp and 900 let it run on. Then the edges change, the
            // drive falls, and a long final block follows.
            expectAsTheModel ({ family, variant, 96000.0, 2, Signal::music, fullBand,
                              { { 700, toHot }, { 900 }, { 1500, newEdges }, { 511, toSilentDrive }, { 2500 } } },
                            type + " ramps");
        }
    }
}

TEST (BandModule, ShapingFollowsTheModelAroundAZeroMix)
{
    // Family 4, variant 0 starts at zero mix; later blocks raise the mix to 0.6 and bring it back
    // to 0.
    Change zeroMix = fullBand;
    zeroMix.mix = 0.0f;
    Change mixIn, mixOut;
    mixIn.mix = 0.6f;
    mixOut.mix = 0.0f;

    for (const auto signal : { Signal::signedZeros, Signal::music, Signal::loud, Signal::silence })
    {
        Script script { 4, 0, 96000.0, 2, signal, zeroMix, { { 333 }, { 1000, mixIn }, { 2000, mixOut }, { 3000 }, { 5 } } };
        expectAsTheModel (script, "hard clip, signal " + std::to_string ((int) signal));

        // The same with studio tape, whose EQ must keep running while the mix is 0.
        script.family = 1;
        script.variant = 1;
        expectAsTheModel (script, "studio tape, signal " + std::to_string ((int) signal));
    }

    // Huge samples skip nothing: their shaped band may not be a finite number.
    Change huge = zeroMix;
    // 60 dB is a gain of 1000: loud peaks of 16.65 become about 16650.
    huge.driveDb = 60.0f;
    expectAsTheModel ({ 5, 2, 48000.0, 2, Signal::loud, huge, blocks ({ 512, 512 }) }, "west coast, huge drive");
}

TEST (BandModule, ShapingFollowsTheModelAcrossTypeAndRateChanges)
{
    Change toStudio, toMagnetic, toFourX, toHostRate;
    // In the tape family, variant 1 is studio tape and 0 is magnetic tape; the rate changes
    // re-prepare mid-script at 192 kHz, then at 48 kHz.
    toStudio.variant = 1;
    toMagnetic.variant = 0;
    toFourX.newRate = 192000.0;
    toHostRate.newRate = 48000.0;

    Script script { 1, 0, 96000.0, 2, Signal::music, fullBand,
                    { { 500 }, { 600, toStudio }, { 700, toMagnetic }, { 800, toStudio }, { 900, toFourX }, { 1000, toHostRate }, { 64 } } };
    expectAsTheModel (script, "tape switching");

    // The same script in mono; signalAt gives channel 0 the same samples as before.
    script.channels = 1;
    expectAsTheModel (script, "tape switching, mono");
}

TEST (BandModule, SeriesMatchesModuleAfterModule)
{
    // Six modules, families 0 to 5, each set up the same way in both arrays.
    constexpr int numModules = 6;
    // Sizes include 1 and odd lengths; the largest, 2048, fills the buffers.
    const int blockSizes[] = { 1024, 64, 63, 1, 1000, 129, 2048 };

    for (const int channels : { 2, 1 })
    {
        // series goes through processSeries, and oneByOne through each module's process in turn;
        // their outputs must agree bit for bit.
        std::array<BandDistortionModule, numModules> series, oneByOne;
        for (auto* modules : { &series, &oneByOne })
        {
            for (int i = 0; i < numModules; ++i)
            {
                auto& module = (*modules)[(size_t) i];
                module.setFamily (i);
                internals (module).variant = i == 1 ? 1 : 0; // studio tape in the Tape module
                internals (module).driveGain.setTargetValue (gainOf (12.0f));
                // Module 2 starts at zero mix, and block 2 sets it moving towards 1.
                internals (module).mixAmount.setTargetValue (i == 2 ? 0.0f : 0.5f);
                // Low edges from 100 to 600 Hz, one per module, with a shared 15 kHz top.
                module.setBand (100.0f * (float) (i + 1), 15000.0f);
                module.prepare (specFor (96000.0, channels));
            }
        }

        juce::AudioBuffer<float> a (channels, 2048), b (channels, 2048);
        int position = 0;

        for (int blockIndex = 0; blockIndex < (int) std::size (blockSizes); ++blockIndex)
        {
            const int size = blockSizes[blockIndex];

            for (auto* modules : { &series, &oneByOne })
            {
                if (blockIndex == 2) // ramps in progress, a type change and a zero mix starting to move
                {
                    // The same changes go to both arrays before either processes, so the two stay
                    // in step.
                    internals ((*modules)[0]).driveGain.setTargetValue (gainOf (24.0f));
                    internals ((*modules)[2]).mixAmount.setTargetValue (1.0f);
                    // Module 4 changes type while prepared, so its table is rebuilt, as apply
                    // does.
                    internals ((*modules)[4]).variant = 2;
                    (*modules)[4].buildAD1Lut();
                }
            }

            for (int c = 0; c < channels; ++c)
                for (int n = 0; n < size; ++n)
                    a.setSample (c, n, signalAt (Signal::loud, c, position + n, 96000.0) * 0.1f);
            // b starts as an exact copy of a, so any difference comes from the two processing
            // paths.
            b.makeCopyOf (a, true);

            juce::dsp::AudioBlock<float> blockA (a.getArrayOfWritePointers(), (size_t) channels, (size_t) size);
            juce::dsp::AudioBlock<float> blockB (b.getArrayOfWritePointers(), (size_t) channels, (size_t) size);
            BandDistortionModule::processSeries (series.data(), numModules, blockA);
            for (auto& module : oneByOne)
                module.process (blockB);

            for (int c = 0; c < channels; ++c)
                for (int n = 0; n < size; ++n)
                    ASSERT_EQ (bitsOf (a.getSample (c, n)), bitsOf (b.getSample (c, n)))
                        << channels << " channels, block " << blockIndex << ", channel " << c << ", sample " << n;

            position += size;
        }
    }
}

//==============================================================================
TEST (BandModule, SplitterMatchesTheFrameworkCrossovers)
{
    // The high output of the 150 Hz filter feeds the 12345 Hz filter, whose low output is the
    // expected band.
    juce::dsp::LinkwitzRileyFilter<float> low, high;
    const juce::dsp::ProcessSpec spec { 88200.0, 512, 2 };
    low.prepare (spec);
    high.prepare (spec);
    low.setCutoffFrequency (150.0f);
    high.setCutoffFrequency (12345.0f);

    scorvane::BandSplitter splitter;
    splitter.prepare (88200.0);
    splitter.setEdges (150.0f, 12345.0f);

    float input[2][700], band[2][700];
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 700; ++n)
            input[c][n] = signalAt (Signal::music, c, n, 88200.0);

    // Two calls of 400 and 300 samples check that the splitter's state carries across calls.
    splitter.processStereo (input[0], input[1], band[0], band[1], 400);
    splitter.processStereo (input[0] + 400, input[1] + 400, band[0] + 400, band[1] + 400, 300);

    for (int n = 0; n < 700; ++n)
    {
        for (int c = 0; c < 2; ++c)
        {
            float unusedLow, highOut, expected, unusedHigh;
            low.processSample (c, input[c][n], unusedLow, highOut);
            high.processSample (c, highOut, expected, unusedHigh);
            // Compared bit for bit, so the splitter must compute each sample exactly as the two
            // framework filters in series do.
            ASSERT_EQ (bitsOf (band[c][n]), bitsOf (expected)) << "channel " << c << ", sample " << n;
        }
    }
}

TEST (BandModule, SetBandLimitsTheEdgesForTheModuleRate)
{
    // Edges are held within 20 Hz to 0.45 * rate at the bottom and up to 0.475 * rate at the top,
    // with the top at least 1.05 times the bottom. At 44.1 kHz, 21000 becomes 19845 and 22000
    // becomes 20947.5, and 5000/5100 becomes 5000/5250. At 32 kHz, 20000 becomes 15200.
    const struct
    {
        double rate;
        float low, high, expectedLow, expectedHigh;
    } cases[] = {
        { 44100.0, 10.0f, 30.0f, 20.0f, 30.0f },          { 44100.0, 5000.0f, 5100.0f, 5000.0f, 5250.0f },
        { 44100.0, 21000.0f, 22000.0f, 19845.0f, 20947.5f }, { 88200.0, 21000.0f, 23000.0f, 21000.0f, 23000.0f },
        { 32000.0, 20.0f, 20000.0f, 20.0f, 15200.0f },
    };

    for (const auto& c : cases)
    {
        BandDistortionModule module;
        module.prepare (specFor (c.rate, 2));
        module.setBand (c.low, c.high);
        EXPECT_FLOAT_EQ (internals (module).bandLowHz.load(), c.expectedLow) << c.low << " at " << c.rate;
        EXPECT_FLOAT_EQ (internals (module).bandHighHz.load(), c.expectedHigh) << c.high << " at " << c.rate;

        // Clearing the flag by hand shows that the same edges a second time do not mark the band
        // pending.
        internals (module).bandPending = false;
        module.setBand (c.low, c.high);
        EXPECT_FALSE (internals (module).bandPending.load()) << "the same edges again";
    }

    // Before any prepare the limits are those of 44.1 kHz.
    BandDistortionModule unprepared;
    // Without prepare the module uses 44.1 kHz limits, so 21000 again becomes 19845, and the band
    // stays pending.
    unprepared.setBand (21000.0f, 22000.0f);
    EXPECT_FLOAT_EQ (internals (unprepared).bandLowHz.load(), 19845.0f);
    EXPECT_TRUE (internals (unprepared).bandPending.load());
}

TEST (BandModule, SplitterStatesSurviveAnEdgeChangeButNotPrepare)
{
    BandDistortionModule module;
    internals (module).mixAmount.setTargetValue (1.0f);
    module.prepare (specFor (48000.0, 2));

    juce::AudioBuffer<float> buffer (2, 256);
    for (int n = 0; n < 256; ++n)
        buffer.setSample (0, n, signalAt (Signal::music, 0, n, 48000.0)), buffer.setSample (1, n, 0.5f);
    juce::dsp::AudioBlock<float> block (buffer);
    module.process (block);

    const auto before = internals (module).splitter.states[0];
    ASSERT_NE (before.low1, 0.0f);
    // New edges applied through updateSplitters leave the stored states as they were; a new
    // prepare then zeroes them, and previousInput too.
    module.setBand (300.0f, 4000.0f);
    module.updateSplitters();
    EXPECT_EQ (internals (module).splitter.states[0].low1, before.low1);
    EXPECT_EQ (internals (module).splitter.states[0].high4, before.high4);

    module.prepare (specFor (48000.0, 2));
    EXPECT_EQ (internals (module).splitter.states[0].low1, 0.0f);
    EXPECT_EQ (internals (module).splitter.states[1].high4, 0.0f);
    EXPECT_EQ (internals (module).previousInput[0], 0.0f);
}

//==============================================================================
TEST (BandModule, AntiderivativeTablesHoldTheListedValues)
{
    // Point k of a table holds the antiderivative from 0 at values[2k] and the curve at
    // values[2k + 1]; point 4096 is x = 0, point 0 is -12, point 8192 is +12.
    BandDistortionModule module;
    module.setFamily (3); // Soft Clip, "cubic"
    for (int k : { 0, 4096, 8192 })
        EXPECT_EQ (internals (module).ad1Lut[2 * k], 0.0f) << "unprepared, point " << k;

    module.prepare (specFor (48000.0, 2));
    EXPECT_EQ (internals (module).ad1Lut[2 * 4096], 0.0f);
    // 11.625 at both ends: the areas from 0 to -12 and from 0 to +12 come out equal for this
    // curve.
    EXPECT_NEAR (internals (module).ad1Lut[0], 11.625f, 1e-4f);
    EXPECT_NEAR (internals (module).ad1Lut[2 * 8192], 11.625f, 1e-4f);
    EXPECT_EQ (internals (module).ad1Lut[1], -1.0f);
    EXPECT_EQ (internals (module).curveAtMinus12, -1.0f);
    EXPECT_EQ (internals (module).curveAtPlus12, 1.0f);

    BandDistortionModule tube;
    tube.setFamily (0);
    internals (tube).variant = 1; // "Analog Tube I"
    tube.prepare (specFor (48000.0, 2));
    // The two ends differ by the curve's integral over the whole table, from -12 to +12.
    EXPECT_NEAR (internals (tube).ad1Lut[2 * 8192] - internals (tube).ad1Lut[0], 15.521f, 1e-3f);
    EXPECT_FLOAT_EQ (internals (tube).curveAtPlus12, 2.43648601f);

    // A type change while prepared takes up the new curve's table.
    internals (tube).variant = 3;
    tube.buildAD1Lut();
    // ad1Lut is compared by pointer: the module points at the shared table for family 0, variant
    // 3.
    EXPECT_EQ (internals (tube).ad1Lut, scorvane::antiderivativeTableFor (0, 3).values.data());
}

TEST (BandModule, TablesHoldTheCurveAndItsIntegral)
{
    using Table = scorvane::AntiderivativeTable;

    for (int family = 0; family < scorvane::algorithms::numFamilies; ++family)
    {
        // One index past the end as well: it must give the family's last table.
        for (int variant = 0; variant <= scorvane::algorithms::highestVariant (family) + 1; ++variant)
        {
            ReferenceBandModule model;
            model.setFamily (family);
            model.variant = variant;
            model.buildAD1Lut();

            const auto curve = scorvane::algorithms::curveFor (family, variant);
            const auto& table = scorvane::antiderivativeTableFor (family, variant);
            EXPECT_EQ (bitsOf (table.curveAtMinus12), bitsOf (curve (-12.0f)));
            EXPECT_EQ (bitsOf (table.curveAtPlus12), bitsOf (curve (12.0f)));

            for (int k = 0; k < Table::numPoints; ++k)
            {
                // With zeroPoint 4096 and 8192 intervals across -12..+12, the step is 12 / 4096 =
                // 0.0029296875; k = 0 gives -12 and k = 8192 gives +12.
                const float x = (float) (k - Table::zeroPoint) * Table::step;
                // The stored curve points must equal the curve bit for bit.
                ASSERT_EQ (bitsOf (table.curveAt (k)), bitsOf (curve (x))) << "family " << family << ", type " << variant << ", point " << k;

                // The integral of the straight lines between the points stays within a hair of
                // the curve's own: the lines' gap to the curve is tiny over most of the range.
                const double exact = model.integralFrom0 ((double) x);
                // The tolerance is 2e-4 plus a millionth of the value: at 11.625 it allows about
                // 2.12e-4.
                ASSERT_NEAR (table.antiderivativeAt (k), exact, 2.0e-4 + 1.0e-6 * std::abs (exact))
                    << "family " << family << ", type " << variant << ", point " << k;
            }
        }
    }
}

//==============================================================================
TEST (BandModule, ZeroMixOnlyScalesTheSignal)
{
    BandDistortionModule module;
    module.setFamily (4);
    internals (module).driveGain.setTargetValue (gainOf (24.0f));
    internals (module).outGain.setTargetValue (gainOf (-6.0f));
    module.prepare (specFor (96000.0, 2));

    juce::AudioBuffer<float> buffer (2, 1500), input (2, 1500);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 1500; ++n)
            input.setSample (c, n, signalAt (Signal::music, c, n, 96000.0));
    buffer.makeCopyOf (input);

    juce::dsp::AudioBlock<float> block (buffer);
    module.process (block);

    // With zero mix the output must equal the input times the output gain exactly (about 0.501 for
    // -6 dB), whatever the 24 dB drive would do to the band.
    const float out = gainOf (-6.0f);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 1500; ++n)
            ASSERT_EQ (buffer.getSample (c, n), input.getSample (c, n) * out) << "channel " << c << ", sample " << n;
}

TEST (BandModule, FullMixReplacesTheBandWithTheShapedBand)
{
    // A loud 50 Hz sine through "cubic" at 0 dB drive: wherever the band stays beyond +-12 the
    // shaped band is the curve's end value, so the output is x - band +- 1.
    BandDistortionModule module;
    module.setFamily (3);
    internals (module).mixAmount.setTargetValue (1.0f);
    module.prepare (specFor (48000.0, 1));

    scorvane::BandSplitter splitter;
    // A second splitter with the same edges at 48 kHz gives the band that the test subtracts to
    // recover the shaped band from the output.
    splitter.prepare (48000.0);
    splitter.setEdges (20.0f, 20000.0f);

    juce::AudioBuffer<float> buffer (1, 4800);
    std::vector<float> input (4800), band (4800);
    for (int n = 0; n < 4800; ++n)
        input[(size_t) n] = (float) (20.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 50.0 * n / 48000.0));
    buffer.copyFrom (0, 0, input.data(), 4800);
    splitter.processMono (input.data(), band.data(), 4800);

    juce::dsp::AudioBlock<float> block (buffer);
    module.process (block);

    int saturated = 0;
    for (int n = 1; n < 4800; ++n)
    {
        const float previous = band[(size_t) n - 1], current = band[(size_t) n];
        // Only steps that stay beyond ±12 on one side count; there the shaped band is the curve's
        // end value, ±1.
        if (std::abs (previous) < 12.0f || std::abs (current) < 12.0f || (previous > 0.0f) != (current > 0.0f))
            continue;

        // At full mix the output is x - band + shaped, so shaped = output - x + band.
        const float shaped = buffer.getSample (0, n) - input[(size_t) n] + current;
        ASSERT_NEAR (shaped, current > 0.0f ? 1.0f : -1.0f, 1e-4f) << "sample " << n;
        ++saturated;
    }
    // More than 1000 of the 4799 steps must qualify, so the check is not vacuous.
    EXPECT_GT (saturated, 1000);
}

TEST (BandModule, SilenceStaysSilentForEveryType)
{
    for (int family = 0; family < scorvane::algorithms::numFamilies; ++family)
    {
        for (int variant = 0; variant <= scorvane::algorithms::highestVariant (family); ++variant)
        {
            BandDistortionModule module;
            module.setFamily (family);
            internals (module).variant = variant;
            internals (module).driveGain.setTargetValue (gainOf (24.0f));
            internals (module).mixAmount.setTargetValue (1.0f);
            module.prepare (specFor (96000.0, 2));

            juce::AudioBuffer<float> buffer (2, 600);
            // Exact zeros must come out at 24 dB drive and full mix, for every type.
            buffer.clear();
            juce::dsp::AudioBlock<float> block (buffer);
            module.process (block);

            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 600; ++n)
                    ASSERT_EQ (buffer.getSample (c, n), 0.0f) << "family " << family << ", type " << variant;
        }
    }
}

TEST (BandModule, EmptyBlockChangesNothing)
{
    BandDistortionModule touched, untouched;
    for (auto* module : { &touched, &untouched })
    {
        module->setFamily (2);
        module->prepare (specFor (48000.0, 2));
        internals (*module).driveGain.setTargetValue (gainOf (18.0f));
        internals (*module).mixAmount.setTargetValue (0.8f);
    }

    // A block of zero samples must not advance any ramp: the drive stays level with the untouched
    // module's, and the mix is still smoothing.
    juce::AudioBuffer<float> empty (2, 0);
    juce::dsp::AudioBlock<float> emptyBlock (empty);
    touched.process (emptyBlock);
    EXPECT_EQ (internals (touched).driveGain.getCurrentValue(), internals (untouched).driveGain.getCurrentValue());
    EXPECT_TRUE (internals (touched).mixAmount.isSmoothing());

    juce::AudioBuffer<float> a (2, 300), b (2, 300);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 300; ++n)
            a.setSample (c, n, signalAt (Signal::music, c, n, 48000.0));
    b.makeCopyOf (a);
    juce::dsp::AudioBlock<float> blockA (a), blockB (b);
    // Both modules then process the same 300 samples and must agree bit for bit.
    touched.process (blockA);
    untouched.process (blockB);

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 300; ++n)
            ASSERT_EQ (bitsOf (a.getSample (c, n)), bitsOf (b.getSample (c, n)));
}

TEST (BandModule, ShortAndLongStepsFollowTheModel)
{
    // One sample through a fresh module at drive 1, mix 1 and out 1, after a chosen previous
    // driven value: the output is x + (y - band) with band = K, the driven value. The fresh
    // crossovers pass a first sample with a fixed gain, so x = K / gain gives K.
    const auto gainOfFirstSample = []
    {
        // A fresh module fed one sample of 1.0; previousInput then holds that sample's driven
        // value, which is the crossovers' first-sample gain.
        BandDistortionModule probe;
        probe.prepare (specFor (48000.0, 1));
        juce::AudioBuffer<float> buffer (1, 1);
        buffer.setSample (0, 0, 1.0f);
        juce::dsp::AudioBlock<float> block (buffer);
        probe.process (block);
        return internals (probe).previousInput[0];
    }();

    struct Shaped
    {
        double y;
        float previous, current;
        double rounding;
    };

    const auto shapeOnce = [&] (int family, int variant, float current, double step)
    {
        // Dividing by that gain makes the driven value of the first sample come out near current.
        const float x = current / gainOfFirstSample;
        juce::AudioBuffer<float> buffer (1, 1);
        juce::dsp::AudioBlock<float> block (buffer);

        // The sample once to learn K, then again, fresh, after the previous value K - step.
        BandDistortionModule module;
        module.setFamily (family);
        internals (module).variant = variant;
        internals (module).mixAmount.setTargetValue (1.0f);
        module.prepare (specFor (48000.0, 1));
        buffer.setSample (0, 0, x);
        module.process (block);
        // K is read back rather than assumed, since rounding may leave it a little off current.
        const float K = internals (module).previousInput[0];
        // P is rounded to float. Near 12, floats are 2^-20 (about 9.5e-7) apart, so a step of 1e-7
        // from 11.999 gives P equal to K; the model gets the pair as rounded.
        const float P = (float) ((double) K - step);

        // prepare zeroes previousInput, so P is written after it; the same x then yields K again
        // as the current value.
        module.prepare (specFor (48000.0, 1));
        buffer.setSample (0, 0, x);
        internals (module).previousInput[0] = P;
        module.process (block);
        const float output = buffer.getSample (0, 0);
        // Inverts output = x + (y - band), with band = K.
        const double y = (double) output - (double) x + (double) K;
        // Four float epsilons (about 1.2e-7 each) of each term's size cover rounding in the output
        // and in the subtraction.
        const double rounding = 4.0 * 1.2e-7 * (std::abs ((double) x) + std::abs ((double) output) + std::abs ((double) K));
        return Shaped { y, P, K, rounding };
    };

    // Steps from far below the threshold (one table interval, 0.0029) to far above it, at small
    // and large driven values: quiet material lives on the short steps, where a difference of
    // antiderivatives over the step would be mostly rounding.
    const double steps[] = { 1.0e-7, 1.0e-5, 1.0e-4, 1.01e-4, 1.0e-3, 0.0029296875, 0.00293, 0.004, 0.05, 1.0, 7.0 };
    // Driven values from 0.001 up to 11.999, just inside the table's end, of both signs.
    const float values[] = { 0.001f, 0.03f, -0.2f, 1.3f, -4.0f, 11.999f };

    for (int family = 0; family < scorvane::algorithms::numFamilies; ++family)
    {
        for (int variant = 0; variant <= scorvane::algorithms::highestVariant (family); ++variant)
        {
            // "Studio Tape" drives its tape EQ's output, not the band: the others show its curve's
            // shaping.
            if (family == BandDistortionModule::tapeFamily && variant == BandDistortionModule::studioTapeVariant)
                continue;

            ReferenceBandModule model;
            model.setFamily (family);
            model.variant = variant;
            model.buildAD1Lut();

            for (const float value : values)
            {
                for (const double step : steps)
                {
                    const auto shaped = shapeOnce (family, variant, value, step);
                    // The model works from the pair as actually used, P and K, not from the step
                    // as asked.
                    const double expected = model.shaped (shaped.previous, shaped.current);
                    EXPECT_NEAR (shaped.y, expected, model.shapingAllowance (shaped.previous, shaped.current) + shaped.rounding)
                        << "family " << family << ", type " << variant << ", from " << shaped.previous << " to " << shaped.current;
                }
            }
        }
    }
}

//==============================================================================
TEST (BandModule, StudioTapeStatesCarryOverAndOnlyTheTapeModuleRunsThem)
{
    // Each call fills 128 samples from the start of the test signal, so every block is the same
    // material.
    const auto runBlock = [] (BandDistortionModule& module)
    {
        juce::AudioBuffer<float> buffer (2, 128);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 128; ++n)
                buffer.setSample (c, n, signalAt (Signal::music, c, n, 96000.0));
        juce::dsp::AudioBlock<float> block (buffer);
        module.process (block);
    };

    BandDistortionModule tape;
    tape.setFamily (1);
    internals (tape).variant = 1;
    internals (tape).mixAmount.setTargetValue (0.5f);
    tape.prepare (specFor (96000.0, 2));
    runBlock (tape);

    const auto left = internals (tape).tapeEq[0].sections;
    // The studio tape EQ has run, so its first section holds state.
    ASSERT_NE (left[0].state1, 0.0);

    internals (tape).variant = 0; // "Magnetic Tape": the EQ rests with its states
    tape.buildAD1Lut();
    runBlock (tape);
    // Sections 0 and 6 are unchanged after a block of magnetic tape.
    EXPECT_EQ (internals (tape).tapeEq[0].sections[0].state1, left[0].state1);
    EXPECT_EQ (internals (tape).tapeEq[0].sections[6].state2, left[6].state2);

    internals (tape).variant = 1; // and goes on from there
    tape.buildAD1Lut();
    runBlock (tape);
    // Back on studio tape, the EQ runs on from its kept states and they move.
    EXPECT_NE (internals (tape).tapeEq[0].sections[0].state1, left[0].state1);

    BandDistortionModule softClip;
    softClip.setFamily (3);
    internals (softClip).variant = 1;
    internals (softClip).mixAmount.setTargetValue (0.5f);
    softClip.prepare (specFor (96000.0, 2));
    runBlock (softClip);
    // A Soft Clip module's tape EQs stay at zero state after processing.
    for (const auto& eq : internals (softClip).tapeEq)
        for (const auto& section : eq.sections)
            EXPECT_EQ (section.state1, 0.0);
}

TEST (BandModule, PrepareAndTypeChangesAllocateNothingAndTakeNoLock)
{
    // The tables are warmed before the watch begins, so it covers only prepare, the type change,
    // the band change and one block.
    scorvane::warmUpAntiderivativeTables();

    BandDistortionModule module;
    module.setFamily (4);
    internals (module).mixAmount.setTargetValue (0.5f);
    module.prepare (specFor (48000.0, 2));

    juce::AudioBuffer<float> buffer (2, 2048);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 2048; ++n)
            buffer.setSample (c, n, signalAt (Signal::music, c, n, 48000.0));

    const auto violations = scorvane::testing::watchThisThread ([&]
    {
        // A new rate and a 2048-sample block, within the 4096 maximum, all inside the watch.
        module.prepare (specFor (192000.0, 2));
        internals (module).variant = 2;
        module.buildAD1Lut();
        module.setBand (100.0f, 5000.0f);
        module.updateSplitters();
        juce::dsp::AudioBlock<float> block (buffer);
        module.process (block);
    });

    EXPECT_EQ (violations.allocations, 0);
    EXPECT_EQ (violations.lockAttempts, 0);
    EXPECT_EQ (violations.systemCalls, 0);
}
