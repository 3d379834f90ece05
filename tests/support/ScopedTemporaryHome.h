#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace scorvane::testing
{
// Points HOME at a fresh empty folder for the object's lifetime and puts the previous value back
// afterwards, so that code which resolves the user's Documents folder (JUCE reads
// ~/.config/user-dirs.dirs below HOME, else uses ~/Documents) writes into the test's own folder,
// never the real user's. Create it before anything that asks for the folder.
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome();
    ~ScopedTemporaryHome();

    ScopedTemporaryHome (const ScopedTemporaryHome&) = delete;
    ScopedTemporaryHome& operator= (const ScopedTemporaryHome&) = delete;

    const juce::File& folder() const noexcept { return home; }

    // Where JUCE will now find the user's Documents folder (it need not exist yet).
    juce::File documentsFolder() const;

private:
    std::optional<std::string> previousHome;
    juce::File home;
};
} // namespace scorvane::testing
