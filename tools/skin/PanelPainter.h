#pragma once

#include "Engraving.h"

namespace scorvane::skin
{
// The window background at the design size: the aluminium panel with the six module plates,
// the recesses the editor's screens, spectrum and preset bar sit in, the band slider tracks and
// the engraved names of the controls. Nothing here is text the editor draws itself.
juce::Image paintBase (const Engraving& engraving);

// The plate around a module's screen, slider and knobs, in design units.
juce::Rectangle<float> modulePlate (int module);
} // namespace scorvane::skin
