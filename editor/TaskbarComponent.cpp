#include "editor/TaskbarComponent.h"

#include "editor/MenuLinks.h"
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

void writeNotifying (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.setValue (normalisedValue);
    parameter.sendValueChangedMessageToListeners (normalisedValue);
}
} // namespace

TaskbarComponent::TaskbarComponent (KRScorvaneAudioProcessor& processor, juce::AudioProcessorValueTreeState& tree)
    : apvts (tree)
{
    presetManager = std::make_unique<PresetManager> (processor);

    // Nothing is applied here: the bar only picks up which factory preset the state came from, so
    // that it shows that name and previous and next continue from there.
    if (auto* presetIndex = apvts.getParameter (ScorvaneParams::presetIndexID))
    {
        const auto index = (int) presetIndex->convertFrom0to1 (presetIndex->getValue());
        const auto count = (int) presetManager->factoryPresets.size();
        const auto isFactoryPreset = index >= 0 && index < count;
        presetManager->currentIndex = isFactoryPreset ? index : -1;
        presetManager->currentName = isFactoryPreset ? presetManager->factoryPresets[(size_t) index].name
                                                     : juce::String ("Default");
    }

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
    presetBox.onChange = [this] { presetBoxChanged(); };
    addAndMakeVisible (presetBox);
    showCurrentName();
}

TaskbarComponent::~TaskbarComponent()
{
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

void TaskbarComponent::presetBoxChanged()
{
    const auto id = presetBox.getSelectedId();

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

void TaskbarComponent::showPreviousPreset()
{
    // "Default" stands before the first factory preset; there is no wrap-around.
    if (presetManager->currentIndex <= 0)
        presetManager->loadDefaultPreset();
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
        presetManager->loadDefaultPreset();
    }

    showCurrentName();
}

void TaskbarComponent::resetToDefaults()
{
    for (auto* parameter : apvts.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            writeNotifying (*ranged, ranged->getDefaultValue());

    // The index stays, so previous and next carry on from the last factory preset chosen.
    presetManager->currentName = "Default";
    showCurrentName();
}

//==============================================================================
void TaskbarComponent::loadCustomPreset()
{
    auto* chooser = new juce::FileChooser ("Load Preset", presetManager->userPresetFolder, presetPattern);
    juce::Component::SafePointer<TaskbarComponent> bar (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [chooser, bar] (const juce::FileChooser&)
                          { deferWithChooser (chooser, [bar] (const juce::File& chosen) { finishLoading (bar, chosen); }); });
}

void TaskbarComponent::finishLoading (juce::Component::SafePointer<TaskbarComponent> bar, const juce::File& chosen)
{
    if (bar == nullptr)
        return;

    using scorvane::presets::UserPresetLoad;
    if (scorvane::presets::loadUserPresetFile (chosen, *bar->presetManager) != UserPresetLoad::notAPresetFile)
        bar->showCurrentName();
}

void TaskbarComponent::onPresetSaveClicked()
{
    auto* chooser = new juce::FileChooser ("Save Preset", presetManager->userPresetFolder, presetPattern);
    juce::Component::SafePointer<TaskbarComponent> bar (this);

    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                          [chooser, bar] (const juce::FileChooser&)
                          { deferWithChooser (chooser, [bar] (const juce::File& chosen) { finishSaving (bar, chosen); }); });
}

void TaskbarComponent::finishSaving (juce::Component::SafePointer<TaskbarComponent> bar, const juce::File& chosen)
{
    if (bar == nullptr || chosen == juce::File())
        return;

    // A failed save changes nothing but still puts the current name back in the box.
    scorvane::presets::saveUserPresetFile (chosen, *bar->presetManager);
    bar->showCurrentName();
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
