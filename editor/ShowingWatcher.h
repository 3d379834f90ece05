#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace scorvane::ui
{
// Whether a component is showing, kept up to date from the framework's visibility, hierarchy and
// window-state callbacks (for the component and every parent), so that a timer can ask on every
// tick without a round trip to the window system.
class ShowingWatcher : private juce::ComponentMovementWatcher
{
public:
    explicit ShowingWatcher (juce::Component& componentToWatch);

    bool isShowing() const noexcept { return showing; }

private:
    void componentMovedOrResized (bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    juce::Component& watched;
    bool showing;
};
} // namespace scorvane::ui
