#pragma once

#include <juce_graphics/juce_graphics.h>

namespace scorvane::skin
{
// Text cut into the panel: dark letters with a light lower edge. The typeface is loaded from a
// font file, not looked up among the system's fonts, so every machine draws the same letters.
class Engraving
{
public:
    explicit Engraving (juce::Typeface::Ptr typeface);

    juce::Font font (float height, float tracking = 0.12f) const;

    void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
               juce::Justification justification = juce::Justification::centred, float tracking = 0.12f,
               juce::Colour colour = {}) const;

private:
    juce::Typeface::Ptr typeface;
};
} // namespace scorvane::skin
