// Renders every factory preset at Off, 2x and 4x and writes the references file that the preset
// reference test reads (tests/data/preset-references.bin by default). Usage:
//   ScorvanePresetReferences [--out=<file>]

#include "PresetReferenceRender.h"
#include "ScopedTemporaryHome.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    juce::File target (juce::File::getCurrentWorkingDirectory().getChildFile ("tests/data/preset-references.bin"));

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (argument.startsWith ("--out="))
            target = juce::File::getCurrentWorkingDirectory().getChildFile (argument.fromFirstOccurrenceOf ("=", false, false));
        else
        {
            std::cerr << "usage: ScorvanePresetReferences [--out=<file>]\n";
            return 2;
        }
    }

    namespace refs = scorvane::testing::references;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    scorvane::testing::ScopedTemporaryHome home; // the preset manager makes its folder here

    std::vector<refs::Render> renders ((size_t) refs::numRecords);

    for (int preset = 0; preset < refs::numFactoryPresets; ++preset)
        for (int c = 0; c < (int) refs::oversampleChoices.size(); ++c)
            renders[(size_t) refs::recordIndex (preset, c)] = refs::renderPreset (preset, refs::oversampleChoices[(size_t) c]);

    if (! refs::writeReferences (target, renders))
    {
        std::cerr << "could not write " << target.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "wrote " << refs::numRecords << " renders to " << target.getFullPathName() << "\n";
    return 0;
}
