#pragma once

#include <juce_graphics/juce_graphics.h>

namespace scorvane::ui
{
// One filmstrip drawn at one place in the window, with the frame it shows kept ready at the
// window's scale and in the window's physical pixels (twice as many each way on a display scaled
// by 2, say). Scaling a frame out of its strip is the costly part of painting the skin, so
// it happens once per layout and once per change of frame, never on a repaint that leaves the
// frame as it was. The image is made by the layout; painting only draws into it and copies it.
class FilmstripFrameCache
{
public:
    // Where the strip goes (window units, fractional like the art's rectangles) and how many
    // physical pixels a window unit has; clears the rendered frame. A null strip or an empty
    // place draws nothing. A quick placing (while the window is being resized) renders its
    // frames with the cheapest resampling.
    void place (const juce::Image* strip, const juce::Rectangle<float>& dest, float pixelScale = 1.0f, bool quick = false);

    // Draws the frame (0..127) as the strip drawing would, rendering it first if it changed. The
    // context is expected at the scale given to place.
    void draw (juce::Graphics& g, int frame);

    // The window area the frame can cover.
    juce::Rectangle<int> area() const noexcept { return windowArea; }

private:
    const juce::Image* strip = nullptr;
    juce::Rectangle<float> dest;
    float scale = 1.0f;
    bool quickly = false;
    juce::Rectangle<int> pixels; // physical
    juce::Rectangle<int> windowArea;
    juce::Image rendered;
    int renderedFrame = -1;
};
} // namespace scorvane::ui
