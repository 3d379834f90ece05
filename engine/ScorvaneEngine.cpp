#include "engine/ScorvaneEngine.h"

#include "engine/ApproxEqual.h"
#include "engine/curves/CurveFamilies.h"
#include "engine/Float4.h"

#include <cmath>

namespace
{
constexpr float shelfQ = 0.707f;
constexpr float toneShelfHz = 700.0f;
constexpr float focusShelfHz = 2000.0f;
constexpr float maximumTiltDb = 6.0f;
constexpr double dcBlockerPoleHz = 10.0;

// Stores a new setting unless it is (approximately) the one already stored.
bool storeIfChanged (std::atomic<float>& stored, float value) noexcept
{
    if (scorvane::approximatelyEqual (value, stored.load()))
        return false;

    stored = value;
    return true;
}
} // namespace

ScorvaneEngine::ScorvaneEngine()
{
    for (int i = 0; i < numModules; ++i)
        modules[(size_t) i].setFamily (i);
}

//==============================================================================
void ScorvaneEngine::prepare (double newSampleRate, int newMaximumBlockSize, int newNumChannels)
{
    // Everything stored so far is taken up below, so no block start needs to repeat it. A setter
    // running meanwhile raises its flag again after storing, so its value is not lost.
    cutFiltersPending = false;
    tonePending = false;
    focusPending = false;
    factorPending = false;

    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;
    numChannels = newNumChannels;

    oversampler2x.prepare (1, numChannels, maximumBlockSize);
    oversampler4x.prepare (2, numChannels, maximumBlockSize);

    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    latency2x = (int) std::nearbyint (oversampler2x.getLatencyInSamples());
    latency4x = (int) std::nearbyint (oversampler4x.getLatencyInSamples());

    inputFilters.reset();
    outputFilters.reset();

    isPrepared = true;

    outputFilters.dcBlockerCoefficient = (float) (1.0 - 2.0 * juce::MathConstants<double>::pi * dcBlockerPoleHz / sampleRate);

    tuneCutFilters();
    applyFocus();
    applyTone();

    prepareModules (oversamplingFactor.load());
    publishLatency();
}

//==============================================================================
void ScorvaneEngine::setLowCut (float hertz)
{
    if (storeIfChanged (lowCutHz, juce::jlimit (20.0f, 2000.0f, hertz)))
        cutFiltersPending = true;
}

void ScorvaneEngine::setHighCut (float hertz)
{
    if (storeIfChanged (highCutHz, juce::jlimit (1000.0f, 20000.0f, hertz)))
        cutFiltersPending = true;
}

void ScorvaneEngine::setTone (float percent)
{
    if (storeIfChanged (tonePercent, juce::jlimit (-100.0f, 100.0f, percent)))
        tonePending = true;
}

void ScorvaneEngine::setFocus (float percent)
{
    if (storeIfChanged (focusPercent, juce::jlimit (0.0f, 100.0f, percent)))
        focusPending = true;
}

void ScorvaneEngine::setOversample (int choice)
{
    const auto factor = factorForChoice (choice);
    if (oversamplingFactor.exchange (factor) == factor)
        return;

    // Stored before the prepared flag is read: a first prepare that this call races then either
    // sees the new factor or has set the flag, which makes this call hand the switch over.
    if (! isPrepared.load())
        return;

    factorPending = true;
    publishLatency();

    if (onLatencyChanged)
        onLatencyChanged();
}

//==============================================================================
void ScorvaneEngine::setModuleDrive (int moduleIndex, float decibels)
{
    auto& settings = moduleSettings[(size_t) moduleIndex];

    if (storeIfChanged (settings.driveTarget, juce::Decibels::decibelsToGain (decibels)))
        settings.targetsPending = true;
}

void ScorvaneEngine::setModuleMix (int moduleIndex, float percent)
{
    auto& settings = moduleSettings[(size_t) moduleIndex];

    if (storeIfChanged (settings.mixTarget, juce::jlimit (0.0f, 1.0f, percent * 0.01f)))
        settings.targetsPending = true;
}

