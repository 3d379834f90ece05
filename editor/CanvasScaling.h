#pragma once

#include <juce_graphics/juce_graphics.h>

// The window draws a 1920 x 1080 design canvas scaled to its size: x and widths follow the
// window's width, y and heights its height, and text its height only.
namespace scorvane::layout
{
struct CanvasScale
{
    float x = 1.0f;
    float y = 1.0f;

    static CanvasScale forWindow (int width, int height);

    // Art is painted at the exact scaled position, so neighbouring pieces keep meeting.
    juce::Rectangle<float> toWindow (const juce::Rectangle<float>& design) const;

    // Components sit on whole pixels: each scaled figure is rounded on its own.
    juce::Rectangle<int> toComponentBounds (const juce::Rectangle<float>& design) const;

    // A band slider's hot-spot is its thin art grown by 8 design units above and below, so the
    // thumbs can be caught without pixel aiming.
    juce::Rectangle<int> toBandSliderHotSpot (const juce::Rectangle<float>& sliderArt) const;

    // Height of the value labels' font, never below 7 pixels so the smallest window stays legible.
    float labelFontHeight() const;

    // A value label's bounds: its rectangle, grown downwards to hold a line of the labels' font
    // when the window is too small for it, and at least a pixel below the art above it whose
    // bottom edge is `artAboveBottom` (design units; 0 for none), so that no art touches its text.
    juce::Rectangle<int> toValueLabelBounds (const juce::Rectangle<float>& design, float artAboveBottom = 0.0f) const;
};

// The width-relative scale the popup menus size their text with; hosts that ignore the size
// limits can make the window tiny, so it stays at 0.1 or above.
float menuScaleForWidth (int width);
} // namespace scorvane::layout
