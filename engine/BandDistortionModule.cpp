#include "engine/BandDistortionModule.h"

#include "engine/ApproxEqual.h"
#include "engine/curves/CurveFamilies.h"
#include "engine/Float4.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
using scorvane::simd::Float4;
using scorvane::simd::Int4;
namespace simd = scorvane::simd;

constexpr float lowestEdgeHz = 20.0f;
constexpr float lowEdgeLimit = 0.9f;   // of the Nyquist frequency
constexpr float highEdgeLimit = 0.95f; // of the Nyquist frequency
constexpr float narrowestBand = 1.05f; // high edge over low edge
constexpr double rampSeconds = 0.02;

// Below this step between two driven samples the antiderivative difference is mostly rounding
// noise, so the curve is evaluated at the midpoint instead.
constexpr float smallestStep = 0.0001f;

// Within this range every shaped sample is a finite number (see the zero-mix shortcut).
constexpr float moderateLimit = 1.0e6f;

using Table = scorvane::AntiderivativeTable;
constexpr float tableEnd = Table::range;
constexpr int lastInterval = Table::numPoints - 2;

struct BandEdges
{
    float low;
    float high;
};

// The edges as the module may use them at this rate: the low edge between 20 Hz and 0.9 of
// Nyquist, the high edge at least 5 % above it and below 0.95 of Nyquist.
BandEdges limitEdges (float lowHz, float highHz, double rate) noexcept
{
    const auto nyquist = (float) (rate * 0.5);
    const auto low = lowHz < lowestEdgeHz ? lowestEdgeHz : std::min (lowHz, lowEdgeLimit * nyquist);
    const auto high = highHz < narrowestBand * low ? narrowestBand * low : std::min (highHz, highEdgeLimit * nyquist);
    return { low, high };
}

