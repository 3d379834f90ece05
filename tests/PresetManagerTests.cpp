// The preset manager: applying a factory preset over the defaults, tracking the current preset,
// "Default" with every parameter at its default, and the user preset folder. Every test runs
// with HOME pointed at a temporary folder, so the real user's Documents folder is never touched.

#include "presets/PresetManager.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "support/ScopedTemporaryHome.h"
#include "support/Internals.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>

using scorvane::testing::engineInternals;

namespace
{
using scorvane::testing::ScopedTemporaryHome;

// The manager's folder under Documents; the tests build their expected paths from this name.
const juce::String presetFolderName { "KR Scorvane Presets" };

// Throws instead of dereferencing null, so a wrong id fails the test with its name instead of
// crashing it.
juce::RangedAudioParameter& parameterOf (KRScorvaneAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.apvts.getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *parameter;
}

// What the parameter tree hands to the engine routing, in parameter units. It only follows a
// write that notified the parameter's listeners.
float valueInUnits (KRScorvaneAudioProcessor& processor, const juce::String& id)
{
    // getRawParameterValue returns the atomic value in units that the tree keeps for the
    // parameter.
    return processor.apvts.getRawParameterValue (id)->load();
}

void setInUnits (KRScorvaneAudioProcessor& processor, const juce::String& id, float value)
{
    auto& parameter = parameterOf (processor, id);
    // Stored as a normalised position, so the units are converted first; the notifying write is
    // what moves the tree's raw value.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

juce::String identifierOf (const juce::AudioProcessorParameter* parameter)
{
    // A reference cast throws std::bad_cast for a parameter that is not ranged, instead of giving
    // null.
    return dynamic_cast<const juce::RangedAudioParameter&> (*parameter).getParameterID();
}

// Everything a host or listener can hear from the parameters: value changes per parameter and
// any change gesture.
class NotificationCounter final : public juce::AudioProcessorListener,
                                  public juce::AudioProcessorParameter::Listener
{
public:
    // The counter registers on the processor and on each parameter here, and the destructor
    // removes both. A counter scoped inside a loop iteration therefore hears only what happens
    // during its lifetime.
    explicit NotificationCounter (KRScorvaneAudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~NotificationCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
        processor.removeListener (this);
    }

    // Value notifications per parameter id, as heard through each parameter's own listener.
    std::map<juce::String, int> valueChangesById;
    // The last normalised value each parameter reported.
    std::map<juce::String, float> lastNotifiedValueById;
    // Parameter changes as the processor reports them to its listeners.
    int hostValueChanges = 0;
    // Gesture begins and ends from both the processor and the parameter listeners add to this
    // count, so one gesture on one parameter would count four.
    int gestures = 0;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++hostValueChanges; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    void parameterValueChanged (int parameterIndex, float newValue) override
    {
        // The index is the parameter's position in getParameters, so it maps straight back to an
        // id.
        const auto id = identifierOf (processor.getParameters()[parameterIndex]);
        ++valueChangesById[id];
        lastNotifiedValueById[id] = newValue;
    }

    void parameterGestureChanged (int, bool) override { ++gestures; }

    KRScorvaneAudioProcessor& processor;
};

class PresetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The whole point of the temporary home: make sure the framework really resolves the
        // Documents folder inside it before anything may create a folder there.
        ASSERT_EQ (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), home.documentsFolder());
        // The Documents folder must also lie under the temporary home, so nothing a test creates
        // ends up outside it.
        ASSERT_TRUE (home.documentsFolder().isAChildOf (home.folder()));
    }

    PresetManager& createManager()
    {
        // Built on demand inside a test body; a second call replaces the earlier manager.
        ownedManager = std::make_unique<PresetManager> (processor);
        return *ownedManager;
    }

    // Every parameter's normalised value, in creation order.
    std::vector<float> allValues()
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // After a factory preset: each parameter the preset names holds the preset's value (as its
    // range keeps it), every other one its default.
    void expectExactlyThePresetOverDefaults (const PresetManager::FactoryPreset& preset, int index)
    {
        SCOPED_TRACE (preset.name);
        // A copy of the preset's pairs keyed by id, plus the preset index that loading writes, so
        // one lookup covers both.
        std::map<juce::String, float> named (preset.values.begin(), preset.values.end());
        named[ScorvaneParams::presetIndexID] = static_cast<float> (index);

        for (auto* parameter : processor.getParameters())
        {
            auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
            const auto id = ranged.getParameterID();

            const auto found = named.find (id);
            // Ids the preset names expect the preset's value; every other id expects its default
            // converted into units.
            const auto expected = found != named.end() ? found->second
                                                       : ranged.convertFrom0to1 (ranged.getDefaultValue());
            // The tolerance is 1e-4 relative above 1 and 1e-4 absolute below, so 20000 Hz allows 2
            // Hz and 0.5 allows 0.0001.
            EXPECT_NEAR (valueInUnits (processor, id), expected, 1.0e-4f * juce::jmax (1.0f, std::abs (expected))) << id;
        }
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // Declared before the processor, so HOME already points at the temporary folder while the
    // processor is built, and it outlives both the processor and the manager.
    ScopedTemporaryHome home;
    KRScorvaneAudioProcessor processor;
    // Null until createManager is called. Because it is declared after the processor, it is
    // destroyed before the processor it refers to.
    std::unique_ptr<PresetManager> ownedManager;
};

