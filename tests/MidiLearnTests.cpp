/*
 * Tests the MIDI-learn manager inside a real processor: its learning states and editor
 * notifications, how bindings are added and replaced, which MIDI is captured or routed, the value
 * queue between processMidi and the timer, and how learning and bindings behave across clearing
 * and state restore. Most tests call processMidi and timerCallback by hand, so the audio-side
 * capture or queue and the message-side tick that applies it are checked separately. The last
 * three tests run the real message loop instead. internals reaches the manager's atomics:
 * audioLearnState, capturePending, capturedCC, pendingFifo and atomicTable.
 */
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/ProcessorSnapshot.h"
#include "support/Internals.h"

#include <gtest/gtest.h>

using scorvane::testing::engineInternals;
using scorvane::testing::internals;

using namespace scorvane::testing;
using Mapping = MidiLearnManager::Mapping;

namespace
{
// Each event lands one sample after the previous one, so the buffer keeps them in the listed
// order. Channels run 1 to 16, as in juce::MidiMessage::controllerEvent.
juce::MidiBuffer controllers (std::initializer_list<std::array<int, 3>> channelControllerValue)
{
    juce::MidiBuffer midi;
    int position = 0;
    for (const auto& [channel, controller, value] : channelControllerValue)
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, value), position++);
    return midi;
}

// Records what a parameter tells its listeners.
struct NotificationRecorder : juce::AudioProcessorParameter::Listener
{
    // Registers in the constructor and unregisters in the destructor, so a recorder must not
    // outlive its parameter.
    explicit NotificationRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~NotificationRecorder() override { parameter.removeListener (this); }

    // Normalised values, in the order the parameter reports them.
    void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
    // Counts every gesture begin and every gesture end.
    void parameterGestureChanged (int, bool) override { ++gestures; }

    juce::AudioProcessorParameter& parameter;
    std::vector<float> values;
    int gestures = 0;
};

class MidiLearn : public ::testing::Test
{
protected:
    MidiLearn()
    {
        // Prepared so that processBlock and routing can run; no GUI framework is created, so the
        // timer's ticks come only from direct calls.
        processor.prepareToPlay (48000.0, 256);
        // Counts each call of the editor hook, so a test can tell which steps notify and which do
        // not.
        manager.onLearnStateChanged = [this] { ++notifications; };
    }

    // Begins learning, gives the audio side one controller with value 1 and ticks once, which
    // leaves the manager in ccCaptured with that channel and controller learned.
    void capture (int channel, int controller)
    {
        manager.beginLearning();
        manager.processMidi (controllers ({ { channel, controller, 1 } }));
        manager.timerCallback();
    }

    // Used only with identifiers that the processor defines.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.apvts.getParameter (id); }

    KRScorvaneAudioProcessor processor;
    MidiLearnManager& manager = processor.midiLearnManager;
    int notifications = 0;
};
} // namespace

