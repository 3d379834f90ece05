#include "editor/BandRangeSlider.h"

#include <cmath>

namespace scorvane::ui
{
void BandRangeSlider::setClickableRows (juce::Range<int> track, juce::Range<int> free)
{
    trackRows = track;
    freeRows = free;
    rowsSet = true;
}

bool BandRangeSlider::hitTest (int x, int y)
{
    if (! rowsSet)
        return juce::Slider::hitTest (x, y);

    const auto row = getY() + y;
    if (! freeRows.contains (row))
        return false;
    if (trackRows.contains (row))
        return true;

    // Near a thumb: within the radius the framework keeps for a thumb at each end of the travel.
    const auto reach = (float) getLookAndFeel().getSliderThumbRadius (*this);
    const auto column = (float) x;
    return std::abs (column - getPositionOfValue (getMinValue())) <= reach
        || std::abs (column - getPositionOfValue (getMaxValue())) <= reach;
}
} // namespace scorvane::ui
