#include "editor/SystemFontList.h"
#include "support/EditorProbe.h"
#include "support/ScopedTemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace
{
using scorvane::SystemFontList;

TEST (SystemFontList, ReadsOnceOnAWorkerAndAWaitReturnsOnlyOnceTheListIsRead)
{
    std::atomic<int> reads { 0 };
    std::atomic<bool> finished { false };
    const auto callerThread = std::this_thread::get_id();
    std::atomic<bool> readOnTheCaller { false };
    SystemFontList fonts ([&]
    {
        readOnTheCaller = std::this_thread::get_id() == callerThread;
        ++reads;
        std::this_thread::sleep_for (std::chrono::milliseconds (150));
        finished = true;
    });

    fonts.startReading();
    fonts.startReading(); // a second instance made meanwhile
    fonts.waitUntilRead();
    EXPECT_TRUE (finished.load());
    EXPECT_FALSE (readOnTheCaller.load());

    fonts.startReading();
    fonts.waitUntilRead();
    EXPECT_EQ (reads.load(), 1);
}

TEST (SystemFontList, AWaitWithoutAReadReturnsAtOnceAndTheLastOwnerWaitsForAReadUnderWay)
{
    std::atomic<bool> finished { false };
    {
        SystemFontList fonts ([&]
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            finished = true;
        });
        fonts.waitUntilRead();
        EXPECT_FALSE (finished.load());
        fonts.startReading();
    }
    EXPECT_TRUE (finished.load());
}

// Inside a host the first instance has the framework's font list read on a worker, and the skin
// decoded once it is got ready to play; a host may ask for a window at once. Run in the
// ThreadSanitizer build, the window's text drawn while the list is still being read, or its
// images read while they are still being decoded, would show as a race.
TEST (SystemFontListConcurrency, AWindowAskedForAsTheFirstInstanceIsMadeDrawsItsTextAfterTheList)
{
    const scorvane::testing::ScopedTemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI framework;

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    KRScorvaneAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.prepareToPlay (48000.0, 256);

    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
    ASSERT_NE (window, nullptr);
    auto& editor = dynamic_cast<KRScorvaneAudioProcessorEditor&> (*window);
    const auto picture = EditorProbe::render (editor);
    EXPECT_EQ (picture.getWidth(), editor.getWidth());
    processor.editorBeingDeleted (window.get());
}
} // namespace
