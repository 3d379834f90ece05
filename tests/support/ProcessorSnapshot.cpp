/*
 * Captures a processor's observable state for restore tests and builds the state blobs those tests
 * feed back in. takeSnapshot gathers the saved state, each parameter's normalised value, the MIDI
 * learn mappings and lookup table, and engine and module settings read through the Internals view;
 * firstDifferenceFrom compares these field by field. The remaining helpers set parameters, craft
 * raw blobs with arbitrary headers, and give the learn manager mappings by driving its capture
 * steps directly.
 */
#include "ProcessorSnapshot.h"

#include "processor/Parameters.h"
#include "tests/support/Internals.h"

using scorvane::testing::internals;

namespace scorvane::testing
{
bool ProcessorSnapshot::operator== (const ProcessorSnapshot& other) const
{
    return firstDifferenceFrom (other).empty();
}

std::string ProcessorSnapshot::firstDifferenceFrom (const ProcessorSnapshot& other) const
{
    // The checks run in a fixed order and stop at the first mismatch, so only one part is named
    // even when several differ.
    if (savedState != other.savedState)
        return "the saved state differs";
    if (parameterValues != other.parameterValues)
        return "a parameter value differs";
    if (mappings != other.mappings)
        return "the mapping list differs";
    if (lookupTable != other.lookupTable)
        return "the lookup table differs";
    if (engineValues != other.engineValues)
        return "an engine setting differs";
    return {};
}

ProcessorSnapshot takeSnapshot (KRScorvaneAudioProcessor& processor)
{
    ProcessorSnapshot snapshot;
    processor.getStateInformation (snapshot.savedState);

    for (auto* parameter : processor.getParameters())
        snapshot.parameterValues.push_back (parameter->getValue());

    auto& manager = processor.midiLearnManager;
    snapshot.mappings = manager.copyMappings();
    // MIDI channels count from 1 and controllers from 0; entries go in channel-major order, so the
    // table's order, not just its contents, is compared.
    for (int channel = 1; channel <= MidiLearnManager::numChannels; ++channel)
        for (int controller = 0; controller < MidiLearnManager::numControllers; ++controller)
        {
            const auto* parameter = manager.parameterFor (channel, controller);
            snapshot.lookupTable.push_back (parameter != nullptr ? parameter->getParameterID() : juce::String());
        }

    auto& engine = internals (processor).engine;
    // Five global values come first, with the oversampling factor cast to float, then six per
    // module, so the layout matches between any two snapshots of the same build.
    snapshot.engineValues = { internals (engine).lowCutHz.load(), internals (engine).highCutHz.load(), internals (engine).tonePercent.load(),
                              internals (engine).focusPercent.load(), (float) internals (engine).oversamplingFactor.load() };
    for (size_t i = 0; i < internals (engine).modules.size(); ++i)
    {
        const auto& settings = internals (engine).moduleSettings[i];
        const auto& module = internals (engine).modules[i];
        snapshot.engineValues.insert (snapshot.engineValues.end(),
                                      { settings.driveTarget.load(), settings.mixTarget.load(), settings.outTarget.load(),
                                        (float) settings.variantSetting.load(), internals (module).bandLowHz.load(),
                                        internals (module).bandHighHz.load() });
    }

    return snapshot;
}

juce::MemoryBlock rawStateBlob (juce::uint32 magic, juce::int32 lengthField, const std::string& payload, bool trailingZero)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt (lengthField);
    out.write (payload.data(), payload.size());
    if (trailingZero)
        out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock stateBlobWithText (const juce::String& xmlText)
{
    return rawStateBlob (0x21324356, (juce::int32) xmlText.getNumBytesAsUTF8(), xmlText.toStdString());
}

juce::String xmlTextOf (const juce::MemoryBlock& blob)
{
    // Nine bytes is the minimum: the two 4-byte header fields plus the trailing zero. The text is
    // whatever lies between them.
    if (blob.getSize() < 9)
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

void setParameterInUnits (KRScorvaneAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    // The value is converted from units to the normalised range first, since setValueNotifyingHost
    // takes 0 to 1.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float parameterInUnits (KRScorvaneAudioProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

void moveAwayFromDefaults (KRScorvaneAudioProcessor& processor)
{
    // Each parameter goes to its own spot between 0.2 and 0.8 of its range, so that no two
    // parameters share a value and none sits at its default.
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (0.2f + 0.6f * (float) (i + 1) / (float) (parameters.size() + 1));

    learnMapping (processor.midiLearnManager, 21, 3, ScorvaneParams::driveID (2));
    learnMapping (processor.midiLearnManager, 74, 1, ScorvaneParams::toneID);
}

void learnMapping (MidiLearnManager& manager, int controller, int channel, const juce::String& parameterID)
{
    manager.beginLearning();

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, 100), 0);
    manager.processMidi (midi);
    // Runs the manager's timer step at once, so the capture that the CC produced is taken up
    // without a message loop before assignment.
    manager.timerCallback();

    manager.assignLearnedCC (parameterID);
    manager.cancelLearning();
}
} // namespace scorvane::testing
