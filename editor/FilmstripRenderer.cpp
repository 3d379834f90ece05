/*
 * Draws one frame of a control's 128-frame filmstrip, which is split over four quarter images of
 * 32 frames each, and stretches a whole image into a rectangle at a clamped opacity. Each draw
 * saves and restores the graphics state, so its clip and opacity do not reach later drawing.
 */
#include "editor/FilmstripRenderer.h"

#include <cmath>

namespace scorvane
{
void FilmstripRenderer::drawQFilmstrip (juce::Graphics& g, const juce::Image* strip, int frame, const juce::Rectangle<float>& dest)
{
    if (strip == nullptr)
        return;

    const auto f = juce::jlimit (0, frameCount - 1, frame);
    // The quarter image and the column within it come from the clamped frame: frame 70 is in
    // quarter 70 / 32 = 2, column 70 % 32 = 6.
    const auto& image = strip[f / framesPerQuarter];

    if (! image.isValid())
        return;

    // Kept fractional: a strip whose width is no multiple of 32 still places every frame exactly.
    const auto frameWidth = (float) image.getWidth() / (float) framesPerQuarter;

    if (frameWidth <= 0.0f)
        return;

    const auto column = (float) (f % framesPerQuarter);
    // The chosen column is shifted to the origin, one frame is scaled to fill dest, and the result
    // is moved onto dest. A 3200-pixel-wide quarter gives frames 100 wide, so column 6 is shifted
    // left by 600.
    const auto transform = juce::AffineTransform::translation (-frameWidth * column, 0.0f)
                               .scaled (dest.getWidth() / frameWidth, dest.getHeight() / (float) image.getHeight())
                               .translated (dest.getX(), dest.getY());

    // The clip hides the neighbouring frames, so no sub-image is needed.
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (juce::roundToInt (dest.getX()), juce::roundToInt (dest.getY()),
                        juce::roundToInt (dest.getWidth()), juce::roundToInt (dest.getHeight()));
    g.drawImageTransformed (image, transform);
}

void FilmstripRenderer::drawLed (juce::Graphics& g, const juce::Image& image, const juce::Rectangle<float>& dest, float opacity)
{
    if (! image.isValid())
        return;

    const juce::Graphics::ScopedSaveState state (g);
    // A NaN opacity fails both of jlimit's comparisons and would pass through unchanged, so it is
    // mapped to fully transparent instead.
    g.setOpacity (std::isnan (opacity) ? 0.0f : juce::jlimit (0.0f, 1.0f, opacity));
    g.drawImageTransformed (image, juce::AffineTransform::scale (dest.getWidth() / (float) image.getWidth(),
                                                                 dest.getHeight() / (float) image.getHeight())
                                       .translated (dest.getX(), dest.getY()));
}
} // namespace scorvane
