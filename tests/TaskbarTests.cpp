// The preset bar: layout, which preset it shows when the window opens, stepping with previous and
// next, the menu's reset, the box and its list, and the steps that run after a file dialog, a
// question or the menu closed, driven directly since no dialog can be clicked here; the bar's
// messages and questions are kept by the fixture. HOME points at a temporary folder.

#include "editor/TaskbarComponent.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/ProcessorSnapshot.h"
#include "support/ScopedTemporaryHome.h"

#include <gtest/gtest.h>

using namespace scorvane::testing;

namespace
{
class Taskbar : public ::testing::Test
{
protected:
    // A bar whose messages and questions are kept here instead of opening windows.
    std::unique_ptr<TaskbarComponent> openBar()
    {
        auto bar = std::make_unique<TaskbarComponent> (processor, processor.apvts);
        bar->setSize (191, 17);
        bar->showProblem = [this] (const juce::String& title, const juce::String& message) { problems.add (title + ": " + message); };
        bar->askToReplace = [this] (const juce::String& question, std::function<void (bool)> answer)
        {
            questions.add (question);
            pendingAnswer = std::move (answer);
        };
        return bar;
    }

    static juce::String shown (TaskbarComponent& bar) { return bar.presetBox.getText(); }

    juce::File presetFile (const juce::String& name, const juce::String& children) const
    {
        const auto file = home.folder().getChildFile (name);
        file.replaceWithText ("<PARAMETERS>" + children + "</PARAMETERS>");
        return file;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    ScopedTemporaryHome home;
    KRScorvaneAudioProcessor processor;
    juce::StringArray problems, questions;
    std::function<void (bool)> pendingAnswer;
};

void expectEveryParameterAtItsDefault (KRScorvaneAudioProcessor& processor, const char* after)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        EXPECT_FLOAT_EQ (ranged.getValue(), ranged.getDefaultValue()) << ranged.getParameterID() << " after " << after;
        EXPECT_FLOAT_EQ (parameterInUnits (processor, ranged.getParameterID()), ranged.convertFrom0to1 (ranged.getDefaultValue()))
            << ranged.getParameterID() << " after " << after << ": the listeners heard it";
    }
}
} // namespace

TEST_F (Taskbar, ChildrenScaleFromTheReferenceSizeRoundingEachRectangleOnItsOwn)
{
    using R = juce::Rectangle<int>;
    const struct { int width, height; R burger, save, box, previous, next; } cases[] = {
        { 328, 29, { 0, 0, 34, 29 }, { 34, 0, 34, 29 }, { 70, 0, 216, 29 }, { 290, 0, 19, 29 }, { 309, 0, 19, 29 } },
        { 191, 17, { 0, 0, 20, 17 }, { 20, 0, 20, 17 }, { 41, 0, 126, 17 }, { 169, 0, 11, 17 }, { 180, 0, 11, 17 } },
        { 164, 15, { 0, 0, 17, 15 }, { 17, 0, 17, 15 }, { 35, 0, 108, 15 }, { 145, 0, 10, 15 }, { 154, 0, 10, 15 } },
        { 131, 12, { 0, 0, 14, 12 }, { 14, 0, 14, 12 }, { 28, 0, 86, 12 }, { 116, 0, 8, 12 }, { 123, 0, 8, 12 } },
    };

    auto bar = openBar();
    for (const auto& c : cases)
    {
        bar->setSize (c.width, c.height);
        EXPECT_EQ (bar->burgerButton.getBounds(), c.burger) << c.width;
        EXPECT_EQ (bar->saveButton.getBounds(), c.save) << c.width;
        EXPECT_EQ (bar->presetBox.getBounds(), c.box) << c.width;
        EXPECT_EQ (bar->previousButton.getBounds(), c.previous) << c.width;
        EXPECT_EQ (bar->nextButton.getBounds(), c.next) << c.width;
    }
}

