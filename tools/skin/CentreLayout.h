#pragma once

#include "editor/EditorLayout.h"

// Places on the centre column that only the art uses: the editor draws nothing there.
namespace scorvane::skin::centre
{
using Rect = juce::Rectangle<float>;

// The vents between the preset bar and the clip light; the level glow shines through them.
inline Rect grille()
{
    const auto top = layout::presetBar.getBottom() + 44.0f;
    return { layout::spectrum.getX() + 30.0f, top, layout::spectrum.getWidth() - 60.0f, layout::clipLed.getY() - 40.0f - top };
}

constexpr int grilleRows = 7;

inline Rect grilleSlot (int row)
{
    const auto area = grille();
    const auto pitch = area.getHeight() / (float) grilleRows;
    return { area.getX(), area.getY() + pitch * ((float) row + 0.22f), area.getWidth(), pitch * 0.56f };
}
} // namespace scorvane::skin::centre
