#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The preset bar's box: a combo box whose list hands every choice to onItemChosen, the item
// already selected included. The framework's box ignores choosing the selected item again, so
// picking the current preset to undo knob changes, or "Load Custom Preset..." a second time,
// would do nothing. The list does not select what was chosen: the owner shows what is current.
class PresetBox : public juce::ComboBox
{
public:
    // Called with the chosen item's ID once the list has closed; not called when it was dismissed.
    std::function<void (int itemID)> onItemChosen;

    void showPopup() override;

    // What the list does when an item was chosen (0 when it was dismissed).
    void listClosed (int itemID);
};
