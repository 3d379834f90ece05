#include "editor/MenuComboLookAndFeel.h"

#include "editor/EditorLayout.h"

namespace scorvane::ui
{
MenuComboLookAndFeel::~MenuComboLookAndFeel() = default;

int MenuComboLookAndFeel::arrowRoom (const juce::ComboBox& box)
{
    // The framework's 30 pixels in a box of 12 or more, less in a smaller window's box, so that
    // the text keeps room for the longest type name.
    return juce::jmin (30, juce::roundToInt (2.5f * (float) box.getHeight()));
}

void MenuComboLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // The framework's standard box, with its arrow sized to the room above.
    constexpr float cornerSize = 3.0f;
    const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), cornerSize, 1.0f);

    const auto room = (float) arrowRoom (box);
    const juce::Rectangle<float> arrow ((float) width - room, 0.0f, room * 2.0f / 3.0f, (float) height);
    const auto inset = room / 10.0f, drop = room / 10.0f;
    juce::Path path;
    path.startNewSubPath (arrow.getX() + inset, arrow.getCentreY() - 0.7f * drop);
    path.lineTo (arrow.getCentreX(), arrow.getCentreY() + drop);
    path.lineTo (arrow.getRight() - inset, arrow.getCentreY() - 0.7f * drop);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (path, juce::PathStrokeType (juce::jmin (2.0f, room / 15.0f)));
}

juce::Font MenuComboLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return juce::Font (juce::jlimit (layout::smallestTextHeight, 15.0f, 0.62f * (float) box.getHeight()), juce::Font::plain);
}

void MenuComboLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Left of the arrow, and the box's whole height: in a small window's box a line of the
    // smallest text still fits without a margin above and below.
    label.setBounds (1, 0, box.getWidth() - 1 - arrowRoom (box), box.getHeight());
    label.setBorderSize ({ 0, 4, 0, 1 });
    label.setFont (getComboBoxFont (box));
}
} // namespace scorvane::ui
