#include "support/EditorFixture.h"
#include "support/MessageLoop.h"
#include "support/MousePress.h"
#include "editor/CurvePreview.h"
#include "processor/OutputMeters.h"
#include "support/RealtimeGuard.h"

#include <thread>
#include <vector>

namespace
{
using scorvane::testing::EditorFixture;
using scorvane::testing::runMessageLoopUntil;

class Editor : public EditorFixture
{
protected:
    // Runs the message loop until everything posted before this call has been delivered.
    static bool deliverPostedCalls()
    {
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        return runMessageLoopUntil ([delivered] { return *delivered; });
    }

    juce::Slider& band (int module) { return EditorProbe::bandSlider (*editor, module); }

    // Where a thumb at the given frequency sits on a band slider, in the slider's coordinates.
    juce::Point<float> thumbAt (int module, double hertz)
    {
        return { (float) band (module).getPositionOfValue (hertz), (float) band (module).getHeight() * 0.5f };
    }

    // Drags a band slider's low thumb from where it is to a frequency with the mouse.
    void dragLowThumb (int module, double toHz)
    {
        scorvane::testing::dragMouse (band (module), thumbAt (module, band (module).getMinValue()), thumbAt (module, toHz));
    }
};

TEST_F (Editor, PaintsEachKnobsFrameFromItsValue)
{
    struct Case
    {
        int knob;       // row of the knob table
        float normalised;
        int frame;
    };
    // Row 1 is module 0's mix, row 21 the oversample choice (Off, 2x, 4x normalised 0, 0.5, 1).
    const Case cases[] = { { 1, 0.0f, 0 }, { 1, 0.5f, 64 }, { 1, 1.0f, 127 }, { 21, 0.0f, 0 }, { 21, 0.5f, 64 },
                           { 21, 1.0f, 127 }, { 13, 0.25f, 32 }, { 18, 1.0f, 127 } };

    for (const auto& c : cases)
    {
        const auto& spec = EditorProbe::knobSpec (*editor, c.knob);
        processor.apvts.getParameter (spec.paramID)->setValueNotifyingHost (c.normalised);
        EditorProbe::tick (*editor);
        EXPECT_EQ (EditorProbe::knobFrame (*editor, scorvane::controls::frameSlotOf (spec)), c.frame) << spec.paramID << " at " << c.normalised;
    }
}

TEST_F (Editor, PaintsBandThumbsOnTheSkewedFrequencyTravel)
{
    setPlain (ScorvaneParams::loID (2), 20.0f);
    setPlain (ScorvaneParams::hiID (2), 20000.0f);
    editor->syncBandSliderFromParams (2);
    EditorProbe::tick (*editor);
    EXPECT_EQ (EditorProbe::bandLowFrame (*editor, 2), 0);
    EXPECT_EQ (EditorProbe::bandHighFrame (*editor, 2), 127);

    setPlain (ScorvaneParams::loID (2), 632.0f);
    editor->syncBandSliderFromParams (2);
    EditorProbe::tick (*editor);
    EXPECT_EQ (EditorProbe::bandLowFrame (*editor, 2), 64);
}

TEST_F (Editor, BandSliderMovesKeepTheGapAndWriteBothEdges)
{
    struct Case
    {
        float low, high;   // the band before the move
        bool moveHigh;
        double movedTo;
        float writtenLow, writtenHigh;
    };
    const Case cases[] = {
        { 100.0f, 1000.0f, true, 250.0, 100.0f, 300.0f },
        { 100.0f, 1000.0f, false, 500.0, 333.0f, 1000.0f },
        { 100.0f, 20000.0f, false, 9000.0, 6667.0f, 20000.0f },
        { 300.0f, 1000.0f, false, 40.0, 40.0f, 1000.0f },
    };

    for (const auto& c : cases)
    {
        setPlain (ScorvaneParams::loID (4), c.low);
        setPlain (ScorvaneParams::hiID (4), c.high);
        editor->syncBandSliderFromParams (4);

        if (c.moveHigh)
            band (4).setMaxValue (c.movedTo, juce::sendNotificationSync);
        else
            band (4).setMinValue (c.movedTo, juce::sendNotificationSync);

        EXPECT_NEAR (plain (ScorvaneParams::loID (4)), c.writtenLow, 0.01f) << c.movedTo;
        EXPECT_NEAR (plain (ScorvaneParams::hiID (4)), c.writtenHigh, 0.01f) << c.movedTo;
        EXPECT_DOUBLE_EQ (band (4).getMinValue(), c.writtenLow);
        EXPECT_DOUBLE_EQ (band (4).getMaxValue(), c.writtenHigh);
    }
}

TEST_F (Editor, BandsSetElsewhereAreShownRepairedWithoutWritingBack)
{
    setPlain (ScorvaneParams::loID (0), 1000.0f);
    setPlain (ScorvaneParams::hiID (0), 2000.0f);
    editor->syncBandSliderFromParams (0);

    EXPECT_DOUBLE_EQ (band (0).getMinValue(), 1000.0);
    EXPECT_DOUBLE_EQ (band (0).getMaxValue(), 3000.0);
    EXPECT_NEAR (plain (ScorvaneParams::hiID (0)), 2000.0f, 0.01f);
}

TEST_F (Editor, TypedBandEdgesFollowTheGapRule)
{
    struct Case
    {
        float low, high; // the band before typing
        int edge;        // 0 low label, 1 high label
        const char* typed;
        float stored;
    };
    const Case cases[] = { { 200.0f, 12000.0f, 0, "5000", 4000.0f }, { 200.0f, 12000.0f, 0, "5", 20.0f },
                           { 200.0f, 12000.0f, 0, "2.5k", 2500.0f }, { 200.0f, 12000.0f, 1, "100", 600.0f },
                           { 200.0f, 12000.0f, 1, "30000", 20000.0f }, { 200.0f, 40.0f, 0, "100", 20.0f } };

    for (const auto& c : cases)
    {
        setPlain (ScorvaneParams::loID (1), c.low);
        setPlain (ScorvaneParams::hiID (1), c.high);
        EditorProbe::bandLabel (*editor, 1, c.edge).setText (c.typed, juce::sendNotificationSync);

        const auto& id = c.edge == 0 ? ScorvaneParams::loID (1) : ScorvaneParams::hiID (1);
        EXPECT_NEAR (plain (id), c.stored, 0.01f) << c.typed;
    }
}

TEST_F (Editor, AtEverySizeClicksOnAValueLabelReachItAndTheBandSliderTakesOnlyItsTrackAndThumbs)
{
    const std::pair<int, int> sizes[] = { { 768, 432 }, { 800, 450 }, { 960, 540 }, { 1120, 630 },
                                          { 1366, 768 }, { 1600, 900 }, { 1920, 1080 } };
    editor->setVisible (true); // hit-testing starts at a visible window
    for (const auto& [width, height] : sizes)
    {
        editor->setSize (width, height);
        const auto size = juce::String (width) + "x" + juce::String (height);

        std::vector<std::pair<scorvane::ui::ParamValueLabel*, int>> labels; // with the module whose slider is above, or -1
        for (int k = 0; k < scorvane::controls::numKnobs; ++k)
            labels.emplace_back (&EditorProbe::knobLabel (*editor, k), EditorProbe::knobSpec (*editor, k).module);
        for (int m = 0; m < ScorvaneParams::numModules; ++m)
            for (int edge = 0; edge < 2; ++edge)
                labels.emplace_back (&EditorProbe::bandLabel (*editor, m, edge), -1);

        for (const auto& [label, module] : labels)
        {
            // Every pixel of the label is the label's, and its text fits below any band slider art.
            const auto bounds = label->getBounds();
            int pixelsElsewhere = 0;
            for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
                for (int x = bounds.getX(); x < bounds.getRight(); ++x)
                    if (auto* hit = editor->getComponentAt (x, y); hit != label && (hit == nullptr || ! label->isParentOf (hit)))
                        ++pixelsElsewhere;
            EXPECT_EQ (pixelsElsewhere, 0) << size << " " << label->getText();
            EXPECT_GE ((float) bounds.getHeight(), label->getFont().getHeight()) << size << " " << label->getText();
            if (module >= 0)
            {
                EXPECT_GE ((float) bounds.getY(), EditorProbe::sliderRect (*editor, module).getBottom() + 0.5f) << size << " " << label->getText();
            }

            // A double-click on it opens its entry box.
            auto* target = editor->getComponentAt (bounds.getCentre());
            ASSERT_NE (target, nullptr);
            const auto where = target->getLocalPoint (editor.get(), bounds.getCentre()).toFloat();
            const auto now = juce::Time::getCurrentTime();
            target->mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), where,
                                                        juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                        target, target, now, where, now, 2, false));
            EXPECT_TRUE (label->isBeingEdited()) << size << " " << label->getText();
            label->hideEditor (true);
        }

        // The band slider takes its track along its whole width and the rows beside it only near a thumb.
        for (int m = 0; m < ScorvaneParams::numModules; ++m)
        {
            auto& slider = band (m);
            const auto art = EditorProbe::sliderRect (*editor, m).getSmallestIntegerContainer();
            const auto trackRow = art.getCentreY();
            const auto lowThumb = slider.getX() + juce::roundToInt (slider.getPositionOfValue (slider.getMinValue()));
            const auto middle = slider.getBounds().getCentreX();
            EXPECT_EQ (editor->getComponentAt (middle, trackRow), &slider) << size << " module " << m;
            const auto rowAboveTrack = art.getY() - 1;
            EXPECT_EQ (editor->getComponentAt (lowThumb, rowAboveTrack), &slider) << size << " module " << m;
            EXPECT_NE (editor->getComponentAt (middle, rowAboveTrack), &slider) << size << " module " << m;
        }
    }
}

