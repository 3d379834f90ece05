#pragma once

#include <juce_core/juce_core.h>

namespace scorvane::testing
{
// The skin images the build placed beside the Standalone app (in its Resources folder or next to
// it); none when the build made none.
inline juce::File skinFolderNear (const juce::File& folder)
{
    for (const auto& candidate : { folder.getChildFile ("Resources"), folder })
        if (candidate.getChildFile ("Scorvane_Base.png").existsAsFile())
            return candidate;
    return {};
}
} // namespace scorvane::testing
