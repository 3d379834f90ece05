#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace scorvane::testing
{
// Collects the framework's assertion messages (they are logged when the build enables them) so a
// test can say none fired.
class AssertionLog : public juce::Logger
{
public:
    AssertionLog() { juce::Logger::setCurrentLogger (this); }
    ~AssertionLog() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        if (message.contains ("ssertion"))
            failures.add (message);
    }

    juce::StringArray failures;
};

inline bool hasDisplay()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}
} // namespace scorvane::testing