std::uint32_t bitsOf (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

int roundUpToVectors (int numSamples) noexcept
{
    return (numSamples + 3) & ~3;
}

//==============================================================================
// The antiderivative F of the selected curve: the table inside [-12, 12], beyond it a straight
// line with the curve's end value as slope.
struct Antiderivative
{
    const float* table;
    float slopeBelow;
    float slopeAbove;
    float first = table[0];
    float last = table[Table::numPoints - 1];

    // The integer part of the position, limited to the table's intervals (NaN gives 0).
    static float limitPosition (float position) noexcept
    {
        const float low = position > 0.0f ? position : 0.0f;
        return low < (float) lastInterval ? low : (float) lastInterval;
    }

    float at (float v) const noexcept
    {
        const float position = (v + tableEnd) / Table::step;
        const int index = (int) limitPosition (position);
        const float fraction = position - (float) index;
        const float inside = (1.0f - fraction) * table[index] + fraction * table[index + 1];
        const float below = (v + tableEnd) * slopeBelow + first;
        const float above = (v - tableEnd) * slopeAbove + last;
        return v <= -tableEnd ? below : (v >= tableEnd ? above : inside);
    }

    // The same for four values at once.
    Float4 at (Float4 v) const noexcept
    {
        // Lanes outside the table (or NaN) still read inside it; their results are not taken.
        const Float4 position = (v + tableEnd) / Table::step;
        const Float4 inside = interpolate (position, simd::greaterOf (position, Float4 {}));
        const Float4 below = (v + tableEnd) * slopeBelow + first;
        const Float4 above = (v - tableEnd) * slopeAbove + last;
        return simd::select (v <= -tableEnd, below, simd::select (v >= tableEnd, above, inside));
    }

    // What at (v) gives for values strictly inside the table (and only for those). Their
    // positions lie above 0; only the top one can round up onto the last point.
    Float4 insideAt (Float4 v) const noexcept
    {
        const Float4 position = (v + tableEnd) / Table::step;
        return interpolate (position, position);
    }

    // Between the entries around position, whose lower index is that of atLeastZero (position,
    // or position limited to 0 and above) limited to the last interval.
    Float4 interpolate (Float4 position, Float4 atLeastZero) const noexcept
    {
        const Float4 limited = simd::lesserOf (atLeastZero, simd::broadcast ((float) lastInterval));
        const Int4 index = simd::truncateToInt (limited);
        const Float4 fraction = position - simd::toFloat (index);

        // Each lane needs two neighbouring entries; one 8-byte read fetches both. The indices
        // are never negative, so they widen to addresses without sign extension.
        const Float4 pairs01 = simd::pairsAt (table, (unsigned) index[0], (unsigned) index[1]);
        const Float4 pairs23 = simd::pairsAt (table, (unsigned) index[2], (unsigned) index[3]);
        const Float4 lower = simd::shuffle<0, 2, 4, 6> (pairs01, pairs23);
        const Float4 upper = simd::shuffle<1, 3, 5, 7> (pairs01, pairs23);
        return (1.0f - fraction) * lower + fraction * upper;
    }
};

// The curve at the midpoint of two nearly equal driven samples.
struct MidpointCurve
{
    scorvane::algorithms::CurveFunction curve;
    float atPositiveZero;
    float atNegativeZero;

    float between (float previous, float current) const noexcept
    {
        const float midpoint = (previous + current) * 0.5f;
        if (midpoint == 0.0f)
            return std::signbit (midpoint) ? atNegativeZero : atPositiveZero;

        return curve (midpoint);
    }
};

bool isSmallStep (float previous, float current) noexcept
{
    return ! (std::abs (current - previous) > smallestStep);
}

// One shaped sample: the mean of the curve between the previous and the current driven
// sample, from the antiderivative difference while the step is large enough.
float shapeOne (float previous, float current, const Antiderivative& F, const MidpointCurve& midpoint) noexcept
{
    if (isSmallStep (previous, current))
        return midpoint.between (previous, current);

    return (F.at (current) - F.at (previous)) / (current - previous);
}

//==============================================================================
// Block-wide passes over whole vectors. Lanes past the last sample read the zeros or copies
// that the caller put there; their results are never used.
void multiply (const float* a, const float* b, float* product, int vectorCount) noexcept
{
    for (int n = 0; n < vectorCount; n += 4)
        simd::store (product + n, simd::load (a + n) * simd::load (b + n));
}

// One walk over a channel's chunk: drive the band, shape it with the antiderivative difference
// (the curve at the midpoint where the step is too small), and mix it back in place of the clean
// band, io[n] = (io[n] + (shaped[n] - band[n]) * mix[n]) * out[n]. Each antiderivative is
// computed once and shifted one lane for the previous sample. Whole vectors run over the padding
// after the chunk, whose results are not stored. Returns the last driven sample.
float driveShapeAndMix (const Antiderivative& F, const MidpointCurve& midpoint, float previousDriven, const float* coloured,
                        const float* drive, const float* band, const float* mix, const float* out, float* io,
                        int numSamples) noexcept
{
    Float4 before = simd::broadcast (previousDriven);
    Float4 beforeF = simd::broadcast (F.at (previousDriven));

    const auto mixedAt = [&] (int n, int valid, Float4 x) noexcept
    {
        const Float4 current = simd::load (coloured + n) * simd::load (drive + n);
        const Float4 previous = simd::predecessors (before, current);
        const Float4 step = current - previous;
        const Int4 large = simd::abs (step) > smallestStep;
        const Int4 inside = simd::abs (current) < tableEnd;
        Float4 currentF, shaped;

        // Usually every value lies inside the table and every step is large enough: one test
        // for both. Otherwise the ends of the table and the midpoints are taken care of.
        if (simd::allLanes (large & inside))
        {
            currentF = F.insideAt (current);
            shaped = (currentF - simd::predecessors (beforeF, currentF)) / step;
        }
        else
        {
            currentF = simd::allLanes (inside) ? F.insideAt (current) : F.at (current);
            shaped = (currentF - simd::predecessors (beforeF, currentF)) / step;

            for (int j = 0; j < valid; ++j)
                if (large[j] == 0)
                    shaped[j] = midpoint.between (previous[j], current[j]);
        }

        before = current;
        beforeF = currentF;
        return (x + (shaped - simd::load (band + n)) * simd::load (mix + n)) * simd::load (out + n);
    };

    const int wholeVectors = numSamples & ~3;
    int n = 0;

    for (; n < wholeVectors; n += 4)
        simd::store (io + n, mixedAt (n, 4, simd::load (io + n)));

    // The block's own samples end with the chunk: the last vector reads and writes only those.
    if (const int valid = numSamples - n; valid > 0)
    {
        Float4 x {};
        for (int j = 0; j < valid; ++j)
            x[j] = io[n + j];

        const Float4 mixed = mixedAt (n, valid, x);
        for (int j = 0; j < valid; ++j)
            io[n + j] = mixed[j];
    }

    // The last vector's driven samples stay in before; a copy keeps it out of memory meanwhile.
    float lastDriven[4];
    simd::store (lastDriven, before);
    return lastDriven[(numSamples - 1) & 3];
}

// True when every value is within +-1e6 (and none is NaN).
bool allModerate (const float* values, int vectorCount) noexcept
{
    Int4 moderate = ~Int4 {};

    for (int n = 0; n < vectorCount; n += 4)
        moderate &= simd::abs (simd::load (values + n)) <= moderateLimit;

    return simd::allLanes (moderate);
}

bool anyNegativeZero (const float* values, int numSamples) noexcept
{
    const int negativeZero = (int) 0x80000000u;
    const int wholeVectors = numSamples & ~3;
    Int4 found {};
    int n = 0;

    for (; n < wholeVectors; n += 4)
        found |= simd::bitsOf (simd::load (values + n)) == negativeZero;

    for (; n < numSamples; ++n)
        found[0] |= values[n] == 0.0f && std::signbit (values[n]) ? -1 : 0;

    return simd::anyLane (found);
}

void scaleInPlace (float* io, const float* gain, int numSamples) noexcept
{
    const int wholeVectors = numSamples & ~3;
    int n = 0;

    for (; n < wholeVectors; n += 4)
        simd::store (io + n, simd::load (io + n) * simd::load (gain + n));

    for (; n < numSamples; ++n)
        io[n] = io[n] * gain[n];
}
} // namespace

