// libFuzzer target for the state restore and for loading user preset files. Every input goes to
// setStateInformation of a processor that holds a known, non-default state. Afterwards the
// processor must hold either exactly that state (the blob was refused) or exactly what the blob
// describes (it was taken whole): every parameter named by a "PARAM" element of the blob at the
// blob's value, every other parameter where it was, the mapping list as the blob lists it (less
// bindings of no parameter and those a later one replaces). A blob that names a parameter twice
// must be refused. The same bytes then go, as the contents of a user preset file, to the preset
// bar's load: refused, the processor and the current preset are as they were; taken, every
// parameter holds the file's value or its default, the state is marked as no factory preset,
// and the live mappings are untouched and are what the state now saves. Anything in between
// stops the run, as do crashes, hangs and what the sanitizers find.

#include "presets/PresetManager.h"
#include "presets/UserPresetFile.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "processor/StateBlob.h"
#include "support/ProcessorSnapshot.h"
#include "support/ScopedTemporaryHome.h"

#include <algorithm>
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

// The "PARAM" children of the tree that name the parameter (element names are exact).
std::vector<juce::ValueTree> elementsNaming (const juce::ValueTree& tree, const juce::String& id)
{
    std::vector<juce::ValueTree> found;
    for (const auto& child : tree)
        if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
            found.push_back (child);
    return found;
}

// Whether the tree names one of the processor's parameters twice, which no state may.
bool namesAParameterTwice (KRScorvaneAudioProcessor& processor, const juce::ValueTree& tree)
{
    for (auto* parameter : processor.getParameters())
        if (elementsNaming (tree, static_cast<juce::RangedAudioParameter*> (parameter)->getParameterID()).size() > 1)
            return true;
    return false;
}

// What a parameter the tree does not name holds afterwards: a host's state leaves it where it
// was, a user preset file sets it to its default.
enum class Unnamed { keepsItsValue, takesItsDefault };

// Whether every parameter holds what the tree describes, over the baseline it started from.
bool parametersFollow (KRScorvaneAudioProcessor& processor, const juce::ValueTree& tree, const ProcessorSnapshot& baseline,
                       Unnamed unnamed)
{
    static const juce::Identifier valueProperty { "value" };
    const auto& parameters = processor.getParameters();

    for (int index = 0; index < parameters.size(); ++index)
    {
        auto* parameter = static_cast<juce::RangedAudioParameter*> (parameters[index]);
        const auto actual = parameter->getValue();
        if (! std::isfinite (actual) || actual < 0.0f || actual > 1.0f)
            return false;

        const auto elements = elementsNaming (tree, parameter->getParameterID());
        const auto named = elements.empty() ? juce::ValueTree() : elements.front();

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

// The bindings a tree lists as a restore keeps them: read as the MIDI learn manager reads a
// binding (its number conversion is the unit tests' concern), those of no parameter left out, and
// of two for one controller and channel or for one parameter only the later.
std::vector<MidiLearnManager::Mapping> bindingsOf (KRScorvaneAudioProcessor& processor, const juce::ValueTree& tree)
{
    juce::ValueTree saved;
    for (const auto& child : tree)
        if (child.hasType ("MIDI_MAPPINGS"))
        {
            saved = child;
            break;
        }

    std::vector<MidiLearnManager::Mapping> listed;
    for (const auto& map : saved)
    {
        auto mapping = MidiLearnManager::mappingFrom (map);
        if (processor.apvts.getParameter (mapping.param) != nullptr)
            listed.push_back (mapping);
    }

    std::vector<MidiLearnManager::Mapping> kept;
    for (size_t i = 0; i < listed.size(); ++i)
    {
        const auto replacedLater = std::any_of (listed.begin() + (std::ptrdiff_t) i + 1, listed.end(), [&] (const auto& later)
                                                { return (later.cc == listed[i].cc && later.ch == listed[i].ch) || later.param == listed[i].param; });
        if (! replacedLater)
            kept.push_back (listed[i]);
    }
    return kept;
}

// Whether the live mapping list and lookup table are what the tree lists.
bool mappingsFollow (KRScorvaneAudioProcessor& processor, const juce::ValueTree& tree)
{
    const auto mappings = processor.midiLearnManager.copyMappings();
    if (mappings != bindingsOf (processor, tree))
        return false;

    for (const auto& mapping : mappings)
    {
        // A valid binding names its parameter in the table: no later one took the entry.
        const auto* bound = processor.midiLearnManager.parameterFor (mapping.ch, mapping.cc);
        const auto validEntry = mapping.ch >= 1 && mapping.ch <= 16 && mapping.cc >= 0 && mapping.cc < 128;
        if (validEntry ? bound != processor.apvts.getParameter (mapping.param) : bound != nullptr)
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
    if (! tree.isValid() || namesAParameterTwice (processor, tree))
    {
        if (after != fixture.baseline)
            fail ("a blob that is not a state, or names a parameter twice, changed the state");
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

    if (result.failed())
    {
        if (after != fixture.baseline)
            fail (("a refused preset file changed the state: " + after.firstDifferenceFrom (fixture.baseline)).c_str());
        if (presets.currentName != "Before" || presets.currentIndex != 4 || presets.userPresetFolder != folderBefore)
            fail ("a refused preset file changed the current preset");
        return;
    }

    const auto tree = scorvane::presets::readUserPreset (bytes, processor);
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
    const auto savedTree = juce::ValueTree::fromXml (*scorvane::readStateBlob (after.savedState.getData(), (int) after.savedState.getSize()));
    if (bindingsOf (processor, savedTree) != after.mappings)
        fail ("the state saved after loading a preset file does not hold the live mappings");
    if (presets.currentName != "Input" || presets.currentIndex != -1 || presets.userPresetFolder != file.getParentDirectory())
        fail ("a loaded preset file is not the current preset");

    // What the processor now holds saves and restores to itself, the mappings included.
    processor.setStateInformation (after.savedState.getData(), (int) after.savedState.getSize());
    const auto again = takeSnapshot (processor);
    if (again != after)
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
