#pragma once

#include "engine/ScorvaneEngine.h"
#include "processor/MidiLearnManager.h"
#include "processor/ParameterRouting.h"
#include "processor/Parameters.h"
#include "processor/SkinLease.h"
#include "processor/SpectrumAnalyzer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace scorvane
{
struct FilmstripAssets;
} // namespace scorvane

// The object the host talks to: owns the parameters and the engine, runs every block through the
// engine, keeps the output meters and feeds the spectrum analyzer.
class KRScorvaneAudioProcessor : public juce::AudioProcessor
{
public:
    KRScorvaneAudioProcessor();
    ~KRScorvaneAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Hands every current parameter value to the engine, the oversampling factor first so that
    // band edges are limited against the module rate they will run at.
    void pushAllParametersToEngine();

    // The parameter tree's state type: the root element of every saved state.
    static constexpr const char* stateTypeName = "PARAMETERS";

    // The name the preset bar shows, kept in the state, so that a session the host restores (or
    // the Standalone app reopens) comes back under the name it was saved with, whether a window
    // was open or not. Empty when the state holds none (one saved before names were kept). Any
    // thread.
    juce::String getPresetName() const;
    void setPresetName (const juce::String& name);

    // Tells its listeners on the message thread, soon after, that the host restored a state.
    juce::ChangeBroadcaster stateRestored;

    // The editor skin, decoded on the first call in the process and shared by every instance in
    // it, so opening a window of another instance, or reopening one, decodes nothing.
    const scorvane::FilmstripAssets& getFilmstripAssets();

    juce::AudioProcessorValueTreeState apvts;
    SpectrumAnalyzer analyzer;
    std::atomic<bool> isPrepared { false };
    std::atomic<double> analyzerSampleRate { 44100.0 };
    // The output level light, latched by the audio thread until the window takes it with an
    // exchange: the loudest block peak (0..1) and whether any sample clipped since the last take.
    std::atomic<float> peakHold { 0.0f };
    std::atomic<bool> clipDetected { false };
    // The process's one skin; this instance keeps it alive.
    scorvane::SkinLease sharedSkin;
    // Last, so that it goes first: its timer stops before the parameters it points to.
    MidiLearnManager midiLearnManager { apvts };

private:
    friend struct scorvane::testing::Internals;

    // Whether a plug-in host made this instance (not the Standalone app, not a test or tool).
    bool isInsideAHost() const;

    // Finds the skin's folder (the resource folder) next to the plug-in's code or the Standalone app.
    std::function<juce::File()> skinRootFinder() const;

    ScorvaneEngine engine;

    // Parameter changes to the engine; it stops listening before the engine goes.
    ParameterRouting routing { apvts, engine, isPrepared };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRScorvaneAudioProcessor)
};
