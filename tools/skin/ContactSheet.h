#pragma once

#include "Skin.h"

namespace scorvane::skin
{
// The skin put together the way the editor paints it, with the knobs and sliders at assorted
// frames: at the full design size, and below it at the opening and the smallest window size.
juce::Image paintContactSheet (const Skin& skin);
} // namespace scorvane::skin