//==============================================================================
void BandDistortionModule::setFamily (int newFamily)
{
    family = newFamily;

    if (isPrepared)
        buildAD1Lut();
}

void BandDistortionModule::setBand (float lowHz, float highHz)
{
    const auto edges = limitEdges (lowHz, highHz, sampleRate.load());

    if (scorvane::approximatelyEqual (edges.low, bandLowHz.load())
        && scorvane::approximatelyEqual (edges.high, bandHighHz.load()))
        return;

    bandLowHz = edges.low;
    bandHighHz = edges.high;
    bandPending = true;
}

void BandDistortionModule::updateSplitters()
{
    // Limiting again keeps both cutoffs below Nyquist after the module rate went down.
    const auto edges = limitEdges (bandLowHz.load(), bandHighHz.load(), sampleRate.load());
    splitter.setEdges (edges.low, edges.high);
}

void BandDistortionModule::buildAD1Lut()
{
    const auto& table = scorvane::antiderivativeTableFor (family, variant);
    ad1Lut = table.values.data();
    curveAtMinus12 = table.curveAtMinus12;
    curveAtPlus12 = table.curveAtPlus12;
}

void BandDistortionModule::prepare (const juce::dsp::ProcessSpec& spec)
{
    jassert (spec.numChannels >= 1 && spec.numChannels <= (juce::uint32) maxChannels);

    // Only the very first call integrates anything; the engine's own prepare gets there first.
    scorvane::warmUpAntiderivativeTables();

    sampleRate = spec.sampleRate;
    splitter.prepare (spec.sampleRate);

    driveGain.reset (spec.sampleRate, rampSeconds);
    mixAmount.reset (spec.sampleRate, rampSeconds);
    outGain.reset (spec.sampleRate, rampSeconds);

    for (auto& eq : tapeEq)
        eq.prepare (spec.sampleRate);

    isPrepared = true;

    // An edge change arriving from here on raises the flag again for the next block start.
    bandPending = false;
    updateSplitters();

    buildAD1Lut();
    clearStates();
}

void BandDistortionModule::setTargets (float drive, float mix, float out) noexcept
{
    driveGain.setTargetValue (drive);
    mixAmount.setTargetValue (mix);
    outGain.setTargetValue (out);
}

