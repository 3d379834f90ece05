#include "engine/BandDistortionModule.h"

#include "engine/ApproxEqual.h"
#include "engine/CurveFamilies.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float lowestEdgeHz = 20.0f;
constexpr float lowEdgeLimit = 0.9f;   // of the Nyquist frequency
constexpr float highEdgeLimit = 0.95f; // of the Nyquist frequency
constexpr float narrowestBand = 1.05f; // high edge over low edge
constexpr double rampSeconds = 0.02;

// Below this step between two driven samples the antiderivative difference is mostly rounding
// noise, so the curve is evaluated at the midpoint instead.
constexpr float smallestStep = 0.0001f;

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

void fillGainValues (juce::SmoothedValue<float>& gain, float* values, int numSamples) noexcept
{
    if (gain.isSmoothing())
    {
        for (int n = 0; n < numSamples; ++n)
            values[n] = gain.getNextValue();
    }
    else
    {
        std::fill (values, values + numSamples, gain.getTargetValue());
    }
}

// The passes below run over whole vectors past the end of the data; these lanes must hold
// plain numbers, and their results are never used.
constexpr int padding = 8;

int roundUpToVectors (int numSamples) noexcept
{
    return (numSamples + 3) & ~3;
}

void clearPadding (float* values, int numSamples) noexcept
{
    std::fill (values + numSamples, values + numSamples + padding, 0.0f);
}

//==============================================================================
// The antiderivative F of the selected curve: the table inside [-12, 12], beyond it a straight
// line with the curve's end value as slope.
struct Antiderivative
{
    const float* table;
    float slopeBelow;
    float slopeAbove;

    float at (float v) const noexcept
    {
        const float position = (v + tableEnd) / Table::step;
        const int index = intervalOf (position);
        const float fraction = position - (float) index;
        const float inside = (1.0f - fraction) * table[index] + fraction * table[index + 1];
        return select (v, inside);
    }

    float select (float v, float inside) const noexcept
    {
        const float below = (v + tableEnd) * slopeBelow + table[0];
        const float above = (v - tableEnd) * slopeAbove + table[Table::numPoints - 1];
        return v <= -tableEnd ? below : (v >= tableEnd ? above : inside);
    }

