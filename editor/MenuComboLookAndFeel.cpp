#include "editor/MenuComboLookAndFeel.h"

namespace scorvane::ui
{
MenuComboLookAndFeel::~MenuComboLookAndFeel() = default;

void MenuComboLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY,
                                         int buttonW, int buttonH, juce::ComboBox& box)
{
    juce::LookAndFeel_V4::drawComboBox (g, width, height, false, buttonX, buttonY, buttonW, buttonH, box);
}

void MenuComboLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    juce::LookAndFeel_V4::positionComboBoxText (box, label);
    label.setFont (getComboBoxFont (box));
}
} // namespace scorvane::ui