void ScorvaneEngine::setModuleOut (int moduleIndex, float decibels)
{
    auto& settings = moduleSettings[(size_t) moduleIndex];

    if (storeIfChanged (settings.outTarget, juce::Decibels::decibelsToGain (decibels)))
        settings.targetsPending = true;
}

void ScorvaneEngine::setModuleVariant (int moduleIndex, int variant)
{
    auto& settings = moduleSettings[(size_t) moduleIndex];

    const auto clamped = juce::jlimit (0, scorvane::algorithms::highestVariant (moduleIndex), variant);
    if (clamped == settings.variantSetting.load())
        return;

    settings.variantSetting = clamped;
    settings.variantPending = true;
}

void ScorvaneEngine::setModuleBand (int moduleIndex, float lowHz, float highHz)
{
    modules[(size_t) moduleIndex].setBand (lowHz, highHz);
}

//==============================================================================
void ScorvaneEngine::applyTone() noexcept
{
    if (! isPrepared)
        return;

    const auto tiltDb = tonePercent.load() / 100.0f * maximumTiltDb;
    using Coefficients = juce::dsp::IIR::ArrayCoefficients<float>;
    *toneLowShelf = Coefficients::makeLowShelf (sampleRate, toneShelfHz, shelfQ, juce::Decibels::decibelsToGain (-tiltDb));
    *toneHighShelf = Coefficients::makeHighShelf (sampleRate, toneShelfHz, shelfQ, juce::Decibels::decibelsToGain (tiltDb));
}

void ScorvaneEngine::applyFocus() noexcept
{
    if (! isPrepared)
        return;

    const auto liftDb = focusPercent.load() / 100.0f * maximumTiltDb;
    *focusShelf = juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (
        sampleRate, focusShelfHz, shelfQ, juce::Decibels::decibelsToGain (liftDb));
}

void ScorvaneEngine::tuneCutFilters() noexcept
{
    inputFilters.setCuts (scorvane::SvfTuning::forCutoff (lowCutHz.load(), sampleRate),
                          scorvane::SvfTuning::forCutoff (highCutHz.load(), sampleRate));
}

//==============================================================================
int ScorvaneEngine::factorForChoice (int choice) noexcept
{
    if (choice < 1)
        return 1;

    return choice == 1 ? 2 : 4;
}

int ScorvaneEngine::latencyForFactor (int factor) const noexcept
{
    if (factor == 1)
        return 0;

    return factor == 4 ? latency4x.load() : latency2x.load();
}

void ScorvaneEngine::publishLatency() noexcept
{
    // Two threads may switch the factor at once. Each stores the latency of the factor it reads
    // and looks again afterwards; the last store therefore belongs to the factor in force.
    for (;;)
    {
        const auto factor = oversamplingFactor.load();
        latencySamples = latencyForFactor (factor);

        if (oversamplingFactor.load() == factor)
            return;
    }
}

juce::dsp::ProcessSpec ScorvaneEngine::moduleSpecFor (int factor) const noexcept
{
    return { sampleRate * factor, (juce::uint32) (maximumBlockSize * factor), (juce::uint32) numChannels };
}

//==============================================================================
void ScorvaneEngine::handOverModuleSettings (bool takeUpBands) noexcept
{
    for (size_t i = 0; i < modules.size(); ++i)
    {
        auto& settings = moduleSettings[i];
        auto& module = modules[i];

        if (settings.targetsPending.exchange (false))
            module.setTargets (settings.driveTarget.load(), settings.mixTarget.load(), settings.outTarget.load());

        if (settings.variantPending.exchange (false))
            module.setVariant (settings.variantSetting.load());

        // Before a preparation, the module's own prepare takes up its edges.
        if (takeUpBands)
            module.takeUpBandChange();
    }
}

void ScorvaneEngine::prepareModules (int factor) noexcept
{
    handOverModuleSettings (false);

    const auto spec = moduleSpecFor (factor);
    for (auto& module : modules)
        module.prepare (spec);

    activeFactor = factor;
}

void ScorvaneEngine::applyPendingSettings() noexcept
{
    if (cutFiltersPending.exchange (false))
        tuneCutFilters();

    if (tonePending.exchange (false))
        applyTone();

    if (focusPending.exchange (false))
        applyFocus();

    if (factorPending.exchange (false))
        switchFactor (oversamplingFactor.load());
    else
        handOverModuleSettings (true);
}

