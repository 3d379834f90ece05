#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace scorvane::ui
{
// The file name of the user manual that installs in the plug-in's resource folder, beside the
// skin.
inline const juce::String manualFileName { "Manual.html" };

// The manual the menu opens: the installed page in the resource folder when it is there, else
// the manual's web address when the build sets one (SCORVANE_MANUAL_URL), else the missing page.
juce::URL manualAddress (const juce::File& resourceFolder);

// What "Help" opens: the help web address when the build sets one (SCORVANE_HELP_URL), else the
// manual.
juce::URL helpAddress (const juce::File& resourceFolder);

// Shows a short message to the user without waiting for it to be read.
using TellUser = std::function<void (const juce::String& message)>;
void showMessageAsync (const juce::String& message);

enum class MenuLink
{
    manual,
    help
};

// Opens the page of the menu's "Manual" or "Help" with the desktop's opener (xdg-open; open on
// macOS), started with an argument list rather than through a shell. When nothing can open it
// (no opener, or the opener reports failure), tells the user where the manual is. Message thread.
void openMenuLink (MenuLink link, const juce::File& resourceFolder, TellUser tellUser = showMessageAsync);
} // namespace scorvane::ui
