/*
 * Checks the editor's geometry and timing helpers with fixed inputs and no window. It covers how a
 * window size scales the 1920×1080 design canvas into component bounds, label text and band slider
 * hot spots, and how the menu scale follows the width. It also checks the knob table against the
 * layout and parameter IDs, filmstrip frame choice, meter glow, held peak and clip light
 * ballistics, and the module screen's title, plot and scroll phase. Each expectation is a worked
 * value, so a changed constant shows up as a number here.
 */
#include "editor/CanvasScaling.h"
#include "editor/EditorLayout.h"
#include "editor/FilmstripFrame.h"
#include "editor/KnobSpec.h"
#include "editor/MeterBallistics.h"
#include "editor/ModuleScreen.h"
#include "processor/Parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using scorvane::layout::CanvasScale;

// One window size with what it should give: the preset bar in window pixels, the label font height
// and the band slider's vertical padding.
struct WindowSizeCase
{
    int width, height;
    juce::Rectangle<int> presetBar;
    float labelFont;
    int bandPad; // pixels the band slider hot-spot grows above and below its art
};

class WindowSizes : public ::testing::TestWithParam<WindowSizeCase>
{
};

// The hot spot grows only vertically, by bandPad on each side; its x and width stay those of the
// drawn art.
TEST_P (WindowSizes, PlaceComponentsAndTextOnTheScaledCanvas)
{
    const auto& c = GetParam();
    const auto scale = CanvasScale::forWindow (c.width, c.height);

    EXPECT_EQ (scale.toComponentBounds (scorvane::layout::presetBar), c.presetBar);
    EXPECT_NEAR (scale.labelFontHeight(), c.labelFont, 0.01f);

    for (const auto& art : scorvane::layout::slider)
    {
        const auto hotSpot = scale.toBandSliderHotSpot (art);
        const auto drawn = scale.toComponentBounds (art);
        EXPECT_EQ (hotSpot.getY(), drawn.getY() - c.bandPad);
        EXPECT_EQ (hotSpot.getHeight(), drawn.getHeight() + 2 * c.bandPad);
        EXPECT_EQ (hotSpot.getX(), drawn.getX());
        EXPECT_EQ (hotSpot.getWidth(), drawn.getWidth());
    }
}

// At 768×432 the scale is 0.4, and the preset bar {796, 179, 328, 29} becomes 318.4, 71.6, 131.2,
// 11.6, rounded to {318, 72, 131, 12}. Its label font is 7.0 where 12.5 × 0.4 would give 5.
INSTANTIATE_TEST_SUITE_P (Editor, WindowSizes,
                          ::testing::Values (WindowSizeCase { 768, 432, { 318, 72, 131, 12 }, 7.0f, 3 },
                                             WindowSizeCase { 1120, 630, { 464, 104, 191, 17 }, 7.29f, 5 },
                                             WindowSizeCase { 1920, 1080, { 796, 179, 328, 29 }, 12.5f, 8 }));

// Float art is scaled but not rounded: it is unchanged at design size and multiplied by exactly
// 0.4 at the smallest size.
TEST (EditorGeometry, FloatArtKeepsTheProductsAtTheDesignSizeAndBelow)
{
    const auto full = CanvasScale::forWindow (1920, 1080);
    for (const auto& art : scorvane::layout::sliderShadow)
        EXPECT_EQ (full.toWindow (art), art);

    const auto smallest = CanvasScale::forWindow (768, 432);
    EXPECT_EQ (smallest.toWindow ({ 889, 433, 39, 40 }), juce::Rectangle<float> (889 * 0.4f, 433 * 0.4f, 39 * 0.4f, 40 * 0.4f));
}

// The scale is width / 1920, so 1120 gives 0.5833. It reaches 0.1 at 192, and narrower widths,
// zero included, stay at 0.1.
TEST (EditorGeometry, MenuScaleFollowsTheWidthButNeverDropsBelowOneTenth)
{
    EXPECT_FLOAT_EQ (scorvane::layout::menuScaleForWidth (1920), 1.0f);
    EXPECT_NEAR (scorvane::layout::menuScaleForWidth (1120), 0.5833f, 1.0e-4f);
    EXPECT_FLOAT_EQ (scorvane::layout::menuScaleForWidth (192), 0.1f);
    EXPECT_FLOAT_EQ (scorvane::layout::menuScaleForWidth (100), 0.1f);
    EXPECT_FLOAT_EQ (scorvane::layout::menuScaleForWidth (0), 0.1f);
}

