/*
 * Checks, for each built product (VST3, LV2 and Standalone), that the skin root found from the
 * product's own executable is the folder the build placed the skin in, and that every image of the
 * skin loads from there. The builtProducts table feeds the parameterized BundleSkin suite, and
 * PrintTo and the naming lambda label each case by its format. The two expectLoaded overloads
 * check a single image or each quarter of a filmstrip.
 */
#include <gtest/gtest.h>

#include "editor/FilmstripAssets.h"

namespace
{
struct BuiltProduct
{
    const char* format;
    const char* executable;   // the file the plug-in's code runs from
    const char* expectedRoot; // where the build puts the skin for it
};

// Lets the test framework print a failing case's parameter as its format name rather than as raw
// bytes.
void PrintTo (const BuiltProduct& product, std::ostream* stream) { *stream << product.format; }

// The paths come from macros the build defines, so the test follows wherever that build puts each
// product.
const BuiltProduct builtProducts[] {
    { "VST3", SCORVANE_VST3_EXECUTABLE, SCORVANE_VST3_BUNDLE "/Contents/Resources" },
    { "LV2", SCORVANE_LV2_EXECUTABLE, SCORVANE_LV2_BUNDLE "/Resources" },
    { "Standalone", SCORVANE_STANDALONE_EXECUTABLE, SCORVANE_STANDALONE_FOLDER "/Resources" },
};

class BundleSkin : public ::testing::TestWithParam<BuiltProduct>
{
};

void expectLoaded (const juce::Image& image, const juce::String& what)
{
    EXPECT_TRUE (image.isValid()) << what;
}

// Quarters are reported counting from 1, matching the _q1 to _q4 file names.
void expectLoaded (const scorvane::QFilmstrip& strip, const juce::String& what)
{
    for (size_t q = 0; q < strip.size(); ++q)
        expectLoaded (strip[q], what + " quarter " + juce::String (q + 1));
}
} // namespace

// Each product looks for its skin from its own executable, as it does inside a host, and finds
// every image of the skin there.
TEST_P (BundleSkin, LoadsEveryImageFromItsOwnLocation)
{
    const auto& product = GetParam();
    const auto root = scorvane::FilmstripAssets::findRoot (juce::File (product.executable));
    EXPECT_EQ (root, juce::File (product.expectedRoot));

    scorvane::FilmstripAssets assets;
    assets.loadFrom (root);
    // Stops the test here, since checking images from a failed load would only add noise.
    ASSERT_TRUE (assets.loaded);

    expectLoaded (assets.base, "base");
    expectLoaded (assets.shadow, "shadow");
    expectLoaded (assets.ledRed, "red light");
    expectLoaded (assets.ledGreen, "green light");

    // knobShadows is read with the same index, so it must hold at least as many entries as knobs;
    // the same holds for sliderShadows against sliders below.
    for (size_t i = 0; i < assets.knobs.size(); ++i)
    {
        expectLoaded (assets.knobs[i], "knob " + juce::String (i));
        expectLoaded (assets.knobShadows[i], "knob shadow " + juce::String (i));
    }

    expectLoaded (assets.lowCutKnob, "low cut knob");
    expectLoaded (assets.toneKnob, "tone knob");
    expectLoaded (assets.highCutKnob, "high cut knob");
    expectLoaded (assets.oversampleKnob, "oversample knob");

    for (size_t m = 0; m < assets.sliders.size(); ++m)
    {
        expectLoaded (assets.sliders[m], "slider " + juce::String (m));
        expectLoaded (assets.sliderShadows[m], "slider shadow " + juce::String (m));
    }
}

// Each case is named after its format, for example
// BuiltProducts/BundleSkin.LoadsEveryImageFromItsOwnLocation/LV2.
INSTANTIATE_TEST_SUITE_P (BuiltProducts, BundleSkin, ::testing::ValuesIn (builtProducts),
                          [] (const auto& test) { return std::string (test.param.format); });
