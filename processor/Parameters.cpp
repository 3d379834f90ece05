/*
 * Defines the persistent identifiers, names and ranges of the parameters and the texts they are
 * shown and typed with. createParameterLayout builds six parameters for each module, keyed by the
 * module's 1-based number, then the six global ones, naming modules from moduleNames by index;
 * windowName maps an identifier back to the caption the window shows for it. The identifier
 * helpers serve both, and the routing that feeds the engine, so changing a suffix or the numbering
 * changes every saved key.
 */
#include "processor/Parameters.h"

#include "engine/curves/CurveFamilies.h"
#include "processor/ParameterText.h"

namespace ScorvaneParams
{
// Indexed by module number in both the layout and windowName, so it needs at least numModules
// entries; its names become part of each module parameter's host name.
const juce::StringArray moduleNames { "Tube", "Tape", "Transformer", "Soft Clip", "Hard Clip", "Foldback" };

const juce::String lowCutID { "lowCut" }, lowCutName { "Low Cut" };
const juce::String highCutID { "highCut" }, highCutName { "High Cut" };
const juce::String toneID { "tone" }, toneName { "Tone" };
const juce::String focusID { "focus" }, focusName { "Focus" };
const juce::String oversampleID { "oversample" }, oversampleName { "Oversample" };
const juce::StringArray oversampleChoices { "Off", "2x", "4x" };
const juce::String presetIndexID { "currentPresetIndex" };

namespace
{
    juce::String moduleParameterID (int moduleIndex, const char* suffix)
    {
        // Module index 0 with suffix "drive" gives "m1drive"; the number is 1-based.
        return "m" + juce::String (moduleIndex + 1) + suffix;
    }

    // Equal frequency ratios take equal travel; the value is never rounded to a step.
    juce::NormalisableRange<float> freqRange (float start, float end)
    {
        // From normalised to hertz: halfway over 20 to 20000 gives 20 × sqrt(1000) ≈ 632 Hz; the
        // third function only clamps to the range.
        return { start, end,
                 [] (float s, float e, float normalised) { return s * std::pow (e / s, normalised); },
                 [] (float s, float e, float hertz)
                 {
                     // The inverse of the mapping above: 632 Hz over the same range gives
                     // log(31.6) / log(1000) ≈ 0.5.
                     const auto ratio = e / s;
                     return std::log (hertz / s) / std::log (ratio);
                 },
                 [] (float s, float e, float hertz) { return hertz < s ? s : juce::jmin (hertz, e); } };
    }

    juce::NormalisableRange<float> steppedRange (float start, float end)
    {
        // Linear (skew 1) with a 0.1 interval, so snapped values land on tenths: a drive of 3.14
        // dB becomes 3.1.
        return { start, end, 0.1f, 1.0f };
    }

    juce::String shortenedTo (const juce::String& text, int maximumLength)
    {
        // A maximum of zero or below keeps the whole text.
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    }

    // The framework's texts for a host, with two mends: a frequency is listed in whole hertz
    // rather than with seven decimals, and a host's typed entry takes a decimal comma (and, for a
    // frequency, kilohertz) as the window's value labels do. An entry with no number gives the
    // range's start, as the framework's reading does.
    juce::AudioParameterFloatAttributes textAttributes (const juce::String& label)
    {
        auto attributes = juce::AudioParameterFloatAttributes().withLabel (label);
        // The label alone chooses the frequency texts, so every parameter labelled Hz, and only
        // those, reads kilohertz and lists whole hertz.
        if (label == "Hz")
            return attributes
                .withStringFromValueFunction ([] (float hertz, int maximumLength)
                                              { return shortenedTo (frequencyHostText (hertz), maximumLength); })
                .withValueFromStringFunction ([] (const juce::String& text)
                                              { return (float) frequencyFromText (text).value_or (0.0); });

        // Every other float keeps the framework's value-to-text and only gains the decimal-comma
        // reading.
        return attributes.withValueFromStringFunction ([] (const juce::String& text)
                                                       { return (float) leadingNumber (text).value_or (0.0); });
    }

    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name,
                                                          juce::NormalisableRange<float> range, float defaultValue,
                                                          const juce::String& label)
    {
        // Every float shares the same version hint, as do the choice and int parameters built
        // below.
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, parameterVersionHint }, name, range,
                                                            defaultValue, textAttributes (label));
    }

    juce::StringArray typeNamesOf (int family)
    {
        juce::StringArray names;
        // The family is the module index, and variants run from 0 to highestVariant inclusive, so
        // a choice index equals the variant number.
        for (int variant = 0; variant <= scorvane::algorithms::highestVariant (family); ++variant)
            names.add (scorvane::algorithms::typeName (family, variant));
        return names;
    }
} // namespace

