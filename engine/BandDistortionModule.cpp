#include "engine/BandDistortionModule.h"

#include "engine/ApproxEqual.h"
#include "engine/curves/CurveFamilies.h"
#include "engine/Float4.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// The walk over a chunk calls its per-vector step from two places; kept out of line, that step
// would pass its carried vectors through memory.
#if defined (__GNUC__) || defined (__clang__)
 #define SCORVANE_INLINE_LAMBDA __attribute__ ((always_inline))
#else
 #define SCORVANE_INLINE_LAMBDA
#endif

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

using Table = scorvane::AntiderivativeTable;

// Up to this step between two driven samples the shaped sample is the interpolated curve at the
// midpoint. Within one interval of the table that is exactly the mean the antiderivative
// difference gives, without the rounding of a difference divided by a small step; above it the
// step is long enough to keep that rounding small against the signal.
constexpr float smallestStep = Table::step;

// Within this range every shaped sample is a finite number (see the zero-mix shortcut).
constexpr float moderateLimit = 1.0e6f;

constexpr float tableEnd = Table::range;
constexpr float pointsPerUnit = 1.0f / Table::step;
constexpr float halfPointsPerUnit = 0.5f / Table::step;
constexpr float pointsEachSide = (float) Table::zeroPoint;
constexpr int lastInterval = Table::lastInterval;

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
// The selected curve as the table holds it: straight lines between the points, beyond +-12 the
// end values. Its antiderivative F is exact for those lines (quadratic within an interval) and
// beyond the table a straight line with the end value as slope.
//
// F is kept in two parts: the stored value at a point (or at a table end) and the small rest up
// to v. A difference of F takes the stored values' difference on its own (no product is involved,
// so contracted multiply-adds cannot change it) and adds the rests' difference, whose rounding is
// as small as the rests.
struct Antiderivative
{
    const float* table; // pairs of antiderivative and curve per point
    float slopeBelow;
    float slopeAbove;
    float first = table[0];
    float last = table[2 * (Table::numPoints - 1)];

    // The interval holding v (its lower point, counted from 0) and v's place in it, 0..1. The
    // place is taken from v's own multiple of the step, so it keeps the precision of small
    // values; where the point's rounding lands on the next point the place is a hair below 0,
    // and the next interval's line and parabola reach back to v. Values outside the table, and
    // NaN, go to the table's ends.
    struct Place
    {
        int point;
        float fraction;
    };

    static Place placeOf (float v) noexcept
    {
        const float u = v * pointsPerUnit;
        const float low = u > -pointsEachSide ? u : -pointsEachSide;
        const float limited = low < pointsEachSide ? low : pointsEachSide;
        const float position = limited + pointsEachSide;
        const int point = (int) (position < (float) lastInterval ? position : (float) lastInterval);
        return { point, limited - (float) (point - Table::zeroPoint) };
    }

    struct Parts
    {
        float stored;
        float rest;
    };

    Parts at (float v) const noexcept
    {
        if (v <= -tableEnd)
            return { first, (v + tableEnd) * slopeBelow };
        if (v >= tableEnd)
            return { last, (v - tableEnd) * slopeAbove };

        const auto [k, t] = placeOf (v);
        const float* pair = table + 2 * k;
        return { pair[0], (Table::step * t) * (pair[1] + 0.5f * t * (pair[3] - pair[1])) };
    }

    // One shaped sample: the mean of the curve between the previous and the current driven
    // sample. Above the threshold it is the antiderivative difference over the step; at or below
    // it the curve at the midpoint, read on the current value's interval (the one the midpoint
    // lies in, or its neighbour, whose line continues to it within a hair of the curve). A NaN
    // step takes the midpoint, which stays NaN.
    float shape (float previous, float current) const noexcept
    {
        const float step = current - previous;

        if (std::abs (step) > smallestStep)
        {
            const auto now = at (current), then = at (previous);
            return ((now.stored - then.stored) + (now.rest - then.rest)) / step;
        }

        const float midpoint = (previous + current) * 0.5f;
        if (midpoint != midpoint)
            return midpoint;
        if (midpoint >= tableEnd)
            return slopeAbove;
        if (midpoint <= -tableEnd)
            return slopeBelow;

        const auto [k, t] = placeOf (current);
        const float* pair = table + 2 * k;
        return pair[1] + (t - halfPointsPerUnit * step) * (pair[3] - pair[1]);
    }

    // The same for four values at once: where the interval around a lane's value begins (its
    // antiderivative and curve there), the curve at its end, and the lane's place in it.
    struct Places
    {
        Float4 antiderivative, curve, nextCurve, fraction;
    };

