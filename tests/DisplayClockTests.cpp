// The process's one display clock: the windows that joined tick in turn on its single timer,
// which runs only while one has joined, and a tick may close or open windows.
#include "editor/DisplayClock.h"
#include "support/EditorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using scorvane::ui::DisplayClock;

TEST (DisplayClock, TicksTheWindowsThatJoinedInTurnAndRunsOnlyWhileOneHasJoined)
{
    DisplayClock clock;
    EXPECT_FALSE (clock.running());

    std::vector<int> calls;
    DisplayClock::Membership first (clock, [&calls] { calls.push_back (1); });
    auto second = DisplayClock::Membership (clock, [&calls] { calls.push_back (2); });
    EXPECT_TRUE (clock.running());
    clock.tick();
    EXPECT_EQ (calls, (std::vector<int> { 1, 2 }));

    // A membership moved on is still one: the moved-from one leaves nothing behind.
    DisplayClock::Membership moved (std::move (second));
    EXPECT_TRUE (moved.joined());
    EXPECT_FALSE (second.joined()); // NOLINT(bugprone-use-after-move): what a move leaves is the point
    calls.clear();
    clock.tick();
    EXPECT_EQ (calls, (std::vector<int> { 1, 2 }));

    first = {};
    moved = {};
    EXPECT_FALSE (clock.running());
}

TEST (DisplayClock, ATickMayCloseAWindowDueLaterAndOpenOneThatStartsOnTheNextTick)
{
    DisplayClock clock;
    std::vector<int> calls;
    DisplayClock::Membership later, opened;
    DisplayClock::Membership first (clock, [&]
    {
        calls.push_back (1);
        if (later.joined())
        {
            later = {};
            opened = DisplayClock::Membership (clock, [&calls] { calls.push_back (3); });
        }
    });
    later = DisplayClock::Membership (clock, [&calls] { calls.push_back (2); });

    clock.tick();
    EXPECT_EQ (calls, (std::vector<int> { 1 }));
    clock.tick();
    EXPECT_EQ (calls, (std::vector<int> { 1, 1, 3 }));
}

class DisplayClockOfTheWindows : public scorvane::testing::EditorFixture
{
};

TEST_F (DisplayClockOfTheWindows, EveryWindowOfTheProcessTicksOnTheOneClockThatStopsWithTheLast)
{
    const juce::SharedResourcePointer<DisplayClock> clock;
    KRScorvaneAudioProcessor otherProcessor;
    std::unique_ptr<KRScorvaneAudioProcessorEditor> otherEditor (
        dynamic_cast<KRScorvaneAudioProcessorEditor*> (otherProcessor.createEditorIfNeeded()));
    ASSERT_NE (otherEditor, nullptr);

    EXPECT_TRUE (EditorProbe::onTheDisplayClock (*editor));
    EXPECT_TRUE (EditorProbe::onTheDisplayClock (*otherEditor));
    EXPECT_TRUE (clock->running());

    otherProcessor.editorBeingDeleted (otherEditor.get());
    otherEditor.reset();
    EXPECT_TRUE (clock->running());
    closeEditor();
    EXPECT_FALSE (clock->running());
}
} // namespace
