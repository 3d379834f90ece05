#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace scorvane::ui
{
// In the Standalone app the window around the editor adds a frame, a title bar and, while the
// app mutes its input, the framework's banner that says so. This keeps the editor's largest size
// small enough that the whole window fits the screen it is on, whichever screen that is and
// whether or not the banner shows; the smallest size and the aspect ratio stay the editor's.
class StandaloneScreenFit : private juce::ComponentListener
{
public:
    StandaloneScreenFit (juce::AudioProcessorEditor& editor, juce::Point<int> smallest, juce::Point<int> largest);
    ~StandaloneScreenFit() override;

    // The largest editor size, in the ratio of `largest`, not above it and not below `smallest`,
    // whose window fits `screenArea` with `aroundEditor` added.
    static juce::Point<int> largestFittingSize (juce::Rectangle<int> screenArea, juce::BorderSize<int> aroundEditor,
                                                juce::Point<int> smallest, juce::Point<int> largest);

    // The framework's banner for a muted input (its height is not published).
    static constexpr int mutedInputBannerHeight = 30;

private:
    void componentParentHierarchyChanged (juce::Component&) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    void watchWindow();
    void fitToScreen();

    juce::AudioProcessorEditor& editor;
    const juce::Point<int> smallest, largest;
    juce::Component::SafePointer<juce::Component> window;
    juce::Point<int> currentLargest;
};
} // namespace scorvane::ui
