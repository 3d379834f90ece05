/*
 * Fills an image from a coverage callback. For each pixel it maps the pixel's centre back into
 * design units, clamps the alpha the callback returns, and writes the colour with that alpha,
 * replacing the pixel rather than blending with it.
 */
#include "SoftShapes.h"

namespace scorvane::skin
{
void paintCoverage (juce::Image& image, const juce::AffineTransform& unitsToPixels, juce::Colour colour,
                    const std::function<float (juce::Point<float>)>& alphaAt)
{
    const auto toUnits = unitsToPixels.inverted();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            // The half-pixel offset samples the pixel's centre.
            auto p = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f).transformedBy (toUnits);
            // Clamping lets callbacks return products outside 0 to 1.
            const auto alpha = juce::jlimit (0.0f, 1.0f, alphaAt (p));
            pixels.setPixelColour (x, y, colour.withMultipliedAlpha (alpha));
        }
    }
}
} // namespace scorvane::skin
