#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace scorvane::ui
{
// For controls that sit over the skin as invisible hot-spots: buttons, combo box frames and
// sliders paint nothing (the editor paints their art), a combo box's text is centred over the
// whole box, and popup menus get a light palette with text sized to the window but never below
// a readable size.
class OverlayLookAndFeel : public juce::LookAndFeel_V4
{
public:
    OverlayLookAndFeel();
    ~OverlayLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    juce::Font getPopupMenuFont() override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // The window width relative to the design width; only the popup menu font reads it.
    float uiScale = 1.0f;

    // Popup menu text never gets smaller than this, however small the window.
    static constexpr float smallestMenuTextHeight = 13.0f;
};
} // namespace scorvane::ui