juce::String driveID (int moduleIndex) { return moduleParameterID (moduleIndex, "drive"); }
juce::String mixID (int moduleIndex) { return moduleParameterID (moduleIndex, "mix"); }
juce::String outID (int moduleIndex) { return moduleParameterID (moduleIndex, "out"); }
juce::String loID (int moduleIndex) { return moduleParameterID (moduleIndex, "lo"); }
juce::String hiID (int moduleIndex) { return moduleParameterID (moduleIndex, "hi"); }
juce::String variantID (int moduleIndex) { return moduleParameterID (moduleIndex, "var"); }

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    // Parameters are added in this order: per module drive, mix, out, band low, band high, type,
    // then the globals.
    for (int i = 0; i < numModules; ++i)
    {
        const auto& module = moduleNames[i];
        parameters.push_back (makeFloat (driveID (i), module + " In", steppedRange (0.0f, 24.0f), 0.0f, "dB"));
        parameters.push_back (makeFloat (mixID (i), module + " Mix", steppedRange (0.0f, 100.0f), 0.0f, "%"));
        parameters.push_back (makeFloat (outID (i), module + " Out", steppedRange (-24.0f, 24.0f), 0.0f, "dB"));
        // The band edges default to the ends of their range, so a new module's band spans the
        // whole range.
        parameters.push_back (makeFloat (loID (i), module + " Band Low", freqRange (20.0f, 20000.0f), 20.0f, "Hz"));
        parameters.push_back (makeFloat (hiID (i), module + " Band High", freqRange (20.0f, 20000.0f), 20000.0f, "Hz"));
        parameters.push_back (std::make_unique<juce::AudioParameterChoice> (
            juce::ParameterID { variantID (i), parameterVersionHint }, module + " Type", typeNamesOf (i), 0));
    }

    parameters.push_back (makeFloat (lowCutID, lowCutName, freqRange (20.0f, 2000.0f), 20.0f, "Hz"));
    parameters.push_back (makeFloat (highCutID, highCutName, freqRange (1000.0f, 20000.0f), 20000.0f, "Hz"));
    parameters.push_back (makeFloat (toneID, toneName, steppedRange (-100.0f, 100.0f), 0.0f, "%"));
    parameters.push_back (makeFloat (focusID, focusName, steppedRange (0.0f, 100.0f), 0.0f, "%"));
    // Default choice index 1, which is "2x" in oversampleChoices.
    parameters.push_back (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { oversampleID, parameterVersionHint }, oversampleName, oversampleChoices, 1));
    // The factory preset the state came from; -1, the default, when none made it (a new
    // instance, a reset, a user preset file), so that the preset bar names no preset that is not
    // playing. A saved state carries the value, so a session reopened keeps its own.
    parameters.push_back (std::make_unique<juce::AudioParameterInt> (
        juce::ParameterID { presetIndexID, parameterVersionHint }, "Preset Index", -1, 512, -1,
        juce::AudioParameterIntAttributes().withAutomatable (false)));

    return { parameters.begin(), parameters.end() };
}

juce::String windowName (const juce::String& parameterID)
{
    // The captions engraved under the knobs.
    static const char* const moduleKnobCaptions[] { "DRIVE", "MIX", "OUT" };
    // Rebuilds each module's identifiers and compares them in turn until one matches; for "m2mix"
    // this stops at module index 1 and gives "Tape MIX".
    for (int i = 0; i < numModules; ++i)
    {
        const auto& module = moduleNames[i];
        const juce::String knobIDs[] { driveID (i), mixID (i), outID (i) };
        for (int role = 0; role < 3; ++role)
            if (parameterID == knobIDs[role])
                return module + " " + moduleKnobCaptions[role];

        if (parameterID == loID (i))
            return module + " Band Low";
        if (parameterID == hiID (i))
            return module + " Band High";
        if (parameterID == variantID (i))
            return module + " Type";
    }

    // Centre knobs use their engraved captions, while focus, which has no control, and the preset
    // index fall back to their own names.
    if (parameterID == lowCutID)
        return "LOW CUT";
    if (parameterID == toneID)
        return "TONE";
    if (parameterID == highCutID)
        return "HIGH CUT";
    if (parameterID == oversampleID)
        return "OVERSAMPLE";
    if (parameterID == focusID)
        return focusName;
    if (parameterID == presetIndexID)
        return "Preset Index";
    return {};
}
} // namespace ScorvaneParams
