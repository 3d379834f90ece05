/*
 * Checks the parameter layout that a ParameterHost builds: identifiers made from a module index,
 * creation order, names, version hints, automation flags, choice lists, defaults, range mapping
 * and snapping, the texts hosts list, and how those texts read back. LayoutFixture creates one
 * host per test and copies its parameters, in the host's order, into a vector of ranged
 * parameters, so tests can index them by position. byID looks a parameter up by identifier through
 * the value tree. The free ScorvaneParams helpers are tested directly, without a host.
 */
#include "processor/Parameters.h"
#include "support/ParameterHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Owns the parameters of one layout, in creation order.
struct LayoutFixture : ::testing::Test
{
    // The cast treats every parameter in the layout as a ranged one, and tests dereference the
    // entries without checking for null.
    LayoutFixture()
    {
        holder = std::make_unique<scorvane::testing::ParameterHost>();
        for (auto* parameter : holder->getParameters())
            parameters.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter));
    }

    juce::RangedAudioParameter& byID (const juce::String& id) { return *holder->apvts.getParameter (id); }

    std::unique_ptr<scorvane::testing::ParameterHost> holder;
    std::vector<juce::RangedAudioParameter*> parameters;
};
} // namespace

TEST (ParameterIdentifiers, ModuleIdentifiersAreBuiltFromTheIndex)
{
    EXPECT_EQ (ScorvaneParams::driveID (0), "m1drive");
    EXPECT_EQ (ScorvaneParams::variantID (5), "m6var");
    EXPECT_EQ (ScorvaneParams::loID (2), "m3lo");
    // The index is not range-checked; the number is the index plus one. So 6 gives m7drive, past
    // the six modules, and -2 gives m-1drive.
    EXPECT_EQ (ScorvaneParams::driveID (6), "m7drive");
    EXPECT_EQ (ScorvaneParams::driveID (-2), "m-1drive");
}

TEST_F (LayoutFixture, CreationOrderNamesAndVersionHints)
{
    // 42 parameters: six modules of six parameters fill positions 0 to 35, then six globals fill
    // 36 to 41.
    ASSERT_EQ (parameters.size(), 42u);

    const juce::StringArray suffixes { "drive", "mix", "out", "lo", "hi", "var" };
    const juce::StringArray nameSuffixes { " In", " Mix", " Out", " Band Low", " Band High", " Type" };
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k)
        {
            // Parameter k of module i sits at i*6+k. For example, module 3's lo (i=2, k=3) is at
            // position 15 and is named m3lo.
            const auto* parameter = parameters[(size_t) (i * 6 + k)];
            EXPECT_EQ (parameter->getParameterID(), "m" + juce::String (i + 1) + suffixes[k]);
            EXPECT_EQ (parameter->getName (100), ScorvaneParams::moduleNames[i] + nameSuffixes[k]);
        }

    const juce::StringArray globals { "lowCut", "highCut", "tone", "focus", "oversample", "currentPresetIndex" };
    const juce::StringArray globalNames { "Low Cut", "High Cut", "Tone", "Focus", "Oversample", "Preset Index" };
    for (int k = 0; k < globals.size(); ++k)
    {
        EXPECT_EQ (parameters[(size_t) (36 + k)]->getParameterID(), globals[k]);
        EXPECT_EQ (parameters[(size_t) (36 + k)]->getName (100), globalNames[k]);
    }

    EXPECT_EQ (parameters[0]->getName (100), "Tube In");
    EXPECT_EQ (parameters[35]->getName (100), "Foldback Type");

    for (auto* parameter : parameters)
    {
        // Every parameter carries version hint 1. Only currentPresetIndex is hidden from
        // automation, and none is a meta parameter.
        EXPECT_EQ (parameter->getVersionHint(), 1) << parameter->getParameterID();
        EXPECT_EQ (parameter->isAutomatable(), parameter->getParameterID() != "currentPresetIndex")
            << parameter->getParameterID();
        EXPECT_FALSE (parameter->isMetaParameter());
    }
}

