/*
 * Checks the saved state's format and how restores read it. The blob is the framework's binary
 * XML: a header, one line of text and a final zero. The tree holds 42 PARAM children and, once
 * written, one MIDI_MAPPINGS child. A rejected blob leaves every value and binding as it was,
 * while a tolerated one restores what it names. saveState, restore, savedTree and stateTextWith
 * build and read the states, and the fixture prepares its processor at 48 kHz before each test.
 * Several tests compare snapshots taken before and after a restore rather than single values.
 */
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "processor/StateBlob.h"
#include "support/ProcessorSnapshot.h"
#include "support/Internals.h"

#include <gtest/gtest.h>

#include <cstring>

using scorvane::testing::engineInternals;

using namespace scorvane::testing;
using Mapping = MidiLearnManager::Mapping;

namespace
{
juce::MemoryBlock saveState (KRScorvaneAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

void restore (KRScorvaneAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

// Returns null when the saved text does not parse, which the tests assert against before using it.
std::unique_ptr<juce::XmlElement> savedTree (KRScorvaneAudioProcessor& processor)
{
    return juce::parseXML (xmlTextOf (saveState (processor)));
}

// The text of a state in which every PARAM child but the given ones is left out.
juce::String stateTextWith (const juce::String& children)
{
    // Starts exactly as a saved state's text does, header and single space included, with no root
    // attributes.
    return R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS>)" + children + "</PARAMETERS>";
}

class StatePersistence : public ::testing::Test
{
protected:
    StatePersistence() { processor.prepareToPlay (48000.0, 256); }

    KRScorvaneAudioProcessor processor;
};
} // namespace

//==============================================================================
TEST_F (StatePersistence, TheBlobIsTheFrameworksBinaryXmlOnOneLine)
{
    const auto blob = saveState (processor);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    const auto size = blob.getSize();

    // Nine bytes is the least a blob can be: an 8-byte header plus the final zero.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length is read little-endian from bytes 4 to 7. It counts the text alone: a 3000-byte
    // text gives a 3009-byte blob.
    const auto lengthField = (juce::uint32) bytes[4] | (juce::uint32) bytes[5] << 8 | (juce::uint32) bytes[6] << 16
                           | (juce::uint32) bytes[7] << 24;
    EXPECT_EQ (lengthField, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const auto text = xmlTextOf (blob);
    EXPECT_FALSE (text.containsAnyOf ("\r\n")) << "no line breaks";
    EXPECT_FALSE (text.containsChar (0));
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS>)")) << text.substring (0, 80);
    EXPECT_TRUE (text.endsWith ("</PARAMETERS>"));

    // The same bytes the framework writes for the same tree.
    juce::MemoryBlock framework;
    // Encoding the parsed text again must give the same bytes, so the blob matches what the
    // framework writes.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), framework);
    EXPECT_EQ (framework, blob);
}

TEST_F (StatePersistence, TheTreeHoldsEveryParameterAndTheMappingsChildOnlyOnceItWasWritten)
{
    const auto fresh = savedTree (processor);
    ASSERT_NE (fresh, nullptr);
    // A fresh instance writes only its 42 PARAM children.
    EXPECT_EQ (fresh->getNumChildElements(), 42);
    EXPECT_EQ (fresh->getChildByName ("MIDI_MAPPINGS"), nullptr) << "a fresh instance has no mappings child";

    for (const auto* child : fresh->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        // Exactly two attributes, id before value.
        ASSERT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        // Each id must name a real parameter.
        EXPECT_NE (processor.apvts.getParameter (child->getStringAttribute ("id")), nullptr);
    }

    learnMapping (processor.midiLearnManager, 74, 1, "m1drive");
    const auto learned = savedTree (processor);
    // One learned binding adds the mappings child, at index 42, after all the PARAMs.
    ASSERT_EQ (learned->getNumChildElements(), 43);
    const auto* mappings = learned->getChildElement (42);
    EXPECT_TRUE (mappings->hasTagName ("MIDI_MAPPINGS")) << "the mappings child comes last";
    ASSERT_EQ (mappings->getNumChildElements(), 1);
    const auto* map = mappings->getFirstChildElement();
    EXPECT_EQ (map->getTagName(), "MAP");
    // Exactly three attributes, in the order cc, ch, param.
    ASSERT_EQ (map->getNumAttributes(), 3);
    EXPECT_EQ (map->getAttributeName (0), "cc");
    EXPECT_EQ (map->getAttributeName (1), "ch");
    EXPECT_EQ (map->getAttributeName (2), "param");
    EXPECT_EQ (map->getStringAttribute ("cc"), "74");
    EXPECT_EQ (map->getStringAttribute ("ch"), "1");
    EXPECT_EQ (map->getStringAttribute ("param"), "m1drive");

    // Clearing keeps an empty mappings child rather than removing it.
    processor.midiLearnManager.clearAllMappings();
    const auto cleared = savedTree (processor);
    EXPECT_EQ (cleared->getNumChildElements(), 43) << "still exactly one mappings child";
    ASSERT_NE (cleared->getChildByName ("MIDI_MAPPINGS"), nullptr);
    EXPECT_EQ (cleared->getChildByName ("MIDI_MAPPINGS")->getNumChildElements(), 0);
    EXPECT_TRUE (xmlTextOf (saveState (processor)).contains ("<MIDI_MAPPINGS/>")) << "empty elements close themselves";
}

TEST_F (StatePersistence, ARestoreBringsBackEveryValueAndTheMappingsInOrder)
{
    moveAwayFromDefaults (processor);
    learnMapping (processor.midiLearnManager, 7, 16, "focus");
    const auto saved = takeSnapshot (processor);
    // Mappings come back in the order they were learned, with the new binding last.
    ASSERT_EQ (saved.mappings, (std::vector<Mapping> { { 21, 3, "m3drive" }, { 74, 1, "tone" }, { 7, 16, "focus" } }));

    // Move everything again, mappings included.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.95f - parameter->getValue());
    processor.midiLearnManager.clearAllMappings();
    learnMapping (processor.midiLearnManager, 1, 1, "m6out");
    ASSERT_NE (takeSnapshot (processor), saved);

    // The restore uses the blob stored inside the snapshot, and all fields of the snapshot must
    // match afterwards.
    restore (processor, saved.savedState);
    EXPECT_EQ (takeSnapshot (processor), saved) << takeSnapshot (processor).firstDifferenceFrom (saved);
    // parameterFor takes the channel first and then the controller.
    EXPECT_EQ (processor.midiLearnManager.parameterFor (16, 7), processor.apvts.getParameter ("focus"));
    // The binding learned after the save is gone.
    EXPECT_EQ (processor.midiLearnManager.parameterFor (1, 1), nullptr);

    // A fresh instance takes the same state and saves the same bytes.
    KRScorvaneAudioProcessor other;
    other.prepareToPlay (48000.0, 256);
    restore (other, saved.savedState);
    EXPECT_EQ (takeSnapshot (other), saved) << takeSnapshot (other).firstDifferenceFrom (saved);
}

TEST_F (StatePersistence, EveryRejectedBlobChangesNothing)
{
    moveAwayFromDefaults (processor);
    const auto before = takeSnapshot (processor);

    // A state that would restore cleanly, so that each case breaks exactly one thing.
    KRScorvaneAudioProcessor defaults;
    const auto goodText = xmlTextOf (saveState (defaults));
    // Counted in UTF-8 bytes, as the length field counts.
    const auto goodLength = (juce::int32) goodText.getNumBytesAsUTF8();
    const juce::uint32 magic = 0x21324356;

    struct Case { const char* what; juce::MemoryBlock blob; };
    std::vector<Case> cases;

    // Sizes 0 to 8, all below the nine-byte minimum.
    for (size_t size = 0; size <= 8; ++size)
        cases.push_back ({ "shorter than nine bytes", juce::MemoryBlock (saveState (defaults).getData(), size) });

    cases.push_back ({ "another magic", rawStateBlob (0x21324357, goodLength, goodText.toStdString()) });
    cases.push_back ({ "the magic in the wrong byte order", rawStateBlob (0x56433221, goodLength, goodText.toStdString()) });
    // The length field cases: zero, minus one and the smallest int32, each with otherwise good
    // text.
    cases.push_back ({ "a length field of zero", rawStateBlob (magic, 0, goodText.toStdString()) });
    cases.push_back ({ "a negative length field", rawStateBlob (magic, -1, goodText.toStdString()) });
    cases.push_back ({ "the smallest length field", rawStateBlob (magic, std::numeric_limits<juce::int32>::min(), goodText.toStdString()) });
    cases.push_back ({ "a zero right after the header", rawStateBlob (magic, goodLength, std::string()) });
    cases.push_back ({ "text that is not XML", stateBlobWithText ("PARAMETERS") });
    cases.push_back ({ "an unclosed root", stateBlobWithText (goodText.upToLastOccurrenceOf ("</PARAMETERS>", false, false)) });
    // Half the length cuts the text inside the tree, leaving the root unclosed.
    cases.push_back ({ "a length field that cuts the tree short", rawStateBlob (magic, goodLength / 2, goodText.toStdString()) });
    cases.push_back ({ "another root element", stateBlobWithText (goodText.replace ("PARAMETERS", "PRESET")) });
    // Refused even though the root's name is compared ignoring case.
    cases.push_back ({ "a root that only starts like the tree", stateBlobWithText (goodText.replace ("PARAMETERS", "PARAMETERSX")) });
    // A trailing 0xf0 begins a multi-byte sequence that never finishes; the length counts it.
    cases.push_back ({ "text that is not UTF-8 (a sequence cut short at the end)",
                       rawStateBlob (magic, goodLength + 1, goodText.toStdString() + "\xf0") });
    auto withStrayByte = stateTextWith (R"(<PARAM id="tone" value="5"/>)").toStdString();
    // A continuation byte inserted just before the value's digit.
    withStrayByte.insert (withStrayByte.find ("5\""), "\x80");
    cases.push_back ({ "text that is not UTF-8 (a stray continuation byte)",
                       rawStateBlob (magic, (juce::int32) withStrayByte.size(), withStrayByte) });
    cases.push_back ({ "an element that repeats an attribute",
                       stateBlobWithText (stateTextWith (R"(<PARAM id="m4out" id="m6var" value="1"/>)")) });
    cases.push_back ({ "a mapping that repeats an attribute",
                       stateBlobWithText (stateTextWith (R"(<MIDI_MAPPINGS><MAP cc="1" ch="1" cc="2" param="tone"/></MIDI_MAPPINGS>)")) });
    cases.push_back ({ "a processing instruction followed by text inside the tree",
                       stateBlobWithText (stateTextWith (R"(<PARAM id="tone" value="5"/><?pi?>text)")) });
    cases.push_back ({ "a processing instruction inside the tree",
                       stateBlobWithText (stateTextWith (R"(<PARAM id="tone" value="5"/><?pi?>)")) });
    // Ends inside a character reference with no closing semicolon; the length covers exactly this
    // text.
    const std::string endingInAReference = R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="tone" value="5"/>&#x4)";
    cases.push_back ({ "text that ends inside a character reference",
                       rawStateBlob (magic, (juce::int32) endingInAReference.size(), endingInAReference) });
    // Each bad focus value sits beside a good tone value. The whole state must be refused, tone
    // included.
    for (const auto* value : { "nan", "inf", "-1e999", "loud", "5dB", "" })
        cases.push_back ({ "a value that is not a finite number",
                           stateBlobWithText (stateTextWith (R"(<PARAM id="focus" value=")" + juce::String (value)
                                                             + R"("/><PARAM id="tone" value="50"/>)")) });

    for (const auto& c : cases)
    {
        // Every case is restored onto the same processor and compared with the same snapshot.
        restore (processor, c.blob);
        const auto after = takeSnapshot (processor);
        EXPECT_EQ (after, before) << c.what << ": " << after.firstDifferenceFrom (before);
    }

    // A null pointer with a size is no blob either.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (takeSnapshot (processor), before);
}

// Text ends at whichever comes first: the end of the data, a zero byte, or the length field's end.
TEST_F (StatePersistence, TheTextEndsAtTheDataOrAtAZeroByte)
{
    const auto textWithFocus = [] (int focus)
    {
        return stateTextWith (R"(<PARAM id="focus" value=")" + juce::String (focus) + R"("/>)").toStdString();
    };
    const auto lengthOf = [] (const std::string& text) { return (juce::int32) text.size(); };
    const juce::uint32 magic = 0x21324356;

    // Each case restores its own focus value, so that an earlier success cannot pass for it.
    struct Case { const char* what; juce::MemoryBlock blob; float focus; };
    // The length field cases: one past the data by far, one past it with no final zero, the
    // largest int32, and one that ends inside the closing tag. The last case puts a zero byte
    // inside the text and garbage after it; its length is one past the data as well.
    const Case cases[] = {
        { "a length field beyond the data", rawStateBlob (magic, lengthOf (textWithFocus (40)) + 100000, textWithFocus (40)), 40.0f },
        { "a length field beyond the data, no final zero", rawStateBlob (magic, lengthOf (textWithFocus (41)) + 1, textWithFocus (41), false), 41.0f },
        { "the largest length field", rawStateBlob (magic, std::numeric_limits<juce::int32>::max(), textWithFocus (42)), 42.0f },
        { "a length field that ends inside the closing tag, which still parses",
          rawStateBlob (magic, lengthOf (textWithFocus (44)) - 5, textWithFocus (44)), 44.0f },
        { "a zero byte inside the text", rawStateBlob (magic, lengthOf (textWithFocus (43)) + 12,
                                                       textWithFocus (43) + std::string ("\0garbage <<", 11)), 43.0f },
    };

    for (const auto& c : cases)
    {
        // Reset to 10 first, so each case must bring its own focus value.
        setParameterInUnits (processor, "focus", 10.0f);
        restore (processor, c.blob);
        EXPECT_FLOAT_EQ (parameterInUnits (processor, "focus"), c.focus) << c.what;
    }
}

TEST_F (StatePersistence, TheRootsNameIsComparedIgnoringCase)
{
    restore (processor, stateBlobWithText (R"(<?xml version="1.0" encoding="UTF-8"?> <parameters><PARAM id="tone" value="-30"/></parameters>)"));
    EXPECT_FLOAT_EQ (parameterInUnits (processor, "tone"), -30.0f);
}

// A restore changes only the parameters it names. A PARAM without a value returns that parameter
// to its default.
TEST_F (StatePersistence, MissingParametersKeepTheirValueAndAMissingValueMeansTheDefault)
{
    setParameterInUnits (processor, "focus", 60.0f);
    setParameterInUnits (processor, "tone", 20.0f);

    restore (processor, stateBlobWithText (stateTextWith (R"(<PARAM id="tone" value="-50"/>)")));
    EXPECT_FLOAT_EQ (parameterInUnits (processor, "focus"), 60.0f) << "no child: the value stays";
    EXPECT_FLOAT_EQ (parameterInUnits (processor, "tone"), -50.0f);
    // The engine's own copy follows too, not only the parameter.
    EXPECT_FLOAT_EQ (engineInternals (processor).focusPercent.load(), 60.0f);
    EXPECT_FLOAT_EQ (engineInternals (processor).tonePercent.load(), -50.0f);

    restore (processor, stateBlobWithText (stateTextWith (R"(<PARAM id="focus"/>)")));
    // The default of focus is 0.
    EXPECT_FLOAT_EQ (parameterInUnits (processor, "focus"), 0.0f) << "a child without a value: the default";
    EXPECT_FLOAT_EQ (engineInternals (processor).focusPercent.load(), 0.0f);

    // The restored tree still saves all 42 parameters.
    EXPECT_EQ (savedTree (processor)->getNumChildElements(), 42);
}

// Both a missing and an empty mappings child remove a learned binding.
TEST_F (StatePersistence, ATreeWithoutMappingsOrWithAnEmptyMappingsChildClearsThem)
{
    for (const auto* children : { "", "<MIDI_MAPPINGS/>" })
    {
        learnMapping (processor.midiLearnManager, 10, 2, "m1mix");
        ASSERT_EQ (processor.midiLearnManager.copyMappings().size(), 1u);

        restore (processor, stateBlobWithText (stateTextWith (juce::String (R"(<PARAM id="tone" value="1"/>)") + children)));
        EXPECT_TRUE (processor.midiLearnManager.copyMappings().empty()) << children;
        EXPECT_EQ (processor.midiLearnManager.parameterFor (2, 10), nullptr) << children;
    }
}

// Bindings naming a known parameter are kept even when no controller message can reach them. Only
// those naming no parameter are dropped.
TEST_F (StatePersistence, InertBindingsOfKnownParametersAreKeptAndWrittenBackAsIntegers)
{
    restore (processor, stateBlobWithText (stateTextWith (
        R"(<MIDI_MAPPINGS>)"
        R"(<MAP cc="5" param="tone"/>)"                  // no channel
        R"(<MAP cc="200" ch="1" param="m1mix"/>)"        // no such controller
        R"(<MAP cc="6" ch="0" param="m2mix"/>)"          // no such channel
        R"(<MAP cc="7" ch="17" param="focus"/>)"
        R"(<MAP cc="8" ch="1" param="nothing"/>)"        // no such parameter: dropped
        R"(<ANY cc=" 9x" ch="2" param="m2out"/>)"        // any element name, leading number of the text
        R"(<MAP cc="-2147483648" ch="99999999999" param="m3out"/>)"
        R"(<MAP/>)"                                      // no parameter: dropped
        R"(</MIDI_MAPPINGS>)")));

    auto& manager = processor.midiLearnManager;
    const std::vector<Mapping> expected {
        { 5, -1, "tone" }, { 200, 1, "m1mix" }, { 6, 0, "m2mix" }, { 7, 17, "focus" },
        { 9, 2, "m2out" }, { std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), "m3out" },
    };
    // A missing channel reads as -1. " 9x" reads as 9. Numbers beyond int saturate: 99999999999
    // becomes the int maximum.
    EXPECT_EQ (manager.copyMappings(), expected);

    // Of all 16 × 128 = 2048 channel and controller pairs, only channel 2, controller 9 is live;
    // the others name channels or controllers outside those ranges.
    int entries = 0;
    for (int channel = 1; channel <= 16; ++channel)
        for (int controller = 0; controller < 128; ++controller)
            entries += manager.parameterFor (channel, controller) != nullptr ? 1 : 0;
    EXPECT_EQ (entries, 1);
    EXPECT_EQ (manager.parameterFor (2, 9), processor.apvts.getParameter ("m2out"));

    // The next save writes the live list, inert bindings included, as integers.
    manager.clearAllMappings();
    restore (processor, stateBlobWithText (stateTextWith (R"(<MIDI_MAPPINGS><MAP cc="200" ch="0" param="focus"/></MIDI_MAPPINGS>)")));
    learnMapping (manager, 1, 1, "tone");
    const auto saved = savedTree (processor);
    const auto* maps = saved->getChildByName ("MIDI_MAPPINGS");
    ASSERT_NE (maps, nullptr);
    ASSERT_EQ (maps->getNumChildElements(), 2);
    EXPECT_EQ (maps->getChildElement (0)->getStringAttribute ("cc"), "200");
    EXPECT_EQ (maps->getChildElement (0)->getStringAttribute ("ch"), "0");
    EXPECT_EQ (maps->getChildElement (0)->getStringAttribute ("param"), "focus");
}

// When bindings share a controller or a parameter, the later one wins, as learning them in that
// order would leave it.
TEST_F (StatePersistence, OfTwoBindingsForOneControllerOrOneParameterTheLaterIsKept)
{
    // As learning them in order would have left them: a later binding replaces an earlier one.
    restore (processor, stateBlobWithText (stateTextWith (
        R"(<MIDI_MAPPINGS>)"
        R"(<MAP cc="7" ch="1" param="tone"/><MAP cc="9" ch="3" param="m1mix"/><MAP cc="7" ch="1" param="focus"/>)"
        R"(<MAP cc="7" ch="1" param="nothing"/><MAP cc="10" ch="3" param="m1mix"/>)"
        R"(</MIDI_MAPPINGS>)")));

    // focus replaces tone on controller 7, and m1mix moves to controller 10. The binding to
    // "nothing" is dropped without disturbing focus.
    EXPECT_EQ (processor.midiLearnManager.copyMappings(), (std::vector<Mapping> { { 7, 1, "focus" }, { 10, 3, "m1mix" } }));
    EXPECT_EQ (processor.midiLearnManager.parameterFor (1, 7), processor.apvts.getParameter ("focus"));
    EXPECT_EQ (processor.midiLearnManager.parameterFor (3, 9), nullptr);

    // A replaced binding replaces nothing more: "tone" goes with "focus" on controller 7, and
    // "focus" moves on to controller 8, which leaves controller 7 unbound.
    restore (processor, stateBlobWithText (stateTextWith (
        R"(<MIDI_MAPPINGS><MAP cc="7" ch="1" param="tone"/><MAP cc="7" ch="1" param="focus"/><MAP cc="8" ch="1" param="focus"/></MIDI_MAPPINGS>)")));
    // tone, once replaced, does not come back when focus leaves controller 7.
    EXPECT_EQ (processor.midiLearnManager.copyMappings(), (std::vector<Mapping> { { 8, 1, "focus" } }));
    EXPECT_EQ (processor.midiLearnManager.parameterFor (1, 7), nullptr);
}

TEST_F (StatePersistence, AStateHoldsEachParameterOnceWithItsValueAndNothingTheProcessorDoesNotRead)
{
    moveAwayFromDefaults (processor);
    const auto before = takeSnapshot (processor);

    // Two values for one parameter: which one counts would be left to chance.
    restore (processor, stateBlobWithText (stateTextWith (R"(<PARAM id="tone" value="10"/><PARAM id="tone" value="-10"/>)")));
    // The whole state is refused, and not just the repeated parameter.
    EXPECT_EQ (takeSnapshot (processor), before) << "a parameter named twice is refused";

    setParameterInUnits (processor, "focus", 55.0f);

    // Everything else that the processor does not read is dropped: an unknown parameter (one of a
    // later version, say), foreign elements (also one with a parameter's identifier), attributes,
    // text, a second mappings element and anything inside a binding.
    restore (processor, stateBlobWithText (stateTextWith (
        R"(<PARAM id="tone" value="-40" unit="%"/><PARAM id="m7drive" value="3"/><EXTRA id="focus" value="77">words</EXTRA>)"
        R"(<param id="focus" value="66"/>text<PARAM id="m1out"/>)"
        R"(<MIDI_MAPPINGS note="x"><MAP cc="3" ch="4" param="m1mix" colour="red"><MAP cc="1" ch="1" param="tone"/></MAP></MIDI_MAPPINGS>)"
        R"(<MIDI_MAPPINGS><MAP cc="5" ch="5" param="focus"/></MIDI_MAPPINGS>)").replace ("<PARAMETERS>", R"(<PARAMETERS version="9">)")));

    EXPECT_FLOAT_EQ (parameterInUnits (processor, "tone"), -40.0f);
    EXPECT_FLOAT_EQ (parameterInUnits (processor, "m1out"), 0.0f) << "an element without a value: the default";
    EXPECT_FLOAT_EQ (parameterInUnits (processor, "focus"), 55.0f) << "named by no PARAM element: the value stays";
    // Only the first mappings element counts, and a MAP nested inside a MAP is ignored.
    EXPECT_EQ (processor.midiLearnManager.copyMappings(), (std::vector<Mapping> { { 3, 4, "m1mix" } }));

    // What the state now saves is what the plug-in writes itself: the root without attributes,
    // every parameter once with its value, the one mappings element with its one binding.
    const auto saved = savedTree (processor);
    // The version attribute on the root is not written back.
    EXPECT_EQ (saved->getNumAttributes(), 0);
    ASSERT_EQ (saved->getNumChildElements(), 43);
    juce::StringArray ids;
    for (int i = 0; i < 42; ++i)
    {
        const auto* child = saved->getChildElement (i);
        EXPECT_EQ (child->getTagName(), "PARAM");
        ASSERT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getAttributeName (1), "value");
        EXPECT_EQ (child->getNumChildElements(), 0);
        ids.add (child->getStringAttribute ("id"));
    }
    for (auto* parameter : processor.getParameters())
        EXPECT_TRUE (ids.contains (dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID()));
    const auto* mappings = saved->getChildElement (42);
    // The extra attribute and the nested MAP are gone from the saved binding.
    EXPECT_EQ (mappings->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               R"(<MIDI_MAPPINGS><MAP cc="3" ch="4" param="m1mix"/></MIDI_MAPPINGS>)");
}

// The preset name rides as a root attribute, presetName, and a state without it clears the name.
TEST_F (StatePersistence, TheNameThePresetBarShowsTravelsWithTheStateAndAStateWithoutItStillLoads)
{
    // Saved with a name: it comes back into a fresh instance, and the host hears of the restore.
    setParameterInUnits (processor, "tone", 25.0f);
    processor.setPresetName ("Bass 1.5");
    const auto blob = saveState (processor);
    EXPECT_TRUE (xmlTextOf (blob).contains (R"(<PARAMETERS presetName="Bass 1.5">)")) << xmlTextOf (blob);

    KRScorvaneAudioProcessor fresh;
    EXPECT_EQ (fresh.getPresetName(), "");
    restore (fresh, blob);
    EXPECT_EQ (fresh.getPresetName(), "Bass 1.5");
    EXPECT_FLOAT_EQ (parameterInUnits (fresh, "tone"), 25.0f);
    // Saved again from the fresh instance, the blob matches byte for byte.
    EXPECT_EQ (saveState (fresh), blob) << "a state saved here comes back byte for byte";

    // A state written before the name was kept loads all the same, and holds no name.
    restore (fresh, stateBlobWithText (stateTextWith (R"(<PARAM id="tone" value="-5"/>)")));
    // The older state still sets tone, and the name goes back to empty.
    EXPECT_FLOAT_EQ (parameterInUnits (fresh, "tone"), -5.0f);
    EXPECT_EQ (fresh.getPresetName(), "");

    // A name longer than any name is kept to the length of one.
    restore (fresh, stateBlobWithText (stateTextWith ({}).replace ("<PARAMETERS>", "<PARAMETERS presetName=\"" + juce::String::repeatedString ("x", 5000) + "\">")));
    // 5000 characters are cut to the longest name allowed.
    EXPECT_EQ (fresh.getPresetName().length(), scorvane::maximumPresetNameLength);
}

TEST_F (StatePersistence, AStateTextLongerThanTheLimitIsRefusedUnread)
{
    moveAwayFromDefaults (processor);
    const auto before = takeSnapshot (processor);

    // A state padded with white space after its root, to the limit and one byte past it.
    const auto padded = [] (float tone, size_t length)
    {
        // Pads with spaces until the UTF-8 length is exactly the length asked for; the length must
        // not be less than the text's own.
        auto text = stateTextWith (R"(<PARAM id="tone" value=")" + juce::String (tone) + R"("/>)");
        return text + juce::String::repeatedString (" ", (int) (length - text.getNumBytesAsUTF8()));
    };

    // One byte over the limit: the state is refused, so nothing changes.
    restore (processor, stateBlobWithText (padded (-60.0f, scorvane::maximumStateTextSize + 1)));
    EXPECT_EQ (takeSnapshot (processor), before);

    restore (processor, stateBlobWithText (padded (-70.0f, scorvane::maximumStateTextSize)));
    EXPECT_FLOAT_EQ (parameterInUnits (processor, "tone"), -70.0f) << "a text of the limit is read";
}

TEST_F (StatePersistence, TheLargestStateThePluginCanHoldStaysFarBelowTheLimit)
{
    // Every parameter mapped, with the longest numbers a binding can carry, and every value with
    // the longest text a number is written with: nothing the plug-in saves can be refused when it
    // comes back, as a host's state or as a user preset file.
    juce::String mappings;
    // Each controller is the int minimum plus the parameter's index, so all 42 are distinct and as
    // long as an int's text can be.
    for (auto* parameter : processor.getParameters())
        mappings << R"(<MAP cc=")" << (std::numeric_limits<int>::min() + parameter->getParameterIndex()) << R"(" ch="-2147483648" param=")"
                 << dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID() << R"("/>)";
    juce::String values;
    for (auto* parameter : processor.getParameters())
        values << R"(<PARAM id=")" << dynamic_cast<juce::RangedAudioParameter&> (*parameter).getParameterID()
               << R"(" value="-1.2345678901234567e-300"/>)";
    restore (processor, stateBlobWithText (stateTextWith (values + "<MIDI_MAPPINGS>" + mappings + "</MIDI_MAPPINGS>")));
    // All 42 bindings survive, since no two share a controller or a parameter.
    ASSERT_EQ (processor.midiLearnManager.copyMappings().size(), 42u);

    const auto blob = saveState (processor);
    // Even this largest blob stays under one hundredth of the limit.
    EXPECT_LT (blob.getSize(), scorvane::maximumStateTextSize / 100);
    // Written again with the default text format, as a user preset file would be, and held to the
    // same bound.
    const auto presetText = juce::parseXML (xmlTextOf (blob))->toString (juce::XmlElement::TextFormat());
    EXPECT_LT ((size_t) presetText.getNumBytesAsUTF8(), scorvane::maximumStateTextSize / 100);
}

