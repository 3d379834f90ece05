#pragma once

#include "processor/SpectrumAnalyzer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace scorvane::ui
{
// Draws the analyzer's levels as a filled curve over a logarithmic axis from 20 Hz to
// min(sampleRate / 2, 20 kHz), 0 dB at the top and -100 dB at the bottom. Drawn only while some
// plotted level rises above the noise floor of the display (-94 dB). The compact form (the one
// the editor uses) draws nothing but the curve, over the skin behind it.
class MagnitudeDisplay : public juce::Component
{
public:
    MagnitudeDisplay (SpectrumAnalyzer& analyzerToShow, double sampleRateOfTheAnalyzer);
    ~MagnitudeDisplay() override;

    void paint (juce::Graphics& g) override;

    SpectrumAnalyzer* analyzer;
    double sampleRate; // of the audio the levels come from; the editor follows the host's changes
    juce::Colour lineColour { 0xff35d07f };
    bool compact = false;
};
} // namespace scorvane::ui
