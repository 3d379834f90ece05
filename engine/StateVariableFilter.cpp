#include "engine/StateVariableFilter.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace scorvane
{
SvfTuning SvfTuning::forCutoff (float cutoffHz, double sampleRate) noexcept
{
    // The framework's default resonance and its update(), type for type.
    const auto resonance = static_cast<float> (1.0 / juce::MathConstants<double>::sqrt2);
    SvfTuning t;
    t.g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate));
    t.R2 = static_cast<float> (1.0 / resonance);
    t.h = static_cast<float> (1.0 / (1.0 + t.R2 * t.g + t.g * t.g));
    return t;
}
} // namespace scorvane
