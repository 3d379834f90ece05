/*
 * Paints the band slider thumb into each of the 128 frames of a filmstrip. It uses thumbBounds,
 * the same placement the shadow painter uses, so a thumb and its shadow line up. The body is laid
 * out once at the origin and translated to each frame's position.
 */
#include "SliderPainter.h"

namespace scorvane::skin
{
juce::Rectangle<float> thumbBounds (juce::Rectangle<float> localSlider, float value)
{
    // The thumb fills the slider's height. On a track 200 wide, value 0 centres it at x 12 (left
    // edge 6) and value 1 at x 188.
    return { thumbCentreX (localSlider, value) - 0.5f * thumbWidth, localSlider.getY(), thumbWidth, localSlider.getHeight() };
}

void paintSliderThumbs (Filmstrip& strip, juce::Colour accent)
{
    const auto local = strip.localBounds();

    // The thumb is the same at every position, so it is drawn once and moved.
    const auto height = local.getHeight();
    // The half-unit inset keeps the 0.9-wide outline inside the frame.
    const juce::Rectangle<float> body (0.5f, 0.5f, thumbWidth - 1.0f, height - 1.0f);
    // The corner is capped at 30 % of the height; a height of 8 gives a corner of 2.4.
    const auto corner = juce::jmin (3.0f, 0.3f * height);

    strip.paintFrames ({}, [&] (juce::Graphics& g, int frame)
    {
        const auto thumb = thumbBounds (local, frameValue (frame));
        // Only x moves, so the body, highlight and mark keep their coordinates.
        g.addTransform (juce::AffineTransform::translation (thumb.getX(), 0.0f));

        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xfff7f8f9), body.getY(), juce::Colour (0xffa4a8ae), body.getBottom()));
        g.fillRoundedRectangle (body, corner);
        g.setColour (juce::Colour (0xff2a2c30).withAlpha (0.75f));
        g.drawRoundedRectangle (body, corner, 0.9f);
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.drawLine (body.getX() + corner, body.getY() + 1.0f, body.getRight() - corner, body.getY() + 1.0f, 0.7f);

        // The accent mark across the thumb.
        const auto mark = juce::Rectangle<float> (2.2f, height - 4.0f).withCentre (body.getCentre());
        g.setColour (accent.darker (0.15f));
        g.fillRoundedRectangle (mark, 1.0f);
    });
}
} // namespace scorvane::skin
