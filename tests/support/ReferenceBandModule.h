#pragma once

#include "engine/TapeFaceType1Eq.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// The band module written the plain way: one sample frame at a time, the framework's
// Linkwitz-Riley crossovers, a table integrated by the module itself. The product's block-wise
// passes must give the same output to the last bit; this is what the tests hold them against.
class ReferenceBandModule
{
public:
    void setFamily (int newFamily);
    void setBand (float lowHz, float highHz);
    void updateSplitters();
    void buildAD1Lut();
    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (juce::dsp::AudioBlock<float>& block);

    // The antiderivative of the selected curve, table inside [-12, 12], straight lines outside.
    float antiderivative (float v) const;

    int family = 0;
    int variant = 0;

    juce::dsp::LinkwitzRileyFilter<float> lowSplitter;
    juce::dsp::LinkwitzRileyFilter<float> highSplitter;
    std::array<scorvane::TapeFaceType1Eq, 2> tapeEq;

    juce::SmoothedValue<float> driveGain { 1.0f };
    juce::SmoothedValue<float> mixAmount { 0.0f };
    juce::SmoothedValue<float> outGain { 1.0f };

    double sampleRate = 44100.0;
    float bandLowHz = 20.0f;
    float bandHighHz = 20000.0f;
    bool bandPending = false;
    bool isPrepared = false;

    std::array<float, 8193> ad1Lut {};
    float curveAtMinus12 = 0.0f;
    float curveAtPlus12 = 0.0f;
    float previousInput[2] {};
};
