/*
 * Keeps a band's edges within lowestHz to highestHz and at least gapFactor apart. afterUserMove
 * holds the still edge at its last accepted value and pushes the moving edge away from it.
 * repairedForDisplay orders and widens stored edges, and the typed-edge filters clamp a typed
 * value against the other edge.
 */
#include "editor/BandRule.h"

#include <algorithm>
#include <cmath>

namespace scorvane::ui::bandrule
{
namespace
{
double clampToRange (double hz)
{
    return hz < lowestHz ? lowestHz : (hz > highestHz ? highestHz : hz);
}
} // namespace

Edge movingEdge (int thumbBeingDragged, Band now, Band lastAccepted)
{
    if (thumbBeingDragged == 2)
        return Edge::high;
    if (thumbBeingDragged == 1)
        return Edge::low;
    // With neither thumb given, the edge that moved further from the last accepted band counts as
    // moving, and a tie picks the low edge.
    return std::abs (now.first - lastAccepted.first) >= std::abs (now.second - lastAccepted.second) ? Edge::low : Edge::high;
}

Band afterUserMove (Edge moving, Band now, Band lastAccepted)
{
    if (moving == Edge::high)
    {
        const auto low = clampToRange (lastAccepted.first);
        return { low, std::max (clampToRange (gapFactor * low), now.second) };
    }

    const auto high = clampToRange (lastAccepted.second);
    return { std::min (clampToRange (high / gapFactor), now.first), high };
}

Band repairedForDisplay (double low, double high)
{
    auto a = std::min (low, high);
    auto b = std::max (low, high);

    if (gapFactor * a > b)
    {
        b = std::min (gapFactor * a, highestHz);
        // If widening the high edge is capped at highestHz, the low edge is lowered instead so the
        // gap still holds.
        if (gapFactor * a > b)
            a = b / gapFactor;
    }

    return { a, b };
}

float filterTypedLowEdge (float typed, float currentHigh)
{
    const auto limit = currentHigh / (float) gapFactor;
    if (typed < (float) lowestHz)
        return (float) lowestHz;
    return limit < typed ? limit : typed;
}

float filterTypedHighEdge (float typed, float currentLow)
{
    const auto limit = (float) gapFactor * currentLow;
    if (typed < limit)
        return limit;
    return typed > (float) highestHz ? (float) highestHz : typed;
}
} // namespace scorvane::ui::bandrule