TEST_F (PresetManagerTest, AFreshManagerIsAtDefaultWithTheWholeFactoryList)
{
    const auto& fresh = createManager();

    EXPECT_EQ (fresh.currentName, "Default");
    EXPECT_EQ (fresh.currentIndex, -1);
    // 250 factory presets, numbered with three digits in list order, so position 84 carries 085.
    ASSERT_EQ (fresh.factoryPresets.size(), 250u);
    EXPECT_EQ (fresh.factoryPresets.front().name, "001 - Warm Tube Subtle");
    EXPECT_EQ (fresh.factoryPresets[84].name, "085 - Vocal Warmth");
    EXPECT_EQ (fresh.factoryPresets.back().name, "250 - Multiband 8");
}

TEST_F (PresetManagerTest, MakesTheUserPresetFolderOnlyWhenAFileChooserNeedsIt)
{
    const auto expectedFolder = home.documentsFolder().getChildFile (presetFolderName);
    ASSERT_FALSE (expectedFolder.exists());

    auto& manager = createManager();

    // A window (or a build tool's instance of one) leaves the user's home alone.
    EXPECT_EQ (manager.userPresetFolder, expectedFolder);
    // Creating the manager names the folder without making it; not even Documents exists yet.
    EXPECT_FALSE (home.documentsFolder().exists());

    // Asking for the file chooser's folder is what creates it.
    EXPECT_EQ (manager.folderForFileChooser(), expectedFolder);
    EXPECT_TRUE (expectedFolder.isDirectory());
    EXPECT_TRUE (expectedFolder.isAChildOf (home.folder()));

    // A folder a preset file came from that has gone since is not made again.
    const auto gone = home.folder().getChildFile ("unplugged drive");
    // Once userPresetFolder points elsewhere, folderForFileChooser returns that folder without
    // creating it.
    manager.userPresetFolder = gone;
    EXPECT_EQ (manager.folderForFileChooser(), gone);
    EXPECT_FALSE (gone.exists());
}