TEST_F (LayoutFixture, WhatThePlugInTellsTheUserNamesEachParameterAsTheWindowCaptionsIt)
{
    // The captions engraved under the knobs; band edges and type selectors have none and go by
    // their module; a parameter without a control by its own name.
    const std::pair<const char*, const char*> cases[] = {
        { "m1drive", "Tube DRIVE" }, { "m2mix", "Tape MIX" }, { "m3out", "Transformer OUT" },
        { "m4drive", "Soft Clip DRIVE" }, { "m5mix", "Hard Clip MIX" }, { "m6out", "Foldback OUT" },
        { "m3lo", "Transformer Band Low" }, { "m6hi", "Foldback Band High" }, { "m4var", "Soft Clip Type" },
        { "lowCut", "LOW CUT" }, { "tone", "TONE" }, { "highCut", "HIGH CUT" }, { "oversample", "OVERSAMPLE" },
        { "focus", "Focus" }, { "currentPresetIndex", "Preset Index" }, { "m7drive", "" },
    };

    // Knob captions follow the module name in upper case. Band edges and type selectors use their
    // parameter name. Focus and the preset index use their own names, and an unknown id such as
    // m7drive gives an empty caption.
    for (const auto& [id, name] : cases)
        EXPECT_EQ (ScorvaneParams::windowName (id), name) << id;

    // Every parameter must have a non-empty caption, so a parameter added without a windowName
    // entry fails here.
    for (const auto* parameter : parameters)
        EXPECT_TRUE (ScorvaneParams::windowName (parameter->getParameterID()).isNotEmpty()) << parameter->getParameterID();
}

TEST_F (LayoutFixture, ChoicesAndDefaults)
{
    const std::pair<const char*, juce::StringArray> expectedChoices[] = {
        { "m1var", { "Warm Tube", "Analog Tube I", "Analog Tube II", "Analog Tube III" } },
        { "m2var", { "Magnetic Tape", "Studio Tape" } },
        { "m3var", { "Console I", "Console II", "Console III", "Console IV", "UK 73", "UK 4K" } },
        { "m4var", { "Cubic", "Sine", "Tanh" } },
        { "m5var", { "Diode I", "Diode II", "Diode III" } },
        { "m6var", { "Triangle", "Sine", "West Coast" } },
        { "oversample", { "Off", "2x", "4x" } },
    };

    for (const auto& [id, choices] : expectedChoices)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&byID (id));
        // A null cast means the parameter is not a choice parameter, and the ASSERT ends the test
        // before the dereference.
        ASSERT_NE (choice, nullptr) << id;
        // Joining with | compares the whole list, order included, in one check.
        EXPECT_EQ (choice->choices.joinIntoString ("|"), choices.joinIntoString ("|")) << id;
        EXPECT_EQ (choice->getLabel(), "") << id;
    }

    EXPECT_EQ (byID ("m1var").getCurrentValueAsText(), juce::String ("Warm Tube"));
    // The oversample default is 2x, the middle of Off, 2x and 4x.
    EXPECT_EQ (byID ("oversample").getCurrentValueAsText(), juce::String ("2x"));

    auto* presetIndex = dynamic_cast<juce::AudioParameterInt*> (&byID ("currentPresetIndex"));
    ASSERT_NE (presetIndex, nullptr);
    // The preset index spans -1 to 512 and starts at -1, the value that marks no factory preset.
    EXPECT_EQ (presetIndex->getRange(), juce::Range<int> (-1, 512));
    EXPECT_EQ (presetIndex->get(), -1) << "a new instance is no factory preset";

    // Tone's default of 0.5 is 0 % on its -100 to 100 range. lo at 0 and hi at 1 put the band
    // edges at 20 Hz and 20 kHz, the full band.
    const std::pair<const char*, float> normalisedDefaults[] = {
        { "m1drive", 0.0f }, { "m1mix", 0.0f }, { "m1out", 0.5f }, { "m1lo", 0.0f }, { "m1hi", 1.0f },
        { "lowCut", 0.0f }, { "highCut", 1.0f }, { "tone", 0.5f }, { "focus", 0.0f },
    };
    for (const auto& [id, expected] : normalisedDefaults)
        EXPECT_NEAR (byID (id).getDefaultValue(), expected, 1e-6f) << id;

    EXPECT_EQ (byID ("m1drive").getLabel(), "dB");
    EXPECT_EQ (byID ("m1mix").getLabel(), "%");
    EXPECT_EQ (byID ("lowCut").getLabel(), "Hz");
    // The value text carries no unit; the unit is kept apart and returned by getLabel.
    EXPECT_EQ (byID ("m1drive").getCurrentValueAsText(), "0.0");
}