    // The integer part of the position, limited to the table's intervals (NaN gives 0).
    static int intervalOf (float position) noexcept
    {
        float limited = position > 0.0f ? position : 0.0f;
        limited = limited < (float) lastInterval ? limited : (float) lastInterval;
        return (int) limited;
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

// One shaped sample: the mean of the curve between the previous and the current driven
// sample, taken from the antiderivative difference while the step is large enough.
float shapeOne (float previous, float current, const Antiderivative& F, const MidpointCurve& midpoint) noexcept
{
    const float step = current - previous;
    if (std::abs (step) > smallestStep)
        return (F.at (current) - F.at (previous)) / step;


    return midpoint.between (previous, current);
}

//==============================================================================
// Block-wide passes. Each is a plain loop over restrict-qualified arrays that the compiler
// turns into vector code; the table reads are the only gather and get a scalar pass of their
// own.
void multiply (const float* __restrict a, const float* __restrict b, float* __restrict product, int count) noexcept
{
    for (int n = 0; n < count; ++n)
        product[n] = a[n] * b[n];
}

void locateInTable (const float* __restrict v, int* __restrict index, float* __restrict fraction, int count) noexcept
{
    for (int n = 0; n < count; ++n)
    {
        const float position = (v[n] + tableEnd) / Table::step;
        const int i = Antiderivative::intervalOf (position);
        index[n] = i;
        fraction[n] = position - (float) i;
    }
}

void readTable (const float* __restrict table, const int* __restrict index,
                float* __restrict lower, float* __restrict upper, int count) noexcept
{
    for (int n = 0; n < count; ++n)
    {
        lower[n] = table[index[n]];
        upper[n] = table[index[n] + 1];
    }
}

void interpolate (const Antiderivative& F, const float* __restrict v, const float* __restrict fraction,
                  const float* __restrict lower, const float* __restrict upper, float* __restrict result, int count) noexcept
{
    const float slopeBelow = F.slopeBelow;
    const float slopeAbove = F.slopeAbove;
    const float first = F.table[0];
    const float last = F.table[Table::numPoints - 1];

    for (int n = 0; n < count; ++n)
    {
        const float f = fraction[n];
        const float inside = (1.0f - f) * lower[n] + f * upper[n];
        const float below = (v[n] + tableEnd) * slopeBelow + first;
        const float above = (v[n] - tableEnd) * slopeAbove + last;
        result[n] = v[n] <= -tableEnd ? below : (v[n] >= tableEnd ? above : inside);
    }
}

// shaped[n] from the driven samples v[n] (previous) and v[n + 1] (current) and their
// antiderivatives; returns how many steps were too small, whose results must be replaced.
int differentiate (const float* __restrict v, const float* __restrict F, float* __restrict shaped, int count) noexcept
{
    int smallSteps = 0;

    for (int n = 0; n < count; ++n)
    {
        const float step = v[n + 1] - v[n];
        shaped[n] = (F[n + 1] - F[n]) / step;
        smallSteps += std::abs (step) > smallestStep ? 0 : 1;
    }

    return smallSteps;
}

void mixBack (float* __restrict io, const float* __restrict shaped, const float* __restrict band,
              const float* __restrict mix, const float* __restrict out, int count) noexcept
{
    const int wholeVectors = count & ~3;

    for (int n = 0; n < wholeVectors; ++n)
        io[n] = (io[n] + (shaped[n] - band[n]) * mix[n]) * out[n];

    for (int n = wholeVectors; n < count; ++n)
        io[n] = (io[n] + (shaped[n] - band[n]) * mix[n]) * out[n];
}

// True when every value is within +-1e6: then every shaped sample is a finite number, so a
// mix of exactly 0 turns its difference to the band into a zero.
bool allModerate (const float* __restrict values, int count) noexcept
{
    int outside = 0;

    for (int n = 0; n < count; ++n)
        outside += std::abs (values[n]) <= 1.0e6f ? 0 : 1;

    return outside == 0;
}

int countZeros (const float* __restrict values, int count) noexcept
{
    const int wholeVectors = count & ~3;
    int zeros = 0;

    for (int n = 0; n < wholeVectors; ++n)
        zeros += values[n] == 0.0f ? 1 : 0;

    for (int n = wholeVectors; n < count; ++n)
        zeros += values[n] == 0.0f ? 1 : 0;

    return zeros;
}

void scaleInPlace (float* __restrict io, const float* __restrict gain, int count) noexcept
{
    const int wholeVectors = count & ~3;

    for (int n = 0; n < wholeVectors; ++n)
        io[n] = io[n] * gain[n];

    for (int n = wholeVectors; n < count; ++n)
        io[n] = io[n] * gain[n];
}

bool isSmallStep (float previous, float current) noexcept
{
    return ! (std::abs (current - previous) > smallestStep);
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

    splitter.reset();
    for (auto& eq : tapeEq)
        eq.clearStates();
    std::fill (std::begin (previousInput), std::end (previousInput), 0.0f);
}

//==============================================================================
void BandDistortionModule::process (juce::dsp::AudioBlock<float>& block)
{
    const auto numSamples = (int) block.getNumSamples();
    jassert (block.getNumChannels() <= (size_t) maxChannels);
    const auto numChannels = (int) std::min (block.getNumChannels(), (size_t) maxChannels);

    if (numSamples == 0 || numChannels == 0)
        return;

    // Decided once per block: a type change only ever arrives at a block start.
    const bool studioTape = family == tapeFamily && variant == studioTapeVariant;

    const auto& shared = scorvane::antiderivativeTableFor (family, variant);
    blockCurve = scorvane::algorithms::curveFor (family, variant);
    blockCurveAtPositiveZero = shared.curveAtPositiveZero;
    blockCurveAtNegativeZero = shared.curveAtNegativeZero;

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        for (int c = 0; c < numChannels; ++c)
            outputChannels[c] = block.getChannelPointer ((size_t) c) + start;

        processChunk (outputChannels, numChannels, std::min (chunkSize, numSamples - start), studioTape);
    }
}

void BandDistortionModule::processChunk (float* const* channels, int numChannels, int numSamples, bool studioTape)
{
    // An exact zero mix multiplies away the shaped band, which then need not be computed.
    const bool mixIsZero = ! mixAmount.isSmoothing() && mixAmount.getTargetValue() == 0.0f;

    fillGainValues (driveGain, driveValues, numSamples);
    fillGainValues (mixAmount, mixValues, numSamples);
    fillGainValues (outGain, outValues, numSamples);
    clearPadding (driveValues, numSamples);

    if (numChannels == 2)
        splitter.processStereo (channels[0], channels[1], bandBuffer[0], bandBuffer[1], numSamples);
    else
        splitter.processMono (channels[0], bandBuffer[0], numSamples);

    for (int c = 0; c < numChannels; ++c)
    {
        const float* band = bandBuffer[c];
        clearPadding (bandBuffer[c], numSamples);

        const float* coloured = band;
        if (studioTape)
        {
            tapeEq[(size_t) c].processSamples (band, colouredBuffer, numSamples);
            clearPadding (colouredBuffer, numSamples);
            coloured = colouredBuffer;
        }

        shapeChannel (c, band, coloured, numSamples, mixIsZero);
    }
}

void BandDistortionModule::shapeChannel (int channel, const float* band, const float* coloured, int numSamples, bool mixIsZero)
{
    float* io = outputChannels[channel];
    const int vectorCount = roundUpToVectors (numSamples);
    const int pointCount = vectorCount + 4; // the previous frame, the chunk, and padding

    // driven[0] is the previous frame's driven sample, driven[n + 1] that of sample n.
    float* driven = drivenBuffer;
    driven[0] = previousInput[channel];
    multiply (coloured, driveValues, driven + 1, pointCount - 1);
    previousInput[channel] = driven[numSamples];

    const Antiderivative F { ad1Lut, curveAtMinus12, curveAtPlus12 };
    const MidpointCurve midpoint { blockCurve, blockCurveAtPositiveZero, blockCurveAtNegativeZero };

    if (mixIsZero && allModerate (driven, pointCount) && allModerate (band, vectorCount))
    {
        // (x + (y - band) * 0) * out is x * out, except for x = -0, whose sign then depends on
        // the sign of y - band.
        if (countZeros (io, numSamples) == 0)
        {
            scaleInPlace (io, outValues, numSamples);
            return;
        }

        for (int n = 0; n < numSamples; ++n)
        {
            if (io[n] == 0.0f && std::signbit (io[n]))
            {
                const float shaped = shapeOne (driven[n], driven[n + 1], F, midpoint);
                io[n] = (io[n] + (shaped - band[n]) * mixValues[n]) * outValues[n];
            }
            else
            {
                io[n] = io[n] * outValues[n];
            }
        }

        return;
    }

    locateInTable (driven, tableIndexBuffer, tableFractionBuffer, pointCount);
    readTable (ad1Lut, tableIndexBuffer, tableLowerBuffer, tableUpperBuffer, pointCount);
    interpolate (F, driven, tableFractionBuffer, tableLowerBuffer, tableUpperBuffer, antiderivativeBuffer, pointCount);

    int smallSteps = differentiate (driven, antiderivativeBuffer, shapedBuffer, vectorCount);
    for (int n = numSamples; n < vectorCount; ++n)
        smallSteps -= isSmallStep (driven[n], driven[n + 1]) ? 1 : 0;

    if (smallSteps > 0)
    {
        for (int n = 0; n < numSamples; ++n)
            if (isSmallStep (driven[n], driven[n + 1]))
                shapedBuffer[n] = midpoint.between (driven[n], driven[n + 1]);
    }

    mixBack (io, shapedBuffer, band, mixValues, outValues, numSamples);
}
