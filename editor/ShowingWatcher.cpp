/*
 * Caches whether the watched component is showing, re-read only when its window or its own or a
 * parent's visibility changes, so isShowing() needs no window-system query.
 */
#include "editor/ShowingWatcher.h"

namespace scorvane::ui
{
ShowingWatcher::ShowingWatcher (juce::Component& componentToWatch)
    : juce::ComponentMovementWatcher (&componentToWatch),
      watched (componentToWatch),
      showing (componentToWatch.isShowing())
{
}

// Moving or resizing never changes whether it shows, so nothing is re-read.
void ShowingWatcher::componentMovedOrResized (bool, bool) {}

void ShowingWatcher::componentPeerChanged()
{
    showing = watched.isShowing();
}

void ShowingWatcher::componentVisibilityChanged()
{
    showing = watched.isShowing();
}
} // namespace scorvane::ui
