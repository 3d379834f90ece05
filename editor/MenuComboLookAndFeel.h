#pragma once

#include "editor/OverlayLookAndFeel.h"

namespace scorvane::ui
{
// The overlay look for everything but combo boxes, which are drawn as the framework's standard
// visible box again (never in a pressed look), with the text left room for the arrow. The text
// fills the box's height and is never smaller than the window's smallest text; the arrow is sized
// to the box.
class MenuComboLookAndFeel : public OverlayLookAndFeel
{
public:
    ~MenuComboLookAndFeel() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    // The width kept free for the arrow at the box's right end.
    static int arrowRoom (const juce::ComboBox& box);
};
} // namespace scorvane::ui
