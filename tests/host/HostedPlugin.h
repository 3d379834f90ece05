#pragma once

#include "BuiltPlugin.h"

#include <functional>
#include <vector>

// One loaded instance of the plug-in, driven the way a DAW drives it: the host thread here is
// also the message thread and the audio thread, so the framework's asynchronous notifications
// (a VST3 latency change, for one) arrive when the message loop is given time.
class HostedPlugin
{
public:
    HostedPlugin (HostedFormat format, std::unique_ptr<juce::AudioPluginInstance> instance);
    ~HostedPlugin();

    HostedFormat format() const noexcept { return kind; }
    juce::AudioPluginInstance& processor() noexcept { return *instance; }

    // The product's own parameters in the order the plug-in creates them, as far as the host
    // finds them. The VST3 wrapper appends a bypass parameter and one parameter per MIDI
    // controller and channel after the processor's own; they are left out here. The framework's
    // LV2 host orders parameters by URI, so there they are put back in creation order by
    // identifier.
    const std::vector<juce::AudioProcessorParameter*>& productParameters() const noexcept { return ownParameters; }

    // A product parameter by its identifier; null when the host does not see it.
    juce::AudioProcessorParameter* findParameter (const juce::String& id) const;

    // The identifier the product gave the parameter, when the format carries it (LV2 does, the
    // VST3 host only sees a numeric hash of it).
    static juce::String productIdentifierOf (const juce::AudioProcessorParameter& parameter);

    static juce::AudioProcessor::BusesLayout stereoLayout();
    static juce::AudioProcessor::BusesLayout monoLayout();

    // Applies the layout, prepares the plug-in and runs one silent block, after which the LV2
    // host has read the plug-in's latency port. False when the layout is refused.
    bool prepare (double sampleRate, int blockSize, const juce::AudioProcessor::BusesLayout& layout = stereoLayout());

    // Stops playback, as a host does before it changes or asks about bus layouts.
    void release();

    // A host-side parameter change; it reaches the plug-in with the next processed block.
    void setParameter (const juce::String& id, float normalisedValue);

    // Runs the input through the plug-in in blocks of the prepared size; the result has the
    // output bus's channels.
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input);

    // One block exactly as given, with an empty MIDI buffer.
    void processBlock (juce::AudioBuffer<float>& block);

    // One silent block of the prepared size carrying the given MIDI.
    void processSilentBlockWithMidi (const juce::MidiBuffer& midiForTheBlock);

    // Gives the message loop time (and the plug-in silent blocks) until the condition holds or
    // two seconds have passed; returns the condition's last answer.
    bool settleUntil (const std::function<bool()>& condition);

    // Gives the message loop time (and the plug-in silent blocks) until the host's latency
    // figure equals the expected one or a second has passed; returns the figure the host holds.
    int reportedLatencyAfterSettling (int expected);

    // Samples in any processed output that were NaN or infinite.
    int nonFiniteOutputSamples() const noexcept { return nonFiniteSamples; }

private:
    void collectProductParameters();
    void countNonFinite (const juce::AudioBuffer<float>& block);

    HostedFormat kind;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::vector<juce::AudioProcessorParameter*> ownParameters;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    int preparedBlockSize = 0;
    int nonFiniteSamples = 0;
    bool prepared = false;
};