// Rows run module by module and then the global knobs: row 4 is module 1's mix, 17 is module 5's
// out, 19 is tone and 21 is oversampling.
TEST (EditorGeometry, KnobTableRowsFollowTheLayoutAndTheParameterModel)
{
    const auto specs = scorvane::controls::makeKnobSpecs();

    EXPECT_EQ (specs[0].paramID, ScorvaneParams::driveID (0));
    EXPECT_EQ (specs[0].labelBounds, juce::Rectangle<float> (255, 218, 75, 16));
    EXPECT_EQ (specs[4].paramID, ScorvaneParams::mixID (1));
    EXPECT_EQ (specs[4].labelBounds, juce::Rectangle<float> (340, 551, 92, 16));
    EXPECT_EQ (specs[8].labelBounds, juce::Rectangle<float> (526, 858, 72, 16));
    EXPECT_EQ (specs[17].paramID, ScorvaneParams::outID (5));
    EXPECT_EQ (specs[17].knobBounds, juce::Rectangle<float> (1583, 886, 75, 71));
    EXPECT_EQ (specs[19].paramID, ScorvaneParams::toneID);
    EXPECT_EQ (specs[21].paramID, ScorvaneParams::oversampleID);
    EXPECT_EQ (specs[21].labelBounds, juce::Rectangle<float> (925, 828, 70, 16));

    // Every frame slot is used exactly once, so no knob paints another's frame.
    std::array<int, scorvane::controls::numKnobs> uses {};
    // A slot outside 0 to numKnobs − 1 would index past the counts, so this also expects each slot
    // to fall in that range.
    for (const auto& spec : specs)
        ++uses[(size_t) scorvane::controls::frameSlotOf (spec)];
    for (auto count : uses)
        EXPECT_EQ (count, 1);
}

