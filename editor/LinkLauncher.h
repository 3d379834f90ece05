#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace scorvane::ui
{
// Starts a program with an argument list, never through a shell, so nothing in an argument (a
// folder named "$(...)", say) is ever run as a command. The program runs in a session of its own,
// with only the standard descriptors of the host's, and with the host's environment less the
// dynamic loader's variables (LD_PRELOAD, LD_LIBRARY_PATH and the rest of LD_*; DYLD_* on macOS),
// which a host that bundles its own libraries sets for itself alone. The launcher reaps it once
// it has ended, polling from the message thread, so that the message thread never waits for it
// and no child is left behind as a zombie. One per process, kept until the framework shuts down.
// Message thread only.
class LinkLauncher : private juce::Timer, public juce::DeletedAtShutdown
{
public:
    // Called once a started program has ended: true when it exited with status 0 (also when the
    // host reaped it first and its status is unknown).
    using Finished = std::function<void (bool succeeded)>;

    ~LinkLauncher() override;

    // Starts arguments[0], found on PATH, with the whole list as its arguments. Returns the
    // child's process id, or -1 when it could not be started (then `finished` is never called).
    int start (const juce::StringArray& arguments, Finished finished);

    // Reaps every started program that has ended and reports it; the timer runs this while any
    // is still running.
    void reapEnded();

    int numRunning() const noexcept { return (int) running.size(); }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (LinkLauncher)

private:
    void timerCallback() override { reapEnded(); }

    struct Child
    {
        int processId;
        Finished finished;
    };
    std::vector<Child> running;
};
} // namespace scorvane::ui
