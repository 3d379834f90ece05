/*
 * Turns the menu's Manual and Help entries into a link and hands it to the desktop's opener
 * through the launcher. If the opener cannot be started, or reports failure, the user is told
 * where the manual lies. manualAddress prefers the installed page, and helpAddress falls back to
 * the manual. openMenuLink builds the failure message before starting the opener, so the same text
 * serves the immediate failure and the later one.
 */
#include "editor/MenuLinks.h"

#include "editor/LinkLauncher.h"
#include "editor/MessageBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Both addresses are build settings (SCORVANE_MANUAL_URL and SCORVANE_HELP_URL in the CMake
// cache, empty when not set), compiled into this file alone.
#ifndef SCORVANE_MANUAL_URL
 #error "SCORVANE_MANUAL_URL must be defined by the build"
#endif
#ifndef SCORVANE_HELP_URL
 #error "SCORVANE_HELP_URL must be defined by the build"
#endif

namespace scorvane::ui
{
namespace
{
#if JUCE_MAC
const juce::String desktopOpener { "open" };
#else
const juce::String desktopOpener { "xdg-open" };
#endif

// A local page goes to the opener as its path, a web page as its address.
juce::String openerArgument (const juce::URL& link)
{
    // Passing true keeps any query parameters in a web address.
    return link.isLocalFile() ? link.getLocalFile().getFullPathName() : link.toString (true);
}

juce::File installedManual (const juce::File& folder)
{
    return folder.getChildFile (manualFileName);
}

// The message given when nothing could open the link.
juce::String notOpenedMessage (const juce::URL& link, const juce::File& manual)
{
    // When the link is the installed manual itself, the message names it in words rather than by
    // its path, since the second sentence gives the path anyway.
    const auto what = link.isLocalFile() && link.getLocalFile() == manual ? juce::String ("the manual")
                                                                           : openerArgument (link);
    return "Nothing on this system could open " + what + ".\n\nThe manual is "
           + (manual.existsAsFile() ? "here: " : "missing; it belongs here: ") + manual.getFullPathName();
}
} // namespace

juce::URL manualAddress (const juce::File& folder)
{
    const auto installed = installedManual (folder);
    const juce::String webAddress { SCORVANE_MANUAL_URL };
    // The installed page wins even over a set web address. With neither, the link is the missing
    // local page, so the failure message can still say where it belongs.
    return installed.existsAsFile() || webAddress.isEmpty() ? juce::URL (installed) : juce::URL (webAddress);
}

juce::URL helpAddress (const juce::File& folder)
{
    const juce::String webAddress { SCORVANE_HELP_URL };
    // An empty help address falls back to the manual, which may itself be the manual's web
    // address.
    return webAddress.isEmpty() ? manualAddress (folder) : juce::URL (webAddress);
}

void showMessageAsync (const juce::String& message)
{
    scorvane::ui::showMessageBox (juce::MessageBoxIconType::InfoIcon, "Scorvane Ondrel", message, { "OK" });
}

void openMenuLink (MenuLink which, const juce::File& folder, TellUser tellUser)
{
    const auto link = which == MenuLink::manual ? manualAddress (folder) : helpAddress (folder);
    // The message is built now and captured by value, so nothing refers back to this call's locals
    // when the opener's result arrives later. tellUser may be empty.
    const auto tellWhereTheManualIs = [message = notOpenedMessage (link, installedManual (folder)), tellUser]
    {
        if (tellUser)
            tellUser (message);
    };

    // The completion callback gets the opener's own success; the returned value reports whether it
    // could be started at all.
    const auto started = LinkLauncher::getInstance()->start ({ desktopOpener, openerArgument (link) },
                                                             [tellWhereTheManualIs] (bool succeeded)
                                                             {
                                                                 if (! succeeded)
                                                                     tellWhereTheManualIs();
                                                             });
    // The code treats a negative result as the opener not starting, and tells the user at once.
    if (started < 0)
        tellWhereTheManualIs();
}
} // namespace scorvane::ui
