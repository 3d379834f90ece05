#pragma once

#include "engine/TapeFaceType1Eq.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// The band module as a model: one sample frame at a time, the framework's Linkwitz-Riley
// crossovers, and the shaping in double precision as what it stands for: the exact mean of the
// curve over each step between two driven samples (the curve held at its end values beyond
// +-12), from integrals of the curve itself. Besides each output sample it gives the allowance
// the product's output may differ by: the gap between the curve and the straight lines the
// product's table draws between its points, over the stretch the step covers, and the rounding
// of single-precision arithmetic at the sizes involved.
class ReferenceBandModule
{
public:
    void setFamily (int newFamily);
    void setBand (float lowHz, float highHz);
    void updateSplitters();
    void buildAD1Lut();
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Writes the model's output, rounded to single precision, and fills allowance[c][n].
    void process (juce::dsp::AudioBlock<float>& block);

    // The curve's exact mean between two driven values, and the allowance for the product's
    // shaped value there.
    double shaped (double previous, double current) const;
    double shapingAllowance (double previous, double current) const;

    // The curve's integral from 0 to v (beyond +-12 continued with the end values).
    double integralFrom0 (double v) const;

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
    float previousInput[2] {};

    std::array<std::vector<double>, 2> allowance;

private:
    static constexpr double tableStep = 0.0029296875;
    static constexpr int intervals = 8192;
    static constexpr int finePerInterval = 8;

    double curveAt (double x) const;
    double integralBetween (double a, double b) const;

    float (*curve) (float) = nullptr;

    // The curve's integral from 0 at every eighth of a table interval, and per table interval the
    // largest gap between the curve and its straight line, and the bend of the lines at its points.
    std::vector<double> fineIntegral;
    std::vector<double> intervalGap;
    std::vector<double> bendAtPoint;
};
