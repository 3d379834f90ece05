#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace scorvane::ui
{
// A band slider's hot-spot: a two-value slider that takes clicks only on its track and near its
// two thumbs, and never in the rows given to the labels above and below it, so that a click on a
// value label beside it reaches the label. Its bounds take in those rows, so the thumbs keep the
// travel the art is drawn for.
class BandRangeSlider : public juce::Slider
{
public:
    // Rows in the parent's coordinates: those of the track (clickable along its whole width) and
    // those left free by the labels (clickable near a thumb).
    void setClickableRows (juce::Range<int> trackRows, juce::Range<int> freeRows);

    bool hitTest (int x, int y) override;

private:
    juce::Range<int> trackRows, freeRows;
    bool rowsSet = false;
};
} // namespace scorvane::ui
