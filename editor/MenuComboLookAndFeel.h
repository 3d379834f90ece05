#pragma once

#include "editor/OverlayLookAndFeel.h"

namespace scorvane::ui
{
// The overlay look for everything but combo boxes, which are drawn as the framework's standard
// visible box again (never in a pressed look), with the text left room for the arrow.
class MenuComboLookAndFeel : public OverlayLookAndFeel
{
public:
    ~MenuComboLookAndFeel() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
};
} // namespace scorvane::ui
