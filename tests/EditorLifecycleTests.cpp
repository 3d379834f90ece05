#include "support/EditorFixture.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using scorvane::testing::AssertionLog;
using scorvane::testing::hasDisplay;

// The window's whole life as hosts drive it, with audio running: opened, shown, resized across
// its limits and beyond them, fed changes from everywhere, closed with deferred calls still
// queued. Run in the sanitizer build, this is where leaks and use-after-free would show.
TEST (EditorLifecycle, OpensResizesAndClosesWhileAudioRuns)
{
    const scorvane::testing::ScopedTemporaryHome home; // the preset bar makes its user preset folder below it
    AssertionLog assertions;
    const juce::ScopedJuceInitialiser_GUI framework;
    KRScorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> nonFinite { 0 };
    std::thread audio ([&]
    {
        juce::Random random (5);
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    block.setSample (channel, i, 1.5f * (random.nextFloat() * 2.0f - 1.0f));
            processor.processBlock (block, midi);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < block.getNumSamples(); ++i)
                    if (! std::isfinite (block.getSample (channel, i)))
                        ++nonFinite;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    const juce::Point<int> sizes[] = { { 768, 432 }, { 1920, 1080 }, { 100, 56 }, { 2600, 1462 }, { 0, 0 }, { 1120, 900 } };
    auto* low = processor.apvts.getParameter (ScorvaneParams::loID (2));
    auto* type = processor.apvts.getParameter (ScorvaneParams::variantID (4));

    for (int cycle = 0; cycle < 200; ++cycle)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
        ASSERT_NE (window, nullptr);
        auto& editor = dynamic_cast<KRScorvaneAudioProcessorEditor&> (*window);
        EXPECT_EQ (editor.getWidth(), 1120);
        EXPECT_EQ (editor.getHeight(), 630);

        if (hasDisplay())
        {
            editor.setVisible (true);
            editor.addToDesktop (juce::ComponentPeer::windowIsResizable);
        }

        // Every 25th window is dragged across its limits and beyond them.
        if (cycle % 25 == 0)
        {
            for (const auto& size : sizes)
            {
                editor.setSize (size.x, size.y);
                EditorProbe::tick (editor);
                (void) EditorProbe::render (editor);

                // Resizing through the window's constrainer, as a host's frame does, keeps 16:9 inside the limits.
                editor.setBoundsConstrained ({ 0, 0, size.x, size.y });
                EXPECT_GE (editor.getWidth(), KRScorvaneAudioProcessorEditor::minimumWidth);
                EXPECT_LE (editor.getWidth(), KRScorvaneAudioProcessorEditor::maximumWidth);
                EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 16.0 / 9.0, 0.01);
            }
        }

        // Changes from the message thread (deferred calls) and from a host thread (marks).
        low->setValueNotifyingHost ((float) (cycle % 12) / 12.0f);
        std::thread host ([type, cycle] { type->setValueNotifyingHost ((float) (cycle % 3) / 2.0f); });
        host.join();
        EditorProbe::tick (editor);

        processor.editorBeingDeleted (window.get());
        window.reset();
    }

    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    EXPECT_TRUE (scorvane::testing::runMessageLoopUntil ([delivered] { return *delivered; }));

    stop = true;
    audio.join();
    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_TRUE (assertions.failures.isEmpty()) << assertions.failures.joinIntoString ("\n");
}
} // namespace
