#include "engine/ScorvaneEngine.h"

#include "engine/ApproxEqual.h"
#include "engine/curves/CurveFamilies.h"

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
    const std::lock_guard<std::recursive_mutex> lock (settingsLock);

    // Everything stored so far is taken up below, so no block start needs to repeat it.
    cutFiltersPending = false;
    tonePending = false;
    focusPending = false;
    factorPending = false;

    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;
    numChannels = newNumChannels;

    using Oversampler = juce::dsp::Oversampling<float>;
    const auto filterType = Oversampler::filterHalfBandPolyphaseIIR;
    oversampler2x = std::make_unique<Oversampler> ((size_t) numChannels, 1, filterType, true, false);
    oversampler4x = std::make_unique<Oversampler> ((size_t) numChannels, 2, filterType, true, false);
    oversampler2x->initProcessing ((size_t) maximumBlockSize);
    oversampler4x->initProcessing ((size_t) maximumBlockSize);

    const juce::dsp::ProcessSpec hostSpec { sampleRate, (juce::uint32) maximumBlockSize, (juce::uint32) numChannels };
    lowCutFilter.prepare (hostSpec);
    highCutFilter.prepare (hostSpec);
    lowCutFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highCutFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    focusShelf.prepare (hostSpec);
    toneLowShelf.prepare (hostSpec);
    toneHighShelf.prepare (hostSpec);

    isPrepared = true;

    dcBlockerCoefficient = (float) (1.0 - 2.0 * juce::MathConstants<double>::pi * dcBlockerPoleHz / sampleRate);
    std::fill (std::begin (dcPreviousInput), std::end (dcPreviousInput), 0.0f);
    std::fill (std::begin (dcPreviousOutput), std::end (dcPreviousOutput), 0.0f);

    lowCutFilter.setCutoffFrequency (lowCutHz.load());
    highCutFilter.setCutoffFrequency (highCutHz.load());
    applyFocus();
    applyTone();

    const auto factor = oversamplingFactor.load();
    prepareModules (factor);
    latencySamples = latencyForFactor (factor);
}

//==============================================================================
void ScorvaneEngine::setLowCut (float hertz)
{
    const std::lock_guard<std::recursive_mutex> lock (settingsLock);

    if (storeIfChanged (lowCutHz, juce::jlimit (20.0f, 2000.0f, hertz)))
        cutFiltersPending = true;
}

void ScorvaneEngine::setHighCut (float hertz)
{
    const std::lock_guard<std::recursive_mutex> lock (settingsLock);

    if (storeIfChanged (highCutHz, juce::jlimit (1000.0f, 20000.0f, hertz)))
        cutFiltersPending = true;
}

void ScorvaneEngine::setTone (float percent)
{
    const std::lock_guard<std::recursive_mutex> lock (settingsLock);

    if (storeIfChanged (tonePercent, juce::jlimit (-100.0f, 100.0f, percent)))
        tonePending = true;
}

void ScorvaneEngine::setFocus (float percent)
{
    const std::lock_guard<std::recursive_mutex> lock (settingsLock);

    if (storeIfChanged (focusPercent, juce::jlimit (0.0f, 100.0f, percent)))
        focusPending = true;
}

void ScorvaneEngine::setOversample (int choice)
{
    const std::lock_guard<std::recursive_mutex> lock (settingsLock);

    const auto factor = factorForChoice (choice);
    if (factor == oversamplingFactor.load())
        return;

    oversamplingFactor = factor;
    if (! isPrepared)
        return;

    factorPending = true;
    latencySamples = latencyForFactor (factor);

    if (onLatencyChanged)
        onLatencyChanged();
}

//==============================================================================
void ScorvaneEngine::setModuleDrive (int moduleIndex, float decibels)
{
    const std::lock_guard<std::recursive_mutex> lock (settingsLock);
    auto& settings = moduleSettings[(size_t) moduleIndex];

    if (storeIfChanged (settings.driveTarget, juce::Decibels::decibelsToGain (decibels)))
        settings.targetsPending = true;
}

void ScorvaneEngine::setModuleMix (int moduleIndex, float percent)
{
    const std::lock_guard<std::recursive_mutex> lock (settingsLock);
    auto& settings = moduleSettings[(size_t) moduleIndex];

    if (storeIfChanged (settings.mixTarget, juce::jlimit (0.0f, 1.0f, percent * 0.01f)))
        settings.targetsPending = true;
}

void ScorvaneEngine::setModuleOut (int moduleIndex, float decibels)
{
    const std::lock_guard<std::recursive_mutex> lock (settingsLock);
    auto& settings = moduleSettings[(size_t) moduleIndex];

    if (storeIfChanged (settings.outTarget, juce::Decibels::decibelsToGain (decibels)))
        settings.targetsPending = true;
}

void ScorvaneEngine::setModuleVariant (int moduleIndex, int variant)
{
    const std::lock_guard<std::recursive_mutex> lock (settingsLock);
    auto& settings = moduleSettings[(size_t) moduleIndex];

    const auto clamped = juce::jlimit (0, scorvane::algorithms::highestVariant (moduleIndex), variant);
    if (clamped == settings.variantSetting.load())
        return;

    settings.variantSetting = clamped;
    settings.variantPending = true;
}

