#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace scorvane::ui
{
// Writes a module's two band edge parameters from its band slider, the way the knobs' attachments
// write theirs: during a drag, an edge's change gesture begins the first time the drag changes
// that edge and ends with the drag, so a host recording automation in touch or latch mode
// records it. An edge a write leaves where it is is neither written nor touched, so dragging
// one thumb never records over the other edge's automation. Message thread.
class BandEdgeWriter
{
public:
    BandEdgeWriter() = default;
    ~BandEdgeWriter();

    // The parameters of the low and high edge (either may be missing).
    void attach (juce::RangedAudioParameter* low, juce::RangedAudioParameter* high);

    void beginDrag();
    void endDrag(); // ends the gestures the drag began

    // Writes each edge (in hertz) that differs from its parameter's value, the low edge first.
    void write (double lowHz, double highHz);

private:
    std::array<juce::RangedAudioParameter*, 2> edges {};
    std::array<bool, 2> inGesture {};
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE (BandEdgeWriter)
};
} // namespace scorvane::ui