TEST_F (PresetManagerTest, LeavesAnExistingUserPresetFolderAsItIs)
{
    const auto folder = home.documentsFolder().getChildFile (presetFolderName);
    ASSERT_TRUE (folder.createDirectory());
    const auto userFile = folder.getChildFile ("Mine.scv");
    ASSERT_TRUE (userFile.replaceWithText ("<PARAMETERS/>"));

    auto& manager = createManager();

    EXPECT_EQ (manager.folderForFileChooser(), folder);
    EXPECT_EQ (userFile.loadFileAsString(), "<PARAMETERS/>");
    // Nothing is added or replaced: the folder still holds only the one user file, with its text
    // unchanged.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (PresetManagerTest, AFolderThatCannotBeCreatedIsNamedButNotReported)
{
    // A home below a plain file: nothing can be created under it.
    const auto blocker = home.folder().getChildFile ("not a folder");
    ASSERT_TRUE (blocker.replaceWithText ("file"));
    ::setenv ("HOME", blocker.getFullPathName().toRawUTF8(), 1);

    auto& manager = createManager();

    // The folder is still reported by its path although it cannot exist, and all 250 factory
    // presets load regardless.
    EXPECT_EQ (manager.folderForFileChooser(), blocker.getChildFile ("Documents").getChildFile (presetFolderName));
    EXPECT_FALSE (manager.userPresetFolder.exists());
    EXPECT_EQ (manager.factoryPresets.size(), 250u);
}

TEST_F (PresetManagerTest, AFactoryPresetStartsFromTheDefaults)
{
    processor.prepareToPlay (48000.0, 512);

    // Leave traces of an earlier state everywhere a preset does not look.
    setInUnits (processor, ScorvaneParams::oversampleID, 2.0f); // "4x"
    setInUnits (processor, ScorvaneParams::lowCutID, 200.0f);
    setInUnits (processor, ScorvaneParams::focusID, 40.0f);
    setInUnits (processor, ScorvaneParams::toneID, -30.0f);
    setInUnits (processor, ScorvaneParams::loID (0), 500.0f);
    setInUnits (processor, ScorvaneParams::hiID (0), 5000.0f);
    setInUnits (processor, ScorvaneParams::variantID (0), 3.0f);
    setInUnits (processor, ScorvaneParams::mixID (2), 50.0f);
    setInUnits (processor, ScorvaneParams::presetIndexID, 17.0f);
    // Oversample at index 2 (4x) reaches the engine as a factor of 4 before the preset is loaded.
    ASSERT_EQ (engineInternals (processor).oversamplingFactor.load(), 4);

    auto& manager = createManager();
    manager.loadFactoryPreset (0);

    EXPECT_EQ (manager.currentName, "001 - Warm Tube Subtle");
    EXPECT_EQ (manager.currentIndex, 0);

    // Oversample returns to its default index 1, that is 2x, which the engine sees as a factor of
    // 2 below.
    EXPECT_FLOAT_EQ (valueInUnits (processor, ScorvaneParams::oversampleID), 1.0f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, ScorvaneParams::lowCutID), 20.0f);
    // Drive at 4 dB and mix at 28 % are the values this preset names; lo, hi, out and the variant
    // of module one go back to their defaults.
    EXPECT_FLOAT_EQ (valueInUnits (processor, ScorvaneParams::driveID (0)), 4.0f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, ScorvaneParams::mixID (0)), 28.0f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, ScorvaneParams::outID (0)), 0.0f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, ScorvaneParams::variantID (0)), 0.0f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, ScorvaneParams::loID (0)), 20.0f);
    EXPECT_FLOAT_EQ (valueInUnits (processor, ScorvaneParams::hiID (0)), 20000.0f);
    // Every other module's mix falls to 0 %, its default.
    for (int module = 1; module < ScorvaneParams::numModules; ++module)
        EXPECT_FLOAT_EQ (valueInUnits (processor, ScorvaneParams::mixID (module)), 0.0f) << "module " << module;
    // The preset index is written as 0 for the first preset.
    EXPECT_FLOAT_EQ (valueInUnits (processor, ScorvaneParams::presetIndexID), 0.0f);
    expectExactlyThePresetOverDefaults (manager.factoryPresets[0], 0);

    // The engine hears every write through the processor's routing.
    EXPECT_EQ (engineInternals (processor).oversamplingFactor.load(), 2);
    EXPECT_FLOAT_EQ (engineInternals (processor).lowCutHz.load(), 20.0f);
    EXPECT_FLOAT_EQ (engineInternals (processor).focusPercent.load(), 0.0f);
    EXPECT_FLOAT_EQ (engineInternals (processor).tonePercent.load(), 0.0f);
}

