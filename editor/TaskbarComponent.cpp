#include "editor/TaskbarComponent.h"

#include "editor/MenuLinks.h"
#include "editor/MessageBox.h"
#include "editor/ResourceFolder.h"
#include "presets/UserPresetFile.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

namespace
{
// The bar's reference size and its children's rectangles at that size; every size in between is
// the same picture scaled.
constexpr float referenceWidth = 328.0f;
constexpr float referenceHeight = 29.0f;

const juce::Rectangle<float> burgerArea { 0, 0, 34, 29 };
const juce::Rectangle<float> saveArea { 34, 0, 34, 29 };
const juce::Rectangle<float> presetBoxArea { 70, 0, 216, 29 };
const juce::Rectangle<float> previousArea { 290, 0, 19, 29 };
const juce::Rectangle<float> nextArea { 309, 0, 19, 29 };

constexpr int loadCustomPresetID = 1;
constexpr int firstFactoryPresetID = 2;

const juce::String presetPattern { "*.scv" };

// Hands a dialog's choice to the message loop, so the chooser is not deleted inside its own
// callback: the deferred call owns it from then on and deletes it when it has run.
template <typename Step>
void deferWithChooser (juce::FileChooser* chooser, Step step)
{
    std::shared_ptr<juce::FileChooser> owner (chooser);
    const auto chosen = chooser->getResult();
    juce::MessageManager::callAsync ([owner, chosen, step] { step (chosen); });
}

// The alerts the bar shows by default. They are not tied to the bar, which may close (with the
// editor) while one is up, and they carry their own look: the bar's draws no buttons.
void showProblemInAlert (const juce::String& title, const juce::String& message)
{
    scorvane::ui::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message, { "OK" });
}

void askToReplaceInAlert (const juce::String& question, std::function<void (bool replace)> answer)
{
    scorvane::ui::showMessageBox (juce::MessageBoxIconType::QuestionIcon, "Replace the preset?", question, { "Replace", "Cancel" },
                                  [answer] (int result) { answer (result == 1); });
}
} // namespace

TaskbarComponent::TaskbarComponent (KRScorvaneAudioProcessor& processor, juce::AudioProcessorValueTreeState& tree)
    : showProblem (showProblemInAlert),
      askToReplace (askToReplaceInAlert),
      apvts (tree)
{
    presetManager = std::make_unique<PresetManager> (processor);

    // Nothing is applied here: the bar only picks up the name the state was saved under, and the
    // factory preset previous and next continue from.
    presetManager->followState();
    processor.stateRestored.addChangeListener (this);

    const std::pair<juce::TextButton*, std::function<void()>> buttons[] = {
        { &burgerButton, [this] { showBurgerMenuDropdown(); } },
        { &saveButton, [this] { onPresetSaveClicked(); } },
        { &previousButton, [this] { showPreviousPreset(); } },
        { &nextButton, [this] { showNextPreset(); } },
    };

    for (const auto& [button, handler] : buttons)
    {
        button->setLookAndFeel (&taskbarLookAndFeel);
        button->setClickingTogglesState (false);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        button->onClick = handler;
        addAndMakeVisible (*button);
    }

    presetBox.setLookAndFeel (&taskbarLookAndFeel);
    presetBox.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    presetBox.clear (juce::dontSendNotification);
    presetBox.addItem ("Load Custom Preset...", loadCustomPresetID);
    presetBox.addSeparator();
    for (size_t i = 0; i < presetManager->factoryPresets.size(); ++i)
        presetBox.addItem (presetManager->factoryPresets[i].name, (int) i + firstFactoryPresetID);
    // A choice from the list arrives even when it is the item already selected; onChange only
    // hears the keys that step through the items.
    presetBox.onItemChosen = [this] (int itemID) { presetChosen (itemID); };
    presetBox.onChange = [this] { presetChosen (presetBox.getSelectedId()); };
    addAndMakeVisible (presetBox);
    showCurrentName();
}

