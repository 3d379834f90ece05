#include "HostedPluginTest.h"
#include "PluginWindowClosing.h"

#include <cmath>
#include <functional>
#include <memory>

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

// The plug-in's window inside the test's host window, shown and framed, with the host's keyboard
// focus where its embedding keeps it; points are given on the 1920 x 1080 design of the window.
class HostedPluginWindow
{
public:
    explicit HostedPluginWindow (std::unique_ptr<juce::AudioProcessorEditor> window)
        : pluginWindow (std::move (window)), host (*pluginWindow)
    {
        host.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
        host.setVisible (true);
        host.toFront (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
        // On a busy machine the window manager may frame the window later than that.
        dispatchUntil ([this] { return static_cast<bool> (host.getPeer()->getFrameSizeIfPresent()); });
    }

    ~HostedPluginWindow()
    {
        // The plug-in's window goes while the host's window still shows it, then the host's.
        scorvane::testing::closePluginWindow (std::move (pluginWindow));
        host.removeFromDesktop();
    }

    // While a plug-in's window is embedded the framework's host keeps the input focus on a small
    // window of its own, and puts it there whenever the window manager hands it the focus. On a
    // busy machine that hand-over can come before the embedding exists and leave the focus on the
    // top-level window, where keys under a pointer resting on the plug-in's window go to the
    // plug-in: the host's keys could not come back. The test starts from the usual place.
    bool focusWhereTheHostKeepsIt()
    {
        const auto hostKeyWindow = juce::juce_getCurrentFocusWindow (host.getPeer());
        return hostKeyWindow != 0 && runXdotool ({ "windowfocus", "--sync", juce::String (hostKeyWindow) });
    }

    // The point is given in the host window's own coordinates, which the X server places where
    // that window is when the pointer moves, whatever the framework has heard of its position yet.
    juce::StringArray moveTo (juce::Point<float> designPoint) const
    {
        const auto scale = (float) pluginWindow->getWidth() / 1920.0f;
        const auto point = host.getLocalPoint (pluginWindow.get(), designPoint * scale).roundToInt();
        const auto hostWindow = juce::String ((juce::pointer_sized_uint) host.getPeer()->getNativeHandle());
        return { "mousemove", "--window", hostWindow, juce::String (point.x), juce::String (point.y), "sleep", "0.3" };
    }

    // Double-clicks the value label at a point, types the text and ends the entry with a key. The
    // double-click and each key are followed by a pixel's move of the pointer, as a hand on the
    // mouse does: the framework reads its X connection when data arrives there, and events that
    // its painting has already read off the connection wait for the next arrival.
    bool typeInto (juce::Point<float> labelCentre, const juce::String& text, const juce::String& endKey)
    {
        auto clicks = moveTo (labelCentre);
        clicks.addArray ({ "click", "--repeat", "2", "--delay", "80", "1", "mousemove_relative", "--", "1", "0" });
        if (! runXdotool (clicks))
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (800);
        if (! runXdotool ({ "type", "--delay", "60", "--", text, "mousemove_relative", "--", "-1", "0" }))
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        return runXdotool ({ "key", endKey, "mousemove_relative", "--", "1", "0" });
    }

    // Presses the host's space key with the pointer where it is, and tells whether the host got it.
    bool hostGetsItsKey()
    {
        const auto before = host.spacePresses;
        if (! runXdotool ({ "sleep", "0.3", "key", "space", "mousemove_relative", "--", "-1", "0" }))
            return false;
        dispatchUntil ([this, before] { return host.spacePresses > before; });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        return host.spacePresses == before + 1;
    }

    std::unique_ptr<juce::AudioProcessorEditor> pluginWindow;
    HostWindow host;
};

// Where things are on the window's 1920 x 1080 design.
const juce::Point<float> tubeDriveLabel { 292.5f, 226.0f }, tubeOutLabel { 557.0f, 226.0f }, tapeDriveLabel { 255.0f, 559.0f };
const juce::Point<float> tubeMixKnob { 423.5f, 281.0f }, background { 60.0f, 540.0f };

TEST_P (HostedEditorTyping, ValuesTypedIntoLabelsOneAfterAnotherReachTheirParametersAndTheHostGetsItsKeysBack)
{
    if (juce::SystemStats::getEnvironmentVariable ("SCORVANE_WINDOW_MANAGER", {}).isEmpty())
        GTEST_SKIP() << "needs a display with a window manager (tools/with-window-manager.sh)";

    ASSERT_TRUE (plugin().prepare (defaultSampleRate, defaultBlockSize));
    plugin().settleUntil ([] { return false; });
    // The host's text of a value: "6.0" through VST3, "6" through LV2.
    const auto reads = [this] (const char* id, float expected)
    {
        return [&parameter = parameter (id), expected]
        { return std::abs (parameter.getCurrentValueAsText().getFloatValue() - expected) < 0.05f; };
    };

    std::unique_ptr<juce::AudioProcessorEditor> pluginWindow (plugin().processor().createEditorIfNeeded());
    ASSERT_NE (pluginWindow, nullptr);
    HostedPluginWindow window (std::move (pluginWindow));
    ASSERT_TRUE (window.focusWhereTheHostKeepsIt());

    // Three labels in a row, one of them twice, the second time ended with Escape: that changes
    // nothing, which shows once the next label's value has arrived.
    ASSERT_TRUE (window.typeInto (tubeDriveLabel, "6", "Return"));
    EXPECT_TRUE (plugin().settleUntil (reads ("m1drive", 6.0f))) << "Tube DRIVE shows " << parameter ("m1drive").getCurrentValueAsText();
    ASSERT_TRUE (window.typeInto (tubeOutLabel, "-3", "Return"));
    EXPECT_TRUE (plugin().settleUntil (reads ("m1out", -3.0f))) << "Tube OUT shows " << parameter ("m1out").getCurrentValueAsText();
    ASSERT_TRUE (window.typeInto (tubeOutLabel, "12", "Escape"));
    ASSERT_TRUE (window.typeInto (tapeDriveLabel, "9", "Return"));
    EXPECT_TRUE (plugin().settleUntil (reads ("m2drive", 9.0f))) << "Tape DRIVE shows " << parameter ("m2drive").getCurrentValueAsText();
    EXPECT_TRUE (reads ("m1out", -3.0f)()) << "the entry ended with Escape left Tube OUT at " << parameter ("m1out").getCurrentValueAsText();

    // The pointer still rests on the plug-in's window.
    EXPECT_TRUE (window.hostGetsItsKey()) << "after the entries the host's own shortcut did not reach the host";

    // A drag of a knob and a click on the background need no keys: the host keeps them.
    const auto mixBefore = parameter ("m1mix").getValue();
    auto drag = window.moveTo (tubeMixKnob);
    drag.addArray ({ "mousedown", "1", "sleep", "0.1", "mousemove_relative", "--", "0", "-20", "sleep", "0.1",
                     "mousemove_relative", "--", "0", "-20", "sleep", "0.1", "mouseup", "1" });
    ASSERT_TRUE (runXdotool (drag));
    EXPECT_TRUE (plugin().settleUntil ([&] { return parameter ("m1mix").getValue() != mixBefore; })) << "the drag did not move Tube MIX";
    EXPECT_TRUE (window.hostGetsItsKey()) << "after a knob drag the host's own shortcut did not reach the host";

    auto click = window.moveTo (background);
    click.addArray ({ "click", "1", "mousemove_relative", "--", "1", "0" });
    ASSERT_TRUE (runXdotool (click));
    EXPECT_TRUE (window.hostGetsItsKey()) << "after a click on the background the host's own shortcut did not reach the host";
}

SCORVANE_INSTANTIATE_FOR_BOTH_FORMATS (HostedEditorTyping);
} // namespace
