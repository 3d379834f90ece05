// User preset files: the exact text a save writes, the extension rules, a failed write that must
// leave an existing file alone, and loading, where every file that is not a state the parameter
// tree may take is refused whole. HOME points at a temporary folder throughout.

#include "presets/PresetManager.h"
#include "presets/UserPresetFile.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "processor/StateBlob.h"
#include "support/Internals.h"
#include "support/ProcessorSnapshot.h"
#include "support/ScopedTemporaryHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <sys/resource.h>

using namespace scorvane::testing;

namespace
{
// Fixture for the user preset file tests. The members are built in the order they are declared, so
// the temporary home exists before the processor and the manager, and it is destroyed after them.
// The manager holds the processor by reference, so the processor must be declared before the
// manager.
class UserPresetFile : public ::testing::Test
{
protected:
    UserPresetFile() { processor.prepareToPlay (48000.0, 256); }

    // The manager's part of what a load or a save may change.
    struct Current
    {
        juce::String name;
        // The factory preset index; the tests expect -1 after any user file is saved or loaded.
        int index;
        // Becomes the folder of the file last saved or loaded, as the checks at the ends of the
        // save and load tests expect.
        juce::File folder;
        bool operator== (const Current& o) const { return name == o.name && index == o.index && folder == o.folder; }
    };

    // Reads the three manager fields that a refused load or a failed save must leave as they were.
    Current current() const { return { manager.currentName, manager.currentIndex, manager.userPresetFolder }; }

    // Writes raw bytes, replacing any file of the same name in the temporary home; the result of
    // the write is not checked. The byte form lets a test write text that is not UTF-8, or UTF-16
    // with a byte order mark.
    juce::File fileWith (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        const auto file = home.folder().getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    juce::File fileWithText (const juce::String& name, const juce::String& text) const
    {
        // getNumBytesAsUTF8 does not count the terminating null, so the file holds exactly the
        // text's bytes and padding to a size comes out exact.
        return fileWith (name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
    }

    ScopedTemporaryHome home;
    KRScorvaneAudioProcessor processor;
    PresetManager manager { processor };
};

// The root name is a parameter so tests can write another root, or the preset root in lower case,
// around the same children.
juce::String stateTextWith (const juce::String& rootName, const juce::String& children)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + rootName + ">" + children + "</" + rootName + ">\n";
}

// Gives the deep-nesting case its 300000 opening tags without building a juce::String one piece at
// a time.
juce::String repeated (const char* piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return juce::String (text);
}
} // namespace

TEST_F (UserPresetFile, ASaveWritesTheWholeStateAsIndentedXmlWithCrLfLineEnds)
{
    // Values that print exactly, one per parameter, and one mapping. The tree lists the
    // parameters by identifier.
    const auto& parameters = processor.getParameters();
    std::map<juce::String, juce::String> lines;
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto& parameter = dynamic_cast<juce::RangedAudioParameter&> (*parameters[i]);
        // Each parameter's value is the minimum or the maximum of its range, so juce::String
        // (value, 1) writes it with the single decimal the save is expected to use.
        const auto value = parameter.convertFrom0to1 (i % 2 == 0 ? 0.0f : 1.0f);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
        // The std::map sorts the lines by identifier, which is the order the tree writes them in.
        // Each line is indented two spaces and ends in CR LF.
        lines[parameter.getParameterID()] = "  <PARAM id=\"" + parameter.getParameterID() + "\" value=\"" + juce::String (value, 1) + "\"/>\r\n";
    }
    // This mapping is the MAP element expected below: cc 74 on channel 2, bound to tone.
    learnMapping (processor.midiLearnManager, 74, 2, "tone");

    juce::String expectedChildren;
    for (const auto& line : lines)
        expectedChildren << line.second;

    // The name is chosen without an extension, so the file is read back as Bright.scv.
    ASSERT_TRUE (scorvane::presets::saveUserPresetFile (home.folder().getChildFile ("Bright"), manager).wasOk());

    juce::MemoryBlock saved;
    ASSERT_TRUE (home.folder().getChildFile ("Bright.scv").loadFileAsData (saved));
    // The XML declaration is followed by an empty line. Every line, the last one included, ends in
    // CR LF.
    const auto expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS>\r\n" + expectedChildren
                          + "  <MIDI_MAPPINGS>\r\n    <MAP cc=\"74\" ch=\"2\" param=\"tone\"/>\r\n  </MIDI_MAPPINGS>\r\n"
                            "</PARAMETERS>\r\n";
    EXPECT_EQ (saved.toString(), expected);

