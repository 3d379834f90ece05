/*
 * Builds fonts from one loaded typeface and draws text as an engraving: a light copy one unit
 * lower goes down first, then the main text on top, so only the copy's lower edge shows.
 */
#include "Engraving.h"

#include "SkinStyle.h"

namespace scorvane::skin
{
Engraving::Engraving (juce::Typeface::Ptr face) : typeface (std::move (face)) {}

juce::Font Engraving::font (float height, float tracking) const
{
    juce::Font f (typeface);
    f.setHeight (height);
    // Tracking is the extra kerning factor, a share of the font height added between letters.
    f.setExtraKerningFactor (tracking);
    return f;
}

void Engraving::draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                      juce::Justification justification, float tracking, juce::Colour colour) const
{
    g.setFont (font (height, tracking));
    g.setColour (colour::engravingLight);
    g.drawText (text, area.translated (0.0f, 1.0f), justification, false);
    // The default colour is transparent, which falls back to the standard engraving colour.
    g.setColour (colour.isTransparent() ? colour::engraving : colour);
    g.drawText (text, area, justification, false);
}
} // namespace scorvane::skin