TEST_F (Taskbar, AReopenedBarShowsTheFactoryPresetTheStateCameFromWithoutApplyingIt)
{
    // A new instance is no factory preset: "Default", and next goes to the first preset.
    const auto untouched = takeSnapshot (processor);
    {
        auto bar = openBar();
        EXPECT_EQ (shown (*bar), "Default");
        EXPECT_EQ (takeSnapshot (processor), untouched);
        bar->nextButton.onClick();
        EXPECT_EQ (shown (*bar), "001 - Warm Tube Subtle");
        bar->nextButton.onClick();
        EXPECT_EQ (shown (*bar), "002 - Warm Tube Medium");

        bar->presetBox.listClosed (12 + 1); // preset 012, chosen from the list
        EXPECT_EQ (bar->getPresetManager().currentIndex, 11);
    }
    {
        auto bar = openBar();
        EXPECT_EQ (shown (*bar), "012 - Analog Tube II Max");
        bar->previousButton.onClick();
        EXPECT_EQ (shown (*bar), "011 - Analog Tube II Hot");

        TaskbarComponent::finishLoading (bar.get(), presetFile ("Mine.scv", R"(<PARAM id="tone" value="5"/>)"));
        EXPECT_EQ (shown (*bar), "Mine");
    }
    {
        auto bar = openBar();
        EXPECT_EQ (shown (*bar), "Mine") << "after a user preset file";
        EXPECT_EQ (bar->getPresetManager().currentIndex, -1);
        bar->nextButton.onClick();
        EXPECT_EQ (shown (*bar), "001 - Warm Tube Subtle");
        TaskbarComponent::runMenuItem (bar.get(), TaskbarComponent::resetItem);
    }
    {
        auto bar = openBar();
        EXPECT_EQ (shown (*bar), "Default") << "after the menu's reset";
    }
}

TEST_F (Taskbar, PreviousAndNextStopAtDefaultAtBothEndsOfTheFactoryListAndKeepWhatDefaultHolds)
{
    auto bar = openBar();
    auto& manager = bar->getPresetManager();
    learnMapping (processor.midiLearnManager, 7, 1, "tone");
    const auto mappings = processor.midiLearnManager.copyMappings();

    // What the bar shows before the click, reached as a user reaches it.
    enum class From { knobsTurnedAtDefault, firstPreset, lastPreset, resetAfterPreset5, resetAfterFirst, userPreset };
    const struct { From from; const char* what; bool next; juce::String shows; int index; bool keepsValues; } cases[] = {
        // At "Default" an arrow that lands on "Default" again throws nothing away.
        { From::knobsTurnedAtDefault, "Default", false, "Default", -1, true },
        { From::resetAfterFirst, "Default after a reset from 001", false, "Default", -1, true },
        { From::knobsTurnedAtDefault, "Default", true, "001 - Warm Tube Subtle", 0, false },
        // After a reset the arrows continue from the last factory preset.
        { From::resetAfterPreset5, "Default after a reset from 005", false, "004 - Warm Tube Max", 3, false },
        { From::resetAfterPreset5, "Default after a reset from 005", true, "006 - Analog Tube I Medium", 5, false },
        // Leaving a preset for "Default" gives the default sound.
        { From::firstPreset, "001", false, "Default", -1, false },
        { From::lastPreset, "250", true, "Default", -1, false },
        { From::lastPreset, "250", false, manager.factoryPresets[248].name, 248, false },
        { From::userPreset, "a user preset", false, "Default", -1, false },
        { From::userPreset, "a user preset", true, "001 - Warm Tube Subtle", 0, false },
    };

    const auto turnKnobs = [this]
    {
        setParameterInUnits (processor, "m1drive", 9.0f);
        setParameterInUnits (processor, "tone", 30.0f);
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.what) + (c.next ? ", next" : ", previous");
        manager.loadDefaultPreset();
        switch (c.from)
        {
            case From::knobsTurnedAtDefault: break;
            case From::firstPreset:       bar->presetBox.listClosed (0 + 2); break;
            case From::lastPreset:        bar->presetBox.listClosed (249 + 2); break;
            case From::resetAfterPreset5: bar->presetBox.listClosed (4 + 2); TaskbarComponent::runMenuItem (bar.get(), TaskbarComponent::resetItem); break;
            case From::resetAfterFirst:   bar->presetBox.listClosed (0 + 2); TaskbarComponent::runMenuItem (bar.get(), TaskbarComponent::resetItem); break;
            case From::userPreset:        TaskbarComponent::finishLoading (bar.get(), presetFile ("Mine.scv", R"(<PARAM id="m2mix" value="40"/>)")); break;
        }
        turnKnobs();
        const auto before = takeSnapshot (processor);

        (c.next ? bar->nextButton : bar->previousButton).onClick();
        EXPECT_EQ (shown (*bar), c.shows) << what;
        EXPECT_EQ (manager.currentIndex, c.index) << what;
        EXPECT_EQ (processor.getPresetName(), c.shows) << what << ": the state names what the bar shows";

        if (c.keepsValues)
            EXPECT_EQ (takeSnapshot (processor), before) << what << ": " << takeSnapshot (processor).firstDifferenceFrom (before);
        else if (c.index == -1)
            expectEveryParameterAtItsDefault (processor, what.toRawUTF8());
        else
            EXPECT_TRUE (manager.holdsFactoryPreset (c.index)) << what;
    }

    EXPECT_EQ (processor.midiLearnManager.copyMappings(), mappings) << "the MIDI mappings stay";
}

