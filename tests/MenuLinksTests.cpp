// The menu's "Manual" and "Help": which page each opens, and how: the desktop's opener started
// with an argument list (never a shell), reaped once it ends, and a message with the manual's
// path when nothing can open the page. A fake opener on PATH records its arguments, and another
// what it inherited of the host: descriptors, session and environment.

#include "editor/LinkLauncher.h"
#include "editor/MenuLinks.h"
#include "support/UniqueTemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
using scorvane::ui::LinkLauncher;
using scorvane::ui::MenuLink;

class MenuLinks : public ::testing::Test
{
protected:
    MenuLinks() : previousPath (juce::SystemStats::getEnvironmentVariable ("PATH", {})) {}

    ~MenuLinks() override
    {
        ::setenv ("PATH", previousPath.toRawUTF8(), 1);
        scratch.deleteRecursively();
    }

    // Puts a fake opener first on PATH (or, with no script, leaves none on PATH at all). It
    // writes its argument count and arguments, one a line, to `record`, and exits with the status.
    void installOpener (bool present, int exitStatus = 0)
    {
        const auto bin = scratch.getChildFile ("bin");
        bin.createDirectory();
        if (present)
        {
            const auto script = bin.getChildFile ("xdg-open");
            script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.getFullPathName() + "'\nexit "
                                    + juce::String (exitStatus) + "\n",
                                    false, false, "\n");
            script.setExecutePermission (true);
        }
        ::setenv ("PATH", (present ? bin.getFullPathName() + ":" + previousPath : bin.getFullPathName()).toRawUTF8(), 1);
    }

    // Reaps until every started opener has ended, as the launcher's timer would.
    static bool reapAll()
    {
        auto& launcher = *LinkLauncher::getInstance();
        for (int attempt = 0; attempt < 500 && launcher.numRunning() > 0; ++attempt)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
            launcher.reapEnded();
        }
        return launcher.numRunning() == 0;
    }

    void open (MenuLink link, const juce::File& folder)
    {
        scorvane::ui::openMenuLink (link, folder, [this] (const juce::String& message) { messages.add (message); });
    }

    juce::ScopedJuceInitialiser_GUI framework;
    const juce::String previousPath;
    const juce::File scratch = scorvane::testing::createUniqueTemporaryFolder ("menu-links");
    const juce::File record = scratch.getChildFile ("opened.txt");
    juce::StringArray messages;
};

TEST_F (MenuLinks, ManualAndHelpOpenTheInstalledManualWithAnArgumentListAndTheOpenerIsReaped)
{
    // A bundle installed below a folder whose name a shell would run as commands.
    const auto marker = scratch.getChildFile ("ran");
    const auto resources = scratch.getChildFile ("Plug-Ins $(touch '" + marker.getFullPathName() + "') `touch '"
                                                 + marker.getFullPathName() + "'` \"quoted\" & 'single'");
    ASSERT_TRUE (resources.createDirectory());
    const auto manual = resources.getChildFile (scorvane::ui::manualFileName);
    ASSERT_TRUE (manual.replaceWithText ("<html></html>"));
    installOpener (true);

    // Without a help address in the build, Help opens the manual too.
    for (const auto link : { MenuLink::manual, MenuLink::help })
    {
        record.deleteFile();
        open (link, resources);
        ASSERT_TRUE (reapAll()) << "the opener was not reaped";
        EXPECT_EQ (record.loadFileAsString(), "1\n" + manual.getFullPathName() + "\n");
    }
    EXPECT_FALSE (marker.exists()) << "a shell ran the folder's name";
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
}

