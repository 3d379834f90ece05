#pragma once

#include "engine/ModuleCount.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where everything sits on the 1920 x 1080 design canvas. The editor scales these rectangles to the
// window; the skin program draws its art into the same rectangles, so both read this one table.
// Per-module tables are indexed by module index: 0 Tube, 1 Tape, 2 Transformer, 3 Soft Clip,
// 4 Hard Clip, 5 Foldback. The left column holds Tube, Tape, Transformer (top to bottom), the
// right column Soft Clip, Hard Clip, Foldback.
namespace scorvane::layout
{
using Rect = juce::Rectangle<float>;

constexpr float designWidth = 1920.0f;
constexpr float designHeight = 1080.0f;

// No text in the window is smaller than this (its font's height, in pixels) at the smallest
// window, 768 x 432. Text engraved in the skin scales with the window, so on the design canvas it
// is at least smallestEngravedTextHeight high.
constexpr float smallestTextHeight = 7.0f;
constexpr float smallestWindowWidth = 768.0f;
constexpr float smallestEngravedTextHeight = smallestTextHeight * designWidth / smallestWindowWidth;
constexpr int moduleCount = scorvane::numModules;

// Knob art of each module: drive, mix, out.
inline const std::array<std::array<Rect, 3>, moduleCount> moduleKnob { {
    { { { 255, 247, 75, 69 }, { 378, 238, 91, 86 }, { 521, 247, 72, 69 } } },
    { { { 217, 576, 76, 67 }, { 340, 568, 92, 84 }, { 482, 576, 73, 67 } } },
    { { { 262, 886, 75, 71 }, { 384, 878, 91, 89 }, { 526, 886, 72, 71 } } },
    { { { 1327, 247, 72, 69 }, { 1451, 238, 91, 86 }, { 1590, 247, 75, 69 } } },
    { { { 1366, 576, 71, 67 }, { 1488, 568, 92, 84 }, { 1627, 576, 76, 67 } } },
    { { { 1322, 886, 72, 71 }, { 1445, 878, 91, 89 }, { 1583, 886, 75, 71 } } },
} };

// The four knobs of the centre column: low cut, tone, high cut, oversample.
inline const std::array<Rect, 4> centerKnob { {
    { 746, 574, 98, 97 }, { 888, 525, 144, 144 }, { 1076, 574, 98, 97 }, { 925, 848, 70, 73 } } };

// Fixed value-label rectangles of the four centre knobs.
inline const std::array<Rect, 4> centerKnobLabel { {
    { 746, 694, 98, 16 }, { 888, 694, 144, 16 }, { 1076, 694, 98, 16 }, { 925, 828, 70, 16 } } };

// Drop-shadow strips under the module knobs: drive, mix, out.
inline const std::array<std::array<Rect, 3>, moduleCount> moduleKnobShadow { {
    { { { 239, 263, 105, 94 }, { 362, 258, 125, 116 }, { 507, 261, 102, 96 } } },
    { { { 201, 593, 103, 97 }, { 323, 591, 122, 117 }, { 467, 591, 102, 98 } } },
    { { { 247, 904, 101, 102 }, { 369, 904, 119, 118 }, { 512, 902, 100, 104 } } },
    { { { 1316, 252, 108, 104 }, { 1444, 247, 126, 123 }, { 1586, 253, 104, 101 } } },
    { { { 1356, 581, 105, 106 }, { 1480, 578, 127, 125 }, { 1622, 582, 105, 103 } } },
    { { { 1312, 894, 104, 110 }, { 1435, 890, 126, 132 }, { 1576, 895, 104, 106 } } },
} };

// Band slider art (the hot-spot grows by 8 design units above and below).
inline const std::array<Rect, moduleCount> slider { {
    { 302, 193, 250, 11 }, { 266, 540, 248, 10 }, { 310, 844, 247, 13 },
    { 1368, 193, 250, 11 }, { 1406, 540, 249, 10 }, { 1362, 844, 248, 13 } } };

inline const std::array<Rect, moduleCount> sliderShadow { {
    { 290, 181, 271, 45 }, { 253, 527, 270, 47 }, { 298, 834, 270, 49 },
    { 1360, 181, 268, 44 }, { 1397, 527, 268, 46 }, { 1353, 833, 268, 49 } } };

// Module screens (black panels the editor paints with the module's title and curve preview).
inline const std::array<Rect, moduleCount> screen { {
    { 253, 83, 349, 102 }, { 235, 432, 311, 100 }, { 261, 744, 346, 97 },
    { 1318, 83, 349, 101 }, { 1374, 431, 312, 101 }, { 1313, 744, 346, 96 } } };

inline const Rect clipLed { 890, 433, 39, 40 };
inline const Rect levelGlow { 140, 102, 1640, 927 };
inline const Rect presetBar { 796, 179, 328, 29 };
inline const Rect spectrum { 735, 470, 450, 48 };

// The three value labels of a module share one line above its knobs, just under its band slider.
inline float moduleLabelY (int module)
{
    const auto& track = slider[(size_t) module];
    const auto& mixKnob = moduleKnob[(size_t) module][1];
    return juce::jmax (track.getBottom() + 1.0f, mixKnob.getY() - 20.0f);
}

inline Rect moduleKnobLabel (int module, int role)
{
    const auto& knob = moduleKnob[(size_t) module][(size_t) role];
    return { knob.getX(), moduleLabelY (module), knob.getWidth(), 16.0f };
}

// Places inside a module screen: the type selector and the two band-edge labels.
inline Rect typeBox (const Rect& s)
{
    return { s.getX() + 0.36f * s.getWidth(), s.getY() + 0.07f * s.getHeight(),
             0.58f * s.getWidth(), 0.21f * s.getHeight() };
}

inline Rect lowBandLabel (const Rect& s)  { return { s.getX() + 12.0f, s.getBottom() - 20.0f, 120.0f, 17.0f }; }
inline Rect highBandLabel (const Rect& s) { return { s.getRight() - 132.0f, s.getBottom() - 20.0f, 120.0f, 17.0f }; }

// Skin file numbers: panels are numbered 1..6 row by row (top: Tube, Soft Clip; middle: Tape,
// Hard Clip; bottom: Transformer, Foldback). Knob files are 3p-2, 3p-1, 3p; the slider file is p.
constexpr std::array<int, moduleCount> panelNumber { 1, 3, 5, 2, 4, 6 };

inline juce::String moduleKnobFileName (int module, int role)
{
    return "Knob_" + juce::String (3 * panelNumber[(size_t) module] - 2 + role);
}

inline juce::String sliderFileName (int module)
{
    return "Slider_" + juce::String (panelNumber[(size_t) module]);
}

inline const std::array<const char*, 4> centerKnobFileName { "Knob_LowCut", "Knob_Tone", "Knob_HighCut", "Knob_Oversample" };
} // namespace scorvane::layout