TEST_F (Editor, ChangesMadeWhileHiddenAreShownOnceShowingAndADragNeverWritesBackAStaleEdge)
{
    // Hidden: band and type changes from the message thread and from another thread wait.
    const auto previewBefore = EditorProbe::screen (*editor, 3).waveform;
    setPlain (ScorvaneParams::loID (3), 100.0f);
    setPlain (ScorvaneParams::hiID (3), 9000.0f);
    std::thread host ([this] { setPlain (ScorvaneParams::variantID (3), 2.0f); });
    host.join();
    ASSERT_TRUE (deliverPostedCalls());
    EditorProbe::tick (*editor);
    EXPECT_DOUBLE_EQ (band (3).getMaxValue(), 20000.0);
    EXPECT_EQ (EditorProbe::screen (*editor, 3).waveform, previewBefore);

    if (! showOnDesktop())
        GTEST_SKIP() << "no display: the showing half needs one";

    // Shown on the first tick the window is showing; dragging the low thumb keeps the high edge.
    EditorProbe::tick (*editor);
    EXPECT_DOUBLE_EQ (band (3).getMinValue(), 100.0);
    EXPECT_DOUBLE_EQ (band (3).getMaxValue(), 9000.0);
    EXPECT_EQ (EditorProbe::screen (*editor, 3).waveform, scorvane::ui::computeCurvePreview (3, 2, 0.0f));
    dragLowThumb (3, 200.0);
    EXPECT_NEAR (plain (ScorvaneParams::hiID (3)), 9000.0f, 0.01f);
    EXPECT_NEAR (plain (ScorvaneParams::loID (3)), 200.0f, 2.0f);

    // Hidden again, the high edge moved by a host, shown, and dragged before any tick came.
    editor->setVisible (false);
    std::thread automation ([this] { setPlain (ScorvaneParams::hiID (3), 5000.0f); });
    automation.join();
    EditorProbe::tick (*editor);
    editor->setVisible (true);
    ASSERT_TRUE (editor->isShowing());
    dragLowThumb (3, 150.0);
    EXPECT_NEAR (plain (ScorvaneParams::hiID (3)), 5000.0f, 0.01f);
    EXPECT_NEAR (plain (ScorvaneParams::loID (3)), 150.0f, 2.0f);
}