    // A save makes the written file current: its name without the extension, index -1, and the
    // file's folder.
    EXPECT_TRUE (current() == (Current { "Bright", -1, home.folder() }));
    // Only Bright.scv is left, so whatever file the save wrote first was renamed over the target
    // or removed.
    EXPECT_EQ (home.folder().findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary file is left";
}

TEST_F (UserPresetFile, ASavedNameEndsInScvWhateverTheDialogReturned)
{
    const auto folder = home.folder().getChildFile ("Saves");
    ASSERT_TRUE (folder.createDirectory());

    // In every case only a final .scv, in any case, counts as the extension. "Edge.scv.bak" keeps
    // all of its dots, and the manager's name drops only that final .scv.
    const struct { const char* chosen; const char* written; const char* name; } cases[] = {
        { "Bright", "Bright.scv", "Bright" },
        { "Dark.SCV", "Dark.SCV", "Dark" },
        { "Edge.scv", "Edge.scv", "Edge" },
        // A dot elsewhere is part of the name.
        { "Bass 1.5", "Bass 1.5.scv", "Bass 1.5" },
        { "v1.2 Crunch", "v1.2 Crunch.scv", "v1.2 Crunch" },
        { "Warm.txt", "Warm.txt.scv", "Warm.txt" },
        { "Edge.scv.bak", "Edge.scv.bak.scv", "Edge.scv.bak" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (scorvane::presets::saveUserPresetFile (folder.getChildFile (c.chosen), manager).wasOk()) << c.chosen;
        EXPECT_TRUE (folder.getChildFile (c.written).existsAsFile()) << c.chosen;
        EXPECT_EQ (manager.currentName, c.name) << c.chosen;
        EXPECT_EQ (processor.getPresetName(), c.name) << c.chosen << ": the state the host saves carries the name";
    }

    // Each name wrote its own file, and none other.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), (int) std::size (cases));
    // "Bass 1.5" did not have its ".5" taken for an extension and swapped for .scv.
    EXPECT_FALSE (folder.getChildFile ("Bass 1.scv").exists());
}

TEST_F (UserPresetFile, AFailedWriteLeavesTheTargetAndTheCurrentPresetAsTheyWere)
{
    const auto before = current();

    // A folder that does not exist: no temporary file can be opened.
    const auto missing = scorvane::presets::saveUserPresetFile (home.folder().getChildFile ("Missing/Bright"), manager);
    EXPECT_TRUE (missing.getErrorMessage().startsWith ("The folder cannot be written to")) << missing.getErrorMessage();
    // Nothing was written, so the current name, index and folder are still those of the fresh
    // manager.
    EXPECT_TRUE (current() == before);

    // A write cut short (a full disk; here a file size limit, which binds root too). The stream
    // does not report a short write, so only the size of what reached the disk shows it.
    const auto target = fileWithText ("Kept.scv", "the file as it was");
    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
    // test process.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // 512 bytes is less than the full state, which has one line per parameter, so the write stops
    // part way.
    small.rlim_cur = 512;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    const auto saved = scorvane::presets::saveUserPresetFile (target, manager);

    // The limit and the handler are restored before any check, so later writes in this process are
    // not capped at 512 bytes.
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_EQ (saved.getErrorMessage(), "The file could not be written whole (is the disk full?).");
    EXPECT_EQ (target.loadFileAsString(), "the file as it was");
    EXPECT_TRUE (current() == before);
    // Only Kept.scv remains; the partly written file was removed.
    EXPECT_EQ (home.folder().findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary file is left";
}

TEST_F (UserPresetFile, EveryRefusedFileChangesNothing)
{
    // The state is moved off the defaults and preset 004 is loaded, so a refused load that reset,
    // applied or renamed anything would show up in the snapshot or in current().
    moveAwayFromDefaults (processor);
    manager.loadFactoryPreset (4);
    const auto snapshot = takeSnapshot (processor);
    const auto before = current();

    const auto good = [] (const char* root = "PARAMETERS") { return stateTextWith (root, R"(<PARAM id="tone" value="10"/>)"); };
    const auto withTone = [] (const juce::String& value) { return stateTextWith ("PARAMETERS", R"(<PARAM id="tone" value=")" + value + R"("/>)"); };

    std::string notUtf8 = good().toStdString();
    // A lone 0x80 byte is a continuation byte with no lead byte, so the file is not valid UTF-8
    // even though it is otherwise a good state.
    notUtf8.insert (notUtf8.find ("10\""), "\x80");

    const juce::File folder = home.folder().getChildFile ("Folder.scv");
    // The folder's name ends in .scv, so only its being a folder can be the reason it is refused.
    folder.createDirectory();

    // Each with the reason the user is shown.
    const auto notXml = "It is not a preset file, or it is damaged: its text cannot be read as XML.";
    const auto toneIsNoNumber = [] (const char* value)
    { return juce::String ("The value it gives TONE (tone), \"") + value + "\", is not a number."; };
    const auto tooLarge = "The file is larger than 1 MiB; a preset takes a few KiB.";
    // Pads a good state with spaces to exactly size bytes. The size must be at least the length of
    // the unpadded text, or the count of spaces goes negative.
    const auto padded = [&] (const char* name, size_t size)
    {
        auto text = good();
        return fileWithText (name, text + juce::String::repeatedString (" ", (int) (size - text.getNumBytesAsUTF8())));
    };

    struct Case { const char* what; juce::File file; juce::String reason; };
    // The nesting case is 300000 × 3 = 900000 bytes of tags, under the 1 MiB the size message
    // names, so the size check passes it and the parser refuses it. The UTF-16 case is written
    // with a byte order mark and is still refused as unreadable XML.
    const Case cases[] = {
        { "no file", juce::File(), "The file does not exist." },
        { "a missing file", home.folder().getChildFile ("Gone.scv"), "The file does not exist." },
        { "a folder", folder, "It is a folder, not a preset file." },
        { "another extension", fileWithText ("Bright.txt", good()), "Preset files end in .scv." },
        { "an empty file", [&] { const auto file = home.folder().getChildFile ("Empty.scv"); file.create(); return file; }(), "The file is empty." },
        { "text that is not XML", fileWithText ("Text.scv", "PARAMETERS"), notXml },
        { "another root", fileWithText ("Other.scv", good ("PRESET")), "It is not a preset of this plug-in: it is a file of another kind (<PRESET>)." },
        { "a value that is not a number", fileWithText ("Nan.scv", withTone ("nan")), toneIsNoNumber ("nan") },
        { "an infinite value", fileWithText ("Inf.scv", withTone ("inf")), toneIsNoNumber ("inf") },
        { "a value too large for a number", fileWithText ("Huge.scv", withTone ("1e999")), toneIsNoNumber ("1e999") },
        { "a value that is text", fileWithText ("Word.scv", withTone ("loud")), toneIsNoNumber ("loud") },
        { "text that is not UTF-8", fileWith ("Latin.scv", juce::MemoryBlock (notUtf8.data(), notUtf8.size())), notXml },
        { "UTF-16 text", fileWith ("Wide.scv", [&] { juce::MemoryOutputStream s; s.writeText (good(), true, true, nullptr); return s.getMemoryBlock(); }()),
          notXml },
        { "nesting deep enough to overflow the parser",
          fileWithText ("Deep.scv", stateTextWith ("PARAMETERS", repeated ("<a>", 300000))), notXml },
        { "a repeated attribute", fileWithText ("Attribute.scv", stateTextWith ("PARAMETERS", R"(<PARAM id="tone" id="focus" value="1"/>)")),
          "It is damaged: one of its entries gives \"id\" twice." },
        { "a processing instruction inside the tree",
          fileWithText ("Pi.scv", stateTextWith ("PARAMETERS", R"(<PARAM id="tone" value="5"/><?pi?>text)")), notXml },
        { "a parameter named twice",
          fileWithText ("Twice.scv", stateTextWith ("PARAMETERS", R"(<PARAM id="tone" value="5"/><PARAM id="tone" value="6"/>)")),
          "It names TONE (tone) twice, so it is not clear which value to take." },
        { "a well-formed state past the size limit", padded ("Bloated.scv", scorvane::maximumStateTextSize + 1), tooLarge },
    };

    for (const auto& c : cases)
    {
        // An ok result has an empty error message, so every case here must fail and give exactly
        // its stated reason.
        EXPECT_EQ (scorvane::presets::loadUserPresetFile (c.file, manager).getErrorMessage(), c.reason) << c.what;
        EXPECT_EQ (takeSnapshot (processor), snapshot) << c.what << ": " << takeSnapshot (processor).firstDifferenceFrom (snapshot);
        EXPECT_TRUE (current() == before) << c.what;
    }
}

TEST_F (UserPresetFile, ALoadedFileSetsEveryParameterAndMarksTheStateAsNoFactoryPreset)
{
    moveAwayFromDefaults (processor);
    // Preset 011 and non-default values are in place first, so a parameter the file does not name
    // shows that it went back to its default rather than keeping its value.
    manager.loadFactoryPreset (11);
    const auto folder = home.folder().getChildFile ("Shared");
    ASSERT_TRUE (folder.createDirectory());

    // The root in lower case, a byte order mark, and only two parameters named.
    const auto file = folder.getChildFile ("Loud.SCV");
    juce::MemoryOutputStream text;
    // These three bytes are the UTF-8 byte order mark. Together with the lower-case root and the
    // .SCV extension, they are all accepted.
    text.write ("\xef\xbb\xbf", 3);
    text << stateTextWith ("parameters", R"(<PARAM id="tone" value="-30"/><PARAM id="m2drive" value="12"/>)");
    ASSERT_TRUE (file.replaceWithData (text.getData(), text.getDataSize()));

    ASSERT_TRUE (scorvane::presets::loadUserPresetFile (file, manager).wasOk());

    for (auto* parameter : processor.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto& id = ranged.getParameterID();
        const auto expected = id == "tone" ? -30.0f
                            : id == "m2drive" ? 12.0f
                            : id == ScorvaneParams::presetIndexID ? -1.0f
                            : ranged.convertFrom0to1 (ranged.getDefaultValue());
        EXPECT_FLOAT_EQ (parameterInUnits (processor, id), expected) << id << ": a parameter the file lacks takes its default";
    }
    EXPECT_FLOAT_EQ (engineInternals (processor).tonePercent.load(), -30.0f) << "the engine follows";
    // The folder becomes Shared, the folder of the loaded file, not the temporary home.
    EXPECT_TRUE (current() == (Current { "Loud", -1, folder }));
}

TEST_F (UserPresetFile, ASavedFileLoadsBackToTheSameValues)
{
    moveAwayFromDefaults (processor);
    ASSERT_TRUE (scorvane::presets::saveUserPresetFile (home.folder().getChildFile ("Mine"), manager).wasOk());
    const auto saved = takeSnapshot (processor).parameterValues;

    // A factory preset is loaded in between, so the load has to bring every value back.
    manager.loadFactoryPreset (200);
    ASSERT_TRUE (scorvane::presets::loadUserPresetFile (home.folder().getChildFile ("Mine.scv"), manager).wasOk());

    auto loaded = takeSnapshot (processor).parameterValues;
    const auto presetIndex = (size_t) processor.getParameters().indexOf (processor.apvts.getParameter (ScorvaneParams::presetIndexID));
    loaded[presetIndex] = saved[presetIndex]; // the load marks the state as no factory preset
    EXPECT_EQ (loaded, saved);
}

TEST_F (UserPresetFile, AFileOfTheSizeLimitIsReadAndWhatItDoesNotHoldForTheProcessorIsNotSavedAgain)
{
    // Padded to the limit, with an unknown parameter, a foreign element and an attribute the
    // processor does not read: it loads, and a save writes only what the plug-in itself writes.
    auto text = stateTextWith ("PARAMETERS", R"(<PARAM id="tone" value="-20" unit="%"/><PARAM id="m9drive" value="1"/><NOTE>mine</NOTE>)");
    // The file is exactly maximumStateTextSize bytes, so the limit itself is allowed; the earlier
    // test refuses a file one byte over it.
    text += juce::String::repeatedString (" ", (int) (scorvane::maximumStateTextSize - text.getNumBytesAsUTF8()));
    ASSERT_TRUE (scorvane::presets::loadUserPresetFile (fileWithText ("Full.scv", text), manager).wasOk());
    EXPECT_FLOAT_EQ (parameterInUnits (processor, "tone"), -20.0f);

    ASSERT_TRUE (scorvane::presets::saveUserPresetFile (home.folder().getChildFile ("Again"), manager).wasOk());
    const auto saved = juce::parseXML (home.folder().getChildFile ("Again.scv"));
    ASSERT_NE (saved, nullptr);
    // The root keeps no attributes, because the preset's name comes from its file.
    EXPECT_EQ (saved->getNumAttributes(), 0) << "a preset file is named by its file alone";
    // One child per parameter plus MIDI_MAPPINGS, so the unknown m9drive entry and the NOTE
    // element were not written again.
    EXPECT_EQ (saved->getNumChildElements(), processor.getParameters().size() + 1) << "every parameter and the mappings";
    for (const auto* child : saved->getChildIterator())
    {
        if (child->getTagName() == "MIDI_MAPPINGS")
            continue;
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_NE (processor.apvts.getParameter (child->getStringAttribute ("id")), nullptr) << child->getStringAttribute ("id");
        // Only id and value are kept, so the unit attribute is dropped; value is expected second.
        ASSERT_EQ (child->getNumAttributes(), 2) << child->getStringAttribute ("id");
        EXPECT_EQ (child->getAttributeName (1), "value");
    }
}