//==============================================================================
TEST_F (MidiLearn, LearningMovesThroughItsStatesAndTellsTheEditorEachTime)
{
    EXPECT_EQ (manager.learnState, LearnState::idle);
    // The message-side learnState and the audio-side atomic copy are kept in step at every
    // transition below.
    EXPECT_EQ (internals (manager).audioLearnState.load(), LearnState::idle);

    manager.beginLearning();
    EXPECT_EQ (manager.learnState, LearnState::listening);
    EXPECT_EQ (internals (manager).audioLearnState.load(), LearnState::listening);
    // -1 marks that no controller has been learned since learning began.
    EXPECT_EQ (manager.learnedCC, -1);
    EXPECT_EQ (notifications, 1);

    manager.timerCallback();
    EXPECT_EQ (manager.learnState, LearnState::listening) << "no controller yet";
    EXPECT_EQ (notifications, 1);

    manager.processMidi (controllers ({ { 5, 74, 3 } }));
    EXPECT_EQ (manager.learnState, LearnState::listening) << "the audio thread only captures";
    // The tick takes the pending capture, copies it into learnedCC and learnedChannel, clears
    // capturePending and notifies once.
    manager.timerCallback();
    EXPECT_EQ (manager.learnState, LearnState::ccCaptured);
    EXPECT_EQ (internals (manager).audioLearnState.load(), LearnState::ccCaptured);
    EXPECT_EQ (manager.learnedCC, 74);
    EXPECT_EQ (manager.learnedChannel, 5);
    EXPECT_FALSE (internals (manager).capturePending.load());
    EXPECT_EQ (notifications, 2);

    // Binds channel 5, controller 74 to m4mix and records the identifier, so parameterFor answers
    // for that pair from now on.
    manager.assignLearnedCC ("m4mix");
    EXPECT_EQ (manager.learnState, LearnState::assigned);
    EXPECT_EQ (internals (manager).audioLearnState.load(), LearnState::assigned);
    EXPECT_EQ (manager.lastAssignedParamID, "m4mix");
    EXPECT_EQ (manager.copyMappings(), (std::vector<Mapping> { { 74, 5, "m4mix" } }));
    EXPECT_EQ (manager.parameterFor (5, 74), &parameter ("m4mix"));
    // One notification for each transition so far: begin, capture, assign.
    EXPECT_EQ (notifications, 3);

    // cancelLearning also ends learning from assigned, which is what the overlay's OK does.
    manager.cancelLearning();
    EXPECT_EQ (manager.learnState, LearnState::idle);
    EXPECT_EQ (internals (manager).audioLearnState.load(), LearnState::idle);
    EXPECT_EQ (notifications, 4);
    EXPECT_EQ (manager.copyMappings().size(), 1u) << "OK keeps the binding";

    // Restarting keeps what the overlay may still show, and forgets the learned controller.
    capture (2, 9);
    // capturedCC still holds 9 from the capture just made, while learnedCC and learnedChannel go
    // back to -1.
    manager.beginLearning();
    EXPECT_EQ (manager.learnState, LearnState::listening);
    EXPECT_EQ (manager.learnedCC, -1);
    EXPECT_EQ (manager.learnedChannel, -1);
    EXPECT_EQ (internals (manager).capturedCC.load(), 9);
    EXPECT_EQ (manager.lastAssignedParamID, "m4mix");

    // Cancel from listening and from ccCaptured.
    manager.cancelLearning();
    EXPECT_EQ (manager.learnState, LearnState::idle);
    capture (2, 9);
    manager.cancelLearning();
    EXPECT_EQ (manager.learnState, LearnState::idle);

    // An empty hook is skipped.
    manager.onLearnStateChanged = nullptr;
    // With the hook null, capture still reaches ccCaptured and nothing is called.
    capture (1, 1);
    EXPECT_EQ (manager.learnState, LearnState::ccCaptured);
}

TEST_F (MidiLearn, AssigningOutsideCapturedChangesNothing)
{
    // One binding exists beforehand, so the snapshot comparison covers existing mapping state too.
    learnMapping (manager, 10, 2, "m1drive");

    // Checks that an assignment leaves the processor snapshot, the learning state, the last
    // assignment and the notification count exactly as they were.
    const auto assignMustDoNothing = [&] (const char* state)
    {
        const auto before = takeSnapshot (processor);
        const auto stateBefore = manager.learnState;
        const auto lastAssignedBefore = manager.lastAssignedParamID;
        const auto notificationsBefore = notifications;

        manager.assignLearnedCC ("tone");

        EXPECT_EQ (takeSnapshot (processor), before) << state;
        EXPECT_EQ (manager.learnState, stateBefore) << state;
        EXPECT_EQ (manager.lastAssignedParamID, lastAssignedBefore) << state;
        EXPECT_EQ (notifications, notificationsBefore) << state;
    };

    assignMustDoNothing ("idle");
    manager.beginLearning();
    assignMustDoNothing ("listening");
    manager.processMidi (controllers ({ { 3, 3, 1 } }));
    // The audio side holds controller 3, but until the tick the manager is still listening, so the
    // assignment is refused.
    assignMustDoNothing ("listening with a capture the timer has not taken");
    manager.timerCallback();
    // Now in ccCaptured, so this binds controller 3 on channel 3 to focus and moves to assigned.
    manager.assignLearnedCC ("focus");
    assignMustDoNothing ("assigned");

    // Only the two bindings that were meant to be made, in the order they were made.
    EXPECT_EQ (manager.copyMappings(), (std::vector<Mapping> { { 10, 2, "m1drive" }, { 3, 3, "focus" } }));
}

