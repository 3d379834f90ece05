#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace scorvane::controls
{
constexpr int numKnobs = 22;
constexpr int numModuleKnobs = 18;

// One knob of the window: the parameter it moves and where its art and value label sit on the
// design canvas. `module` is -1 for the four knobs of the centre column, whose roles are
// 0 low cut, 1 tone, 2 high cut, 3 oversample; module knobs have roles 0 drive, 1 mix, 2 out.
struct KnobSpec
{
    juce::String paramID;
    int module = -1;
    int role = 0;
    juce::Rectangle<float> knobBounds;
    juce::Rectangle<float> labelBounds;
};

// The 22 knobs in window order: the three knobs of module 0, of module 1, ... of module 5, then
// low cut, tone, high cut and oversample.
std::array<KnobSpec, numKnobs> makeKnobSpecs();

// Where a knob's filmstrip frame is kept: module × 3 + role for module knobs, 18 + role for the
// centre column. This is also the index of its filmstrip in the skin.
int frameSlotOf (const KnobSpec& spec);
} // namespace scorvane::controls
