/*
 * Renders a MessageBox for three sign types at scales 1 and 2. Because the box, its text and its
 * buttons are grey, the strongly coloured pixels mark the sign alone. Their bounds must lie within
 * the box inset by 8 pixels and within the sign column to the left of the text.
 */
#include "editor/MessageBox.h"

#include <gtest/gtest.h>

namespace
{
// Where a picture has colour: the box, its text and its buttons are greys, its sign is not.
juce::Rectangle<int> colouredArea (const juce::Image& image)
{
    juce::Rectangle<int> area;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            // Greys fail the saturation test; the brightness and alpha limits drop dark and faint
            // antialiased pixels.
            if (colour.getSaturation() > 0.35f && colour.getBrightness() > 0.3f && colour.getAlpha() > 0x80)
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
        }
    return area;
}
} // namespace

TEST (MessageBoxes, DrawTheirSignWholeInsideTheBoxLeftOfTheText)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    using Sign = juce::MessageBoxIconType;

    for (const auto sign : { Sign::WarningIcon, Sign::QuestionIcon, Sign::InfoIcon })
        for (const auto scale : { 1, 2 })
        {
            scorvane::ui::MessageBox box (sign, "The preset was not loaded",
                                          "/home/user/Documents/KR Scorvane Presets/Bright.scv\n\nThe file is not a preset.",
                                          sign == Sign::QuestionIcon ? juce::StringArray { "Replace", "Cancel" } : juce::StringArray { "OK" });
            const auto picture = box.createComponentSnapshot (box.getLocalBounds(), true, (float) scale);
            const auto drawn = colouredArea (picture);
            const auto where = juce::String ((int) sign) + " at scale " + juce::String (scale);

            ASSERT_FALSE (drawn.isEmpty()) << where;
            // The snapshot is in scaled pixels, so the inset bounds are multiplied by the scale
            // before they are compared.
            EXPECT_TRUE ((box.getLocalBounds().reduced (8) * scale).contains (drawn)) << where << ": " << drawn.toString();
            EXPECT_LE (drawn.getRight(), scorvane::ui::MessageBoxLookAndFeel::signColumnWidth * scale) << where;
        }
}