TEST_F (MidiLearn, AnAssignmentKeepsOneBindingPerControllerAndOnePerParameter)
{
    learnMapping (manager, 7, 1, "tone");
    learnMapping (manager, 10, 2, "m1drive");

    // Same controller and channel as the first, same parameter as the second: both go.
    learnMapping (manager, 7, 1, "m1drive");
    // Both earlier entries are gone: one shared the controller and channel, the other shared the
    // parameter.
    EXPECT_EQ (manager.copyMappings(), (std::vector<Mapping> { { 7, 1, "m1drive" } }));
    EXPECT_EQ (manager.parameterFor (1, 7), &parameter ("m1drive"));
    // Controller 10 on channel 2 lost its binding because m1drive moved to controller 7 on channel
    // 1.
    EXPECT_EQ (manager.parameterFor (2, 10), nullptr);

    // Rebuilds the two earlier bindings for the next case.
    learnMapping (manager, 7, 1, "tone");
    learnMapping (manager, 10, 2, "m1drive");

    // The same controller on another channel is another binding.
    learnMapping (manager, 7, 2, "m2mix");
    // The new binding is added after the existing ones, so the list keeps its assignment order.
    EXPECT_EQ (manager.copyMappings(),
               (std::vector<Mapping> { { 7, 1, "tone" }, { 10, 2, "m1drive" }, { 7, 2, "m2mix" } }));
    EXPECT_EQ (manager.parameterFor (1, 7), &parameter ("tone"));
    EXPECT_EQ (manager.parameterFor (2, 10), &parameter ("m1drive"));
    EXPECT_EQ (manager.parameterFor (2, 7), &parameter ("m2mix"));

    // Parameter identifiers are compared exactly.
    learnMapping (manager, 11, 1, "TONE");
    // TONE is kept as a fourth binding alongside tone, since it differs in case.
    EXPECT_EQ (manager.copyMappings().size(), 4u);
    EXPECT_EQ (manager.parameterFor (1, 11), nullptr) << "no parameter has that identifier";
}

TEST_F (MidiLearn, WhileListeningOnlyTheFirstControllerIsCapturedAndNothingIsRouted)
{
    learnMapping (manager, 7, 1, "tone");
    const auto toneBefore = parameter ("tone").getValue();

    manager.beginLearning();
    // Three controllers in one block, then the bound one again in a second block; only the first
    // event, controller 20 on channel 3, is kept.
    manager.processMidi (controllers ({ { 3, 20, 5 }, { 1, 7, 127 }, { 4, 21, 6 } }));
    manager.processMidi (controllers ({ { 1, 7, 127 } }));
    EXPECT_EQ (internals (manager).pendingFifo.getNumReady(), 0) << "a listening block routes nothing";

    manager.timerCallback();
    EXPECT_EQ (manager.learnedCC, 20);
    EXPECT_EQ (manager.learnedChannel, 3);
    // Controller 7 on channel 1 is bound to tone, yet its 127 sent while listening left tone
    // unchanged.
    EXPECT_EQ (parameter ("tone").getValue(), toneBefore);

    // From ccCaptured on, bound controllers move their parameters again.
    manager.processMidi (controllers ({ { 1, 7, 127 } }));
    manager.timerCallback();
    // 127 / 127 gives the full normalised value of 1.
    EXPECT_EQ (parameter ("tone").getValue(), 1.0f);
    EXPECT_EQ (manager.learnState, LearnState::ccCaptured);
}

TEST_F (MidiLearn, ChannelsOneToSixteenUseRowsZeroToFifteen)
{
    for (const auto channel : { 1, 16 })
    {
        capture (channel, 33);
        EXPECT_EQ (manager.learnedChannel, channel);
        manager.assignLearnedCC ("m5out");
        manager.cancelLearning();
        EXPECT_EQ (manager.copyMappings().back(), (Mapping { 33, channel, "m5out" }));
        // The row is the channel minus one, so channel 1 uses row 0 and channel 16 uses row 15;
        // the column is the controller number.
        EXPECT_EQ (internals (manager).atomicTable[(size_t) channel - 1][33].load(), &parameter ("m5out"));

        // The status byte's low nibble is the row.
        juce::MidiBuffer midi;
        // Per the MIDI standard, 0xb0 is the control-change status, and OR-ing the channel minus
        // one into its low four bits selects the channel.
        const juce::uint8 raw[] = { (juce::uint8) (0xb0 | (channel - 1)), 33, 127 };
        midi.addEvent (raw, 3, 0);
        // Reset first, so that the routed 127 shows as a change to 1.
        parameter ("m5out").setValueNotifyingHost (0.0f);
        manager.processMidi (midi);
        manager.timerCallback();
        EXPECT_EQ (parameter ("m5out").getValue(), 1.0f) << "channel " << channel;

        // The neighbouring channel is not bound.
        parameter ("m5out").setValueNotifyingHost (0.0f);
        // Channel 2 for channel 1 and channel 15 for channel 16: the neighbour that stays inside
        // the range 1 to 16.
        manager.processMidi (controllers ({ { channel == 1 ? 2 : 15, 33, 127 } }));
        manager.timerCallback();
        EXPECT_EQ (parameter ("m5out").getValue(), 0.0f) << "channel " << channel;
    }
}