// The frame is the value × 128 rounded down and clamped to 0–127: 0.5 gives 64, and 1.0 would give
// 128, so it shows 127. Negative values and NaN give frame 0.
TEST (FilmstripFrames, SliceTheTravelIntoOneHundredTwentyEightFrames)
{
    using scorvane::ui::filmstripFrameFor;
    EXPECT_EQ (filmstripFrameFor (0.0), 0);
    EXPECT_EQ (filmstripFrameFor (1.0 / 128.0 - 1.0e-9), 0);
    EXPECT_EQ (filmstripFrameFor (1.0 / 128.0), 1);
    EXPECT_EQ (filmstripFrameFor (0.5), 64);
    EXPECT_EQ (filmstripFrameFor (0.999), 127);
    EXPECT_EQ (filmstripFrameFor (1.0), 127);
    EXPECT_EQ (filmstripFrameFor (-0.2), 0);
    EXPECT_EQ (filmstripFrameFor (7.0), 127);
    EXPECT_EQ (filmstripFrameFor (std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST (MeterBallistics, TheGlowAndTheHeldPeakMoveWithTimeAndTheClipLightHoldsTwelveTicks)
{
    using namespace scorvane::ui;
    constexpr double tick = 0.033;
    constexpr double peakFallInterval = 512.0 / 44100.0;

    // Each 33 ms tick moves the glow 0.35 of the way to the target: 0 → 0.35, then 0.35 + 0.65 ×
    // 0.35 = 0.5775, then 0.5775 + 0.4225 × 0.35 = 0.725375.
    const float expected[] = { 0.35f, 0.5775f, 0.725375f };
    auto level = 0.0f;
    for (auto value : expected)
    {
        level = nextLevelGlow (level, 1.0f, tick);
        EXPECT_NEAR (level, value, 1.0e-6f);
    }

    // Two half steps go as far as one whole step; no time, no movement.
    EXPECT_NEAR (nextLevelGlow (nextLevelGlow (0.0f, 0.5f, tick / 2), 0.5f, tick / 2), nextLevelGlow (0.0f, 0.5f, tick), 1.0e-6f);
    EXPECT_FLOAT_EQ (nextLevelGlow (0.3f, 1.0f, 0.0), 0.3f);

    // Quiet levels are lifted (0.6 power), loud and broken ones limited.
    EXPECT_NEAR (nextLevelGlow (0.0f, 0.01f, tick), 0.35f * std::pow (0.01f, 0.6f), 1.0e-7f);
    EXPECT_FLOAT_EQ (nextLevelGlow (0.0f, 4.0f, tick), 0.35f);
    // A NaN target counts as 0, so 0.5 falls by 0.35 of itself.
    EXPECT_FLOAT_EQ (nextLevelGlow (0.5f, std::numeric_limits<float>::quiet_NaN(), tick), 0.5f - 0.5f * 0.35f);

    // The held peak falls to 85 % per 512 samples at 44.1 kHz, unless the latched peak is louder.
    struct Case
    {
        float held, latched;
        double elapsed;
        float next;
    };
    // Two fall intervals give 0.85² = 0.7225. A latched 0.6 beats the decayed 0.5, a latched 3.0
    // is held at 1.0, and a NaN latch with no time passed leaves 0.5.
    const Case cases[] = { { 1.0f, 0.0f, peakFallInterval, 0.85f }, { 1.0f, 0.0f, 2 * peakFallInterval, 0.7225f },
                           { 0.5f, 0.6f, peakFallInterval, 0.6f }, { 0.5f, 0.0f, 0.0, 0.5f },
                           { 0.5f, 3.0f, tick, 1.0f }, { 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.0, 0.5f } };
    for (const auto& c : cases)
        EXPECT_NEAR (nextHeldPeak (c.held, c.latched, c.elapsed), c.next, 1.0e-6f) << c.held << " " << c.latched << " " << c.elapsed;

    // A clipping tick sets the hold to 12 and each quiet tick counts it down; clipping again
    // restarts it at 12 from any count.
    auto hold = nextClipHoldTicks (0, true);
    int litTicks = 0;
    while (hold > 0)
    {
        ++litTicks;
        hold = nextClipHoldTicks (hold, false);
    }
    EXPECT_EQ (litTicks, 12); // the clipping tick and the 11 following
    EXPECT_EQ (nextClipHoldTicks (3, true), 12);
    EXPECT_EQ (nextClipHoldTicks (0, false), 0);
}

TEST (ModuleScreen, PlotsInsideTheScreenBelowTheTitle)
{
    using scorvane::ui::ModuleScreen;

    // At the design size of 349×102 the plot's margins are equal, 59.35 on each side, and the
    // title font is 0.15 of the screen height.
    const auto design = ModuleScreen::plotAreaFor (349.0f, 102.0f);
    EXPECT_FLOAT_EQ (ModuleScreen::cornerSizeFor (102.0f), 6.0f);
    EXPECT_EQ (ModuleScreen::titleAreaFor (349, 102), juce::Rectangle<int> (9, 5, 331, 30));
    EXPECT_NEAR (ModuleScreen::titleFontHeightFor (102.0f), 15.3f, 1.0e-5f);
    EXPECT_NEAR (design.left, 59.35f, 1.0e-4f);
    EXPECT_NEAR (design.left + design.width, 289.65f, 1.0e-4f);
    EXPECT_NEAR (design.centreY, 58.14f, 1.0e-4f);
    EXPECT_NEAR (design.amplitude, 15.3648f, 1.0e-4f);

    const auto small = ModuleScreen::plotAreaFor (204.0f, 60.0f);
    EXPECT_EQ (ModuleScreen::titleAreaFor (204, 60), juce::Rectangle<int> (9, 5, 186, 16));
    EXPECT_FLOAT_EQ (ModuleScreen::titleFontHeightFor (60.0f), 9.0f);
    EXPECT_NEAR (small.left, 37.6f, 1.0e-4f);
    EXPECT_NEAR (small.centreY, 34.2f, 1.0e-4f);
    EXPECT_NEAR (small.amplitude, 6.864f, 1.0e-4f);

    // Screens too small for a plot give zero amplitude or width, never a negative one.
    EXPECT_FLOAT_EQ (ModuleScreen::plotAreaFor (100.0f, 26.0f).amplitude, 0.0f);
    EXPECT_FLOAT_EQ (ModuleScreen::plotAreaFor (0.0f, 0.0f).width, 0.0f);

    // The phase advances by 0.006 per tick and wraps past 1, so 0.998 becomes 0.004.
    EXPECT_NEAR (ModuleScreen::nextScrollPhase (0.998f), 0.004f, 1.0e-6f);
    EXPECT_FLOAT_EQ (ModuleScreen::nextScrollPhase (0.5f), 0.506f);
}
} // namespace
