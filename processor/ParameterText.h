#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// How the parameters' values are read from typed text and written for a host's lists, for the
// window's value labels and the hosts' own text entry alike.
namespace ScorvaneParams
{
// The number a typed text starts with, after leading blanks: an optional sign, then digits with a
// point or a comma as the decimal separator and an optional exponent, or an infinity. Nothing when
// the text starts with no number ("abc", "nan", "-", an empty or blank entry).
std::optional<double> leadingNumber (const juce::String& text);

// A frequency typed in hertz or kilohertz: a "k" anywhere means kilohertz, so "1,5k", "1.5 kHz"
// and "1500" all give 1500. Nothing when the text starts with no number.
std::optional<double> frequencyFromText (const juce::String& text);

// A frequency as a host lists it beside the unit "Hz": whole hertz ("632", "20000").
juce::String frequencyHostText (float hertz);
} // namespace ScorvaneParams