TEST_F (MidiLearn, ValuesAreSetAsValueOver127WithoutAGesture)
{
    learnMapping (manager, 1, 1, "m1mix");
    NotificationRecorder recorder (parameter ("m1mix"));

    // Three values in one block, queued in order and applied only at the tick.
    manager.processMidi (controllers ({ { 1, 1, 127 }, { 1, 1, 0 }, { 1, 1, 64 } }));
    EXPECT_TRUE (recorder.values.empty()) << "the audio thread only queues";
    manager.timerCallback();

    // 127 gives 1, 0 gives 0 and 64 gives 64 / 127, about 0.504.
    ASSERT_EQ (recorder.values, (std::vector<float> { 1.0f, 0.0f, 64.0f / 127.0f }));
    EXPECT_EQ (recorder.gestures, 0);
    // The stored value is 64 / 127 after a round trip through the parameter's own range, which may
    // snap it.
    EXPECT_FLOAT_EQ (parameter ("m1mix").getValue(),
                     parameter ("m1mix").convertTo0to1 (parameter ("m1mix").convertFrom0to1 (64.0f / 127.0f)));

    // The value reaches the engine through the processor's routing.
    EXPECT_FLOAT_EQ (engineInternals (processor).moduleSettings[0].mixTarget.load(),
                     parameterInUnits (processor, "m1mix") / 100.0f);
}

TEST_F (MidiLearn, TheQueueHoldsAtMost511ValuesAndDropsTheRest)
{
    learnMapping (manager, 2, 1, "focus");
    NotificationRecorder recorder (parameter ("focus"));

    juce::MidiBuffer midi;
    std::vector<float> expected;
    // 600 events at positions 0 to 599 with values cycling 0 to 127; only the first 511 are
    // expected to survive.
    for (int i = 0; i < 600; ++i)
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 2, i % 128), i);
        if (i < 511)
            expected.push_back ((float) (i % 128) / 127.0f);
    }

    manager.processMidi (midi);
    // Events from the 512th on are dropped; the oldest ones are kept.
    EXPECT_EQ (internals (manager).pendingFifo.getNumReady(), 511);
    manager.timerCallback();
    EXPECT_EQ (recorder.values, expected) << "the first 511 in order";
    EXPECT_EQ (internals (manager).pendingFifo.getNumReady(), 0);

    // Drained, the queue takes values again, also across its wrap-around.
    for (int round = 0; round < 3; ++round)
    {
        recorder.values.clear();
        // Round 0 sends 10 and 20, round 1 sends 11 and 21, and so on, each round drained before
        // the next one.
        manager.processMidi (controllers ({ { 1, 2, 10 + round }, { 1, 2, 20 + round } }));
        manager.timerCallback();
        EXPECT_EQ (recorder.values, (std::vector<float> { (float) (10 + round) / 127.0f, (float) (20 + round) / 127.0f }));
    }
}

