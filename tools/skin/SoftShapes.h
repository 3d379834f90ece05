#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Shadows and glows are soft enough to be written pixel by pixel from a closed-form coverage,
// which is faster than blurring and gives the same bytes on every run.
namespace scorvane::skin
{
inline float smoothStep (float edge0, float edge1, float x)
{
    const auto t = juce::jlimit (0.0f, 1.0f, (x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// Coverage of a disc with a soft edge of the given half-width.
inline float softDisc (juce::Point<float> p, juce::Point<float> centre, float radius, float softness)
{
    return 1.0f - smoothStep (radius - softness, radius + softness, p.getDistanceFrom (centre));
}

// Coverage of a rounded box with a soft edge.
inline float softBox (juce::Point<float> p, juce::Rectangle<float> box, float corner, float softness)
{
    const auto c = box.getCentre();
    const auto qx = std::abs (p.x - c.x) - (0.5f * box.getWidth() - corner);
    const auto qy = std::abs (p.y - c.y) - (0.5f * box.getHeight() - corner);
    const auto outside = std::hypot (juce::jmax (qx, 0.0f), juce::jmax (qy, 0.0f)) + juce::jmin (juce::jmax (qx, qy), 0.0f) - corner;
    return 1.0f - smoothStep (-softness, softness, outside);
}

// Fades to nothing within `margin` of the area's edges, so a shadow never ends in a hard line.
inline float edgeFade (juce::Point<float> p, juce::Rectangle<float> area, float margin)
{
    return smoothStep (0.0f, margin, p.x - area.getX()) * smoothStep (0.0f, margin, area.getRight() - p.x)
         * smoothStep (0.0f, margin, p.y - area.getY()) * smoothStep (0.0f, margin, area.getBottom() - p.y);
}

// Writes colour with the alpha that `alphaAt` gives for each pixel centre, mapped to design units.
void paintCoverage (juce::Image& image, const juce::AffineTransform& unitsToPixels, juce::Colour colour,
                    const std::function<float (juce::Point<float>)>& alphaAt);
} // namespace scorvane::skin
