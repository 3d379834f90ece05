#include "editor/DisplayClock.h"

#include <algorithm>

namespace scorvane::ui
{
DisplayClock::Membership::Membership (DisplayClock& clockToJoin, Tick tick)
    : clock (&clockToJoin), id (clockToJoin.join (std::move (tick)))
{
}

DisplayClock::Membership::~Membership()
{
    if (clock != nullptr)
        clock->leave (id);
}

DisplayClock::Membership::Membership (Membership&& other) noexcept
    : clock (std::exchange (other.clock, nullptr)), id (other.id)
{
}

DisplayClock::Membership& DisplayClock::Membership::operator= (Membership&& other) noexcept
{
    if (this != &other)
    {
        if (clock != nullptr)
            clock->leave (id);
        clock = std::exchange (other.clock, nullptr);
        id = other.id;
    }
    return *this;
}

DisplayClock::~DisplayClock()
{
    stopTimer();
}

int DisplayClock::join (Tick tick)
{
    members.emplace_back (++lastId, std::move (tick));
    thisTick.reserve (members.size());
    if (! isTimerRunning())
        startTimer (intervalMs);
    return lastId;
}

void DisplayClock::leave (int id)
{
    members.erase (std::remove_if (members.begin(), members.end(), [id] (const auto& member) { return member.first == id; }),
                   members.end());
    if (members.empty())
        stopTimer();
}

void DisplayClock::tick()
{
    // A tick may close a window or open one: each member is looked up again before its call, one
    // that joined during this tick waits for the next, and the call runs on a copy of the tick so
    // that the list may change under it.
    thisTick.clear();
    for (const auto& member : members)
        thisTick.push_back (member.first);

    for (const auto id : thisTick)
    {
        const auto member = std::find_if (members.begin(), members.end(), [id] (const auto& m) { return m.first == id; });
        if (member != members.end())
        {
            const auto tick = member->second;
            tick();
        }
    }
}
} // namespace scorvane::ui
