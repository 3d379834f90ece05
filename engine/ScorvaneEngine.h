#pragma once

#include "engine/BandDistortionModule.h"
#include "engine/ChainFilters.h"
#include "engine/HalfBandOversampler.h"
#include "engine/InternalsAccess.h"
#include "engine/ModuleCount.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

// The real-time signal chain: low and high cut, focus shelf, the six band modules (at the host
// rate or inside a 2x/4x oversampler), tone tilt and DC blocker.
//
// Setters may run on any thread, also on two at once, while a block is processed (a VST3 host
// applies automation on its audio thread) and while prepare runs. They take no lock: each stores
// its value first and raises a pending flag after it, and whoever takes a value up (the next
// block start, or prepare) lowers the flag before it reads the value, so a change that races
// either is taken up at the latest by the block after. A block always runs with one consistent
// set of settings.
class ScorvaneEngine
{
public:
    static constexpr int numModules = scorvane::numModules;

    // One module's settings as the setters left them, waiting for the next block start.
    struct ModuleSettings
    {
        std::atomic<float> driveTarget { 1.0f };
        std::atomic<float> mixTarget { 0.0f };
        std::atomic<float> outTarget { 1.0f };
        std::atomic<int> variantSetting { 0 };
        std::atomic<bool> targetsPending { false };
        std::atomic<bool> variantPending { false };
    };

    ScorvaneEngine();

    void prepare (double newSampleRate, int newMaximumBlockSize, int newNumChannels);
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    void setLowCut (float hertz);
    void setHighCut (float hertz);
    void setTone (float percent);
    void setFocus (float percent);
    void setOversample (int choice);

    void setModuleDrive (int moduleIndex, float decibels);
    void setModuleMix (int moduleIndex, float percent);
    void setModuleOut (int moduleIndex, float decibels);
    void setModuleVariant (int moduleIndex, int variant);
    void setModuleBand (int moduleIndex, float lowHz, float highHz);

    void applyTone() noexcept;
    void applyFocus() noexcept;

    // Called by setOversample after the latency changed; the owner sets it once, before the first
    // prepare, and reads the new figure from getLatencySamples.
    std::function<void()> onLatencyChanged;

    // The active oversampler's latency in host samples, rounded; 0 with oversampling off.
    int getLatencySamples() const noexcept { return latencySamples.load(); }

    // The largest block the last prepare was given (512 before the first).
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }

private:
    friend struct scorvane::testing::Internals;

    double sampleRate = 44100.0;
    int maximumBlockSize = 512;
    int numChannels = 2;
    std::atomic<int> oversamplingFactor { 2 };
    std::atomic<bool> isPrepared { false };
    std::atomic<int> latencySamples { 0 };

    std::atomic<float> lowCutHz { 20.0f };
    std::atomic<float> highCutHz { 20000.0f };
    std::atomic<float> tonePercent { 0.0f };
    std::atomic<float> focusPercent { 0.0f };

    // Low and high cut, focus shelf; tone shelves and DC blocker (with its states).
    scorvane::InputFilters inputFilters;
    scorvane::OutputFilters outputFilters;

    // The shelves' coefficient sets (all zero until prepare), made once: a new setting overwrites
    // the values in place, in room the framework reserves for up to eight.
    scorvane::BiquadCoefficients::Ptr focusShelf { new scorvane::BiquadCoefficients() };
    scorvane::BiquadCoefficients::Ptr toneLowShelf { new scorvane::BiquadCoefficients() };
    scorvane::BiquadCoefficients::Ptr toneHighShelf { new scorvane::BiquadCoefficients() };

    scorvane::HalfBandOversampler oversampler2x;
    scorvane::HalfBandOversampler oversampler4x;

    std::array<BandDistortionModule, numModules> modules;
    std::array<ModuleSettings, numModules> moduleSettings;

    std::atomic<bool> cutFiltersPending { false };
    std::atomic<bool> tonePending { false };
    std::atomic<bool> focusPending { false };
    std::atomic<bool> factorPending { false };

    // The factor the modules were last prepared for; only prepare and the block start change it,
    // so a block never runs the modules at a rate they were not prepared for.
    int activeFactor = 2;

    // The rounded latencies of the two oversamplers, known from prepare on, so that a setter never
    // reads an oversampler that a prepare on another thread may be replacing.
    std::atomic<int> latency2x { 0 };
    std::atomic<int> latency4x { 0 };

    void tuneCutFilters() noexcept;
    static int factorForChoice (int choice) noexcept;
    int latencyForFactor (int factor) const noexcept;
    void publishLatency() noexcept;
    void switchFactor (int factor) noexcept;
    juce::dsp::ProcessSpec moduleSpecFor (int factor) const noexcept;

    void applyPendingSettings() noexcept;
    void handOverModuleSettings (bool takeUpBands) noexcept;
    void prepareModules (int factor) noexcept;
    void processModules (juce::dsp::AudioBlock<float>& block) noexcept;
    void clearProcessingStates() noexcept;
    static bool isFinite (const juce::dsp::AudioBlock<float>& block) noexcept;
};
