/*
 * Builds the table of parameters a host should see in the plug-in, and looks entries up by id.
 * makeExpectedParameters writes six parameters for each of six modules under the prefixes "m1" to
 * "m6", then the global filters, tone, focus and oversampling, and last the preset index.
 * expectedParameters builds that table once and keeps it in a function-local static.
 * expectedParameter searches it by id.
 */
#include "ExpectedParameters.h"

namespace
{
// Texts of float parameters as a host lists them beside the unit: one decimal on the 0.1-step
// ranges, whole hertz on the frequency ranges.
const juce::String steppedZeroText { "0.0" };
const juce::String lowestHertzText { "20" };
const juce::String highestHertzText { "20000" };

ExpectedParameter floatParameter (juce::String id, juce::String name, float normalisedDefault, float defaultInUnits,
                                  juce::String defaultText)
{
    // An empty choice list marks a float parameter. The last field is true here; only the preset
    // index entry below sets it to false.
    return { std::move (id), std::move (name), normalisedDefault, defaultInUnits, std::move (defaultText), {}, true };
}

ExpectedParameter choiceParameter (juce::String id, juce::String name, juce::StringArray choices, int defaultIndex)
{
    // Indices are spread evenly over 0..1. For Oversample, index 1 of three choices gives 1 / 2 =
    // 0.5. A list with a single choice would divide by zero.
    const auto normalisedDefault = (float) defaultIndex / (float) (choices.size() - 1);
    auto defaultText = choices[defaultIndex];
    return { std::move (id), std::move (name), normalisedDefault, (float) defaultIndex, std::move (defaultText),
             std::move (choices), true };
}

std::vector<ExpectedParameter> makeExpectedParameters()
{
    struct Module
    {
        const char* name;
        juce::StringArray types;
    };

    const Module modules[] {
        { "Tube", { "Warm Tube", "Analog Tube I", "Analog Tube II", "Analog Tube III" } },
        { "Tape", { "Magnetic Tape", "Studio Tape" } },
        { "Transformer", { "Console I", "Console II", "Console III", "Console IV", "UK 73", "UK 4K" } },
        { "Soft Clip", { "Cubic", "Sine", "Tanh" } },
        { "Hard Clip", { "Diode I", "Diode II", "Diode III" } },
        { "Foldback", { "Triangle", "Sine", "West Coast" } },
    };

    std::vector<ExpectedParameter> result;
    int number = 1;

    for (const auto& module : modules)
    {
        // The prefix counts modules from 1 in table order, so Tube gets "m1", Tape "m2" and
        // Foldback "m6".
        const auto prefix = "m" + juce::String (number++);
        const juce::String name { module.name };

        result.push_back (floatParameter (prefix + "drive", name + " In", 0.0f, 0.0f, steppedZeroText));
        result.push_back (floatParameter (prefix + "mix", name + " Mix", 0.0f, 0.0f, steppedZeroText));
        // Out's default of 0.0 in units lies at normalised 0.5, the middle of its range.
        result.push_back (floatParameter (prefix + "out", name + " Out", 0.5f, 0.0f, steppedZeroText));
        result.push_back (floatParameter (prefix + "lo", name + " Band Low", 0.0f, 20.0f, lowestHertzText));
        result.push_back (floatParameter (prefix + "hi", name + " Band High", 1.0f, 20000.0f, highestHertzText));
        result.push_back (choiceParameter (prefix + "var", name + " Type", module.types, 0));
    }

    result.push_back (floatParameter ("lowCut", "Low Cut", 0.0f, 20.0f, lowestHertzText));
    result.push_back (floatParameter ("highCut", "High Cut", 1.0f, 20000.0f, highestHertzText));
    result.push_back (floatParameter ("tone", "Tone", 0.5f, 0.0f, steppedZeroText));
    result.push_back (floatParameter ("focus", "Focus", 0.0f, 0.0f, steppedZeroText));
    result.push_back (choiceParameter ("oversample", "Oversample", { "Off", "2x", "4x" }, 1));

    // -1..512 with default -1 (no factory preset); the host never automates it.
    result.push_back ({ "currentPresetIndex", "Preset Index", 0.0f, -1.0f, "-1", {}, false });

    return result;
}
} // namespace

const std::vector<ExpectedParameter>& expectedParameters()
{
    // Built on the first call; later calls return the same vector.
    static const auto parameters = makeExpectedParameters();
    return parameters;
}

const ExpectedParameter& expectedParameter (const juce::String& id)
{
    for (const auto& parameter : expectedParameters())
        if (parameter.id == id)
            return parameter;

    // For an unknown id this asserts in debug builds, then returns the first entry so the caller
    // still gets a reference.
    jassertfalse;
    return expectedParameters().front();
}
