// Writes an LV2 state folder, as jalv loads it with -l, holding the plug-in's defaults and one MIDI
// mapping: a controller on a channel bound to a parameter.
//
//   ScorvaneMappedStateWriter <folder> <plug-in URI> <channel 1..16> <controller 0..127> <parameter ID>
//
// The mapping is made the way a user makes it (learning the controller, then pointing at the
// parameter), and the state is the one the plug-in saves; the framework's LV2 client keeps it as
// its base64 text under the plug-in URI's "StateString" property.

#include "processor/PluginProcessor.h"

#include <cstdio>

namespace
{
void learn (MidiLearnManager& manager, int channel, int controller, const juce::String& parameterID)
{
    manager.beginLearning();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, 0), 0);
    manager.processMidi (midi);
    manager.timerCallback();
    manager.assignLearnedCC (parameterID);
    manager.cancelLearning();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf (stderr, "usage: %s <folder> <plug-in URI> <channel> <controller> <parameter ID>\n", argv[0]);
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::String uri (argv[2]);
    const auto channel = juce::String (argv[3]).getIntValue();
    const auto controller = juce::String (argv[4]).getIntValue();
    const juce::String parameterID (argv[5]);

    const juce::ScopedJuceInitialiser_GUI framework;
    juce::String stateText;
    {
        KRScorvaneAudioProcessor processor;
        if (processor.apvts.getParameter (parameterID) == nullptr)
        {
            std::fprintf (stderr, "no parameter '%s'\n", parameterID.toRawUTF8());
            return 2;
        }

        learn (processor.midiLearnManager, channel, controller, parameterID);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        stateText = state.toBase64Encoding();
    }

    const juce::String prefixes = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";

    const auto manifest = prefixes + "<state.ttl>\n\ta pset:Preset ;\n\tlv2:appliesTo <" + uri + "> ;\n"
                        + "\trdfs:seeAlso <state.ttl> .\n";
    const auto state = prefixes + "<>\n\ta pset:Preset ;\n\tlv2:appliesTo <" + uri + "> ;\n"
                     + "\tstate:state [\n\t\t<" + uri + ":StateString> \"" + stateText + "\"\n\t] .\n";

    const auto written = folder.createDirectory().wasOk()
                      && folder.getChildFile ("manifest.ttl").replaceWithText (manifest)
                      && folder.getChildFile ("state.ttl").replaceWithText (state);
    if (! written)
    {
        std::fprintf (stderr, "cannot write %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    return 0;
}
