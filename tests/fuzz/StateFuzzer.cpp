// libFuzzer target for the state restore and for loading user preset files. Every input goes to
// setStateInformation of a processor that holds a known, non-default state. Afterwards the
// processor must hold either exactly that state (the blob was refused) or exactly what the blob
// describes (it was taken whole): every parameter named in the blob at the blob's value, every
// other parameter where it was, the mapping list as the blob lists it. The same bytes then go,
// as the contents of a user preset file, to the preset bar's load: refused, the processor and the
// current preset are as they were; taken, every parameter holds the file's value or its default,
// the state is marked as no factory preset, and the live mappings are untouched. Anything in
// between stops the run, as do crashes, hangs and what the sanitizers find.

#include "presets/PresetManager.h"
#include "presets/UserPresetFile.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "processor/StateBlob.h"
#include "support/ProcessorSnapshot.h"
#include "support/ScopedTemporaryHome.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
using scorvane::testing::ProcessorSnapshot;
using scorvane::testing::takeSnapshot;

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "state fuzzer: %s\n", what);
    std::abort();
}

struct Fixture
{
    Fixture()
    {
        // Prepared, as in a host: restored values then reach the engine through the routing too.
        processor.prepareToPlay (48000.0, 64);
        scorvane::testing::moveAwayFromDefaults (processor);
        processor.getStateInformation (baselineBlob);
        baseline = takeSnapshot (processor);
    }

    void backToBaseline()
    {
        processor.setStateInformation (baselineBlob.getData(), (int) baselineBlob.getSize());
        const auto now = takeSnapshot (processor);
        if (now != baseline)
            fail (("the baseline state did not restore exactly: " + now.firstDifferenceFrom (baseline)).c_str());
    }

    // The preset manager makes its user preset folder in the home folder.
    scorvane::testing::ScopedTemporaryHome home;
    KRScorvaneAudioProcessor processor;
    juce::MemoryBlock baselineBlob;
    ProcessorSnapshot baseline;
    PresetManager presets { processor };
};

// The tree the blob holds, when it reads as a state whose root names the parameter tree. The
// reader itself is checked by the unit tests; here it decides which blobs must leave the state
// as it was.
juce::ValueTree treeOfTheBlob (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return {};

    const auto xml = scorvane::readStateBlob (data, (int) size);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("PARAMETERS"))
        return {};

    return juce::ValueTree::fromXml (*xml);
}

// A property's integer when its text is a plain small number; other texts are left unchecked.
bool plainInteger (const juce::var& property, int& value)
{
    const auto text = property.toString();
    if (! property.isString() || text.isEmpty() || text.length() > 9
        || ! text.trimCharactersAtStart ("-").containsOnly ("0123456789") || text.lastIndexOfChar ('-') > 0)
        return false;

    value = text.getIntValue();
    return true;
}

// What a parameter the tree does not name holds afterwards: a host's state leaves it where it
// was, a user preset file sets it to its default.
enum class Unnamed { keepsItsValue, takesItsDefault };

// Whether every parameter holds what the tree describes, over the baseline it started from.
bool parametersFollow (KRScorvaneAudioProcessor& processor, const juce::ValueTree& tree, const ProcessorSnapshot& baseline,
                       Unnamed unnamed)
{
    static const juce::Identifier idProperty { "id" }, valueProperty { "value" };
    const auto& parameters = processor.getParameters();

    for (int index = 0; index < parameters.size(); ++index)
    {
        auto* parameter = static_cast<juce::RangedAudioParameter*> (parameters[index]);
        const auto actual = parameter->getValue();
        if (! std::isfinite (actual) || actual < 0.0f || actual > 1.0f)
            return false;

        // The last child that names the parameter decides, as the parameter tree reads it.
        juce::ValueTree named;
        for (const auto& child : tree)
            if (child.getProperty (idProperty).toString() == parameter->getParameterID())
                named = child;

        float expected = unnamed == Unnamed::keepsItsValue ? baseline.parameterValues[(size_t) index]
                                                           : parameter->getDefaultValue();
        if (named.isValid())
        {
            const auto& stored = named.getProperty (valueProperty);
            const auto denormalised = stored.isVoid() ? parameter->convertFrom0to1 (parameter->getDefaultValue())
                                                      : (float) stored;
            expected = parameter->convertTo0to1 (parameter->convertFrom0to1 (parameter->convertTo0to1 (denormalised)));
        }

        if (! (std::abs (actual - expected) <= 1.0e-5f))
            return false;
    }

    return true;
}

