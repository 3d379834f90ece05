// Every factory preset, rendered at Off, 2x and 4x, must sound as it did when the references
// were made (tools/reference): a faster arrangement of the same arithmetic gives the same bits,
// and a changed order of operations (a compiler that contracts multiply-adds, another processor)
// may move no kept sample by more than -74 dBFS. Such a build moves the filters' states by a few
// ulps, which most renders keep near -113 dBFS; a driven step that then lands on the other side
// of the shaping's threshold next to a bend of a curve moves its sample most (-80 dBFS with
// -march=haswell). A failure names the preset and the factor; regenerate the references only for
// a change of sound that is meant.

#include "support/PresetReferenceRender.h"
#include "support/ScopedTemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
namespace refs = scorvane::testing::references;

constexpr double largestDifferenceDb = -74.0;

const std::vector<refs::Render>& storedReferences()
{
    static const auto stored = refs::readReferences (juce::File (SCORVANE_TEST_DATA_DIR).getChildFile ("preset-references.bin"));
    static const std::vector<refs::Render> none;
    return stored.has_value() ? *stored : none;
}

double peakDifferenceDb (const refs::Render& a, const refs::Render& b)
{
    double peak = 0.0;
    for (size_t channel = 0; channel < a.kept.size(); ++channel)
        for (size_t k = 0; k < a.kept[channel].size(); ++k)
            peak = std::max (peak, std::abs ((double) a.kept[channel][k] - (double) b.kept[channel][k]));

    return peak > 0.0 ? 20.0 * std::log10 (peak) : -std::numeric_limits<double>::infinity();
}

class PresetReference : public ::testing::TestWithParam<int>
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    scorvane::testing::ScopedTemporaryHome home; // the preset manager makes its folder here
};

TEST_P (PresetReference, RendersAsTheStoredReferenceAtEveryFactor)
{
    const auto& stored = storedReferences();
    ASSERT_EQ ((int) stored.size(), refs::numRecords) << "tests/data/preset-references.bin is missing or damaged";

    const auto preset = GetParam();
    int identical = 0;

    for (size_t c = 0; c < refs::oversampleChoices.size(); ++c)
    {
        SCOPED_TRACE ("oversample choice " + std::to_string (refs::oversampleChoices[c]));
        const auto& reference = stored[(size_t) refs::recordIndex (preset, (int) c)];
        const auto render = refs::renderPreset (preset, refs::oversampleChoices[c]);

        const auto differenceDb = peakDifferenceDb (render, reference);
        EXPECT_LE (differenceDb, largestDifferenceDb);

        if (render.hash == reference.hash)
            ++identical;
    }

    // How many of the three renders kept every bit, for the report (--gtest_output=xml).
    RecordProperty ("bitIdenticalRenders", identical);
}

std::string presetNumberName (const ::testing::TestParamInfo<int>& info)
{
    return "Preset" + juce::String (info.param + 1).paddedLeft ('0', 3).toStdString();
}

INSTANTIATE_TEST_SUITE_P (AllFactoryPresets, PresetReference, ::testing::Range (0, refs::numFactoryPresets), presetNumberName);
} // namespace
