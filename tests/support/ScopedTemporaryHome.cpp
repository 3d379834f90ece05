/*
 * Swaps HOME for a fresh temporary folder on construction; destruction restores or unsets it, then
 * deletes that folder with everything written into it.
 */
#include "ScopedTemporaryHome.h"
#include "UniqueTemporaryFolder.h"

#include <cstdlib>

namespace scorvane::testing
{
ScopedTemporaryHome::ScopedTemporaryHome()
    : home (createUniqueTemporaryFolder ("ScorvaneTestHome"))
{
    if (const auto* current = std::getenv ("HOME"))
        previousHome = current;

    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
}

ScopedTemporaryHome::~ScopedTemporaryHome()
{
    // A HOME that was unset at construction is unset again, not set to an empty string.
    if (previousHome.has_value())
        ::setenv ("HOME", previousHome->c_str(), 1);
    else
        ::unsetenv ("HOME");

    home.deleteRecursively();
}

juce::File ScopedTemporaryHome::documentsFolder() const
{
    return home.getChildFile ("Documents");
}
} // namespace scorvane::testing
