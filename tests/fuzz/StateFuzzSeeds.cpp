// Writes the state fuzzer's starting corpus: blobs the processor saves in a few situations, user
// preset files as the preset bar saves them, and hand-made trees that reach the less common parts
// of the restore.

#include "presets/UserPresetFile.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorSnapshot.h"

#include <cstdio>

namespace
{
void write (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& blob)
{
    folder.getChildFile (name).replaceWithData (blob.getData(), blob.getSize());
}

juce::MemoryBlock saved (KRScorvaneAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
        return 1;

    using namespace scorvane::testing;
    {
        KRScorvaneAudioProcessor processor;
        write (folder, "fresh", saved (processor));

        // The processor is moved away from its defaults before a binding is learned, so the saved
        // blob carries changed parameter values as well as a mapping.
        moveAwayFromDefaults (processor);
        // Controller 127 on channel 16 puts the binding at the top of both ranges.
        learnMapping (processor.midiLearnManager, 127, 16, "oversample");
        write (folder, "mapped", saved (processor));

        // The preset file is written while the binding is live, so it shows what the preset writer
        // does with mappings present.
        scorvane::presets::writeUserPresetFile (processor.apvts.copyState(), folder.getChildFile ("preset-mapped"));

        processor.midiLearnManager.clearAllMappings();
        write (folder, "cleared", saved (processor));
        scorvane::presets::writeUserPresetFile (processor.apvts.copyState(), folder.getChildFile ("preset-cleared"));
    }

    const juce::String declaration = R"(<?xml version="1.0" encoding="UTF-8"?> )";
    // The root tag is lower-case, one PARAM has no value and another holds a negative value.
    write (folder, "partial", stateBlobWithText (declaration + R"(<parameters><PARAM id="focus"/><PARAM id="tone" value="-12.5"/><PARAM id="m3var" value="2"/></parameters>)"));
    // Controller 200, a MAP with no channel, a foreign element and an empty MAP are bindings that
    // should leave no live mapping.
    write (folder, "inert-mappings", stateBlobWithText (declaration + R"(<PARAMETERS><MIDI_MAPPINGS><MAP cc="200" ch="0" param="focus"/><MAP cc="7" param="tone"/><OTHER cc="7" ch="1" param="m1drive"/><MAP/></MIDI_MAPPINGS></PARAMETERS>)"));
    // A UTF-8 byte order mark and CRLF line ends give a preset file the writer itself never
    // produces.
    const auto partialPreset = juce::String (juce::CharPointer_UTF8 ("\xef\xbb\xbf")) + declaration + R"(<parameters><PARAM id="tone" value="-12.5"/></parameters>)";
    folder.getChildFile ("preset-partial").replaceWithText (partialPreset, false, false, "\r\n");
    // Tone is named twice, once after the mapping list, and two bindings share a controller and
    // channel.
    write (folder, "foreign-and-duplicates", stateBlobWithText (declaration + R"(<PARAMETERS><PARAM id="tone" value="3"/><PARAM id="m7drive" value="1"/><EXTRA id="focus" value="9"/><MIDI_MAPPINGS><MAP cc="7" ch="1" param="tone"/><MAP cc="7" ch="1" param="focus"/><MAP cc="8" ch="1" param="focus"/></MIDI_MAPPINGS><PARAM id="tone" value="4"/></PARAMETERS>)"));
    // The length field is far larger than the text that follows it.
    write (folder, "long-length-field", rawStateBlob (0x21324356, 0x7fffffff, (declaration + R"(<PARAMETERS><PARAM id="lowCut" value="120"/></PARAMETERS>)").toStdString()));
    return 0;
}
