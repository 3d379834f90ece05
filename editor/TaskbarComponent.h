#pragma once

#include "editor/OverlayLookAndFeel.h"
#include "editor/PresetBox.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class KRScorvaneAudioProcessor;

// The preset bar: menu button, save button, preset box, previous and next. The buttons are
// invisible hot-spots over the skin; only the box's text is drawn. It owns the preset manager, so
// the factory list and the current preset's name live as long as the editor.
//
// File dialogs and the menu return later through the message loop. What runs then is a static
// step given a SafePointer to the bar, which does nothing once the bar is gone (the editor closed
// while a dialog was open); the tests call these steps directly.
class TaskbarComponent : public juce::Component,
                         private juce::ChangeListener
{
public:
    TaskbarComponent (KRScorvaneAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~TaskbarComponent() override;

    void resized() override;

    void loadCustomPreset();
    void onPresetSaveClicked();
    void showBurgerMenuDropdown();

    // After the load dialog returned with a file (an empty file when it was cancelled). The box
    // shows the current preset again either way; a file that was not loaded is named to the
    // user with the reason.
    static void finishLoading (juce::Component::SafePointer<TaskbarComponent> bar, const juce::File& chosen);
    // After the save dialog returned with a file (an empty file when it was cancelled). When the
    // .scv ending makes the target another file than the one chosen and that file exists, the
    // user is asked first; a failed save is named to the user with the reason.
    static void finishSaving (juce::Component::SafePointer<TaskbarComponent> bar, const juce::File& chosen);
    // After the user answered whether to replace the existing target.
    static void finishReplacing (juce::Component::SafePointer<TaskbarComponent> bar, const juce::File& target, bool replace);
    // After the menu closed with the chosen item ID (0 when it was dismissed).
    static void runMenuItem (juce::Component::SafePointer<TaskbarComponent> bar, int itemID);

    enum MenuItem
    {
        resetItem = 1,
        savePresetItem,
        loadPresetItem,
        midiLearnItem,
        clearMidiMappingsItem,
        manualItem,
        helpItem
    };

    std::function<void()> onMidiLearnRequested;
    std::function<void()> onClearMidiMappings;

    // Tells the user what failed (a title and a short message); an asynchronous alert window
    // unless replaced (the tests keep the message instead).
    std::function<void (const juce::String& title, const juce::String& message)> showProblem;

    // Asks the user whether to replace an existing file, and calls the answer later with true to
    // replace it; an asynchronous alert window unless replaced.
    std::function<void (const juce::String& question, std::function<void (bool replace)> answer)> askToReplace;

private:
    // A host restored a state: the box shows the name it was saved under.
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // Steps to "Default" from the preset shown: from a factory preset or a user preset every
    // parameter goes to its default; from "Default" itself nothing changes.
    void stepToDefault();
    void showPreviousPreset();
    void showNextPreset();
    void resetToDefaults();
    void presetChosen (int itemID);
    void showCurrentName();
    void writePresetFile (const juce::File& target);

    juce::AudioProcessorValueTreeState& apvts;
    std::unique_ptr<PresetManager> presetManager;

public:
    // Public so the editor can keep its menu text in scale with the window.
    scorvane::ui::OverlayLookAndFeel taskbarLookAndFeel;

    juce::TextButton burgerButton;
    juce::TextButton saveButton;
    juce::TextButton previousButton;
    juce::TextButton nextButton;
    PresetBox presetBox;

    // The manager that holds the current name, index and folder.
    PresetManager& getPresetManager() noexcept { return *presetManager; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaskbarComponent)
};