TEST_F (PresetManagerTest, EveryFactoryPresetLeavesExactlyItsPairsOverTheDefaults)
{
    auto& manager = createManager();

    // One after another, so that each preset also has to clear whatever the previous one set.
    for (int index = 0; index < static_cast<int> (manager.factoryPresets.size()); ++index)
    {
        const auto& preset = manager.factoryPresets[static_cast<size_t> (index)];
        manager.loadFactoryPreset (index);

        EXPECT_EQ (manager.currentIndex, index);
        EXPECT_EQ (manager.currentName, preset.name);
        // Each load must also undo every pair the previous preset set that this one does not name.
        expectExactlyThePresetOverDefaults (preset, index);
    }

    EXPECT_EQ (manager.currentName, "250 - Multiband 8");
    EXPECT_FLOAT_EQ (valueInUnits (processor, ScorvaneParams::presetIndexID), 249.0f);
}

TEST_F (PresetManagerTest, PresetWritesNotifyTheHostWithoutGestures)
{
    auto& manager = createManager();
    const auto& preset = manager.factoryPresets[233]; // "234 - Analog Sheen": tone and high cut besides one module
    ASSERT_EQ (preset.name, "234 - Analog Sheen");

    NotificationCounter counter (processor);
    manager.loadFactoryPreset (233);

    // Preset writes are plain value changes; no gesture begin or end reaches either kind of
    // listener.
    EXPECT_EQ (counter.gestures, 0);

    // One notification for the reset, a second for each parameter the preset names, and the
    // preset index written last.
    std::map<juce::String, int> expectedChanges;
    for (auto* parameter : processor.getParameters())
        expectedChanges[identifierOf (parameter)] = 1;
    for (const auto& pair : preset.values)
        ++expectedChanges[pair.first];
    ++expectedChanges[ScorvaneParams::presetIndexID];

    EXPECT_EQ (counter.valueChangesById, expectedChanges);
    // 42 notifications come from the reset, one from each named pair and one from the preset
    // index, so a preset naming n pairs gives 43 + n.
    EXPECT_EQ (counter.hostValueChanges, 42 + static_cast<int> (preset.values.size()) + 1);

    auto& presetIndex = parameterOf (processor, ScorvaneParams::presetIndexID);
    // Notified values are normalised, so the expectations convert 233 and tone's 20 % into 0..1
    // positions.
    EXPECT_FLOAT_EQ (counter.lastNotifiedValueById[ScorvaneParams::presetIndexID], presetIndex.convertTo0to1 (233.0f));
    EXPECT_FLOAT_EQ (counter.lastNotifiedValueById[ScorvaneParams::toneID],
                     parameterOf (processor, ScorvaneParams::toneID).convertTo0to1 (20.0f));
}

TEST_F (PresetManagerTest, AnIndexOutsideTheListChangesNothing)
{
    auto& manager = createManager();
    manager.loadFactoryPreset (5);
    setInUnits (processor, ScorvaneParams::mixID (1), 33.0f);
    setInUnits (processor, ScorvaneParams::lowCutID, 150.0f);
    const auto before = allValues();

    // Indices just past either end of the list and the int extremes; none may be clamped or
    // wrapped onto a valid preset.
    for (const auto index : { -1, 250, 251, INT_MIN, INT_MAX })
    {
        SCOPED_TRACE (index);
        // A new counter for each index, so every out-of-range call must be silent on its own.
        NotificationCounter counter (processor);
        manager.loadFactoryPreset (index);

        EXPECT_EQ (allValues(), before);
        EXPECT_EQ (counter.hostValueChanges, 0);
        // The current preset stays the one loaded before, at index 5.
        EXPECT_EQ (manager.currentIndex, 5);
        EXPECT_EQ (manager.currentName, "006 - Analog Tube I Medium");
    }
}

