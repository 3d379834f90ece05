#pragma once

#include <juce_core/juce_core.h>

namespace scorvane::testing
{
// The folder holding the skin images: the given one or its Resources folder; none when neither
// holds them.
inline juce::File skinFolderNear (const juce::File& folder)
{
    for (const auto& candidate : { folder.getChildFile ("Resources"), folder })
        if (candidate.getChildFile ("Scorvane_Base.png").existsAsFile())
            return candidate;
    return {};
}
} // namespace scorvane::testing