void ScorvaneEngine::switchFactor (int factor) noexcept
{
    // The oversampler taken up again still holds the filter states of the last audio it
    // processed, maybe seconds ago; it starts from silence instead of replaying them. One that
    // stayed active (the factor went away and came back between two blocks) runs on.
    if (factor != activeFactor)
    {
        if (factor == 2)
            oversampler2x.reset();
        else if (factor == 4)
            oversampler4x.reset();
    }

    prepareModules (factor);
}

//==============================================================================
void ScorvaneEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // Before the first prepare there are no oversamplers and no filter states; a host or a
    // validator that processes that early gets its audio back unchanged.
    if (! isPrepared.load())
        return;

    applyPendingSettings();

    // The chain runs on the channels the last prepare sized it for. A host that hands over more
    // (a layout change it has not prepared for yet) has the extra ones passed through unchanged;
    // one that hands over fewer has those it gives processed.
    const auto numSamples = buffer.getNumSamples();
    const auto channels = juce::jmin (buffer.getNumChannels(), numChannels, scorvane::InputFilters::maxChannels);
    if (numSamples == 0 || channels <= 0)
        return;

    auto* const* samples = buffer.getArrayOfWritePointers();
    juce::dsp::AudioBlock<float> block (samples, (size_t) channels, (size_t) numSamples);

    if (activeFactor == 1)
    {
        inputFilters.process (samples, channels, numSamples, *focusShelf);
        processModules (block);
        outputFilters.process (samples, channels, numSamples, *toneLowShelf, *toneHighShelf);
    }
    else
    {
        // The host-rate filters and the oversampler's first stage in one loop each way: the
        // filters' recursions then overlap with the stage's work. The oversampler runs the
        // channels it was prepared for, the modules those of them the host gave.
        using scorvane::simd::Float4;
        auto& oversampler = activeFactor == 4 ? oversampler4x : oversampler2x;

        auto upsampled = oversampler.processSamplesUp (numSamples, [&] (auto&& feed)
        {
            inputFilters.process (samples, channels, numSamples, *focusShelf, [&] (int, Float4 frame) { feed (frame); });
        });

        auto processed = upsampled.getSubsetChannelBlock (0, (size_t) channels);
        processModules (processed);

        scorvane::OutputFilters::Stream output (outputFilters, samples, channels, *toneLowShelf, *toneHighShelf);
        oversampler.processSamplesDown (numSamples, [&] (Float4 frame) { output.push (frame); });
        output.finish();
    }

    // A NaN or infinity from the host (or one born inside) would stay in the recursive states
    // and silence the chain, or feed NaN into the mix, until the next prepare. Every such value
    // reaches the output within its block, so checking the output catches it: the block is
    // silenced and the states start again from zero, with the settings kept.
    if (! isFinite (block))
    {
        block.clear();
        clearProcessingStates();
    }
}

bool ScorvaneEngine::isFinite (const juce::dsp::AudioBlock<float>& block) noexcept
{
    using scorvane::simd::Float4;
    const auto numSamples = (int) block.getNumSamples();
    const auto wholeVectors = numSamples & ~3;

    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        // Each lane stays 0 unless one of its samples is infinite or NaN.
        const auto* samples = block.getChannelPointer (channel);
        Float4 sum {};
        int n = 0;

        for (; n < wholeVectors; n += 4)
            sum += scorvane::simd::load (samples + n) * 0.0f;

        for (; n < numSamples; ++n)
            sum[0] += samples[n] * 0.0f;

        if (scorvane::simd::anyLane (sum != 0.0f))
            return false;
    }

    return true;
}

void ScorvaneEngine::clearProcessingStates() noexcept
{
    inputFilters.reset();
    outputFilters.reset();
    oversampler2x.reset();
    oversampler4x.reset();

    for (auto& module : modules)
        module.clearStates();
}

void ScorvaneEngine::processModules (juce::dsp::AudioBlock<float>& block) noexcept
{
    // The same as each module's process in index order, with the modules' band splitters
    // running side by side.
    BandDistortionModule::processSeries (modules.data(), (int) modules.size(), block);
}