TaskbarComponent::~TaskbarComponent()
{
    presetManager->processor.stateRestored.removeChangeListener (this);

    burgerButton.setLookAndFeel (nullptr);
    saveButton.setLookAndFeel (nullptr);
    presetBox.setLookAndFeel (nullptr);
    previousButton.setLookAndFeel (nullptr);
    nextButton.setLookAndFeel (nullptr);
}

void TaskbarComponent::resized()
{
    const auto sx = (float) getWidth() / referenceWidth;
    const auto sy = (float) getHeight() / referenceHeight;

    // Each rectangle is rounded on its own, so neighbours may touch, overlap or part by a pixel.
    const auto place = [sx, sy] (juce::Component& child, juce::Rectangle<float> area)
    {
        child.setBounds (juce::roundToInt (area.getX() * sx), juce::roundToInt (area.getY() * sy),
                         juce::roundToInt (area.getWidth() * sx), juce::roundToInt (area.getHeight() * sy));
    };

    place (burgerButton, burgerArea);
    place (saveButton, saveArea);
    place (presetBox, presetBoxArea);
    place (previousButton, previousArea);
    place (nextButton, nextArea);
}

//==============================================================================
void TaskbarComponent::showCurrentName()
{
    // Selects the item of that name, or shows the text with nothing selected; never notifies.
    presetBox.setText (presetManager->currentName, juce::dontSendNotification);
}

void TaskbarComponent::presetChosen (int id)
{
    if (id == loadCustomPresetID)
    {
        loadCustomPreset();
    }
    else if (id >= firstFactoryPresetID)
    {
        presetManager->loadFactoryPreset (id - firstFactoryPresetID);
        showCurrentName();
    }
}

void TaskbarComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    presetManager->followState();
    showCurrentName();
}

void TaskbarComponent::stepToDefault()
{
    // Knobs turned since a reset or a fresh start, or a restored session shown as "Default", are
    // not thrown away by an arrow that leads back to "Default".
    if (presetManager->currentName == "Default")
        presetManager->showAsCurrent ("Default", -1);
    else
        presetManager->loadDefaultPreset();
}

void TaskbarComponent::showPreviousPreset()
{
    // "Default" stands before the first factory preset; there is no wrap-around.
    if (presetManager->currentIndex <= 0)
        stepToDefault();
    else
        presetManager->loadFactoryPreset (presetManager->currentIndex - 1);

    showCurrentName();
}

void TaskbarComponent::showNextPreset()
{
    const auto count = (int) presetManager->factoryPresets.size();
    const auto index = presetManager->currentIndex;

    // "Default" also stands after the last factory preset.
    if (index == -1)
    {
        if (count > 0)
            presetManager->loadFactoryPreset (0);
    }
    else if (index < count - 1)
    {
        presetManager->loadFactoryPreset (index + 1);
    }
    else
    {
        stepToDefault();
    }

    showCurrentName();
}

void TaskbarComponent::resetToDefaults()
{
    presetManager->resetAllParameters();

    // The index stays, so previous and next carry on from the last factory preset chosen.
    presetManager->showAsCurrent ("Default", presetManager->currentIndex);
    showCurrentName();
}

//==============================================================================
void TaskbarComponent::loadCustomPreset()
{
    auto* chooser = new juce::FileChooser ("Load Preset", presetManager->folderForFileChooser(), presetPattern);
    juce::Component::SafePointer<TaskbarComponent> bar (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [chooser, bar] (const juce::FileChooser&)
                          { deferWithChooser (chooser, [bar] (const juce::File& chosen) { finishLoading (bar, chosen); }); });
}

void TaskbarComponent::finishLoading (juce::Component::SafePointer<TaskbarComponent> bar, const juce::File& chosen)
{
    if (bar == nullptr)
        return;

    if (chosen != juce::File())
    {
        const auto loaded = scorvane::presets::loadUserPresetFile (chosen, *bar->presetManager);
        if (loaded.failed() && bar->showProblem != nullptr)
            bar->showProblem ("The preset was not loaded", chosen.getFullPathName() + "\n\n" + loaded.getErrorMessage());
    }

    // Also after a cancelled dialog: the box may still show "Load Custom Preset...".
    bar->showCurrentName();
}

