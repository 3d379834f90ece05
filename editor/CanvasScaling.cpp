/*
 * Maps rectangles on the design canvas into the window with two separate factors that forWindow
 * takes from the window size: x for positions and widths, y for positions and heights. toWindow
 * gives exact float positions for art, and toComponentBounds rounds each figure for components.
 * The hot-spot and value-label helpers build on that rounding. menuScaleForWidth uses the width
 * alone.
 */
#include "editor/CanvasScaling.h"

#include "editor/EditorLayout.h"

#include <cmath>

namespace scorvane::layout
{
CanvasScale CanvasScale::forWindow (int width, int height)
{
    // For example, a 960 x 540 window gives x = y = 0.5.
    return { (float) width / designWidth, (float) height / designHeight };
}

juce::Rectangle<float> CanvasScale::toWindow (const juce::Rectangle<float>& design) const
{
    return { design.getX() * x, design.getY() * y, design.getWidth() * x, design.getHeight() * y };
}

juce::Rectangle<int> CanvasScale::toComponentBounds (const juce::Rectangle<float>& design) const
{
    const auto scaled = toWindow (design);
    return { juce::roundToInt (scaled.getX()), juce::roundToInt (scaled.getY()),
             juce::roundToInt (scaled.getWidth()), juce::roundToInt (scaled.getHeight()) };
}

juce::Rectangle<int> CanvasScale::toBandSliderHotSpot (const juce::Rectangle<float>& sliderArt) const
{
    // The pad follows the vertical factor because it is added above and below the art; at y = 0.5
    // it is 4 pixels.
    const auto pad = juce::roundToInt (8.0f * y);
    // Width and height are clamped at zero, so a degenerate scale can never produce negative
    // sizes.
    return { juce::roundToInt (sliderArt.getX() * x),
             juce::roundToInt (sliderArt.getY() * y) - pad,
             juce::jmax (juce::roundToInt (sliderArt.getWidth() * x), 0),
             juce::jmax (juce::roundToInt (sliderArt.getHeight() * y) + 2 * pad, 0) };
}

float CanvasScale::labelFontHeight() const
{
    return juce::jmax (12.5f * y, 7.0f);
}

juce::Rectangle<int> CanvasScale::toValueLabelBounds (const juce::Rectangle<float>& design, float artAboveBottom) const
{
    const auto bounds = toComponentBounds (design);
    // With art above, the top moves to at least one pixel below that art's rounded bottom edge;
    // with 0, the label keeps its own top.
    const auto top = artAboveBottom > 0.0f ? juce::jmax (bounds.getY(), juce::roundToInt (artAboveBottom * y) + 1) : bounds.getY();
    // At y = 0.4 the font height is max(5, 7) = 7, while a 16-unit label rounds to 6, so the label
    // grows to 7.
    const auto height = juce::jmax (bounds.getHeight(), (int) std::ceil (labelFontHeight()));
    return bounds.withY (top).withHeight (height);
}

float menuScaleForWidth (int width)
{
    // A width of 192 or less, including 0, gives 0.1.
    return juce::jmax ((float) width / designWidth, 0.1f);
}
} // namespace scorvane::layout