TEST_F (MidiLearn, OnlyWellFormedControlChangesAreCapturedOrRouted)
{
    // Controllers 120 and 127 lie in the range 120 to 127 that the MIDI standard reserves for
    // channel-mode messages.
    learnMapping (manager, 120, 1, "m6drive");
    learnMapping (manager, 127, 1, "m6mix");
    NotificationRecorder drive (parameter ("m6drive")), mix (parameter ("m6mix"));

    manager.processMidi (controllers ({ { 1, 120, 127 }, { 1, 127, 127 } }));
    manager.timerCallback();
    EXPECT_EQ (drive.values.size(), 1u) << "channel-mode controllers are controllers too";
    EXPECT_EQ (mix.values.size(), 1u);

    juce::MidiBuffer others;
    // Note on, note off, pitch wheel, program change, channel pressure and aftertouch, several
    // carrying 120 or 127 in a data byte; none of them is a control change.
    others.addEvent (juce::MidiMessage::noteOn (1, 120, (juce::uint8) 127), 0);
    others.addEvent (juce::MidiMessage::noteOff (1, 120), 1);
    others.addEvent (juce::MidiMessage::pitchWheel (1, 8000), 2);
    others.addEvent (juce::MidiMessage::programChange (1, 120), 3);
    others.addEvent (juce::MidiMessage::channelPressureChange (1, 120), 4);
    others.addEvent (juce::MidiMessage::aftertouchChange (1, 120, 127), 5);
    // A system-exclusive message is not a control change, whatever bytes it carries.
    others.addEvent (juce::MidiMessage::createSysExMessage ("\xb0\x78\x7f", 3), 6);
    // Malformed control changes: cut short, or with a data byte that is not 7-bit.
    const juce::uint8 shortEvent[] = { 0xb0, 120 };
    // Only two bytes, so the value byte is missing.
    others.addEvent (shortEvent, 2, 8);
    const juce::uint8 highValue[] = { 0xb0, 120, 0xff };
    // 0xff has its top bit set, so it is outside the 7-bit data range.
    others.addEvent (highValue, 3, 9);
    const juce::uint8 highController[] = { 0xb0, 0xf8, 1 };
    // Controller byte 0xf8 also has its top bit set.
    others.addEvent (highController, 3, 10);

    drive.values.clear();
    mix.values.clear();
    manager.processMidi (others);
    manager.timerCallback();
    EXPECT_TRUE (drive.values.empty());
    EXPECT_TRUE (mix.values.empty());

    manager.beginLearning();
    manager.processMidi (others);
    // None of these events starts a capture while listening.
    EXPECT_FALSE (internals (manager).capturePending.load()) << "nothing to capture among these";
    // allNotesOff is controller 123 on the given channel, a well-formed control change, so it is
    // captured.
    manager.processMidi (juce::MidiBuffer (juce::MidiMessage::allNotesOff (2)));
    manager.timerCallback();
    EXPECT_EQ (manager.learnedCC, 123);
    EXPECT_EQ (manager.learnedChannel, 2);
}

TEST_F (MidiLearn, ProcessBlockRoutesControllersAndLeavesTheMidiAsItCame)
{
    learnMapping (manager, 7, 1, "tone");

    auto midi = controllers ({ { 1, 7, 127 } });
    // A note-on at sample 3 follows the controller at sample 0.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    // A copy to compare with after processBlock.
    const auto before = midi;

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    processor.processBlock (buffer, midi);

    // Events are compared by sample position and description, because routing must read the buffer
    // without changing it.
    ASSERT_EQ (midi.getNumEvents(), before.getNumEvents());
    for (auto a = midi.begin(), b = before.begin(); a != midi.end(); ++a, ++b)
    {
        EXPECT_EQ ((*a).samplePosition, (*b).samplePosition);
        EXPECT_EQ ((*a).getMessage().getDescription(), (*b).getMessage().getDescription());
    }

    manager.timerCallback();
    // A 127 on tone gives 100 in the parameter's units and in the engine.
    EXPECT_FLOAT_EQ (parameterInUnits (processor, "tone"), 100.0f);
    EXPECT_FLOAT_EQ (engineInternals (processor).tonePercent.load(), 100.0f);
}

TEST_F (MidiLearn, ClearingAllMappingsLeavesLearningAlone)
{
    learnMapping (manager, 7, 1, "tone");
    // A binding plus a capture in progress, so clearing can be checked against both.
    capture (4, 4);
    const auto notificationsBefore = notifications;

    manager.clearAllMappings();
    EXPECT_TRUE (manager.copyMappings().empty());
    EXPECT_EQ (manager.parameterFor (1, 7), nullptr);
    EXPECT_EQ (manager.learnState, LearnState::ccCaptured);
    EXPECT_EQ (notifications, notificationsBefore);

    // Still captured: the click on a control can follow.
    manager.assignLearnedCC ("focus");
    EXPECT_EQ (manager.copyMappings(), (std::vector<Mapping> { { 4, 4, "focus" } }));
}

