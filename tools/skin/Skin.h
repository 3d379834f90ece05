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

// Pixels per design unit: the knobs and thumbs are drawn a little finer than the canvas so they
// stay crisp when a host scales the window up; shadows are soft and need far fewer pixels.
constexpr float controlDensity = 1.25f;
constexpr float shadowDensity = 0.5f;

Skin paintSkin (const Engraving& engraving);

// Writes the asset folder: the two window images in the root, "Filmstrips" and "Shadows".
// Returns an error message, or an empty string.
juce::String writeSkin (const Skin& skin, const juce::File& root);
} // namespace scorvane::skin