TEST_F (LayoutFixture, FrequencyRangesAreLogarithmicAndUnstepped)
{
    struct Case { const char* id; float normalised; float hertz; float tolerance; };
    // The mapping is logarithmic: value = low * (high/low)^normalised. On 20 Hz to 20 kHz, 0.5
    // gives 20 * 1000^0.5 = 632.46 Hz and 0.25 gives 20 * 1000^0.25 = 112.47 Hz. lowCut's 200 Hz
    // midpoint fits a 20 to 2000 Hz range, and highCut's 4472.1 Hz = sqrt(1000 * 20000) fits a
    // 1000 to 20000 Hz range.
    const Case cases[] = {
        { "m1lo", 0.0f, 20.0f, 1e-3f },   { "m1lo", 1.0f, 20000.0f, 0.05f },
        { "m1lo", 0.5f, 632.46f, 0.01f }, { "m1lo", 0.25f, 112.47f, 0.01f },
        { "lowCut", 0.5f, 200.0f, 0.01f }, { "highCut", 0.5f, 4472.1f, 0.1f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (byID (c.id).convertFrom0to1 (c.normalised), c.hertz, c.tolerance) << c.id << " " << c.normalised;

    // log10(1000/20) / log10(1000) = 1.69897 / 3 = 0.5663. For m1hi, log10(2000/20) / 3 = 2/3.
    EXPECT_NEAR (byID ("m1lo").convertTo0to1 (1000.0f), 0.5663f, 1e-4f);
    EXPECT_NEAR (byID ("m1hi").convertTo0to1 (2000.0f), 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR (byID ("highCut").convertTo0to1 (1000.0f), 0.0f, 1e-6f);

    const auto& band = byID ("m2lo").getNormalisableRange();
    // Snapping clamps to 20 Hz to 20 kHz but, with no step, leaves 1234.5 Hz as it is.
    EXPECT_EQ (band.snapToLegalValue (10.0f), 20.0f);
    EXPECT_EQ (band.snapToLegalValue (25000.0f), 20000.0f);
    EXPECT_EQ (band.snapToLegalValue (1234.5f), 1234.5f);
}

TEST_F (LayoutFixture, LinearRangesSnapToTenths)
{
    // The step is 0.1, so 12.34 snaps to 12.3. out clamps -30 to its floor of -24, and tone's 50 %
    // is 0.75 on its linear -100 to 100 range.
    EXPECT_NEAR (byID ("m1drive").getNormalisableRange().snapToLegalValue (12.34f), 12.3f, 1e-5f);
    EXPECT_EQ (byID ("m1out").getNormalisableRange().snapToLegalValue (-30.0f), -24.0f);
    EXPECT_NEAR (byID ("tone").convertTo0to1 (50.0f), 0.75f, 1e-6f);
}

TEST_F (LayoutFixture, HostsListValuesAtThePrecisionTheyAreRead)
{
    // What a host shows in its lists and automation lanes beside the unit.
    struct Case { const char* id; float value; const char* text; };
    // Frequencies are listed as whole hertz (1234.5 rounds to 1235), levels and percentages with
    // one decimal, choices by their text, and the preset index as an integer.
    const Case cases[] = {
        { "m1lo", 20.0f, "20" },        { "m2hi", 20000.0f, "20000" },  { "m3lo", 632.46f, "632" },
        { "lowCut", 1234.5f, "1235" },  { "highCut", 4472.1f, "4472" }, { "m1drive", 12.3f, "12.3" },
        { "m4out", -6.5f, "-6.5" },     { "tone", 0.0f, "0.0" },        { "m5mix", 100.0f, "100.0" },
        { "oversample", 2.0f, "4x" },   { "m3var", 5.0f, "UK 4K" },     { "currentPresetIndex", 7.0f, "7" },
    };
    for (const auto& c : cases)
    {
        auto& parameter = byID (c.id);
        EXPECT_EQ (parameter.getText (parameter.convertTo0to1 (c.value), 128), c.text) << c.id << " = " << c.value;
    }
}

TEST_F (LayoutFixture, EveryValueTextReadsBackAsTheValueItShows)
{
    // A host's text entry of the text it lists gives the value listed, to the text's precision:
    // whole hertz for frequencies, the 0.1 step for levels and percentages, exactly for choices.
    for (auto* parameter : parameters)
    {
        const auto unit = parameter->getLabel();
        // The allowed error follows the shown precision: half a hertz for Hz, half of the 0.1 step
        // for other units, and zero for parameters without a unit label, such as the choices.
        const auto precision = unit == "Hz" ? 0.5f : (unit.isEmpty() ? 0.0f : 0.05f);
        // Both ends are included, and points such as 0.013 and 0.61803 fall between legal values,
        // so their text must round and still read back.
        for (const auto normalised : { 0.0f, 0.013f, 0.25f, 0.5f, 0.61803f, 0.99f, 1.0f })
        {
            const auto text = parameter->getText (normalised, 128);
            const auto readBack = parameter->getValueForText (text);
            const auto shown = parameter->convertFrom0to1 (normalised);
            // The round trip must be stable: the value read back formats to exactly the same text.
            EXPECT_EQ (parameter->getText (readBack, 128), text) << parameter->getParameterID() << " at " << normalised;
            // The small relative term absorbs float error at large values, for example 0.02 at
            // 20000 Hz on top of the 0.5.
            EXPECT_NEAR (parameter->convertFrom0to1 (readBack), shown, precision + std::abs (shown) * 1.0e-6f)
                << parameter->getParameterID() << " '" << text << "'";
        }
    }
}

TEST_F (LayoutFixture, HostEntriesTakeADecimalCommaAndKilohertz)
{
    struct Case { const char* id; const char* typed; float value; };
    // The parameters' own getValueForText accepts a decimal comma and k or K for kilohertz, as the
    // label does. abc on mix gives 0 %, whereas the label refuses text without a number.
    const Case cases[] = {
        { "m1drive", "2,5", 2.5f },       { "m2out", "-3,5 dB", -3.5f },   { "tone", " -12,3 % ", -12.3f },
        { "m1lo", "1,5k", 1500.0f },      { "m1hi", "2.5 kHz", 2500.0f },  { "lowCut", "850", 850.0f },
        { "highCut", "12,25K", 12250.0f }, { "m6lo", "3e3", 3000.0f },     { "m1mix", "abc", 0.0f },
    };
    for (const auto& c : cases)
    {
        auto& parameter = byID (c.id);
        // The normalised result is converted back to units, so each expectation reads in dB, % or
        // Hz.
        EXPECT_NEAR (parameter.convertFrom0to1 (parameter.getValueForText (c.typed)), c.value, std::abs (c.value) * 1.0e-5f + 1.0e-4f)
            << c.id << " <- '" << c.typed << "'";
    }
}
