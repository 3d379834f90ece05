#include "processor/MidiLearnManager.h"

#include <algorithm>
#include <limits>

const juce::Identifier MidiLearnManager::mappingsType { "MIDI_MAPPINGS" };
const juce::Identifier MidiLearnManager::mapType { "MAP" };

namespace
{
const juce::Identifier ccProperty { "cc" };
const juce::Identifier chProperty { "ch" };
const juce::Identifier paramProperty { "param" };

// A property read back from a saved state holds text; its integer is the text's leading decimal
// number (0 when there is none), as the framework reads it. The framework's own conversion
// negates the smallest int on "-2147483648", which is undefined behaviour; a state is untrusted
// input, so the digits are accumulated here in a wider type and limited to the int range.
int integerFromProperty (const juce::var& property, int whenAbsent)
{
    if (property.isVoid())
        return whenAbsent;

    if (! property.isString())
        return (int) property;

    auto text = property.toString().getCharPointer().findEndOfWhitespace();
    const auto negative = *text == '-';
    if (negative)
        ++text;

    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
    juce::int64 magnitude = 0;
    for (auto c = text.getAndAdvance(); c >= '0' && c <= '9'; c = text.getAndAdvance())
        magnitude = std::min (limit, magnitude * 10 + (c - '0'));

    const auto value = negative ? -magnitude : std::min (magnitude, limit - 1);
    return (int) std::max (value, (juce::int64) std::numeric_limits<int>::min());
}

bool isValidChannel (int channel) { return channel >= 1 && channel <= MidiLearnManager::numChannels; }
bool isValidController (int controller) { return controller >= 0 && controller < MidiLearnManager::numControllers; }
} // namespace

MidiLearnManager::MidiLearnManager (juce::AudioProcessorValueTreeState& parameterTree)
    : apvts (parameterTree)
{
    // Nothing is bound yet and nobody listens: the timer starts with the first binding or with
    // learning.
}

MidiLearnManager::~MidiLearnManager()
{
    // Before any member goes: the timer callback reads the queue and the learn fields.
    stopTimer();
}

//==============================================================================
void MidiLearnManager::processMidi (const juce::MidiBuffer& midi) noexcept
{
    // One reading per block, so a block is either all capture or all routing.
    const auto state = audioLearnState.load();

    for (const auto event : midi)
    {
        // A control change carries a status byte and two 7-bit data bytes. A shorter event would
        // make the reads below run past it, and a data byte with its top bit set is not MIDI.
        if (event.numBytes < 3)
            continue;

        const auto status = event.data[0];
        const auto controller = (int) event.data[1];
        const auto value = (int) event.data[2];

        if ((status & 0xf0) != 0xb0 || controller >= numControllers || value >= 128)
            continue;

        const auto channel = (status & 0x0f) + 1;

        if (state == LearnState::listening)
        {
            // Only the first controller is kept until the timer has taken it; while the flag is
            // set the timer may be reading the two values.
            if (! capturePending.load (std::memory_order_acquire))
            {
                capturedCC.store (controller, std::memory_order_relaxed);
                capturedChannel.store (channel, std::memory_order_relaxed);
                capturePending.store (true, std::memory_order_release);
            }
            continue;
        }

        auto* parameter = atomicTable[(size_t) channel - 1][(size_t) controller].load (std::memory_order_relaxed);
        if (parameter == nullptr)
            continue;

        // Full (511 values waiting): the value is dropped rather than waiting for the timer.
        const auto scope = pendingFifo.write (1);
        if (scope.blockSize1 > 0)
            pendingValues[(size_t) scope.startIndex1] = { parameter, (float) value / 127.0f };
        else if (scope.blockSize2 > 0)
            pendingValues[(size_t) scope.startIndex2] = { parameter, (float) value / 127.0f };
    }
}

void MidiLearnManager::timerCallback()
{
    {
        const auto scope = pendingFifo.read (pendingFifo.getNumReady());
        scope.forEach ([this] (int index)
        {
            const auto pending = pendingValues[(size_t) index];
            if (pending.parameter != nullptr)
            {
                // A notified write without a change gesture, as the host's own automation would be.
                pending.parameter->setValue (pending.normalisedValue);
                pending.parameter->sendValueChangedMessageToListeners (pending.normalisedValue);
            }
        });
    }

    if (learnState == LearnState::listening && capturePending.load (std::memory_order_acquire))
    {
        learnedCC = capturedCC.load (std::memory_order_relaxed);
        learnedChannel = capturedChannel.load (std::memory_order_relaxed);
        capturePending.store (false, std::memory_order_release);
        setLearnState (LearnState::ccCaptured);
        notifyLearnStateChanged();
    }

    stopTimerIfIdle();
}

void MidiLearnManager::stopTimerIfIdle()
{
    const juce::ScopedLock lock (timerRunLock);

    // A queued value is always followed by a tick that finds the queue empty.
    if (! anyControllerBound && learnState != LearnState::listening && pendingFifo.getNumReady() == 0)
    {
        stopTimer();
        timerRunning = false;
    }
}

void MidiLearnManager::startTimerIfStopped()
{
    // Starting a running timer would put its next tick off again: restores in quick succession
    // would then keep it from ever firing.
    const juce::ScopedLock lock (timerRunLock);
    if (! timerRunning)
    {
        startTimer (timerIntervalMs);
        timerRunning = true;
    }
}

