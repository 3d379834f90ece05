#pragma once

#include "engine/InternalsAccess.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

// Where MIDI learn stands. The editor's learn overlay shows it; the audio thread only needs to
// know whether it is listening.
enum class LearnState : int
{
    idle = 0,
    listening = 1,
    ccCaptured = 2,
    assigned = 3
};

// Binds MIDI control changes to parameters. The audio thread looks bound controllers up in a
// fixed table and queues their values; a 16 ms timer on the message thread sets the parameters,
// so a controller moves its parameter along the same road as host automation. The timer runs
// only while there is something it could take: while learning listens, while any controller is
// bound, and until the queue is empty. The bindings are kept in the parameter tree's
// "MIDI_MAPPINGS" child so that they travel with the host's state.
class MidiLearnManager : private juce::Timer
{
public:
    struct Mapping
    {
        int cc = -1;        // controller number 0..127
        int ch = -1;        // MIDI channel 1..16
        juce::String param; // parameter identifier

        bool operator== (const Mapping& other) const
        {
            return cc == other.cc && ch == other.ch && param == other.param;
        }
    };

    struct PendingParameterValue
    {
        juce::RangedAudioParameter* parameter = nullptr;
        float normalisedValue = 0.0f;
    };

    static constexpr int numChannels = 16;
    static constexpr int numControllers = 128;
    static constexpr int queueCapacity = 512;
    static constexpr int timerIntervalMs = 16;

    static const juce::Identifier mappingsType; // "MIDI_MAPPINGS"
    static const juce::Identifier mapType;      // "MAP"

    // A binding read from a child of "MIDI_MAPPINGS" (whatever the child's type): a missing
    // number reads as -1, a missing identifier as the empty one; and the "MAP" child that saves
    // a binding.
    static Mapping mappingFrom (const juce::ValueTree& map);
    static juce::ValueTree treeOf (const Mapping& mapping);

    explicit MidiLearnManager (juce::AudioProcessorValueTreeState& parameterTree);
    ~MidiLearnManager() override;

    // Audio thread, first thing in every block. Captures the first controller while listening,
    // otherwise queues the values of bound controllers. The buffer is not changed.
    void processMidi (const juce::MidiBuffer& midi) noexcept;

    // Message thread, every 16 ms while the timer runs: applies the queued values, then moves a
    // capture on to the learn overlay; stops the timer when nothing more can arrive.
    void timerCallback() override;

    // The learn steps; message thread.
    void beginLearning();
    void assignLearnedCC (const juce::String& parameterID);
    void cancelLearning();
    void clearAllMappings();

    // Recomputes the audio thread's table from the mapping list.
    void rebuildAtomicTable();

    // Writes the mapping list into the parameter tree's "MIDI_MAPPINGS" child; message thread.
    void saveToState();

    // Reads the mapping list back from the parameter tree after a state restore; the restoring
    // host thread.
    void loadFromState();

    // What the audio thread would route a controller to; null when nothing is bound.
    juce::RangedAudioParameter* parameterFor (int channel, int controller) const noexcept;

    // A copy of the bindings, taken under mappingsLock.
    std::vector<Mapping> copyMappings() const;

    // The learn state as the editor and the learn overlay see it (message thread), and the hook
    // that tells them it changed.
    std::function<void()> onLearnStateChanged;
    LearnState learnState = LearnState::idle;
    juce::String lastAssignedParamID;
    int learnedCC = -1;
    int learnedChannel = -1;

    // Guards the mapping list and the "MIDI_MAPPINGS" child of the parameter tree. Re-entrant,
    // because the state restore holds it while it calls loadFromState. Never taken by the audio
    // thread or the timer.
    juce::CriticalSection mappingsLock;

private:
    friend struct scorvane::testing::Internals;

    juce::AudioProcessorValueTreeState& apvts;
    std::vector<Mapping> mappings;
    // Value-initialised, which sets every entry to null.
    std::array<std::array<std::atomic<juce::RangedAudioParameter*>, numControllers>, numChannels> atomicTable {};
    juce::AbstractFifo pendingFifo { queueCapacity };
    std::array<PendingParameterValue, queueCapacity> pendingValues {};
    std::atomic<bool> capturePending { false };
    std::atomic<int> capturedCC { -1 };
    std::atomic<int> capturedChannel { -1 };
    std::atomic<LearnState> audioLearnState { LearnState::idle };

    // Whether the audio thread's table binds any controller. The timer decides to stop under
    // timerRunLock, and a new binding starts it under the same lock, so that a binding made on the
    // restoring host thread never finds the timer stopping right after it was started.
    bool anyControllerBound = false;
    bool timerRunning = false;
    juce::CriticalSection timerRunLock;
    void stopTimerIfIdle();
    void startTimerIfStopped();

    void setLearnState (LearnState newState);
    void notifyLearnStateChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearnManager)
};
