#pragma once

#include <juce_graphics/juce_graphics.h>

namespace scorvane
{
// Stateless drawing of the skin images: one frame of a four-image filmstrip, or a whole image
// stretched into a rectangle. Both draw nothing for a null image and allocate nothing.
struct FilmstripRenderer
{
    static constexpr int framesPerQuarter = 32;
    static constexpr int frameCount = 4 * framesPerQuarter;

    // strip points at the four quarter images of one control; frame is clamped to 0..127.
    static void drawQFilmstrip (juce::Graphics& g, const juce::Image* strip, int frame, const juce::Rectangle<float>& dest);

    // opacity is clamped to 0..1.
    static void drawLed (juce::Graphics& g, const juce::Image& image, const juce::Rectangle<float>& dest, float opacity);
};
} // namespace scorvane