//==============================================================================
void MidiLearnManager::beginLearning()
{
    capturePending.store (false, std::memory_order_release);
    learnedCC = -1;
    learnedChannel = -1;
    setLearnState (LearnState::listening);
    startTimerIfStopped();
    notifyLearnStateChanged();
}

void MidiLearnManager::assignLearnedCC (const juce::String& parameterID)
{
    if (learnState != LearnState::ccCaptured || learnedCC < 0)
        return;

    {
        const juce::ScopedLock lock (mappingsLock);

        // One binding per controller and channel, one per parameter.
        mappings.erase (std::remove_if (mappings.begin(), mappings.end(), [&] (const Mapping& mapping)
                        {
                            return (mapping.cc == learnedCC && mapping.ch == learnedChannel)
                                   || mapping.param == parameterID;
                        }),
                        mappings.end());
        mappings.push_back ({ learnedCC, learnedChannel, parameterID });
        lastAssignedParamID = parameterID;

        rebuildAtomicTable();
        saveToState();
    }

    setLearnState (LearnState::assigned);
    notifyLearnStateChanged();
}

void MidiLearnManager::cancelLearning()
{
    capturePending.store (false, std::memory_order_release);
    setLearnState (LearnState::idle);
    notifyLearnStateChanged();
}

void MidiLearnManager::clearAllMappings()
{
    const juce::ScopedLock lock (mappingsLock);
    mappings.clear();
    rebuildAtomicTable();
    saveToState();
}

//==============================================================================
void MidiLearnManager::rebuildAtomicTable()
{
    const juce::ScopedLock lock (mappingsLock);

    // Built aside and then stored entry by entry, so that an entry whose binding did not change
    // never reads as null on the audio thread in between.
    std::array<std::array<juce::RangedAudioParameter*, numControllers>, numChannels> table {};

    for (const auto& mapping : mappings)
    {
        if (! isValidChannel (mapping.ch) || ! isValidController (mapping.cc))
            continue;

        if (auto* parameter = apvts.getParameter (mapping.param))
            table[(size_t) mapping.ch - 1][(size_t) mapping.cc] = parameter;
    }

    auto anyBound = false;
    for (size_t channel = 0; channel < table.size(); ++channel)
        for (size_t controller = 0; controller < table[channel].size(); ++controller)
        {
            atomicTable[channel][controller].store (table[channel][controller], std::memory_order_relaxed);
            anyBound = anyBound || table[channel][controller] != nullptr;
        }

    // Bound controllers need the timer to take their values; without any it stops on its own
    // once the queue is empty.
    const juce::ScopedLock timerLock (timerRunLock);
    anyControllerBound = anyBound;
    if (anyBound)
        startTimerIfStopped();
}

MidiLearnManager::Mapping MidiLearnManager::mappingFrom (const juce::ValueTree& map)
{
    return { integerFromProperty (map.getProperty (ccProperty), -1),
             integerFromProperty (map.getProperty (chProperty), -1),
             map.getProperty (paramProperty, juce::String()).toString() };
}

juce::ValueTree MidiLearnManager::treeOf (const Mapping& mapping)
{
    juce::ValueTree map (mapType);
    map.setProperty (ccProperty, mapping.cc, nullptr);
    map.setProperty (chProperty, mapping.ch, nullptr);
    map.setProperty (paramProperty, mapping.param, nullptr);
    return map;
}

void MidiLearnManager::saveToState()
{
    const juce::ScopedLock lock (mappingsLock);
    auto& state = apvts.state;

    const auto previous = state.getChildWithName (mappingsType);
    if (previous.isValid())
        state.removeChild (previous, nullptr);

    juce::ValueTree saved (mappingsType);
    for (const auto& mapping : mappings)
        saved.appendChild (treeOf (mapping), nullptr);

    state.appendChild (saved, nullptr);
}

void MidiLearnManager::loadFromState()
{
    const juce::ScopedLock lock (mappingsLock);
    mappings.clear();

    // Taken as stored. The state's reader has already dropped bindings that name no parameter
    // and kept one binding per controller and channel and one per parameter; a binding outside
    // the MIDI ranges stays in the list (and is saved again) but gets no table entry.
    const auto saved = apvts.state.getChildWithName (mappingsType);
    for (const auto& map : saved)
        mappings.push_back (mappingFrom (map));

    rebuildAtomicTable();
}

//==============================================================================
juce::RangedAudioParameter* MidiLearnManager::parameterFor (int channel, int controller) const noexcept
{
    if (! isValidChannel (channel) || ! isValidController (controller))
        return nullptr;

    return atomicTable[(size_t) channel - 1][(size_t) controller].load (std::memory_order_relaxed);
}

std::vector<MidiLearnManager::Mapping> MidiLearnManager::copyMappings() const
{
    const juce::ScopedLock lock (mappingsLock);
    return mappings;
}

void MidiLearnManager::setLearnState (LearnState newState)
{
    learnState = newState;
    audioLearnState.store (newState);
}

void MidiLearnManager::notifyLearnStateChanged()
{
    if (onLearnStateChanged)
        onLearnStateChanged();
}
