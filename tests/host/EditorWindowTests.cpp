#include "HostedPluginTest.h"
#include "PluginWindowClosing.h"
#include "../support/AssertionLog.h"

#include <atomic>
#include <thread>

namespace
{
using scorvane::testing::AssertionLog;
using scorvane::testing::closePluginWindow;
using scorvane::testing::hasDisplay;

using HostedEditor = HostedPluginTest;

TEST_P (HostedEditor, OpensClosesAndResizesTwoHundredTimesWhileAudioRuns)
{
    if (! hasDisplay())
        GTEST_SKIP() << "opening plug-in windows needs an X display";

    ASSERT_TRUE (plugin().prepare (defaultSampleRate, defaultBlockSize));
    // Preparing announces the latency; the framework's VST3 client does that from its own message
    // thread, which the framework's VST3 host reports as an assertion. Let it pass first.
    plugin().settleUntil ([] { return false; });
    AssertionLog assertions;

    // A host's audio thread: noise through the plug-in for as long as the windows come and go.
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        juce::Random random (3);
        juce::AudioBuffer<float> block (2, defaultBlockSize);
        while (! stop.load())
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < defaultBlockSize; ++i)
                    block.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
            plugin().processBlock (block);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    auto* messageManager = juce::MessageManager::getInstance();
    const juce::Point<int> sizes[] = { { 1120, 630 }, { 768, 432 }, { 1920, 1080 }, { 300, 169 }, { 2600, 1462 }, { 900, 900 } };
    int opened = 0;

    for (int cycle = 0; cycle < 200; ++cycle)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (plugin().processor().createEditorIfNeeded());
        if (window == nullptr)
            break;
        ++opened;

        window->setVisible (true);
        window->addToDesktop (juce::ComponentPeer::windowIsResizable);
        messageManager->runDispatchLoopUntil (2);

        // Every 20th window is dragged across its limits and beyond them.
        if (cycle % 20 == 0)
        {
            for (const auto& size : sizes)
            {
                window->setSize (size.x, size.y);
                messageManager->runDispatchLoopUntil (15);
                EXPECT_GT (window->getWidth(), 0);
                EXPECT_GT (window->getHeight(), 0);
            }
        }

        closePluginWindow (std::move (window));
    }

    stop = true;
    audio.join();
    messageManager->runDispatchLoopUntil (20);

    EXPECT_EQ (opened, 200);
    EXPECT_TRUE (assertions.failures.isEmpty()) << assertions.failures.joinIntoString ("\n");
}

SCORVANE_INSTANTIATE_FOR_BOTH_FORMATS (HostedEditor);
} // namespace