TEST_F (Taskbar, ResetSetsEveryParameterToItsDefaultAndNextContinuesFromTheLastFactoryPreset)
{
    auto bar = openBar();
    moveAwayFromDefaults (processor);
    bar->presetBox.listClosed (5 + 1);
    ASSERT_EQ (bar->getPresetManager().currentIndex, 4);

    TaskbarComponent::runMenuItem (bar.get(), TaskbarComponent::resetItem);

    expectEveryParameterAtItsDefault (processor, "Reset");
    EXPECT_EQ (shown (*bar), "Default");

    bar->nextButton.onClick();
    EXPECT_EQ (shown (*bar), "006 - Analog Tube I Medium");
}

TEST_F (Taskbar, ChoosingAPresetFromTheListAppliesItAlsoWhenItIsTheOneShown)
{
    auto bar = openBar();
    bar->presetBox.listClosed (3 + 1);
    ASSERT_EQ (shown (*bar), "003 - Warm Tube Hot");
    const auto applied = takeSnapshot (processor).parameterValues;

    // Knob changes, then the same preset again from the list: the preset's values come back.
    setParameterInUnits (processor, "m1drive", 23.0f);
    setParameterInUnits (processor, "tone", 40.0f);
    bar->presetBox.listClosed (3 + 1);
    EXPECT_EQ (takeSnapshot (processor).parameterValues, applied);
    EXPECT_EQ (shown (*bar), "003 - Warm Tube Hot");

    // A dismissed list changes nothing.
    setParameterInUnits (processor, "tone", 40.0f);
    const auto before = takeSnapshot (processor);
    bar->presetBox.listClosed (0);
    EXPECT_EQ (takeSnapshot (processor), before);

    // The keys that step through the box's items apply what they select.
    bar->presetBox.setSelectedId (9 + 1, juce::sendNotificationSync);
    EXPECT_EQ (bar->getPresetManager().currentIndex, 8);
}

TEST_F (Taskbar, TheBoxsOwnListHandsOnTheItemAlreadyShown)
{
    // Through the framework's menu: the list opens on the preset shown, and Return picks it.
    auto bar = openBar();
    bar->setVisible (true);
    bar->addToDesktop (0);
    bar->presetBox.listClosed (7 + 1);
    const auto applied = takeSnapshot (processor).parameterValues;
    setParameterInUnits (processor, "m2drive", 3.0f);

    bar->presetBox.showPopup();
    auto* list = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (list, nullptr) << "the list is open";
    list->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_TRUE (runMessageLoopUntil ([&] { return takeSnapshot (processor).parameterValues == applied; }));
    EXPECT_EQ (shown (*bar), "007 - Analog Tube I Hot");
}

