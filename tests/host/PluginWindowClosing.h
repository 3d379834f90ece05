#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace scorvane::testing
{
// The framework's X11 embedding (the host side of both formats) answers a configuration of the
// window it embeds with a deferred call to itself that does not survive its own deletion, and such
// an event can be handled in any turn of the message loop while a window is embedded (the plug-in
// resizes its window whenever it likes). No amount of draining makes the queue stay empty up to the
// deletion, so a host closes a plug-in's window in an order that leaves no call behind:
//  1. every embedding in the window lets go of the window it embeds; from then on it takes no more
//     events of it, so it posts no more calls;
//  2. the window is deleted by a message posted after that, which runs after every call the
//     embeddings posted before letting go, the message queue being first in, first out.
// Call it while the window is still showing: the LV2 host keeps its embedding as a child only then.
inline void closePluginWindow (std::unique_ptr<juce::AudioProcessorEditor> window)
{
    if (window == nullptr)
        return;

    const auto letGoOfEmbeddedWindows = [] (juce::Component& component, const auto& recurse) -> void
    {
        for (auto* child : component.getChildren())
            recurse (*child, recurse);

       #if JUCE_LINUX || JUCE_BSD
        if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (&component))
            embedding->removeClient();
       #endif
    };
    letGoOfEmbeddedWindows (*window, letGoOfEmbeddedWindows);

    auto closed = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([toDelete = window.release(), closed]
    {
        delete toDelete;
        *closed = true;
    });

    auto* messageManager = juce::MessageManager::getInstance();
    while (! *closed)
        messageManager->runDispatchLoopUntil (5);
}
} // namespace scorvane::testing