    // Values known to lie strictly inside the table need no limiting but at the top, where the
    // multiple of the step may round up onto the last point.
    template <bool knownInside>
    [[gnu::always_inline]] Places placesOf (Float4 v) const noexcept
    {
        const Float4 u = v * pointsPerUnit;
        const Float4 limited = knownInside ? u : simd::lesserOf (simd::greaterOf (u, simd::broadcast (-pointsEachSide)), simd::broadcast (pointsEachSide));
        const Float4 position = limited + pointsEachSide;

        // The points are never negative, so they widen to addresses without sign extension.
        const Int4 point = simd::truncateToInt (simd::lesserOf (position, simd::broadcast ((float) lastInterval)));
        const Float4 fraction = limited - simd::toFloat (point - Table::zeroPoint);

        // Each lane reads the pair of F and f at its lower point and the pair at the next point,
        // of which only f is used: 8-byte reads, two lanes to a vector, sorted by two shuffles
        // per kind (fewer than a transposition of whole 16-byte rows).
        const unsigned p0 = 2 * (unsigned) point[0], p1 = 2 * (unsigned) point[1];
        const unsigned p2 = 2 * (unsigned) point[2], p3 = 2 * (unsigned) point[3];
        const Float4 low01 = simd::pairsAt (table, p0, p1);
        const Float4 low23 = simd::pairsAt (table, p2, p3);
        const Float4 high01 = simd::pairsAt (table + 2, p0, p1);
        const Float4 high23 = simd::pairsAt (table + 2, p2, p3);

        return { simd::shuffle<0, 2, 4, 6> (low01, low23), simd::shuffle<1, 3, 5, 7> (low01, low23),
                 simd::shuffle<1, 3, 5, 7> (high01, high23), fraction };
    }

    // Four shaped samples, with the parts of F at the current values: the next vector takes its
    // first lane's previous value from their last lane.
    struct Shaped
    {
        Float4 value;
        Float4 stored;
        Float4 rest;
    };

    // shape (previous, current) lane by lane, given the previous vector's result. The first form
    // holds where every current and previous value lies strictly inside the table; the second
    // holds everywhere.
    template <bool knownInside = true>
    [[gnu::always_inline]] Shaped shapeInside (Float4 previous, Float4 current, const Shaped& before) const noexcept
    {
        const Places p = placesOf<knownInside> (current);
        const Float4 slope = p.nextCurve - p.curve;
        const Float4 rest = (Table::step * p.fraction) * (p.curve + 0.5f * p.fraction * slope);
        const Float4 step = current - previous;
        const Float4 difference = ((p.antiderivative - simd::predecessors (before.stored, p.antiderivative))
                                   + (rest - simd::predecessors (before.rest, rest))) / step;
        const Int4 large = simd::abs (step) > smallestStep;

        if (simd::allLanes (large))
            return { difference, p.antiderivative, rest };

        const Float4 midpoint = p.curve + (p.fraction - halfPointsPerUnit * step) * slope;
        return { simd::select (large, difference, midpoint), p.antiderivative, rest };
    }

    [[gnu::always_inline]] Shaped shapeAnywhere (Float4 previous, Float4 current, const Shaped& before) const noexcept
    {
        const auto inside = shapeInside<false> (previous, current, before);
        const Int4 isBelow = current <= -tableEnd;
        const Int4 isAbove = current >= tableEnd;
        const Float4 stored = simd::select (isBelow, simd::broadcast (first), simd::select (isAbove, simd::broadcast (last), inside.stored));
        const Float4 rest = simd::select (isBelow, (current + tableEnd) * slopeBelow,
                                          simd::select (isAbove, (current - tableEnd) * slopeAbove, inside.rest));

        const Float4 step = current - previous;
        const Float4 difference = ((stored - simd::predecessors (before.stored, stored)) + (rest - simd::predecessors (before.rest, rest))) / step;
        const Float4 midpoint = (previous + current) * 0.5f;
        const Float4 atMidpoint = simd::select (midpoint >= tableEnd, simd::broadcast (slopeAbove),
                                                simd::select (midpoint <= -tableEnd, simd::broadcast (slopeBelow), inside.value));
        const Float4 small = simd::select (midpoint == midpoint, atMidpoint, midpoint);
        return { simd::select (simd::abs (step) > smallestStep, difference, small), stored, rest };
    }
};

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
float driveShapeAndMix (const Antiderivative& F, float previousDriven, const float* coloured,
                        const float* drive, const float* band, const float* mix, const float* out, float* io,
                        int numSamples) noexcept
{
    Float4 before = simd::broadcast (previousDriven);
    const auto start = F.at (previousDriven);
    Antiderivative::Shaped shaped { {}, simd::broadcast (start.stored), simd::broadcast (start.rest) };
    bool beforeInside = std::abs (previousDriven) < tableEnd;

    const auto mixedAt = [&] (int n, Float4 x) SCORVANE_INLINE_LAMBDA
    {
        const Float4 current = simd::load (coloured + n) * simd::load (drive + n);
        const Float4 previous = simd::predecessors (before, current);
        // Usually every value lies inside the table; the previous values are the current ones
        // but for the previous vector's last, which was inside when all of that vector was.
        const bool allInside = simd::allLanes (simd::abs (current) < tableEnd);
        shaped = allInside && beforeInside ? F.shapeInside (previous, current, shaped) : F.shapeAnywhere (previous, current, shaped);
        beforeInside = allInside;
        before = current;
        return (x + (shaped.value - simd::load (band + n)) * simd::load (mix + n)) * simd::load (out + n);
    };

    const int wholeVectors = numSamples & ~3;
    int n = 0;

    for (; n < wholeVectors; n += 4)
        simd::store (io + n, mixedAt (n, simd::load (io + n)));

    // The block's own samples end with the chunk: the last vector reads and writes only those.
    if (const int valid = numSamples - n; valid > 0)
    {
        Float4 x {};
        for (int j = 0; j < valid; ++j)
            x[j] = io[n + j];

        const Float4 mixed = mixedAt (n, x);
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
                    const float shaped = F.shape (driven[n], driven[n + 1]);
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

    previousInput[channel] = driveShapeAndMix (F, previous, coloured, driveRun.values, band, mixRun.values,
                                               outRun.values, io, numSamples);
}