TEST_F (Taskbar, AfterTheLoadDialogTheBoxShowsTheCurrentPresetAndARefusedFileIsNamedWithItsReason)
{
    auto bar = openBar();
    const auto& manager = bar->getPresetManager();
    bar->presetBox.listClosed (2 + 1);

    // As after "Load Custom Preset..." chosen with the keys, which shows the item until the
    // dialog closes: cancelled, the box shows the current preset again and nothing is said.
    bar->presetBox.setSelectedId (1, juce::dontSendNotification);
    TaskbarComponent::finishLoading (bar.get(), juce::File());
    EXPECT_EQ (shown (*bar), "002 - Warm Tube Medium");
    EXPECT_TRUE (problems.isEmpty());

    const auto before = takeSnapshot (processor);
    const struct { juce::File file; const char* reason; } refused[] = {
        { presetFile ("Bright.txt", R"(<PARAM id="tone" value="5"/>)"), "Preset files end in .scv." },
        { presetFile ("Broken.scv", R"(<PARAM id="tone" value="loud"/>)"), "The value it gives TONE (tone), \"loud\", is not a number." },
        { presetFile ("Twice.scv", R"(<PARAM id="m1drive" value="3"/><PARAM id="m1drive" value="4"/>)"),
          "It names Tube DRIVE (m1drive) twice, so it is not clear which value to take." },
    };
    for (const auto& c : refused)
    {
        problems.clear();
        bar->presetBox.setSelectedId (1, juce::dontSendNotification);
        TaskbarComponent::finishLoading (bar.get(), c.file);
        EXPECT_EQ (shown (*bar), "002 - Warm Tube Medium") << c.reason;
        EXPECT_EQ (problems, juce::StringArray ("The preset was not loaded: " + c.file.getFullPathName() + "\n\n" + c.reason));
    }
    EXPECT_EQ (takeSnapshot (processor), before);

    // A user preset named like a factory preset selects that item, while the index says no
    // factory preset.
    TaskbarComponent::finishLoading (bar.get(), presetFile (manager.factoryPresets[2].name + ".scv", {}));
    EXPECT_EQ (bar->presetBox.getSelectedId(), 2 + 2);
    EXPECT_EQ (manager.currentIndex, -1);
}

TEST_F (Taskbar, ALoadedPresetKeepsTheLiveMidiMappingsThroughAHostSaveAndRestore)
{
    auto bar = openBar();
    learnMapping (processor.midiLearnManager, 20, 2, "m1mix");
    const auto live = processor.midiLearnManager.copyMappings();

    // A shared file that brings bindings of its own.
    TaskbarComponent::finishLoading (bar.get(), presetFile ("Shared.scv",
        R"(<PARAM id="tone" value="-15"/><MIDI_MAPPINGS><MAP cc="1" ch="1" param="focus"/></MIDI_MAPPINGS>)"));
    ASSERT_EQ (shown (*bar), "Shared");
    EXPECT_EQ (processor.midiLearnManager.copyMappings(), live);
    EXPECT_EQ (processor.midiLearnManager.parameterFor (2, 20), processor.apvts.getParameter ("m1mix"));
    EXPECT_EQ (processor.midiLearnManager.parameterFor (1, 1), nullptr);

    // The host saves the session and opens it again in a new instance.
    juce::MemoryBlock session;
    processor.getStateInformation (session);
    KRScorvaneAudioProcessor reopened;
    reopened.setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_EQ (reopened.midiLearnManager.copyMappings(), live);
    EXPECT_EQ (reopened.midiLearnManager.parameterFor (2, 20), reopened.apvts.getParameter ("m1mix"));
    EXPECT_FLOAT_EQ (parameterInUnits (reopened, "tone"), -15.0f);
}

