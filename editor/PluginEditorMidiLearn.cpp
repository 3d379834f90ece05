#include "editor/PluginEditor.h"

#include "editor/MidiLearnComponent.h"

void KRScorvaneAudioProcessorEditor::startMidiLearn()
{
    auto& manager = processor.midiLearnManager;
    manager.beginLearning();

    // The overlay takes the keyboard for Escape (from a menu, without a click into the window):
    // where the host keeps it is noted first, to go back there when learning ends.
    if (hostKeyboard != nullptr)
        hostKeyboard->noteHostFocus();

    midiLearnOverlay = std::make_unique<MidiLearnOverlay> (
        manager,
        [this] (juce::Point<int> position) { return parameterIdAt (position); },
        [this] (const juce::String& parameterID) { return parameterDisplayName (parameterID); });
    addAndMakeVisible (*midiLearnOverlay);
    midiLearnOverlay->setBounds (getLocalBounds());
    midiLearnOverlay->toFront (true);

    manager.onLearnStateChanged = [this] { learnStateChanged(); };
}

void KRScorvaneAudioProcessorEditor::clearAllMidiMappings()
{
    processor.midiLearnManager.clearAllMappings();
}

void KRScorvaneAudioProcessorEditor::learnStateChanged()
{
    // The state may change inside the overlay's own button click; the overlay is only touched
    // once that call has returned, and only while the editor still exists.
    juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<KRScorvaneAudioProcessorEditor> (this)]
                                     {
                                         if (editor != nullptr)
                                             editor->updateMidiLearnOverlay();
                                     });
}

void KRScorvaneAudioProcessorEditor::updateMidiLearnOverlay()
{
    if (midiLearnOverlay == nullptr)
        return;

    if (processor.midiLearnManager.learnState == LearnState::idle)
    {
        midiLearnOverlay.reset();
        if (hostKeyboard != nullptr)
            hostKeyboard->handBackUnlessNeeded();
    }
    else
        midiLearnOverlay->refresh();
}

void KRScorvaneAudioProcessorEditor::endMidiLearnWithTheWindow()
{
    // Learning that outlived its window would bind the next controller the user moves where
    // nobody sees it: closing the window ends it as "Cancel" does (a binding just made stays).
    auto& manager = processor.midiLearnManager;
    if (manager.learnState != LearnState::idle)
        manager.cancelLearning();
}

juce::String KRScorvaneAudioProcessorEditor::parameterIdAt (juce::Point<int> position) const
{
    // Knobs first, in table order, so a knob wins where it overlaps a band slider's hot-spot.
    for (size_t k = 0; k < knobSliders.size(); ++k)
        if (knobSliders[k].isVisible() && knobSliders[k].getBounds().contains (position))
            return knobSpecs[k].paramID;

    for (int m = 0; m < numModules; ++m)
    {
        const auto& band = bandSliders[(size_t) m];
        const auto bounds = band.getBounds();
        if (band.isVisible() && bounds.contains (position))
            return position.x < bounds.getX() + bounds.getWidth() / 2 ? ScorvaneParams::loID (m) : ScorvaneParams::hiID (m);
    }

    return {};
}

juce::String KRScorvaneAudioProcessorEditor::parameterDisplayName (const juce::String& parameterID) const
{
    // Named as the window captions it ("Tube DRIVE"), so the message points at what was clicked.
    return apvts.getParameter (parameterID) != nullptr ? ScorvaneParams::windowName (parameterID) : juce::String();
}
