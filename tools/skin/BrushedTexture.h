#pragma once

#include <juce_graphics/juce_graphics.h>

namespace scorvane::skin
{
// Adds the fine horizontal grain of brushed aluminium to every pixel of an opaque image. The
// grain comes from a hash of the pixel position, so it is the same on every run.
void addBrushedGrain (juce::Image& image, float strength);
} // namespace scorvane::skin