void TaskbarComponent::onPresetSaveClicked()
{
    auto* chooser = new juce::FileChooser ("Save Preset", presetManager->folderForFileChooser(), presetPattern);
    juce::Component::SafePointer<TaskbarComponent> bar (this);

    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                          [chooser, bar] (const juce::FileChooser&)
                          { deferWithChooser (chooser, [bar] (const juce::File& chosen) { finishSaving (bar, chosen); }); });
}

void TaskbarComponent::finishSaving (juce::Component::SafePointer<TaskbarComponent> bar, const juce::File& chosen)
{
    if (bar == nullptr || chosen == juce::File())
        return;

    // The dialog showed the user the file chosen; one that the .scv ending turns it into is
    // replaced only when the user says so.
    const auto target = scorvane::presets::userPresetFileFor (chosen);
    if (target != chosen && target.existsAsFile())
    {
        if (bar->askToReplace != nullptr)
            bar->askToReplace (target.getFileName() + " already exists in " + target.getParentDirectory().getFullPathName()
                                   + ".\n\nPresets are saved with the ending " + scorvane::presets::userPresetExtension
                                   + ", so saving as " + chosen.getFileName() + " replaces it.",
                               [bar, target] (bool replace) { finishReplacing (bar, target, replace); });
        return;
    }

    bar->writePresetFile (target);
}

void TaskbarComponent::finishReplacing (juce::Component::SafePointer<TaskbarComponent> bar, const juce::File& target, bool replace)
{
    if (bar == nullptr)
        return;

    if (replace)
        bar->writePresetFile (target);
    else
        bar->showCurrentName();
}

void TaskbarComponent::writePresetFile (const juce::File& target)
{
    // A failed save changes nothing but still puts the current name back in the box.
    const auto saved = scorvane::presets::saveUserPresetFile (target, *presetManager);
    if (saved.failed() && showProblem != nullptr)
        showProblem ("The preset was not saved", target.getFullPathName() + "\n\n" + saved.getErrorMessage());

    showCurrentName();
}

//==============================================================================
void TaskbarComponent::showBurgerMenuDropdown()
{
    juce::PopupMenu menu;
    menu.addItem (resetItem, "Reset");
    menu.addSeparator();
    menu.addItem (savePresetItem, "Save Preset");
    menu.addItem (loadPresetItem, "Load Preset");
    menu.addSeparator();
    menu.addItem (midiLearnItem, "MIDI Learn...");
    menu.addItem (clearMidiMappingsItem, "Clear All MIDI Mappings");
    menu.addSeparator();
    menu.addItem (manualItem, "Manual");
    menu.addItem (helpItem, "Help");
    menu.setLookAndFeel (&taskbarLookAndFeel);

    // The action runs once the menu has closed, from the message loop.
    juce::Component::SafePointer<TaskbarComponent> bar (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&burgerButton),
                        [bar] (int result) { juce::MessageManager::callAsync ([bar, result] { runMenuItem (bar, result); }); });
}

void TaskbarComponent::runMenuItem (juce::Component::SafePointer<TaskbarComponent> bar, int itemID)
{
    if (bar == nullptr)
        return;

    switch (itemID)
    {
        case resetItem:             bar->resetToDefaults(); break;
        case savePresetItem:        bar->onPresetSaveClicked(); break;
        case loadPresetItem:        bar->loadCustomPreset(); break;
        case midiLearnItem:         if (bar->onMidiLearnRequested) bar->onMidiLearnRequested(); break;
        case clearMidiMappingsItem: if (bar->onClearMidiMappings) bar->onClearMidiMappings(); break;
        case manualItem:            scorvane::ui::openMenuLink (scorvane::ui::MenuLink::manual, scorvane::ui::resourceFolder (bar->apvts.processor.wrapperType)); break;
        case helpItem:              scorvane::ui::openMenuLink (scorvane::ui::MenuLink::help, scorvane::ui::resourceFolder (bar->apvts.processor.wrapperType)); break;
        default:                    break;
    }
}
