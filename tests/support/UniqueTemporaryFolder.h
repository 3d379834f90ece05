#pragma once

#include <juce_core/juce_core.h>

#include <stdlib.h>

namespace scorvane::testing
{
// Creates a new, empty folder in the temporary directory and returns it. ctest runs test
// processes side by side; mkdtemp creates the folder atomically under a random name, where a
// check-then-create (getNonexistentChildFile) lets two processes end up sharing one folder.
inline juce::File createUniqueTemporaryFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();

    if (::mkdtemp (pattern.data()) == nullptr)
        return {};

    return juce::File (juce::String (pattern));
}
} // namespace scorvane::testing