void BandDistortionModule::setVariant (int newVariant) noexcept
{
    variant = newVariant;

    if (isPrepared)
        buildAD1Lut();
}

void BandDistortionModule::takeUpBandChange() noexcept
{
    if (bandPending.exchange (false))
        updateSplitters();
}

void BandDistortionModule::clearStates() noexcept
{
    splitter.reset();
    for (auto& eq : tapeEq)
        eq.clearStates();
    std::fill (std::begin (previousInput), std::end (previousInput), 0.0f);
}

//==============================================================================
void BandDistortionModule::GainRun::take (juce::SmoothedValue<float>& gain, int numSamples) noexcept
{
    if (gain.isSmoothing())
    {
        for (int n = 0; n < numSamples; ++n)
            values[n] = gain.getNextValue();

        std::fill (values + numSamples, values + numSamples + vectorPadding, 0.0f);
        holdsConstant = false;
        return;
    }

    // A steady gain fills the run once and leaves it until the gain moves again.
    const float target = gain.getTargetValue();
    if (holdsConstant && bitsOf (constant) == bitsOf (target))
        return;

    std::fill (std::begin (values), std::end (values), target);
    constant = target;
    holdsConstant = true;
}

void BandDistortionModule::process (juce::dsp::AudioBlock<float>& block)
{
    const auto numSamples = (int) block.getNumSamples();
    jassert (block.getNumChannels() <= (size_t) maxChannels);
    const auto numChannels = (int) std::min (block.getNumChannels(), (size_t) maxChannels);

    if (numSamples == 0 || numChannels == 0)
        return;

    beginBlock();

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        beginChunk (block, numChannels, start, std::min (chunkSize, numSamples - start));

        if (numChannels == 2)
            splitter.processStereo (outputChannels[0], outputChannels[1], bandBuffer[0], bandBuffer[1], chunkLength);
        else
            splitter.processMono (outputChannels[0], bandBuffer[0], chunkLength);

        finishChunk();
    }
}

void BandDistortionModule::processSeries (BandDistortionModule* modules, int numModules, juce::dsp::AudioBlock<float>& block)
{
    const auto numSamples = (int) block.getNumSamples();

    if (numSamples == 0 || block.getNumChannels() != 2 || numModules <= 1)
    {
        for (int k = 0; k < numModules; ++k)
            modules[k].process (block);
        return;
    }

    if (numModules > scorvane::BandSplitter::maxRunsTogether)
    {
        processSeries (modules, scorvane::BandSplitter::maxRunsTogether, block);
        processSeries (modules + scorvane::BandSplitter::maxRunsTogether, numModules - scorvane::BandSplitter::maxRunsTogether, block);
        return;
    }

    for (int k = 0; k < numModules; ++k)
        modules[k].beginBlock();

    // A wavefront over chunks: at each step module k works on chunk (step - k), which module
    // k - 1 finished at the step before. The modules' splitters, whose recursions cannot be
    // hurried, then run side by side in one loop.
    const int numChunks = (numSamples + seriesChunkSize - 1) / seriesChunkSize;
    scorvane::BandSplitter::Run runs[scorvane::BandSplitter::maxRunsTogether];

    for (int step = 0; step < numChunks + numModules - 1; ++step)
    {
        const int first = std::max (0, step - numChunks + 1);
        const int last = std::min (step, numModules - 1);
        int numRuns = 0;

        for (int k = first; k <= last; ++k)
        {
            auto& module = modules[k];
            const int start = (step - k) * seriesChunkSize;
            module.beginChunk (block, 2, start, std::min (seriesChunkSize, numSamples - start));

            if (module.chunkLength == seriesChunkSize)
                runs[numRuns++] = { &module.splitter, module.outputChannels[0], module.outputChannels[1], module.bandBuffer[0], module.bandBuffer[1] };
            else
                module.splitter.processStereo (module.outputChannels[0], module.outputChannels[1], module.bandBuffer[0], module.bandBuffer[1], module.chunkLength);
        }

        scorvane::BandSplitter::processStereoTogether (runs, numRuns, seriesChunkSize);

        for (int k = first; k <= last; ++k)
            modules[k].finishChunk();
    }
}

