#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <thread>

namespace scorvane
{
// The system's list of fonts, read ahead of the first window.
//
// On Linux the framework reads every font file the system has the first time the process draws
// text, on the message thread: a tenth of a second with a hundred fonts, far more on a desktop
// with thousands, all of it in the time a user waits for the first window. A plug-in instance
// has that list read on a worker thread as soon as it is made, so that by the time a window is
// asked for it is usually there. The list is the framework's and has no lock of its own: nothing
// else in the plug-in touches fonts before `waitUntilRead` has returned, which the processor
// calls before it makes a window. The processors hold this through juce::SharedResourcePointer.
class SystemFontList
{
public:
    using Reader = std::function<void()>;

    // The reader is the framework's own unless a test gives another.
    explicit SystemFontList (Reader readList = readFrameworkList);
    ~SystemFontList();

    // Starts reading the list on a worker; later calls do nothing.
    void startReading();

    // Returns once the list has been read, at once when it never started reading.
    void waitUntilRead();

private:
    static void readFrameworkList();

    Reader readList;
    std::mutex lock;
    std::thread reader;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE (SystemFontList)
};
} // namespace scorvane