TEST_F (MenuLinks, TheOpenerStartsInASessionOfItsOwnWithOnlyTheStandardDescriptorsAndNoLoaderVariables)
{
    // The recording opener stands in for xdg-open on PATH.
    const auto bin = scratch.getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory());
    ASSERT_TRUE (juce::File (SCORVANE_RECORDING_OPENER).createSymbolicLink (bin.getChildFile ("xdg-open"), true));
    ::setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);

    // What a bundled host leaves about: a descriptor without close-on-exec, the loader variables
    // it started itself with, and an ordinary variable that the opener should see.
    const auto leaked = ::open (record.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GT (leaked, 2);
    struct Variable
    {
        const char* name;
        const char* value;
    };
    const Variable hostVariables[] { { "LD_LIBRARY_PATH", "/opt/host/lib" },
                                     { "LD_PRELOAD", "libscorvane-absent-host-hook.so" },
                                     { "SCORVANE_OPENER_RECORD", record.getFullPathName().toRawUTF8() } };
    std::vector<std::pair<const char*, juce::String>> previousValues;
    for (const auto& variable : hostVariables)
    {
        if (const auto* value = ::getenv (variable.name))
            previousValues.emplace_back (variable.name, juce::String (value));
        ::setenv (variable.name, variable.value, 1);
    }

    const auto resources = scratch.getChildFile ("Resources");
    ASSERT_TRUE (resources.createDirectory());
    ASSERT_TRUE (resources.getChildFile (scorvane::ui::manualFileName).replaceWithText ("<html></html>"));
    open (MenuLink::manual, resources);
    const auto reaped = reapAll();

    ::close (leaked);
    for (const auto& variable : hostVariables)
        ::unsetenv (variable.name);
    for (const auto& [name, value] : previousValues)
        ::setenv (name, value.toRawUTF8(), 1);
    ASSERT_TRUE (reaped) << "the opener was not reaped";

    juce::StringArray descriptors, environment;
    int processId = 0, session = 0;
    for (const auto& line : juce::StringArray::fromLines (record.loadFileAsString()))
    {
        if (line.startsWith ("fd "))
            descriptors.add (line.fromFirstOccurrenceOf (" ", false, false));
        else if (line.startsWith ("pid "))
            processId = line.getTrailingIntValue();
        else if (line.startsWith ("sid "))
            session = line.getTrailingIntValue();
        else if (line.startsWith ("env "))
            environment.add (line.fromFirstOccurrenceOf (" ", false, false));
    }

    ASSERT_GT (processId, 0) << record.loadFileAsString();
    for (const auto& descriptor : descriptors)
        EXPECT_LE (descriptor.getIntValue(), 2) << "the opener inherited descriptor " << descriptor;
    EXPECT_EQ (session, processId) << "the opener does not lead a session of its own";
    EXPECT_NE (session, (int) ::getsid (0));
    for (const auto& variable : environment)
        EXPECT_FALSE (variable.startsWith ("LD_")) << variable;
    EXPECT_TRUE (environment.contains ("SCORVANE_OPENER_RECORD=" + record.getFullPathName()));
    EXPECT_TRUE (environment.contains ("PATH=" + bin.getFullPathName() + ":" + previousPath));
    EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
}

TEST_F (MenuLinks, WhenNothingCanOpenTheManualTheMessageSaysWhereItIs)
{
    const auto resources = scratch.getChildFile ("Resources");
    ASSERT_TRUE (resources.createDirectory());
    const auto manual = resources.getChildFile (scorvane::ui::manualFileName);
    ASSERT_TRUE (manual.replaceWithText ("<html></html>"));

    // No opener at all: told at once.
    installOpener (false);
    open (MenuLink::manual, resources);
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].contains (manual.getFullPathName())) << messages[0];
    EXPECT_EQ (LinkLauncher::getInstance()->numRunning(), 0);

    // An opener that finds nothing to open the page with: told once it has ended.
    installOpener (true, 3);
    open (MenuLink::help, resources);
    EXPECT_EQ (messages.size(), 1);
    ASSERT_TRUE (reapAll());
    ASSERT_EQ (messages.size(), 2);
    EXPECT_TRUE (messages[1].contains (manual.getFullPathName())) << messages[1];

    // A manual that is not installed (and no web address in the build): where it belongs.
    manual.deleteFile();
    installOpener (true, 2);
    open (MenuLink::manual, resources);
    ASSERT_TRUE (reapAll());
    ASSERT_EQ (messages.size(), 3);
    EXPECT_TRUE (messages[2].contains ("missing")) << messages[2];
    EXPECT_TRUE (messages[2].contains (manual.getFullPathName())) << messages[2];
}
} // namespace
