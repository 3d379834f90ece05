#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Colours and proportions shared by the painters. The panel is light aluminium so that the
// editor's near-black text reads on it; every colour the editor draws itself is fixed elsewhere.
namespace scorvane::skin
{
// The modules' accent colours, by module index (Tube, Tape, Transformer, Soft Clip, Hard Clip,
// Foldback); the module screens and type selectors use the same ones.
inline const std::array<juce::Colour, 6> moduleAccent { {
    juce::Colour (0xff3aa0ff), juce::Colour (0xffff4a4a), juce::Colour (0xff35d07f),
    juce::Colour (0xffffb43a), juce::Colour (0xffb06aff), juce::Colour (0xffff8a3a) } };

// The centre column's knobs light their arcs in a neutral near-white.
inline const juce::Colour neutralArc { 0xffe9ecef };

namespace colour
{
    inline const juce::Colour panelTop { 0xffdcdde0 };
    inline const juce::Colour panelBottom { 0xffc3c5c9 };
    inline const juce::Colour engraving { 0xff45474c };
    inline const juce::Colour engravingLight { 0xb4ffffff };
    inline const juce::Colour groove { 0xff2b2d31 };
    inline const juce::Colour window { 0xffeef0ec };
} // namespace colour

// The editor's rotary range: angle 0 at 12 o'clock, clockwise; frame f shows the value f / 127.
constexpr float rotaryStart = 1.25f * juce::MathConstants<float>::pi;
constexpr float rotaryEnd = 2.75f * juce::MathConstants<float>::pi;
constexpr int framesPerControl = 128;
constexpr int framesPerQuarter = 32;

inline float frameValue (int frame) { return (float) frame / (float) (framesPerControl - 1); }
inline float rotaryAngle (float value) { return rotaryStart + value * (rotaryEnd - rotaryStart); }

inline juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

// A band slider's thumb travels between these insets from the ends of its rectangle: the framework
// keeps a horizontal slider's thumb radius (12 pixels on the full-size hot-spot) free at each end,
// so the drawn thumb stays under the mouse.
constexpr float thumbTravelInset = 12.0f;

inline float thumbCentreX (const juce::Rectangle<float>& track, float value)
{
    return track.getX() + thumbTravelInset + value * (track.getWidth() - 2.0f * thumbTravelInset);
}
} // namespace scorvane::skin
