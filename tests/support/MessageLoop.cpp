#include "MessageLoop.h"

#include <juce_events/juce_events.h>

namespace scorvane::testing
{
namespace
{
class LoopStopper : private juce::Timer
{
public:
    LoopStopper (std::function<bool()> conditionToWaitFor, int timeoutMilliseconds)
        : condition (std::move (conditionToWaitFor)),
          deadline (juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds)
    {
        startTimer (2);
    }

    bool lastAnswer = false;

private:
    void timerCallback() override
    {
        lastAnswer = condition();
        if (lastAnswer || juce::Time::getMillisecondCounter() > deadline)
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    }

    std::function<bool()> condition;
    juce::uint32 deadline;
};
} // namespace

bool runMessageLoopUntil (std::function<bool()> condition, int timeoutMilliseconds)
{
    // The framework starts its timer thread through a message. When an earlier test created a
    // timer before any message manager existed, that message was lost and the thread never ran;
    // this asks for it again now that there is a loop to deliver it.
    juce::MessageManager::getInstance();
    juce::Timer::callPendingTimersSynchronously();

    LoopStopper stopper (condition, timeoutMilliseconds);
    juce::MessageManager::getInstance()->runDispatchLoop();
    return condition();
}
} // namespace scorvane::testing
