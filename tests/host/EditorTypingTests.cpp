#include "DeferredCalls.h"
#include "HostedPluginTest.h"

#include <cmath>
#include <functional>

namespace juce
{
// The window where the framework's X11 embedding keeps a top-level window's input focus.
unsigned long juce_getCurrentFocusWindow (ComponentPeer*);
} // namespace juce

namespace
{
// A host's window: the plug-in's window inside it, and a shortcut of the host's own (the space
// bar, as transport keys go) that must work whenever the host has the keyboard.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& pluginWindow)
    {
        setWantsKeyboardFocus (true);
        addAndMakeVisible (pluginWindow);
        setSize (pluginWindow.getWidth() + 40, pluginWindow.getHeight() + 40);
        pluginWindow.setTopLeftPosition (20, 20);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key != juce::KeyPress::spaceKey)
            return false;
        ++spacePresses;
        return true;
    }

    int spacePresses = 0;
};

// Simulated input through the X test extension, while the message loop runs.
bool runXdotool (const juce::StringArray& arguments)
{
    juce::ChildProcess xdotool;
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    if (! xdotool.start (command, 0))
        return false;

    while (xdotool.isRunning())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return xdotool.getExitCode() == 0;
}

// Runs the message loop until `condition` holds or five seconds have passed, for what a busy
// machine may take longer to bring about.
void dispatchUntil (const std::function<bool()>& condition)
{
    for (int wait = 0; wait < 100 && ! condition(); ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

using HostedEditorTyping = HostedPluginTest;

TEST_P (HostedEditorTyping, AValueTypedIntoThePluginWindowReachesItsParameterAndTheHostGetsItsKeysBack)
{
    if (juce::SystemStats::getEnvironmentVariable ("SCORVANE_WINDOW_MANAGER", {}).isEmpty())
        GTEST_SKIP() << "needs a display with a window manager (tools/with-window-manager.sh)";

    ASSERT_TRUE (plugin().prepare (defaultSampleRate, defaultBlockSize));
    plugin().settleUntil ([] { return false; });
    auto& drive = parameter ("m1drive");
    // The host's text of the value: "6.0" through VST3, "6" through LV2.
    const auto driveIsSix = [&drive] { return std::abs (drive.getCurrentValueAsText().getFloatValue() - 6.0f) < 0.05f; };
    ASSERT_FALSE (driveIsSix());

    std::unique_ptr<juce::AudioProcessorEditor> pluginWindow (plugin().processor().createEditorIfNeeded());
    ASSERT_NE (pluginWindow, nullptr);
    HostWindow host (*pluginWindow);
    host.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
    host.setVisible (true);
    host.toFront (true);
    auto* messageManager = juce::MessageManager::getInstance();
    messageManager->runDispatchLoopUntil (1500);
    // On a busy machine the window manager may frame the window later than that.
    dispatchUntil ([&host] { return static_cast<bool> (host.getPeer()->getFrameSizeIfPresent()); });

    // While a plug-in's window is embedded the framework's host keeps the input focus on a small
    // window of its own, and puts it there whenever the window manager hands it the focus. On a
    // busy machine that hand-over can come before the embedding exists and leave the focus on the
    // top-level window, where keys under a pointer resting on the plug-in's window go to the
    // plug-in: the host's keys could not come back. The test starts from the usual place.
    const auto hostKeyWindow = juce::juce_getCurrentFocusWindow (host.getPeer());
    ASSERT_NE (hostKeyWindow, 0u);
    ASSERT_TRUE (runXdotool ({ "windowfocus", "--sync", juce::String (hostKeyWindow) }));

    // The Tube module's DRIVE value, at (292.5, 226) on the 1920 x 1080 design of the window. The
    // point is given in the host window's own coordinates, which the X server places where that
    // window is when the pointer moves, whatever the framework has heard of its position yet.
    const auto scale = (float) pluginWindow->getWidth() / 1920.0f;
    const auto value = host.getLocalPoint (pluginWindow.get(), juce::Point<float> (292.5f, 226.0f) * scale).roundToInt();
    const auto hostWindow = juce::String ((juce::pointer_sized_uint) host.getPeer()->getNativeHandle());
    // The double-click and each key are followed by a pixel's move of the pointer, as a hand on
    // the mouse does: the framework reads its X connection when data arrives there, and events
    // that its painting has already read off the connection wait for the next arrival.
    ASSERT_TRUE (runXdotool ({ "mousemove", "--window", hostWindow, juce::String (value.x), juce::String (value.y), "sleep", "0.3",
                               "click", "--repeat", "2", "--delay", "80", "1", "mousemove_relative", "--", "1", "0" }));
    messageManager->runDispatchLoopUntil (800);
    ASSERT_TRUE (runXdotool ({ "type", "--delay", "60", "6", "mousemove_relative", "--", "-1", "0" }));
    messageManager->runDispatchLoopUntil (300);
    ASSERT_TRUE (runXdotool ({ "key", "Return", "mousemove_relative", "--", "1", "0" }));

    EXPECT_TRUE (plugin().settleUntil (driveIsSix))
        << "the drive shows " << drive.getCurrentValueAsText();

    // The pointer still rests on the plug-in's window.
    ASSERT_TRUE (runXdotool ({ "sleep", "0.3", "key", "space", "mousemove_relative", "--", "-1", "0" }));
    dispatchUntil ([&host] { return host.spacePresses > 0; });
    messageManager->runDispatchLoopUntil (300);
    EXPECT_EQ (host.spacePresses, 1) << "after the entry the host's own shortcut did not reach the host";

    // As the window test does: the X embedding's deferred calls run out before the plug-in's
    // window goes, then the host's.
    scorvane::testing::drainEmbeddingDeferredCalls();
    pluginWindow.reset();
    scorvane::testing::drainEmbeddingDeferredCalls();
    host.removeFromDesktop();
    scorvane::testing::drainEmbeddingDeferredCalls();
}

SCORVANE_INSTANTIATE_FOR_BOTH_FORMATS (HostedEditorTyping);
} // namespace