TEST_F (Editor, ABandDragIsOneChangeGesturePerEdgeItMoves)
{
    // What a host sees of each edge: gesture begins and ends and value changes, in order.
    struct Recorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { events.add ("value"); }
        void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
        juce::StringArray events;
    };
    struct Case
    {
        bool highThumb;
        double toHz;
        bool lowMoves, highMoves;
    };
    // Low edge 300 Hz, high edge 3000 Hz before each drag.
    const Case cases[] = { { false, 150.0, true, false },   // the low thumb down
                           { true, 8000.0, false, true },   // the high thumb up
                           { true, 500.0, false, true },    // the high thumb stopped at 900 Hz
                           { false, 2500.0, true, false } }; // the low thumb stopped at 1000 Hz

    auto* low = processor.apvts.getParameter (ScorvaneParams::loID (2));
    auto* high = processor.apvts.getParameter (ScorvaneParams::hiID (2));
    for (const auto& c : cases)
    {
        setPlain (ScorvaneParams::loID (2), 300.0f);
        setPlain (ScorvaneParams::hiID (2), 3000.0f);
        editor->syncBandSliderFromParams (2);

        Recorder lowEvents, highEvents;
        low->addListener (&lowEvents);
        high->addListener (&highEvents);
        const auto from = c.highThumb ? 3000.0 : 300.0;
        scorvane::testing::dragMouse (band (2), thumbAt (2, from), thumbAt (2, c.toHz));
        // The framework's own notification of the last move comes later and changes nothing.
        static_cast<juce::Slider::Listener&> (*editor).sliderValueChanged (&band (2));
        low->removeListener (&lowEvents);
        high->removeListener (&highEvents);

        const auto gestureAroundValues = [] (const juce::StringArray& events)
        {
            return events.size() >= 3 && events[0] == "begin" && events[events.size() - 1] == "end"
                && events.indexOf ("begin", false, 1) < 0 && events.indexOf ("end") == events.size() - 1;
        };
        const auto what = juce::String (c.highThumb ? "high thumb to " : "low thumb to ") + juce::String (c.toHz);
        EXPECT_EQ (gestureAroundValues (lowEvents.events), c.lowMoves) << what << ": " << lowEvents.events.joinIntoString (" ");
        EXPECT_EQ (lowEvents.events.isEmpty(), ! c.lowMoves) << what << ": " << lowEvents.events.joinIntoString (" ");
        EXPECT_EQ (gestureAroundValues (highEvents.events), c.highMoves) << what << ": " << highEvents.events.joinIntoString (" ");
        EXPECT_EQ (highEvents.events.isEmpty(), ! c.highMoves) << what << ": " << highEvents.events.joinIntoString (" ");
    }
    EXPECT_NEAR (plain (ScorvaneParams::loID (2)), 1000.0f, 0.01f);
    EXPECT_NEAR (plain (ScorvaneParams::hiID (2)), 3000.0f, 0.01f);
}

