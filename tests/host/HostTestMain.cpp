#include "BuiltPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The framework's LV2 host reads ~/.lv2 and the plug-ins may write below the home folder; an
// empty home of the test's own keeps the user's folders out of the run and out of the result.
class ScopedEmptyHome
{
public:
    ScopedEmptyHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("ScorvaneHostTestHome", {}, false))
    {
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedEmptyHome() { folder.deleteRecursively(); }

private:
    juce::File folder;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const ScopedEmptyHome home;
    int result = 0;

    {
        // Hosting without editors needs the message manager but no display.
        const juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
        releasePluginFormats();
    }

    return result;
}
