#include "editor/PresetBox.h"

void PresetBox::showPopup()
{
    // The list as the framework shows it: the box's items with the selected one ticked, placed
    // by the look-and-feel, which sizes its rows from the box's text label.
    auto menu = *getRootMenu();
    const auto selected = getSelectedId();
    for (juce::PopupMenu::MenuItemIterator iterator (menu, true); iterator.next();)
    {
        auto& item = iterator.getItem();
        if (item.itemID != 0)
            item.isTicked = item.itemID == selected;
    }

    auto options = juce::PopupMenu::Options().withTargetComponent (this);
    for (auto* child : getChildren())
        if (auto* text = dynamic_cast<juce::Label*> (child))
            options = getLookAndFeel().getOptionsForComboBoxPopupMenu (*this, *text);

    juce::Component::SafePointer<PresetBox> box (this);
    menu.showMenuAsync (options, [box] (int result)
                        {
                            if (box != nullptr)
                                box->listClosed (result);
                        });
}

void PresetBox::listClosed (int itemID)
{
    hidePopup();

    if (itemID != 0 && onItemChosen != nullptr)
        onItemChosen (itemID);
}