// Whether the live mapping list and lookup table are what the tree lists.
bool mappingsFollow (KRScorvaneAudioProcessor& processor, const juce::ValueTree& tree)
{
    const auto mappings = processor.midiLearnManager.copyMappings();
    const auto saved = tree.getChildWithName ("MIDI_MAPPINGS");
    if ((int) mappings.size() != saved.getNumChildren())
        return false;

    for (int i = 0; i < saved.getNumChildren(); ++i)
    {
        const auto map = saved.getChild (i);
        const auto& mapping = mappings[(size_t) i];
        if (mapping.param != map.getProperty ("param", juce::String()).toString())
            return false;

        int number = 0;
        if (! map.hasProperty ("cc") ? mapping.cc != -1 : (plainInteger (map.getProperty ("cc"), number) && mapping.cc != number))
            return false;
        if (! map.hasProperty ("ch") ? mapping.ch != -1 : (plainInteger (map.getProperty ("ch"), number) && mapping.ch != number))
            return false;

        // A valid binding names its parameter in the table unless a later one took the entry.
        const auto* bound = processor.midiLearnManager.parameterFor (mapping.ch, mapping.cc);
        const auto* wanted = processor.apvts.getParameter (mapping.param);
        const auto validEntry = mapping.ch >= 1 && mapping.ch <= 16 && mapping.cc >= 0 && mapping.cc < 128;
        if (validEntry && wanted != nullptr && bound == nullptr)
            return false;
        if (! validEntry && bound != nullptr)
            return false;
    }

    return true;
}
void checkHostRestore (Fixture& fixture, const uint8_t* data, size_t size)
{
    auto& processor = fixture.processor;

    fixture.backToBaseline();
    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    const auto after = takeSnapshot (processor);

    const auto tree = treeOfTheBlob (data, size);
    if (! tree.isValid())
    {
        if (after != fixture.baseline)
            fail ("a blob that is not a state changed the state");
        return;
    }

    if (after != fixture.baseline
        && ! (parametersFollow (processor, tree, fixture.baseline, Unnamed::keepsItsValue) && mappingsFollow (processor, tree)))
        fail ("a blob was restored only in part");

    // What the processor now holds saves and restores to itself.
    fixture.processor.setStateInformation (after.savedState.getData(), (int) after.savedState.getSize());
    const auto again = takeSnapshot (processor);
    if (again != after)
        fail (("a restored state does not survive its own save and restore: " + again.firstDifferenceFrom (after)).c_str());
}

void checkPresetFileLoad (Fixture& fixture, const uint8_t* data, size_t size)
{
    auto& processor = fixture.processor;
    auto& presets = fixture.presets;

    fixture.backToBaseline();
    const auto folderBefore = fixture.home.folder();
    presets.currentName = "Before";
    presets.currentIndex = 4;
    presets.userPresetFolder = folderBefore;

    const juce::MemoryBlock bytes (data, size);
    const auto file = fixture.home.folder().getChildFile ("Shared").getChildFile ("Input.scv");
    const auto result = scorvane::presets::loadUserPreset (bytes, file, presets);
    const auto after = takeSnapshot (processor);

    if (result != scorvane::presets::UserPresetLoad::loaded)
    {
        if (after != fixture.baseline)
            fail (("a refused preset file changed the state: " + after.firstDifferenceFrom (fixture.baseline)).c_str());
        if (presets.currentName != "Before" || presets.currentIndex != 4 || presets.userPresetFolder != folderBefore)
            fail ("a refused preset file changed the current preset");
        return;
    }

    const auto tree = scorvane::presets::readUserPreset (bytes, "PARAMETERS");
    auto* presetIndex = processor.apvts.getParameter (ScorvaneParams::presetIndexID);
    auto expected = tree.createCopy();
    for (int i = expected.getNumChildren(); --i >= 0;)
        if (expected.getChild (i).getProperty ("id").toString() == ScorvaneParams::presetIndexID)
            expected.removeChild (i, nullptr);
    juce::ValueTree marked ("PARAM");
    marked.setProperty ("id", ScorvaneParams::presetIndexID, nullptr);
    marked.setProperty ("value", -1.0f, nullptr);
    expected.appendChild (marked, nullptr);

    if (presetIndex == nullptr || ! parametersFollow (processor, expected, fixture.baseline, Unnamed::takesItsDefault))
        fail ("a preset file was loaded only in part");
    if (after.mappings != fixture.baseline.mappings || after.lookupTable != fixture.baseline.lookupTable)
        fail ("loading a preset file changed the live mappings");
    if (presets.currentName != "Input" || presets.currentIndex != -1 || presets.userPresetFolder != file.getParentDirectory())
        fail ("a loaded preset file is not the current preset");

    // What the processor now holds saves and restores to the same values (the host's restore then
    // also takes up the file's mappings).
    processor.setStateInformation (after.savedState.getData(), (int) after.savedState.getSize());
    const auto again = takeSnapshot (processor);
    if (again.parameterValues != after.parameterValues || again.engineValues != after.engineValues)
        fail (("a loaded preset does not survive its own save and restore: " + again.firstDifferenceFrom (after)).c_str());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Fixture fixture;

    checkHostRestore (fixture, data, size);
    checkPresetFileLoad (fixture, data, size);
    return 0;
}
