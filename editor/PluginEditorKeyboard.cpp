#include "editor/PluginEditor.h"

juce::Component* KRScorvaneAudioProcessorEditor::componentTakingKeys() const
{
    if (midiLearnOverlay != nullptr)
        return midiLearnOverlay.get();

    for (const auto& label : knobLabels)
        if (auto* entry = label.getCurrentTextEditor())
            return entry;

    for (const auto& labels : bandLabels)
        for (const auto& label : labels)
            if (auto* entry = label.getCurrentTextEditor())
                return entry;

    return nullptr;
}

void KRScorvaneAudioProcessorEditor::keepKeyboardWithWhatNeedsIt()
{
    // The window system's news of a focus change can arrive after the change it reports: a click
    // into a label opens its entry box, or the learn overlay takes the keyboard as learning starts
    // from a menu, and then the framework hands the keyboard to whichever component had it last in
    // this window, where Return and Escape would go unseen. What needs keys takes them back. A
    // keyboard that is no component's here (the host's, or another window's) is left alone, and
    // nothing here asks the window system anything.
    auto* taker = componentTakingKeys();
    if (taker == nullptr || taker->hasKeyboardFocus (true) || ! taker->isShowing())
        return;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && focused->getTopLevelComponent() == getTopLevelComponent())
        taker->grabKeyboardFocus();
}

void KRScorvaneAudioProcessorEditor::lendHostKeyboard()
{
    hostKeyboard = std::make_unique<scorvane::ui::HostKeyboardFocus> (*this, [this] { return componentTakingKeys() != nullptr; });

    // An entry ended by any means (Return, Escape, a click elsewhere) hands the keyboard back.
    const auto handBack = [this] { hostKeyboard->handBackUnlessNeeded(); };
    for (auto& label : knobLabels)
        label.onEditorHide = handBack;
    for (auto& labels : bandLabels)
        for (auto& label : labels)
            label.onEditorHide = handBack;
}
