#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <utility>
#include <vector>

namespace scorvane::ui
{
// The display tick of every plug-in window in the process: one timer calls each open window's
// tick in turn, so that a session with many windows wakes the message thread once per tick
// instead of once per window, and all windows step their pictures on the same tick. Held through
// juce::SharedResourcePointer; it runs only while a window has joined.
class DisplayClock : private juce::Timer
{
public:
    static constexpr int intervalMs = 33;

    using Tick = std::function<void()>;

    // A window's place on the clock, for as long as it lives.
    class Membership
    {
    public:
        Membership() = default;
        Membership (DisplayClock& clock, Tick tick);
        ~Membership();
        Membership (Membership&& other) noexcept;
        Membership& operator= (Membership&& other) noexcept;

        bool joined() const noexcept { return clock != nullptr; }

    private:
        DisplayClock* clock = nullptr;
        int id = 0;
    };

    DisplayClock() = default;
    ~DisplayClock() override;

    bool running() const { return isTimerRunning(); }

    // One tick of every member, in the order they joined; the timer's call.
    void tick();

private:
    int join (Tick tick);
    void leave (int id);
    void timerCallback() override { tick(); }

    std::vector<std::pair<int, Tick>> members;
    std::vector<int> thisTick; // the members due in the tick being run, kept to avoid allocating
    int lastId = 0;

    JUCE_DECLARE_NON_COPYABLE (DisplayClock)
};
} // namespace scorvane::ui
