/*
 * Runs the MIDI-learn overlay's side of the learn steps. refresh reads the manager's learn state
 * to choose the visible button and repaint the message. mouseDown hands a clicked control's
 * parameter to the manager once a controller is captured, while both buttons and Escape call
 * cancelLearning. All geometry comes from layoutFor, recomputed from the current size each time,
 * so painting, button placement and click testing agree.
 */
#include "MidiLearnComponent.h"

#include "processor/MidiLearnManager.h"

namespace
{
const juce::Colour shadeColour { 0xb8000000 };
const juce::Colour boxColour { 0xff1c1c1c };
const juce::Colour boxOutlineColour { 0x40ffffff };
constexpr float boxCornerSize = 10.0f;
constexpr float boxOutlineThickness = 1.5f;
// The message wraps to at most three lines inside the text area.
constexpr int maximumTextLines = 3;
} // namespace

MidiLearnOverlay::MidiLearnOverlay (MidiLearnManager& managerToShow, ParameterIdAtPoint idAtPoint,
                                    ParameterDisplayName displayName)
    : manager (managerToShow),
      parameterIdAtPoint (std::move (idAtPoint)),
      parameterDisplayName (std::move (displayName))
{
    // The overlay takes every click its button does not, so nothing under it can be used while
    // learning runs.
    setInterceptsMouseClicks (true, true);
    // The start of learning gives it the keyboard focus, so that Escape reaches it.
    setWantsKeyboardFocus (true);

    // Both buttons are white with black text, in the on and off states alike.
    for (auto* button : { &okButton, &cancelButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::white);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::black);
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        addAndMakeVisible (*button);
    }

    // Both end learning; the manager's notification removes the overlay later, from the message
    // loop, never inside the button's own click handling.
    okButton.onClick = [this] { manager.cancelLearning(); };
    // Cancel does the same as OK; which one shows depends only on the state.
    cancelButton.onClick = [this] { manager.cancelLearning(); };

    // Run once here so the first paint already shows the state learning starts in.
    refresh();
}

MidiLearnOverlay::~MidiLearnOverlay() = default;

MidiLearnOverlay::Layout MidiLearnOverlay::layoutFor (int width, int height)
{
    // The box is 27.5 % of the width, held to 180 to 320 pixels. An 800-wide overlay gives 220,
    // placed at x = 290.
    const auto boxWidth = juce::jlimit (180, 320, (int) (0.275f * (float) width));
    const auto boxX = (width - boxWidth) / 2;
    const auto topY = (int) (0.06f * (float) height);
    const auto scaledHeight = 0.18f * (float) height;
    // Height is 18 % of the overlay's height, held to 120 to 200 pixels. A 600-high overlay gives
    // 108, raised to 120.
    const auto boxHeight = (int) (scaledHeight < 120.0f ? 120.0f : juce::jmin (scaledHeight, 200.0f));

    Layout layout;
    layout.box = { boxX, topY, boxWidth, boxHeight };
    // The text is inset 24 at the sides and 16 at the top, and keeps 44 at the bottom for the
    // button. In a 120-high box that leaves 44 pixels of text; a box too small gives height zero.
    layout.text = { boxX + 24, topY + 16, boxWidth - 48, juce::jmax (0, boxHeight - 32 - 44) };
    // A 110 × 30 button, centred, with its top 44 pixels above the box's bottom.
    layout.button = { boxX + boxWidth / 2 - 55, topY + boxHeight - 44, 110, 30 };
    return layout;
}

juce::String MidiLearnOverlay::messageText() const
{
    switch (manager.learnState)
    {
        case LearnState::listening:
            return "Touch a MIDI control to begin";
        case LearnState::ccCaptured:
            return "Now touch a control in the plugin";
        case LearnState::assigned:
        {
            const auto& id = manager.lastAssignedParamID;
            // Without a name callback the identifier itself is shown.
            const auto name = parameterDisplayName ? parameterDisplayName (id) : id;
            return name + " is now mapped to CC " + juce::String (manager.learnedCC) + "  (Ch "
                   + juce::String (manager.learnedChannel) + ")";
        }
        case LearnState::idle:
            break;
    }
    // Idle gives empty text, so paint draws the shade and box with no message.
    return {};
}

void MidiLearnOverlay::refresh()
{
    const auto state = manager.learnState;
    okButton.setVisible (state == LearnState::assigned);
    cancelButton.setVisible (state == LearnState::listening || state == LearnState::ccCaptured);
    // Both buttons share one rectangle, so placing them again puts whichever is now visible in the
    // box.
    resized();
    repaint();
}

void MidiLearnOverlay::paint (juce::Graphics& g)
{
    g.fillAll (shadeColour);

    const auto layout = currentLayout();
    const auto box = layout.box.toFloat();
    g.setColour (boxColour);
    g.fillRoundedRectangle (box, boxCornerSize);
    g.setColour (boxOutlineColour);
    g.drawRoundedRectangle (box, boxCornerSize, boxOutlineThickness);

    g.setColour (juce::Colours::white);
    // Font height is 16 % of the box height, capped at 22. The smallest 120-pixel box gives 19.2.
    g.setFont (font.withHeight (juce::jmin (0.16f * (float) layout.box.getHeight(), 22.0f)));
    g.drawFittedText (messageText(), layout.text, juce::Justification::centred, maximumTextLines);
}

void MidiLearnOverlay::resized()
{
    const auto button = currentLayout().button;
    okButton.setBounds (button);
    // At most one of the two is visible at once; in idle, neither is.
    cancelButton.setBounds (button);
}

void MidiLearnOverlay::mouseDown (const juce::MouseEvent& event)
{
    // Outside the captured state, clicks are taken and do nothing, since the overlay intercepts
    // them.
    if (manager.learnState != LearnState::ccCaptured)
        return;

    const auto position = event.getPosition();
    // A click on the message box binds nothing; without a lookup callback, no click binds.
    if (currentLayout().box.contains (position) || ! parameterIdAtPoint)
        return;

    const auto id = parameterIdAtPoint (position);
    // An empty identifier means no control lies under the point.
    if (id.isNotEmpty())
        manager.assignLearnedCC (id);
}

bool MidiLearnOverlay::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false so they pass on to other key handlers.
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return false;

    manager.cancelLearning();
    return true;
}
