#include "support/EditorFixture.h"
#include "support/EditorProbe.h"
#include "support/MessageLoop.h"
#include "support/ScopedTemporaryHome.h"

#include <algorithm>

namespace
{
using namespace scorvane::testing;

// The window on a display, holding the input focus as one clicked into does.
class EditorKeyboardFocus : public EditorFixture
{
protected:
    bool showFocused()
    {
        if (! showOnDesktop())
            return false;
        auto* peer = editor->getPeer();
        return runMessageLoopUntil ([peer] { peer->grabFocus(); return peer->isFocused(); });
    }

    // A key as the window system delivers it to the window: to the component with the keyboard.
    bool pressKey (const juce::KeyPress& key) { return editor->getPeer()->handleKeyPress (key); }

    bool typeText (const juce::String& text)
    {
        for (auto character : text)
            if (! pressKey (juce::KeyPress (character, {}, character)))
                return false;
        return true;
    }
};

// Inside a host the window system's news of the focus a click took can arrive after the clicked
// label's entry box opened; the framework then hands the keyboard to the component that had it
// last, another label, where typing, Return and Escape would go unseen. From the next display tick
// the box has the keyboard, for each label in turn. (The box ends an entry on Return or Escape
// from the message loop, which runs only once per test here: the entry is ended as the key would.)
TEST_F (EditorKeyboardFocus, AnOpenEntryTakesTheKeyboardBackFromTheLabelThatHadItLast)
{
    if (! showFocused())
        GTEST_SKIP() << "needs an X display";
    auto* peer = editor->getPeer();

    struct Case
    {
        int label;
        int labelThatHadItLast;
        const char* typed;
        juce::KeyPress endKey;
        float expected;
    };
    const auto returnKey = juce::KeyPress (juce::KeyPress::returnKey), escapeKey = juce::KeyPress (juce::KeyPress::escapeKey);
    // Tube DRIVE, Tube OUT, Tape DRIVE, each after an entry in another label; then Tube DRIVE
    // ended with Escape, which keeps the value.
    const Case cases[] = { { 0, 2, "6", returnKey, 6.0f }, { 2, 0, "-3", returnKey, -3.0f },
                           { 3, 2, "9", returnKey, 9.0f }, { 0, 3, "12", escapeKey, 6.0f } };

    for (const auto& c : cases)
    {
        auto& label = EditorProbe::knobLabel (*editor, c.label);
        const auto id = EditorProbe::knobSpec (*editor, c.label).paramID;
        auto& hadItLast = EditorProbe::knobLabel (*editor, c.labelThatHadItLast);
        hadItLast.grabKeyboardFocus();

        // The host has the window system's focus; the click into the label takes it, and the box
        // opens before the news of that arrives.
        peer->handleFocusLoss();
        label.showEditor();
        auto* entry = label.getCurrentTextEditor();
        ASSERT_NE (entry, nullptr) << id;
        peer->handleFocusGain();
        ASSERT_TRUE (hadItLast.hasKeyboardFocus (false)) << id;

        EditorProbe::tick (*editor);
        ASSERT_TRUE (entry->hasKeyboardFocus (false)) << id;
        entry->selectAll();
        EXPECT_TRUE (typeText (c.typed)) << id;
        EXPECT_EQ (entry->getText(), c.typed) << id;
        EXPECT_TRUE (pressKey (c.endKey)) << id;
        label.hideEditor (c.endKey == escapeKey);
        EXPECT_FLOAT_EQ (plain (id), c.expected) << id;
    }
}

// The grip is offered where the host's window follows it (a VST3 view asks its host to resize,
// and the Standalone app's window follows its content); an LV2 host's window does not, so there
// the host's own frame resizes the window, which stays resizable for it.
TEST (EditorResizeGrip, IsOfferedWhereTheHostsWindowFollowsIt)
{
    const ScopedTemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI framework;

    struct Case
    {
        juce::AudioProcessor::WrapperType format;
        bool grip;
    };
    for (const auto& c : { Case { juce::AudioProcessor::wrapperType_VST3, true }, Case { juce::AudioProcessor::wrapperType_Standalone, true },
                           Case { juce::AudioProcessor::wrapperType_LV2, false } })
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.format);
        KRScorvaneAudioProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        const auto& children = window->getChildren();
        const auto hasGrip = std::any_of (children.begin(), children.end(), [] (juce::Component* child)
                                          { return dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr; });
        const auto name = juce::AudioProcessor::getWrapperTypeDescription (c.format);
        EXPECT_EQ (hasGrip, c.grip) << name;
        EXPECT_TRUE (window->isResizable()) << name << ": the host's frame resizes the window";
        processor.editorBeingDeleted (window.get());
    }
}
} // namespace