TEST_F (MidiLearn, ARestoreLeavesLearningWhereItWas)
{
    // A separate processor whose saved state holds one binding: controller 9 on channel 9 to
    // m2out.
    KRScorvaneAudioProcessor source;
    learnMapping (source.midiLearnManager, 9, 9, "m2out");
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    // A local binding that the restore should replace.
    learnMapping (manager, 1, 1, "lowCut");

    // listening, ccCaptured and assigned, each with a restore in between.
    manager.beginLearning();
    // A restore while listening leaves both copies of the learning state at listening.
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (manager.learnState, LearnState::listening);
    EXPECT_EQ (internals (manager).audioLearnState.load(), LearnState::listening);

    manager.processMidi (controllers ({ { 6, 66, 1 } }));
    manager.timerCallback();
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (manager.learnState, LearnState::ccCaptured);
    EXPECT_EQ (manager.learnedCC, 66);
    EXPECT_EQ (manager.learnedChannel, 6);

    manager.assignLearnedCC ("m3mix");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (manager.learnState, LearnState::assigned);
    EXPECT_EQ (manager.lastAssignedParamID, "m3mix");
    EXPECT_EQ (manager.copyMappings(), (std::vector<Mapping> { { 9, 9, "m2out" } })) << "the restored list wins";
}

TEST_F (MidiLearn, ARestoreKeepsValuesThatAreStillQueued)
{
    learnMapping (manager, 7, 1, "tone");
    NotificationRecorder recorder (parameter ("tone"));
    // Value 0 for tone is queued here but not applied before the restore.
    manager.processMidi (controllers ({ { 1, 7, 0 } }));

    KRScorvaneAudioProcessor source;
    juce::MemoryBlock blob;
    // A fresh processor's state, which holds no bindings.
    source.getStateInformation (blob);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_TRUE (manager.copyMappings().empty());

    recorder.values.clear();
    // The queued value still reaches tone although the restore removed its binding, so draining
    // the queue does not look up bindings again.
    manager.timerCallback();
    EXPECT_EQ (recorder.values, (std::vector<float> { 0.0f })) << "the queue is not touched by a restore";
}

TEST (MidiLearnTimer, TheMessageLoopHandsACaptureOverToTheEditor)
{
    // With a GUI framework, the manager's own timer runs on the message loop instead of being
    // called by hand.
    const juce::ScopedJuceInitialiser_GUI framework;
    KRScorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    auto& manager = processor.midiLearnManager;

    int notifications = 0;
    manager.onLearnStateChanged = [&] { ++notifications; };
    manager.beginLearning();

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    auto midi = controllers ({ { 11, 7, 20 } });
    processor.processBlock (buffer, midi);

    // Passes only once a timer tick on the loop has taken the capture.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return manager.learnState == LearnState::ccCaptured; }));
    EXPECT_EQ (manager.learnedCC, 7);
    EXPECT_EQ (manager.learnedChannel, 11);
    // Two notifications: one for begin and one for the capture.
    EXPECT_EQ (notifications, 2);
}

TEST (MidiLearnTimer, TheMessageLoopMovesTheBoundParameterAndTheEngine)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    KRScorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    learnMapping (processor.midiLearnManager, 7, 1, "tone");

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    auto midi = controllers ({ { 1, 7, 127 } });
    processor.processBlock (buffer, midi);

    EXPECT_TRUE (runMessageLoopUntil ([&] { return engineInternals (processor).tonePercent.load() == 100.0f; }));
    EXPECT_FLOAT_EQ (parameterInUnits (processor, "tone"), 100.0f);
}

TEST (MidiLearnTimer, ABindingRestoredFromAStateMovesItsParameterThroughTheMessageLoop)
{
    // A fresh instance has nothing bound and its timer idles; a host's restore brings the binding
    // and must wake the timer.
    const juce::ScopedJuceInitialiser_GUI framework;
    juce::MemoryBlock state;
    {
        KRScorvaneAudioProcessor source;
        learnMapping (source.midiLearnManager, 7, 1, "tone");
        source.getStateInformation (state);
    }

    KRScorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    // The restore happens after prepareToPlay, and the controller follows it.
    processor.setStateInformation (state.getData(), (int) state.getSize());

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    auto midi = controllers ({ { 1, 7, 127 } });
    processor.processBlock (buffer, midi);

    EXPECT_TRUE (runMessageLoopUntil ([&] { return parameterInUnits (processor, "tone") == 100.0f; }));
}