TEST_F (Editor, CallsDeferredBeforeTheWindowClosedDoNothing)
{
    showOnDesktop();
    for (int m = 0; m < ScorvaneParams::numModules; ++m)
    {
        setPlain (ScorvaneParams::loID (m), 300.0f);
        setPlain (ScorvaneParams::mixID (m), 40.0f);
    }
    closeEditor();

    ASSERT_TRUE (deliverPostedCalls());
    EXPECT_TRUE (assertions.failures.isEmpty()) << assertions.failures.joinIntoString ("\n");
}

TEST_F (Editor, ChangesOnAnotherThreadAllocateNothingInTheWindow)
{
    // A host may automate on its audio thread; the window only marks what changed there.
    auto* low = processor.apvts.getParameter (ScorvaneParams::loID (5));
    auto* mix = processor.apvts.getParameter (ScorvaneParams::mixID (5));
    scorvane::testing::RealtimeViolations violations;
    std::thread audio ([&]
    {
        violations = scorvane::testing::watchThisThread ([&]
        {
            low->setValueNotifyingHost (0.3f);
            mix->setValueNotifyingHost (0.8f);
        });
    });
    audio.join();
    EXPECT_EQ (violations.allocations, 0);
}

TEST_F (Editor, ShowsEveryClipTheAudioSideLatchedSinceItOpenedAndNothingFromBefore)
{
    constexpr double tick = 0.033;
    const auto latch = [this] (float level)
    {
        juce::AudioBuffer<float> block (2, 64);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), level, 64);
        scorvane::latchOutputMeters (block, processor.peakHold, processor.clipDetected);
    };
    const auto reopen = [this]
    {
        closeEditor();
        editor.reset (dynamic_cast<KRScorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    };

    // Latched while no window was open: not shown at the window's first step.
    closeEditor();
    latch (1.0f);
    reopen();
    EditorProbe::takeOutputMeters (*editor, EditorProbe::meterClockSeconds() + tick);
    EXPECT_EQ (EditorProbe::clipHoldTicks (*editor), 0);
    EXPECT_EQ (EditorProbe::levelMeter (*editor), 0.0f);

    // Latched once the window exists, before its first step: the first step lights the light
    // and the glow rises at least as far as one step takes it.
    reopen();
    latch (1.0f);
    EditorProbe::takeOutputMeters (*editor, EditorProbe::meterClockSeconds() + tick);
    EXPECT_EQ (EditorProbe::clipHoldTicks (*editor), 12);
    EXPECT_GE (EditorProbe::levelMeter (*editor), 0.35f - 1.0e-6f);

    // One clipping block among clean ones between two steps lights the light for twelve steps.
    reopen();
    EditorProbe::takeOutputMeters (*editor, 0.0);
    latch (0.2f);
    latch (1.0f);
    latch (0.2f);
    latch (0.2f);
    EditorProbe::takeOutputMeters (*editor, tick);
    EXPECT_EQ (EditorProbe::clipHoldTicks (*editor), 12);
    EXPECT_NEAR (EditorProbe::levelMeter (*editor), 0.35f, 1.0e-6f);

    for (int step = 2; step <= 12; ++step)
        EditorProbe::takeOutputMeters (*editor, step * tick);
    EXPECT_GT (EditorProbe::clipHoldTicks (*editor), 0);
    EditorProbe::takeOutputMeters (*editor, 13 * tick);
    EXPECT_EQ (EditorProbe::clipHoldTicks (*editor), 0);
}

