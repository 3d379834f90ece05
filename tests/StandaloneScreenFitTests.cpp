#include "editor/StandaloneScreenFit.h"

#include <gtest/gtest.h>

#include <cstdlib>

using scorvane::ui::StandaloneScreenFit;

TEST (StandaloneScreenFit, TheLargestEditorKeepsItsRatioAndLeavesRoomForWhatSurroundsIt)
{
    const juce::Point<int> smallest { 768, 432 }, largest { 1920, 1080 };
    // The app's own title bar and border, and the muted-input banner, around the editor.
    const juce::BorderSize<int> appWindow { 26 + 30 + 4, 4, 4, 4 };

    struct Case { juce::Rectangle<int> screen; juce::BorderSize<int> around; juce::Point<int> expected; };
    const Case cases[] = {
        // A 1920 x 1080 screen: the height left (1016) decides; the width follows at 16:9.
        { { 0, 0, 1920, 1080 }, appWindow, { 1806, 1015 } },
        // A larger screen: the editor's own largest size.
        { { 0, 0, 3840, 2160 }, appWindow, largest },
        // A second screen, beside the first, narrower than 16:9: the width decides.
        { { 1920, 0, 1280, 1024 }, {}, { 1280, 720 } },
        // A screen too small for even the smallest editor: the smallest, whatever it costs.
        { { 0, 0, 800, 480 }, appWindow, smallest },
    };

    for (const auto& c : cases)
    {
        const auto size = StandaloneScreenFit::largestFittingSize (c.screen, c.around, smallest, largest);
        EXPECT_EQ (size, c.expected) << c.screen.toString();
        EXPECT_LE (std::abs (size.x * 9 - size.y * 16), 16) << "16:9 to the pixel";
    }
}
