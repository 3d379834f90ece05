#include "editor/OverlayLookAndFeel.h"

#include <cmath>

namespace scorvane::ui
{
OverlayLookAndFeel::OverlayLookAndFeel()
{
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xff222226));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xfff2f2f5));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xff222226));
    // A deeper shade of the window's blue, so that the white text of the item under the mouse
    // stands out from it (5:1).
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff1f6fcc));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffff));
}

OverlayLookAndFeel::~OverlayLookAndFeel() = default;

void OverlayLookAndFeel::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) {}

void OverlayLookAndFeel::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}

juce::Font OverlayLookAndFeel::getPopupMenuFont()
{
    return juce::Font (juce::jlimit (smallestMenuTextHeight, 24.0f, 16.0f * uiScale), juce::Font::plain);
}

juce::PopupMenu::Options OverlayLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The framework makes a box's list items as tall as the box's text and shrinks the menu font
    // to fit them; a small window's boxes would give letters a few pixels high. The items are
    // made tall enough for the menu font instead.
    const auto itemHeightForFont = (int) std::ceil (getPopupMenuFont().getHeight() * 1.3f);
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label)
        .withStandardItemHeight (juce::jmax (label.getHeight(), itemHeightForFont));
}

void OverlayLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font OverlayLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return juce::Font (juce::jmin (0.62f * (float) box.getHeight(), 15.0f), juce::Font::plain);
}

void OverlayLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (0, 0, box.getWidth(), box.getHeight());
    label.setJustificationType (juce::Justification::centred);
    label.setFont (getComboBoxFont (box));
}

void OverlayLookAndFeel::drawLinearSlider (juce::Graphics&, int, int, int, int, float, float, float,
                                           juce::Slider::SliderStyle, juce::Slider&) {}

void OverlayLookAndFeel::drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) {}
} // namespace scorvane::ui