// A state restored before prepareToPlay already reaches the engine, and a later prepare keeps
// those values.
TEST (StatePersistenceBeforePrepare, ARestoreReachesTheEngineAndPrepareSendsItAgain)
{
    KRScorvaneAudioProcessor source;
    setParameterInUnits (source, "m2drive", 12.0f);
    setParameterInUnits (source, "lowCut", 300.0f);
    // 2 in the parameter's units reads back in the engine as a factor of 4.
    setParameterInUnits (source, "oversample", 2.0f);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    KRScorvaneAudioProcessor processor;
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (engineInternals (processor).lowCutHz.load(), 300.0f);
    EXPECT_EQ (engineInternals (processor).oversamplingFactor.load(), 4);
    // Module index 1 holds m2drive's 12 dB as a gain.
    EXPECT_FLOAT_EQ (engineInternals (processor).moduleSettings[1].driveTarget.load(), juce::Decibels::decibelsToGain (12.0f));

    // Prepared at a different rate and block size than any earlier setting, the engine still holds
    // the restored values.
    processor.prepareToPlay (44100.0, 128);
    EXPECT_FLOAT_EQ (engineInternals (processor).lowCutHz.load(), 300.0f);
    EXPECT_EQ (engineInternals (processor).oversamplingFactor.load(), 4);
    EXPECT_FLOAT_EQ (engineInternals (processor).moduleSettings[1].driveTarget.load(), juce::Decibels::decibelsToGain (12.0f));
}

