/*
 * Saves state on one host thread and restores two alternating states on another, while blocks
 * route controllers and a timer on the message thread steps through learning. Every saved blob
 * must be a whole state. makeState builds the two states from fresh processors, and isWholeState
 * judges each save. OverlayUser drives the learn cycle until runMessageLoopUntil sees enough
 * blocks, saves, restores and rounds. Only then is stop set and the threads joined. Afterwards a
 * restore must give the same snapshot as an instance that saw no concurrency.
 */
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "support/ProcessorSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace scorvane::testing;

namespace
{
// A state with values and mappings of its own.
juce::MemoryBlock makeState (float normalisedValue, std::initializer_list<MidiLearnManager::Mapping> mappings)
{
    // A fresh source, so the state holds only the values and mappings given here.
    KRScorvaneAudioProcessor source;
    for (auto* parameter : source.getParameters())
        parameter->setValueNotifyingHost (normalisedValue);
    for (const auto& mapping : mappings)
        learnMapping (source.midiLearnManager, mapping.cc, mapping.ch, mapping.param);

    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    return blob;
}

// What every saved state must be, whatever ran at the same time: all 42 parameters once, with
// numbers for values, and exactly one mappings child whose entries are complete.
bool isWholeState (const juce::MemoryBlock& blob)
{
    // A root that fails to parse, or that has another tag, is broken at once.
    const auto tree = juce::parseXML (xmlTextOf (blob));
    if (tree == nullptr || ! tree->hasTagName ("PARAMETERS"))
        return false;

    std::set<juce::String> ids;
    int mappingChildren = 0;
    for (const auto* child : tree->getChildIterator())
    {
        if (child->hasTagName ("PARAM"))
        {
            // A PARAM without a value, or with a value that is not finite, makes the save broken.
            if (! child->hasAttribute ("value") || ! std::isfinite (child->getDoubleAttribute ("value")))
                return false;
            // A set, so a parameter written twice counts once and leaves fewer than 42 distinct
            // ids.
            ids.insert (child->getStringAttribute ("id"));
        }
        else if (child->hasTagName ("MIDI_MAPPINGS"))
        {
            ++mappingChildren;
            for (const auto* map : child->getChildIterator())
                if (! map->hasAttribute ("cc") || ! map->hasAttribute ("ch") || ! map->hasAttribute ("param"))
                    return false;
        }
    }

    // 42 distinct ids and 43 children together rule out duplicates and extra elements: 42 PARAMs
    // plus one mappings child. Both states carry mappings, and clearing keeps an empty child, so a
    // whole save always has that child.
    return ids.size() == 42 && tree->getNumChildElements() == 43 && mappingChildren == 1;
}

// On the message thread: goes round the learn steps as a user clicking through the overlay
// would, and now and then clears all mappings.
class OverlayUser : private juce::Timer
{
public:
    // Ticks every 3 ms from construction; the destructor stops it before the manager reference can
    // go stale.
    explicit OverlayUser (MidiLearnManager& m) : manager (m) { startTimer (3); }
    ~OverlayUser() override { stopTimer(); }

    int rounds = 0;

private:
    void timerCallback() override
    {
        switch (manager.learnState)
        {
            case LearnState::idle:       manager.beginLearning(); break;
            // The next audio block captures a controller and moves the state on.
            case LearnState::listening:  break; // the next block captures
            case LearnState::ccCaptured: manager.assignLearnedCC ("m1mix"); break;
            case LearnState::assigned:
                manager.cancelLearning();
                // Every third round also clears all mappings, so saves run while the mapping list
                // empties as well as grows.
                if (++rounds % 3 == 0)
                    manager.clearAllMappings();
                break;
        }
    }

    MidiLearnManager& manager;
};
} // namespace

TEST (StateConcurrency, SaveAndRestoreOnTwoHostThreadsWhileBlocksRunAndTheTimerDrains)
{
    // Timers and the message loop need the framework set up for the whole test.
    const juce::ScopedJuceInitialiser_GUI framework;

    const auto stateA = makeState (0.3f, { { 7, 1, "tone" }, { 10, 2, "m2drive" } });
    // Reuses controller 10 on channel 2 for a different parameter than stateA, so restores keep
    // rebinding it.
    const auto stateB = makeState (0.7f, { { 10, 2, "focus" }, { 74, 16, "m6out" }, { 7, 1, "lowCut" } });

    KRScorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 128);
    // Restored before any thread starts, so the first saves already carry mappings.
    processor.setStateInformation (stateA.getData(), (int) stateA.getSize());

    juce::MidiBuffer midi;
    for (int i = 0; i < 16; ++i)
    {
        // Sixteen events per controller at samples 0 to 15: values 0 to 120, 127 down to 7, and 0
        // to 60.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 8 * i), i);
        midi.addEvent (juce::MidiMessage::controllerEvent (2, 10, 127 - 8 * i), i);
        midi.addEvent (juce::MidiMessage::controllerEvent (16, 74, 4 * i), i);
    }

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, saves { 0 }, restores { 0 }, brokenSaves { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::Random random (5);
        while (! stop.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 128; ++n)
                    buffer.setSample (c, n, random.nextFloat() - 0.5f);
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    std::thread saver ([&]
    {
        while (! stop.load())
        {
            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
            // Counts broken saves rather than failing at once, so the total is reported against
            // the number of saves.
            brokenSaves += isWholeState (blob) ? 0 : 1;
            ++saves;
        }
    });

    std::thread restorer ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            // Alternates stateB and stateA, so every restore changes values and mappings.
            const auto& blob = i % 2 == 0 ? stateB : stateA;
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
            ++restores;
        }
    });

    {
        OverlayUser user (processor.midiLearnManager);
        // Pumps the message loop so that OverlayUser's timer fires, until all four counts are
        // reached or the time limit passes.
        const auto enough = runMessageLoopUntil ([&]
        {
            return blocks.load() >= 2000 && saves.load() >= 200 && restores.load() >= 200 && user.rounds >= 20;
        }, 60000);
        EXPECT_TRUE (enough) << blocks.load() << " blocks, " << saves.load() << " saves, " << restores.load()
                             << " restores, " << user.rounds << " learn rounds";
    }

    // Set after OverlayUser is gone, so no timer step runs while the threads wind down.
    stop = true;
    audio.join();
    saver.join();
    restorer.join();

    EXPECT_EQ (brokenSaves.load(), 0) << "of " << saves.load() << " saves";

    // Afterwards a restore is exact again: the same as in an instance that saw nothing else.
    KRScorvaneAudioProcessor reference;
    reference.prepareToPlay (48000.0, 128);
    for (auto* p : { &processor, &reference })
    {
        p->setStateInformation (stateB.getData(), (int) stateB.getSize());
        // The second restore then overwrites whatever the drained queue just applied, leaving
        // exactly stateB.
        p->midiLearnManager.timerCallback(); // applies values still queued from the last blocks
        p->setStateInformation (stateB.getData(), (int) stateB.getSize());
    }
    const auto expected = takeSnapshot (reference);
    // On a mismatch, the first differing field is printed.
    EXPECT_EQ (takeSnapshot (processor), expected) << takeSnapshot (processor).firstDifferenceFrom (expected);
}
