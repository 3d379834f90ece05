/*
 * Gives tests reference views into the private state of a band module, the engine, the MIDI learn
 * manager and the processor. Each nested struct is a bundle of references, and the matching of()
 * overload fills it by brace initialisation from the object's members, so reading or writing a
 * field reaches the live object directly. The free internals() template picks the overload by
 * argument type. A view owns nothing and dangles once the viewed object is destroyed, so it must
 * not outlive it.
 */
#pragma once

#include "engine/ScorvaneEngine.h"
#include "processor/MidiLearnManager.h"
#include "processor/PluginProcessor.h"

#include <type_traits>

namespace scorvane::testing
{
// The one door through which tests look at state that the engine, its band modules, the
// processor and the MIDI learn manager keep to themselves: internals (x) gives a view of x's
// private members, by reference and under their own names.
struct Internals
{
    struct Module
    {
        // Fields bind by position in of()'s brace list, so neighbours of the same type, such as
        // family and variant here or the two curve values below, would swap silently if the field
        // order and the list order diverged.
        int& family;
        int& variant;
        scorvane::BandSplitter& splitter;
        std::array<scorvane::TapeFaceType1Eq, BandDistortionModule::maxChannels>& tapeEq;
        juce::SmoothedValue<float>& driveGain;
        juce::SmoothedValue<float>& mixAmount;
        juce::SmoothedValue<float>& outGain;
        std::atomic<double>& sampleRate;
        std::atomic<float>& bandLowHz;
        std::atomic<float>& bandHighHz;
        std::atomic<bool>& bandPending;
        bool& isPrepared;
        // A reference to the pointer itself, so a test can both read which table the module uses
        // and repoint it.
        const float*& ad1Lut;
        float& curveAtMinus12;
        float& curveAtPlus12;
        float (&previousInput)[BandDistortionModule::maxChannels];
    };

    struct Engine
    {
        double& sampleRate;
        int& maximumBlockSize;
        int& numChannels;
        std::atomic<int>& oversamplingFactor;
        std::atomic<bool>& isPrepared;
        // The three DC-blocker fields live in the engine's outputFilters member; of() reaches
        // through it, so this view flattens that nesting.
        float& dcBlockerCoefficient;
        float (&dcPreviousInput)[2];
        float (&dcPreviousOutput)[2];
        std::atomic<float>& lowCutHz;
        std::atomic<float>& highCutHz;
        std::atomic<float>& tonePercent;
        std::atomic<float>& focusPercent;
        scorvane::BiquadCoefficients::Ptr& focusShelf;
        scorvane::BiquadCoefficients::Ptr& toneLowShelf;
        scorvane::BiquadCoefficients::Ptr& toneHighShelf;
        std::array<BandDistortionModule, ScorvaneEngine::numModules>& modules;
        std::array<ScorvaneEngine::ModuleSettings, ScorvaneEngine::numModules>& moduleSettings;
        std::atomic<bool>& cutFiltersPending;
        std::atomic<bool>& tonePending;
        std::atomic<bool>& focusPending;
        std::atomic<bool>& factorPending;

        // Module i's own internals.
        Module module (size_t i) const { return of (modules[i]); }
    };

    struct Manager
    {
        std::vector<MidiLearnManager::Mapping>& mappings;
        std::array<std::array<std::atomic<juce::RangedAudioParameter*>, MidiLearnManager::numControllers>,
                   MidiLearnManager::numChannels>& atomicTable;
        juce::AbstractFifo& pendingFifo;
        std::array<MidiLearnManager::PendingParameterValue, MidiLearnManager::queueCapacity>& pendingValues;
        std::atomic<bool>& capturePending;
        std::atomic<int>& capturedCC;
        std::atomic<int>& capturedChannel;
        std::atomic<LearnState>& audioLearnState;
    };

    struct Processor
    {
        ScorvaneEngine& engine;
    };

    static Module of (BandDistortionModule& m)
    {
        return { m.family, m.variant, m.splitter, m.tapeEq, m.driveGain, m.mixAmount, m.outGain, m.sampleRate,
                 m.bandLowHz, m.bandHighHz, m.bandPending, m.isPrepared, m.ad1Lut, m.curveAtMinus12,
                 m.curveAtPlus12, m.previousInput };
    }

    static Engine of (ScorvaneEngine& e)
    {
        return { e.sampleRate, e.maximumBlockSize, e.numChannels, e.oversamplingFactor, e.isPrepared,
                 e.outputFilters.dcBlockerCoefficient, e.outputFilters.dcPreviousInput, e.outputFilters.dcPreviousOutput, e.lowCutHz, e.highCutHz,
                 e.tonePercent, e.focusPercent, e.focusShelf, e.toneLowShelf, e.toneHighShelf, e.modules,
                 e.moduleSettings, e.cutFiltersPending, e.tonePending, e.focusPending, e.factorPending };
    }

    static Manager of (MidiLearnManager& m)
    {
        return { m.mappings, m.atomicTable, m.pendingFifo, m.pendingValues, m.capturePending, m.capturedCC, m.capturedChannel,
                 m.audioLearnState };
    }

    static Processor of (KRScorvaneAudioProcessor& p) { return { p.engine }; }
};

template <typename Object>
auto internals (Object& object)
{
    // The const_cast lets a test pass a const object and still get writable references; the
    // overload is chosen at compile time, so a type without an of() overload fails to compile.
    return Internals::of (const_cast<std::remove_const_t<Object>&> (object));
}

// The internals of a processor's engine.
inline Internals::Engine engineInternals (KRScorvaneAudioProcessor& processor)
{
    // Two hops: the processor's view yields its engine, whose own view is returned by value and
    // stays usable only while the processor lives.
    return Internals::of (Internals::of (processor).engine);
}
} // namespace scorvane::testing