TEST_F (Taskbar, ASaveAsksBeforeReplacingOnlyTheFileItWritesAndNamesAFailure)
{
    auto bar = openBar();
    const auto folder = home.folder();
    const auto bass1 = folder.getChildFile ("Bass 1.scv");
    const auto bass17 = folder.getChildFile ("Bass 1.7.scv");
    ASSERT_TRUE (bass1.replaceWithText ("kept"));

    // A dot in the name is part of it: "Bass 1.7" is a new preset beside "Bass 1", with no question.
    TaskbarComponent::finishSaving (bar.get(), folder.getChildFile ("Bass 1.7"));
    EXPECT_TRUE (questions.isEmpty());
    EXPECT_TRUE (bass17.loadFileAsString().contains ("<PARAMETERS>"));
    EXPECT_EQ (bass1.loadFileAsString(), "kept");
    EXPECT_EQ (shown (*bar), "Bass 1.7");

    // Saved as "Bass 1.7" again: the question names the file the .scv ending makes, and nothing is
    // written before the answer.
    ASSERT_TRUE (bass17.replaceWithText ("kept"));
    TaskbarComponent::finishSaving (bar.get(), folder.getChildFile ("Bass 1.7"));
    ASSERT_EQ (questions.size(), 1);
    EXPECT_TRUE (questions[0].startsWith ("Bass 1.7.scv already exists in " + folder.getFullPathName())) << questions[0];
    EXPECT_EQ (bass17.loadFileAsString(), "kept");

    pendingAnswer (false);
    EXPECT_EQ (bass17.loadFileAsString(), "kept");
    EXPECT_EQ (shown (*bar), "Bass 1.7");

    TaskbarComponent::finishSaving (bar.get(), folder.getChildFile ("Bass 1.7"));
    ASSERT_EQ (questions.size(), 2);
    pendingAnswer (true);
    EXPECT_TRUE (bass17.loadFileAsString().contains ("<PARAMETERS>"));
    EXPECT_EQ (bass1.loadFileAsString(), "kept");

    // The file chosen exactly is replaced without a question, as the dialog showed it; a name that
    // ends in .scv in another case keeps it.
    TaskbarComponent::finishSaving (bar.get(), bass1);
    TaskbarComponent::finishSaving (bar.get(), folder.getChildFile ("Loud.SCV"));
    EXPECT_EQ (questions.size(), 2);
    EXPECT_TRUE (bass1.loadFileAsString().contains ("<PARAMETERS>"));
    EXPECT_TRUE (folder.getChildFile ("Loud.SCV").existsAsFile());
    EXPECT_EQ (shown (*bar), "Loud");
    EXPECT_EQ (bar->presetBox.getSelectedId(), 0);
    EXPECT_TRUE (problems.isEmpty());

    // A save that fails names the file and the reason, and the box keeps the current name.
    TaskbarComponent::finishSaving (bar.get(), folder.getChildFile ("Missing/Dark"));
    ASSERT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].startsWith ("The preset was not saved: " + folder.getChildFile ("Missing/Dark.scv").getFullPathName()
                                         + "\n\nThe folder cannot be written to"))
        << problems[0];
    EXPECT_EQ (shown (*bar), "Loud");
}

TEST_F (Taskbar, ADialogOrMenuThatReturnsAfterTheWindowClosedDoesNothing)
{
    auto bar = openBar();
    moveAwayFromDefaults (processor);
    const juce::Component::SafePointer<TaskbarComponent> closed (bar.get());
    bar.reset();
    const auto before = takeSnapshot (processor);

    TaskbarComponent::finishLoading (closed, presetFile ("Late.scv", R"(<PARAM id="tone" value="5"/>)"));
    TaskbarComponent::finishSaving (closed, home.folder().getChildFile ("Late save"));
    TaskbarComponent::finishReplacing (closed, home.folder().getChildFile ("Late.scv"), true);
    TaskbarComponent::runMenuItem (closed, TaskbarComponent::resetItem);

    EXPECT_EQ (takeSnapshot (processor), before);
    EXPECT_FALSE (home.folder().getChildFile ("Late save.scv").exists());
    EXPECT_EQ (home.folder().getChildFile ("Late.scv").loadFileAsString(), R"(<PARAMETERS><PARAM id="tone" value="5"/></PARAMETERS>)");
    EXPECT_TRUE (problems.isEmpty());
}

TEST_F (Taskbar, TheMidiItemsRunTheEditorsCallbacksWhenSet)
{
    auto bar = openBar();
    TaskbarComponent::runMenuItem (bar.get(), TaskbarComponent::midiLearnItem);
    TaskbarComponent::runMenuItem (bar.get(), TaskbarComponent::clearMidiMappingsItem);

    int learn = 0, clear = 0;
    bar->onMidiLearnRequested = [&] { ++learn; };
    bar->onClearMidiMappings = [&] { ++clear; };
    TaskbarComponent::runMenuItem (bar.get(), TaskbarComponent::midiLearnItem);
    EXPECT_EQ (learn, 1);
    EXPECT_EQ (clear, 0);
    TaskbarComponent::runMenuItem (bar.get(), TaskbarComponent::clearMidiMappingsItem);
    EXPECT_EQ (clear, 1);
}
