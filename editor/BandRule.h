#pragma once

#include <utility>

// A module's band keeps its high edge at least three times its low edge, inside 20..20000 Hz,
// so a band never collapses to a sliver the crossover filters cannot separate.
namespace scorvane::ui::bandrule
{
constexpr double lowestHz = 20.0;
constexpr double highestHz = 20000.0;
constexpr double gapFactor = 3.0;

using Band = std::pair<double, double>; // low edge, high edge in hertz

enum class Edge
{
    low,
    high
};

// Which edge the user moved. `thumbBeingDragged` is the slider's answer: 1 low thumb, 2 high
// thumb, anything else none. With no thumb held (the last change of a drag can arrive after the
// release) the edge that moved farther from its last accepted value counts, the low one on a tie.
Edge movingEdge (int thumbBeingDragged, Band now, Band lastAccepted);

// The band after a user move: the moving edge gives way, the other edge keeps its last accepted
// value. Moving away from the other edge is never limited.
Band afterUserMove (Edge moving, Band now, Band lastAccepted);

// What a band held by the parameters (automation, presets, restored states) is shown as: edges in
// order, widened upwards to the gap, and moved down when the top of the range leaves no room.
Band repairedForDisplay (double low, double high);

// Typed band edges: the lower bound is tested first, then the limit the other edge sets.
float filterTypedLowEdge (float typed, float currentHigh);
float filterTypedHighEdge (float typed, float currentLow);
} // namespace scorvane::ui::bandrule
