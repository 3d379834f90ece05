#pragma once

#include "Filmstrip.h"

#include <map>
#include <memory>

namespace scorvane::skin
{
class Engraving;

// Every image of the skin, in memory, under the names and folders the editor loads them from.
struct Skin
{
    juce::Image base, shadow, clipLight, levelGlow;
    std::map<juce::String, std::unique_ptr<Filmstrip>> filmstrips; // knobs and sliders, by base name
    std::map<juce::String, std::unique_ptr<Filmstrip>> shadows;    // knob and slider shadows, by base name
};

// Pixels per design unit. Knobs and thumbs match the canvas, so at the largest window every
// frame lands pixel for pixel, and smaller windows sample them down without skipping detail; the
// decoded filmstrips of one instance stay under 100 MB. Shadows are soft and need far fewer
// pixels: a knob's shadow is a wide blur, a thumb's a narrow one.
constexpr float controlDensity = 1.0f;
constexpr float knobShadowDensity = 0.25f;
constexpr float sliderShadowDensity = 0.5f;

Skin paintSkin (const Engraving& engraving);

// Removes an earlier skin from the asset folder, so nothing is left over from it. A folder that
// holds anything else is not a skin folder: it is left alone and an error message returned.
juce::String clearSkinFolder (const juce::File& root);

// Writes the asset folder: the two window images in the root, "Filmstrips" and "Shadows".
// Returns an error message, or an empty string.
juce::String writeSkin (const Skin& skin, const juce::File& root);
} // namespace scorvane::skin