TEST_F (PresetManagerTest, DefaultPresetSetsEveryParameterToItsDefaultAndKeepsTheMidiMappings)
{
    // "Default" is what the name says, not the last preset's sound under another name.
    auto& manager = createManager();
    manager.loadFactoryPreset (5);

    setInUnits (processor, ScorvaneParams::loID (3), 1234.5f);
    setInUnits (processor, ScorvaneParams::highCutID, 7777.7f);
    setInUnits (processor, ScorvaneParams::oversampleID, 2.0f);

    // A MIDI mapping child is added to the state tree beside the parameters, and loading Default
    // must keep it.
    juce::ValueTree mappings ("MIDI_MAPPINGS");
    juce::ValueTree map ("MAP");
    map.setProperty ("cc", 74, nullptr).setProperty ("ch", 3, nullptr).setProperty ("param", "m4mix", nullptr);
    mappings.appendChild (map, nullptr);
    processor.apvts.state.appendChild (mappings, nullptr);

    NotificationCounter counter (processor);
    manager.loadDefaultPreset();

    EXPECT_EQ (manager.currentName, "Default");
    EXPECT_EQ (manager.currentIndex, -1);
    for (auto* parameter : processor.getParameters())
    {
        const auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        // Compared as normalised positions, so the check holds for every range type without
        // converting units.
        EXPECT_FLOAT_EQ (ranged.getValue(), ranged.getDefaultValue()) << ranged.getParameterID();
    }
    // The preset index defaults to -1, so resetting every parameter also marks that no factory
    // preset is loaded.
    EXPECT_FLOAT_EQ (valueInUnits (processor, ScorvaneParams::presetIndexID), -1.0f) << "no factory preset";
    // After the earlier 4x, oversample's default of 2x reaches the engine as a factor of 2.
    EXPECT_EQ (engineInternals (processor).oversamplingFactor.load(), 2) << "the engine follows";
    EXPECT_GT (counter.hostValueChanges, 0) << "the host hears of it";
    EXPECT_EQ (counter.gestures, 0);

    const auto keptMappings = processor.apvts.state.getChildWithName ("MIDI_MAPPINGS");
    ASSERT_TRUE (keptMappings.isValid());
    ASSERT_EQ (keptMappings.getNumChildren(), 1);
    EXPECT_TRUE (keptMappings.getChild (0).isEquivalentTo (map));
}

TEST_F (PresetManagerTest, AFactoryPresetAfterTheDefaultPresetStillApplies)
{
    auto& manager = createManager();
    manager.loadDefaultPreset();
    manager.loadFactoryPreset (249);

    EXPECT_EQ (manager.currentName, "250 - Multiband 8");
    expectExactlyThePresetOverDefaults (manager.factoryPresets[249], 249);

    // copyState gives the tree a host session would save. Its module 2 drive child must hold 6.1,
    // the value this preset sets.
    const auto savedTree = processor.apvts.copyState();
    const auto savedDrive = savedTree.getChildWithProperty ("id", ScorvaneParams::driveID (1));
    ASSERT_TRUE (savedDrive.isValid());
    EXPECT_FLOAT_EQ (static_cast<float> (savedDrive.getProperty ("value")), 6.1f) << "the tree saved with the state follows";
}

TEST_F (PresetManagerTest, EveryFactoryPresetIsRecognisedAfterAHostSaveAndRestoreAndNoOtherIs)
{
    // A session saved before the state kept the preset's name is named by its index only when its
    // values are the preset's; they come back through decimal text.
    auto& manager = createManager();
    // A second processor with its own manager receives each saved state, as a host reopening a
    // session would.
    KRScorvaneAudioProcessor restored;
    PresetManager restoredManager (restored);

    for (int index = 0; index < (int) manager.factoryPresets.size(); ++index)
    {
        manager.loadFactoryPreset (index);
        juce::MemoryBlock session;
        processor.getStateInformation (session);
        // The state travels as bytes through the processor's own save and restore, without passing
        // through either manager.
        restored.setStateInformation (session.getData(), (int) session.getSize());

        EXPECT_TRUE (restoredManager.holdsFactoryPreset (index)) << manager.factoryPresets[(size_t) index].name;
        // The next preset around the list, wrapping 249 to 0, must not be claimed by the restored
        // values.
        const auto other = (index + 1) % (int) manager.factoryPresets.size();
        EXPECT_FALSE (restoredManager.holdsFactoryPreset (other)) << manager.factoryPresets[(size_t) index].name;
    }

    // Indices outside the list are never reported as held.
    EXPECT_FALSE (restoredManager.holdsFactoryPreset (-1));
    EXPECT_FALSE (restoredManager.holdsFactoryPreset (250));
}
} // namespace