TEST_F (Editor, TheGlowIsTheSameWhateverTheHostsBlockSize)
{
    // The same audio in blocks of 64 and of 1024 samples, the window stepping every 2048 samples
    // at 48 kHz: two bursts with silence after each.
    const auto glowOverTime = [] (int blockSize)
    {
        KRScorvaneAudioProcessor owner;
        std::unique_ptr<KRScorvaneAudioProcessorEditor> window (dynamic_cast<KRScorvaneAudioProcessorEditor*> (owner.createEditorIfNeeded()));
        constexpr int samplesPerStep = 2048;
        constexpr double rate = 48000.0;

        std::vector<float> glow;
        juce::AudioBuffer<float> block (2, blockSize);
        EditorProbe::takeOutputMeters (*window, 0.0);
        for (int step = 0; step < 24; ++step)
        {
            for (int start = 0; start < samplesPerStep; start += blockSize)
            {
                for (int n = 0; n < blockSize; ++n)
                {
                    const auto loud = (step == 0 || step == 12) && start + n < 300;
                    block.setSample (0, n, loud ? 0.8f : 0.0f);
                    block.setSample (1, n, loud ? -0.6f : 0.0f);
                }
                scorvane::latchOutputMeters (block, owner.peakHold, owner.clipDetected);
            }
            EditorProbe::takeOutputMeters (*window, (step + 1) * samplesPerStep / rate);
            glow.push_back (EditorProbe::levelMeter (*window));
        }
        owner.editorBeingDeleted (window.get());
        return glow;
    };

    const auto shortBlocks = glowOverTime (64);
    const auto longBlocks = glowOverTime (1024);
    ASSERT_EQ (shortBlocks.size(), longBlocks.size());
    for (size_t step = 0; step < shortBlocks.size(); ++step)
        EXPECT_FLOAT_EQ (shortBlocks[step], longBlocks[step]) << "step " << step;

    // It rose with each burst and fell in the silence after it.
    EXPECT_GT (shortBlocks[0], 0.25f);
    EXPECT_LT (shortBlocks[11], 0.25f * shortBlocks[0]);
    EXPECT_GT (shortBlocks[12], 0.25f);
}

TEST_F (Editor, WithoutItsSkinShowsBlackAndTheControlsStillWork)
{
    // The unit tests run without skin images beside them.
    ASSERT_FALSE (processor.getFilmstripAssets().base.isValid());
    const auto picture = EditorProbe::render (*editor);
    EXPECT_EQ (picture.getPixelAt (2, 2), juce::Colours::black);
    EXPECT_EQ (picture.getPixelAt (1100, 300), juce::Colours::black);

    auto& drive = EditorProbe::knobSlider (*editor, 3);
    drive.setValue (drive.getMaximum(), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plain (ScorvaneParams::driveID (1)), 24.0f);
}
} // namespace
