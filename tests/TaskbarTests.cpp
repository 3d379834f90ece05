// The preset bar: layout, which preset it shows when the window opens, stepping with previous and
// next, the menu's reset, the box, and the steps that run after a file dialog or the menu closed,
// driven directly since no dialog can be clicked here. HOME points at a temporary folder.

#include "editor/TaskbarComponent.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorSnapshot.h"
#include "support/ScopedTemporaryHome.h"

#include <gtest/gtest.h>

using namespace scorvane::testing;

namespace
{
class Taskbar : public ::testing::Test
{
protected:
    std::unique_ptr<TaskbarComponent> openBar()
    {
        auto bar = std::make_unique<TaskbarComponent> (processor, processor.apvts);
        bar->setSize (191, 17);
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
};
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
    // A new instance: "currentPresetIndex" holds 0, so the first preset is shown, not applied.
    const auto untouched = takeSnapshot (processor);
    {
        auto bar = openBar();
        EXPECT_EQ (shown (*bar), "001 - Warm Tube Subtle");
        EXPECT_EQ (takeSnapshot (processor), untouched);
        bar->nextButton.onClick();
        EXPECT_EQ (shown (*bar), "002 - Warm Tube Medium");

        bar->presetBox.setSelectedId (12 + 1, juce::sendNotificationSync); // preset 012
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
        EXPECT_EQ (shown (*bar), "Default") << "after a user preset file";
        bar->nextButton.onClick();
        EXPECT_EQ (shown (*bar), "001 - Warm Tube Subtle");
    }
}

TEST_F (Taskbar, PreviousAndNextStopAtDefaultAtBothEndsOfTheFactoryList)
{
    auto bar = openBar();
    auto& manager = bar->getPresetManager();

    const struct { int from; bool next; juce::String shows; int index; } cases[] = {
        { -1, false, "Default", -1 },
        { -1, true, "001 - Warm Tube Subtle", 0 },
        { 0, false, "Default", -1 },
        { 249, true, "Default", -1 },
        { 249, false, manager.factoryPresets[248].name, 248 },
    };

    for (const auto& c : cases)
    {
        if (c.from < 0)
            manager.loadDefaultPreset();
        else
            manager.loadFactoryPreset (c.from);

        (c.next ? bar->nextButton : bar->previousButton).onClick();
        EXPECT_EQ (shown (*bar), c.shows) << c.from << (c.next ? " next" : " previous");
        EXPECT_EQ (manager.currentIndex, c.index) << c.from << (c.next ? " next" : " previous");
    }
}

TEST_F (Taskbar, ResetSetsEveryParameterToItsDefaultAndNextContinuesFromTheLastFactoryPreset)
{
    auto bar = openBar();
    moveAwayFromDefaults (processor);
    bar->presetBox.setSelectedId (5 + 1, juce::sendNotificationSync);
    ASSERT_EQ (bar->getPresetManager().currentIndex, 4);

    TaskbarComponent::runMenuItem (bar.get(), TaskbarComponent::resetItem);

    for (auto* parameter : processor.getParameters())
    {
        const auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        EXPECT_FLOAT_EQ (ranged.getValue(), ranged.getDefaultValue()) << ranged.getParameterID();
        EXPECT_FLOAT_EQ (parameterInUnits (processor, ranged.getParameterID()), ranged.convertFrom0to1 (ranged.getDefaultValue()))
            << ranged.getParameterID() << ": the listeners heard it";
    }
    EXPECT_EQ (shown (*bar), "Default");

    bar->nextButton.onClick();
    EXPECT_EQ (shown (*bar), "006 - Analog Tube I Medium");
}

TEST_F (Taskbar, TheBoxShowsTheNameAgainOnlyWhenALoadedFileWasReadOrRefused)
{
    auto bar = openBar();
    const auto& manager = bar->getPresetManager();

    // As after choosing "Load Custom Preset..." and a file that is no preset file: the box keeps
    // the item's text.
    bar->presetBox.setSelectedId (1, juce::dontSendNotification);
    TaskbarComponent::finishLoading (bar.get(), home.folder().getChildFile ("Bright.txt"));
    TaskbarComponent::finishLoading (bar.get(), juce::File());
    EXPECT_EQ (shown (*bar), "Load Custom Preset...");

    TaskbarComponent::finishLoading (bar.get(), presetFile ("Broken.scv", R"(<PARAM id="tone" value="loud"/>)"));
    EXPECT_EQ (shown (*bar), "001 - Warm Tube Subtle") << "refused: the current name again";

    // A user preset named like a factory preset selects that item, while the index says no
    // factory preset.
    TaskbarComponent::finishLoading (bar.get(), presetFile (manager.factoryPresets[2].name + ".scv", {}));
    EXPECT_EQ (bar->presetBox.getSelectedId(), 2 + 2);
    EXPECT_EQ (manager.currentIndex, -1);

    TaskbarComponent::finishSaving (bar.get(), home.folder().getChildFile ("Saved"));
    EXPECT_EQ (shown (*bar), "Saved");
    EXPECT_EQ (bar->presetBox.getSelectedId(), 0);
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
    TaskbarComponent::runMenuItem (closed, TaskbarComponent::resetItem);

    EXPECT_EQ (takeSnapshot (processor), before);
    EXPECT_FALSE (home.folder().getChildFile ("Late save.scv").exists());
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
