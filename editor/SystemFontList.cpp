#include "editor/SystemFontList.h"

#include <juce_graphics/juce_graphics.h>

namespace scorvane
{
SystemFontList::SystemFontList (Reader readListToUse) : readList (std::move (readListToUse)) {}

SystemFontList::~SystemFontList()
{
    waitUntilRead();
}

void SystemFontList::readFrameworkList()
{
    juce::Font::findAllTypefaceNames();
}

void SystemFontList::startReading()
{
    const std::lock_guard<std::mutex> guard (lock);
    if (std::exchange (started, true))
        return;

    try
    {
        reader = std::thread (readList);
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the first window reads the list as it always would.
    }
}

void SystemFontList::waitUntilRead()
{
    const std::lock_guard<std::mutex> guard (lock);
    if (reader.joinable())
        reader.join();
}
} // namespace scorvane
