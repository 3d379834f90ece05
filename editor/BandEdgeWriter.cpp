/*
 * Each edge keeps its own gesture state: beginDrag only sets a flag, write begins an edge's
 * gesture the first time it really changes that edge, and endDrag ends exactly those gestures.
 * This is why attach and the destructor call endDrag before the parameters change or go.
 */
#include "editor/BandEdgeWriter.h"

#include <cmath>
#include <utility>

namespace scorvane::ui
{
BandEdgeWriter::~BandEdgeWriter()
{
    endDrag();
}

void BandEdgeWriter::attach (juce::RangedAudioParameter* low, juce::RangedAudioParameter* high)
{
    endDrag();
    edges = { low, high };
}

void BandEdgeWriter::beginDrag()
{
    dragging = true;
}

void BandEdgeWriter::endDrag()
{
    for (size_t edge = 0; edge < edges.size(); ++edge)
        if (std::exchange (inGesture[edge], false) && edges[edge] != nullptr)
            edges[edge]->endChangeGesture();
    dragging = false;
}

void BandEdgeWriter::write (double lowHz, double highHz)
{
    const std::array<double, 2> hertz { lowHz, highHz };
    for (size_t edge = 0; edge < edges.size(); ++edge)
    {
        auto* parameter = edges[edge];
        if (parameter == nullptr)
            continue;

        // A value it already holds, up to the rounding of the conversions (far below the slider's
        // 1 Hz steps), is no change.
        const auto normalised = parameter->convertTo0to1 ((float) hertz[edge]);
        const auto wanted = parameter->convertFrom0to1 (normalised);
        const auto held = parameter->convertFrom0to1 (parameter->getValue());
        // The tolerance is relative: with 1000 Hz held, a wanted value within 0.01 Hz counts as
        // unchanged.
        if (std::abs (wanted - held) <= 1.0e-5f * std::abs (held))
            continue;

        if (dragging && ! inGesture[edge])
        {
            parameter->beginChangeGesture();
            inGesture[edge] = true;
        }
        // Outside a drag, the value is written with no gesture around it.
        parameter->setValueNotifyingHost (normalised);
    }
}
} // namespace scorvane::ui
