#include "BuiltPlugin.h"

namespace
{
const juce::File vst3Bundle { SCORVANE_VST3_BUNDLE };
const juce::File lv2Bundle { SCORVANE_LV2_BUNDLE };
const juce::String lv2Uri { SCORVANE_LV2_URI };

class PluginFormats
{
public:
    juce::Result findDescription (HostedFormat format, juce::PluginDescription& description)
    {
        return format == HostedFormat::vst3 ? findVst3 (description) : findLv2 (description);
    }

    juce::AudioPluginFormat& format (HostedFormat kind)
    {
        if (kind == HostedFormat::vst3)
            return vst3;

        return lv2();
    }

private:
    juce::Result findVst3 (juce::PluginDescription& description)
    {
        if (! vst3Bundle.isDirectory())
            return juce::Result::fail ("no VST3 bundle at " + vst3Bundle.getFullPathName());

        juce::OwnedArray<juce::PluginDescription> found;
        vst3.findAllTypesForFile (found, vst3Bundle.getFullPathName());

        if (found.size() != 1)
            return juce::Result::fail ("expected one plug-in in " + vst3Bundle.getFullPathName() + ", found "
                                       + juce::String (found.size()));

        description = *found.getFirst();
        return juce::Result::ok();
    }

    // The framework's LV2 format loads every bundle on its default search path when it is created;
    // the test's main points HOME at an empty folder so that the user's ~/.lv2 is neither read nor
    // allowed to shadow the bundle under test. The build tree's LV2 folder is then added through
    // the format's own search.
    juce::Result findLv2 (juce::PluginDescription& description)
    {
        if (! lv2Bundle.getChildFile ("manifest.ttl").existsAsFile())
            return juce::Result::fail ("no LV2 bundle with a manifest at " + lv2Bundle.getFullPathName());

        auto& format = lv2();

        if (! lv2Searched)
        {
            juce::PluginDescription byUri;
            byUri.fileOrIdentifier = lv2Uri;

            // With two bundles for one URI the framework keeps the first it found, which would not
            // be the build tree's.
            if (format.doesPluginStillExist (byUri))
                return juce::Result::fail ("an LV2 bundle outside the build tree already provides " + lv2Uri);

            const auto uris = format.searchPathsForPlugins (juce::FileSearchPath { lv2Bundle.getParentDirectory()
                                                                                       .getFullPathName() },
                                                            true, false);
            if (! uris.contains (lv2Uri))
                return juce::Result::fail ("the LV2 search of " + lv2Bundle.getParentDirectory().getFullPathName()
                                           + " did not find " + lv2Uri);
            lv2Searched = true;
        }

        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, lv2Uri);

        if (found.size() != 1)
            return juce::Result::fail ("the LV2 format has no description for " + lv2Uri);

        description = *found.getFirst();
        return juce::Result::ok();
    }

    juce::LV2PluginFormat& lv2()
    {
        if (lv2Format == nullptr)
            lv2Format = std::make_unique<juce::LV2PluginFormat>();

        return *lv2Format;
    }

    juce::VST3PluginFormat vst3;
    std::unique_ptr<juce::LV2PluginFormat> lv2Format;
    bool lv2Searched = false;
};

std::unique_ptr<PluginFormats> formats;
} // namespace

juce::String formatName (HostedFormat format)
{
    return format == HostedFormat::vst3 ? "VST3" : "LV2";
}

std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin (HostedFormat format, double sampleRate, int blockSize,
                                                            juce::String& error)
{
    if (formats == nullptr)
        formats = std::make_unique<PluginFormats>();

    juce::PluginDescription description;
    if (const auto found = formats->findDescription (format, description); found.failed())
    {
        error = found.getErrorMessage();
        return nullptr;
    }

    return formats->format (format).createInstanceFromDescription (description, sampleRate, blockSize, error);
}

void releasePluginFormats()
{
    formats.reset();
}
