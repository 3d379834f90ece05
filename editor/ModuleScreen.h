#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace scorvane::ui
{
// A module's small black screen: its name in the module's colour above a slowly scrolling plot of
// a faint reference sine and the module's curve preview. The editor writes the members directly.
class ModuleScreen : public juce::Component,
                     private juce::Timer
{
public:
    ModuleScreen();
    ~ModuleScreen() override;

    void paint (juce::Graphics& g) override;

    juce::String title { "MODULE" };
    juce::Colour accent { juce::Colours::cyan };
    std::vector<float> waveform; // one period, values in -1..1
    float scrollPhase = 0.0f;    // 0 <= phase < 1, in periods

    // Where the plot goes inside a screen of the given size.
    struct PlotArea
    {
        float left = 0.0f;
        float width = 0.0f;
        float centreY = 0.0f;
        float amplitude = 0.0f;
    };

    static PlotArea plotAreaFor (float width, float height);
    static float cornerSizeFor (float height);
    static juce::Rectangle<int> titleAreaFor (int width, int height);
    static float titleFontHeightFor (float height);

    // One scroll step; wraps back into 0..1.
    static float nextScrollPhase (float phase);

private:
    void timerCallback() override;

    juce::Path referencePath, previewPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleScreen)
};
} // namespace scorvane::ui