//==============================================================================
void ScorvaneEngine::applyTone() noexcept
{
    if (! isPrepared)
        return;

    const auto tiltDb = tonePercent.load() / 100.0f * maximumTiltDb;
    using Coefficients = juce::dsp::IIR::ArrayCoefficients<float>;
    *toneLowShelf.state = Coefficients::makeLowShelf (sampleRate, toneShelfHz, shelfQ,
                                                      juce::Decibels::decibelsToGain (-tiltDb));
    *toneHighShelf.state = Coefficients::makeHighShelf (sampleRate, toneShelfHz, shelfQ,
                                                        juce::Decibels::decibelsToGain (tiltDb));
}

void ScorvaneEngine::applyFocus() noexcept
{
    if (! isPrepared)
        return;

    const auto liftDb = focusPercent.load() / 100.0f * maximumTiltDb;
    *focusShelf.state = juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (
        sampleRate, focusShelfHz, shelfQ, juce::Decibels::decibelsToGain (liftDb));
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
    const auto* oversampler = factor == 4 ? oversampler4x.get() : oversampler2x.get();
    if (factor == 1 || oversampler == nullptr)
        return 0;

    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return (int) std::nearbyint (oversampler->getLatencyInSamples());
}

juce::dsp::ProcessSpec ScorvaneEngine::moduleSpecFor (int factor) const noexcept
{
    return { sampleRate * factor, (juce::uint32) (maximumBlockSize * factor), (juce::uint32) numChannels };
}

//==============================================================================
void ScorvaneEngine::handOverModuleSettings (bool rebuildTables) noexcept
{
    for (size_t i = 0; i < modules.size(); ++i)
    {
        auto& settings = moduleSettings[i];
        auto& module = modules[i];

        if (settings.targetsPending.exchange (false))
        {
            module.driveGain.setTargetValue (settings.driveTarget.load());
            module.mixAmount.setTargetValue (settings.mixTarget.load());
            module.outGain.setTargetValue (settings.outTarget.load());
        }

        if (settings.variantPending.exchange (false))
        {
            module.variant = settings.variantSetting.load();
            if (rebuildTables && module.isPrepared)
                module.buildAD1Lut();
        }

        if (rebuildTables && module.bandPending.exchange (false))
            module.updateSplitters();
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
    {
        lowCutFilter.setCutoffFrequency (lowCutHz.load());
        highCutFilter.setCutoffFrequency (highCutHz.load());
    }

    if (tonePending.exchange (false))
        applyTone();

    if (focusPending.exchange (false))
        applyFocus();

    if (factorPending.exchange (false))
        prepareModules (oversamplingFactor.load());
    else
        handOverModuleSettings (true);
}

//==============================================================================
void ScorvaneEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    applyPendingSettings();

    const auto numSamples = buffer.getNumSamples();
    const auto channels = buffer.getNumChannels();
    if (numSamples == 0 || channels == 0)
        return;

    juce::dsp::AudioBlock<float> block (buffer);
    const juce::dsp::ProcessContextReplacing<float> context (block);

    lowCutFilter.process (context);
    highCutFilter.process (context);
    focusShelf.process (context);

    if (activeFactor == 1)
    {
        processModules (block);
    }
    else
    {
        auto& oversampler = activeFactor == 4 ? *oversampler4x : *oversampler2x;
        auto upsampled = oversampler.processSamplesUp (block);
        processModules (upsampled);
        oversampler.processSamplesDown (block);
    }

    toneLowShelf.process (context);
    toneHighShelf.process (context);

    for (int channel = 0; channel < juce::jmin (2, channels); ++channel)
        applyDcBlocker (buffer.getWritePointer (channel), numSamples, channel);

    // A NaN or infinity from the host (or one born inside) would stay in the recursive states
    // and silence the chain, or feed NaN into the mix, until the next prepare. Every such value
    // reaches the output within its block, so checking the output catches it: the block is
    // silenced and the states start again from zero, with the settings kept.
    if (! isFinite (buffer))
    {
        buffer.clear();
        clearProcessingStates();
    }
}

bool ScorvaneEngine::isFinite (const juce::AudioBuffer<float>& buffer) noexcept
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        float sum = 0.0f;
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            sum += samples[n] * 0.0f; // stays 0 unless a sample is infinite or NaN

        if (sum != 0.0f)
            return false;
    }

    return true;
}

void ScorvaneEngine::clearProcessingStates() noexcept
{
    lowCutFilter.reset();
    highCutFilter.reset();
    focusShelf.reset();
    toneLowShelf.reset();
    toneHighShelf.reset();
    oversampler2x->reset();
    oversampler4x->reset();

    for (auto& module : modules)
        module.clearStates();

    std::fill (std::begin (dcPreviousInput), std::end (dcPreviousInput), 0.0f);
    std::fill (std::begin (dcPreviousOutput), std::end (dcPreviousOutput), 0.0f);
}

void ScorvaneEngine::processModules (juce::dsp::AudioBlock<float>& block) noexcept
{
    // The same as each module's process in index order, with the modules' band splitters
    // running side by side.
    BandDistortionModule::processSeries (modules.data(), (int) modules.size(), block);
}

void ScorvaneEngine::applyDcBlocker (float* samples, int numSamples, int channel) noexcept
{
    const auto pole = dcBlockerCoefficient;
    auto previousInput = dcPreviousInput[channel];
    auto previousOutput = dcPreviousOutput[channel];

    for (int n = 0; n < numSamples; ++n)
    {
        const auto input = samples[n];
        const auto output = pole * previousOutput + (input - previousInput);
        samples[n] = output;
        previousInput = input;
        previousOutput = output;
    }

    dcPreviousInput[channel] = previousInput;
    dcPreviousOutput[channel] = previousOutput;
}
