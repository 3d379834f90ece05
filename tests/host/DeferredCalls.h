#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace scorvane::testing
{
// The framework's X11 embedding (the host side of both formats) answers a window configuration
// with a deferred call to itself that does not survive its own deletion. A host therefore lets
// the X events still on their way arrive and the calls they post run before it deletes a plug-in
// window, more than once, since an event handled in the same turn as the last call posts one more.
inline void drainEmbeddingDeferredCalls()
{
    auto* messageManager = juce::MessageManager::getInstance();
    for (int round = 0; round < 3; ++round)
    {
        messageManager->runDispatchLoopUntil (10);
        auto flushed = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([flushed] { *flushed = true; });
        for (int wait = 0; wait < 100 && ! *flushed; ++wait)
            messageManager->runDispatchLoopUntil (2);
    }
}
} // namespace scorvane::testing