void BandDistortionModule::beginBlock() noexcept
{
    // Decided once per block: a type change only ever arrives at a block start.
    blockStudioTape = family == tapeFamily && variant == studioTapeVariant;

    const auto& shared = scorvane::antiderivativeTableFor (family, variant);
    blockCurve = scorvane::algorithms::curveFor (family, variant);
    blockCurveAtPositiveZero = shared.curveAtPositiveZero;
    blockCurveAtNegativeZero = shared.curveAtNegativeZero;
}

void BandDistortionModule::beginChunk (juce::dsp::AudioBlock<float>& block, int numChannels, int start, int numSamples) noexcept
{
    chunkChannels = numChannels;
    chunkLength = numSamples;

    for (int c = 0; c < numChannels; ++c)
        outputChannels[c] = block.getChannelPointer ((size_t) c) + start;

    // An exact zero mix multiplies the shaped band away; it then need not be computed.
    chunkMixIsZero = ! mixAmount.isSmoothing() && mixAmount.getTargetValue() == 0.0f;

    driveRun.take (driveGain, numSamples);
    mixRun.take (mixAmount, numSamples);
    outRun.take (outGain, numSamples);
}

void BandDistortionModule::finishChunk() noexcept
{
    for (int c = 0; c < chunkChannels; ++c)
        std::fill (bandBuffer[c] + chunkLength, bandBuffer[c] + chunkLength + vectorPadding, 0.0f);

    if (blockStudioTape)
    {
        if (chunkChannels == 2)
            scorvane::TapeFaceType1Eq::processStereo (tapeEq[0], tapeEq[1], bandBuffer[0], bandBuffer[1],
                                                      colouredBuffer[0], colouredBuffer[1], chunkLength);
        else
            tapeEq[0].processSamples (bandBuffer[0], colouredBuffer[0], chunkLength);

        for (int c = 0; c < chunkChannels; ++c)
            std::fill (colouredBuffer[c] + chunkLength, colouredBuffer[c] + chunkLength + vectorPadding, 0.0f);
    }

    for (int c = 0; c < chunkChannels; ++c)
        shapeChannel (c, bandBuffer[c], blockStudioTape ? colouredBuffer[c] : bandBuffer[c], chunkLength, chunkMixIsZero);
}

void BandDistortionModule::shapeChannel (int channel, const float* band, const float* coloured, int numSamples, bool mixIsZero)
{
    float* io = outputChannels[channel];
    const float previous = previousInput[channel];
    const Antiderivative F { ad1Lut, curveAtMinus12, curveAtPlus12 };
    const MidpointCurve midpoint { blockCurve, blockCurveAtPositiveZero, blockCurveAtNegativeZero };

    if (mixIsZero)
    {
        const int vectorCount = roundUpToVectors (numSamples);
        const int pointCount = vectorCount + 4; // the previous frame, the chunk, and padding

        // driven[0] is the previous frame's driven sample, driven[n + 1] that of sample n.
        float* driven = drivenBuffer;
        driven[0] = previous;
        multiply (coloured, driveRun.values, driven + 1, pointCount);

        if (allModerate (driven, pointCount) && allModerate (band, vectorCount))
        {
            previousInput[channel] = driven[numSamples];

            // With every shaped sample finite, (x + (y - band) * 0) * out is x * out; only for
            // x = -0 the sign of the result follows the sign of y - band.
            if (! anyNegativeZero (io, numSamples))
            {
                scaleInPlace (io, outRun.values, numSamples);
                return;
            }

            for (int n = 0; n < numSamples; ++n)
            {
                if (io[n] == 0.0f && std::signbit (io[n]))
                {
                    const float shaped = shapeOne (driven[n], driven[n + 1], F, midpoint);
                    io[n] = (io[n] + (shaped - band[n]) * mixRun.values[n]) * outRun.values[n];
                }
                else
                {
                    io[n] = io[n] * outRun.values[n];
                }
            }

            return;
        }
    }

    previousInput[channel] = driveShapeAndMix (F, midpoint, previous, coloured, driveRun.values, band, mixRun.values,
                                               outRun.values, io, numSamples);
}