TEST_F (StatePersistence, DeeplyNestedDocumentsAreRefusedBeforeTheyAreParsed)
{
    moveAwayFromDefaults (processor);
    const auto before = takeSnapshot (processor);

    // Builds the long repeated texts used as children below.
    const auto repeated = [] (const char* piece, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += piece;
        return juce::String (text);
    };

    // 300000 levels (within the longest text read) would overflow the stack of the parser, which
    // recurses per level; the last case hides its nesting behind an attribute without quotes,
    // after which the parser reads on as content.
    const juce::String refused[] = {
        repeated ("<a>", 300000),
        repeated ("<a>", 100) + repeated ("</a>", 100),
        repeated ("<a>", 65) + R"(<PARAM id="tone" value="10"/>)" + repeated ("</a>", 65),
        R"(<a b=c">)" + repeated ("<d>", 100000),
        repeated (R"(<a x="/>">)", 100000),
    };
    for (const auto& children : refused)
    {
        // Every refused case ends with a tone PARAM, so a partial read would show as a changed
        // tone.
        restore (processor, stateBlobWithText (stateTextWith (children + R"(<PARAM id="tone" value="10"/>)")));
        EXPECT_EQ (takeSnapshot (processor), before) << children.substring (0, 40);
    }

    // Elements that plainly close themselves do not count, however many there are.
    const juce::String acceptable[] = {
        repeated ("<a>", 60) + "<c/>" + repeated ("</a>", 60),
        repeated (R"(<b x='1' y="&lt;2&amp;"/><!-- note --><c/>)", 5000),
    };
    // Starts at -90 and steps by 10 per case, so each case must restore its own tone value.
    float tone = -90.0f;
    for (const auto& children : acceptable)
    {
        restore (processor, stateBlobWithText (stateTextWith (children + R"(<PARAM id="tone" value=")" + juce::String (tone) + R"("/>)")));
        EXPECT_FLOAT_EQ (parameterInUnits (processor, "tone"), tone) << children.substring (0, 40);
        tone += 10.0f;
    }
}

