#include "editor/EditorLayout.h"
#include "support/EditorFixture.h"
#include "support/MessageLoop.h"

#include <cmath>

namespace
{
using scorvane::testing::EditorFixture;

// Contrast of two opaque colours as the web's accessibility guidelines define it: 1 for equal
// colours, 21 for black on white; 4.5 is their minimum for normal text.
double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 channel)
        {
            const auto v = channel / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

juce::Label& textOf (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;
    throw std::runtime_error ("combo box without a label");
}

// The height of the items' text in a box's list as the framework draws it: the menu font, shrunk
// to fit the items' height when the list is given one.
float listTextHeight (juce::ComboBox& box)
{
    auto& lookAndFeel = box.getLookAndFeel();
    const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (box, textOf (box));
    auto height = lookAndFeel.getPopupMenuFont().getHeight();
    if (options.getStandardItemHeight() > 0)
        height = juce::jmin (height, (float) options.getStandardItemHeight() / 1.3f);
    return height;
}

class ReadableText : public EditorFixture
{
};

constexpr juce::Point<int> windowSizes[] = { { 768, 432 }, { 1120, 630 }, { 1920, 1080 } };
constexpr float smallestMenuText = 12.0f, smallestEntryText = 11.0f, smallestContrast = 4.5;
} // namespace

TEST_F (ReadableText, MenusHaveTwelvePixelTextAtEveryWindowSize)
{
    auto& bar = EditorProbe::taskbar (*editor);

    for (const auto& size : windowSizes)
    {
        editor->setSize (size.x, size.y);
        for (int m = 0; m < ScorvaneParams::numModules; ++m)
            EXPECT_GE (listTextHeight (EditorProbe::typeBox (*editor, m)), smallestMenuText) << "type list " << m << " at " << size.x;

        EXPECT_GE (listTextHeight (bar.presetBox), smallestMenuText) << "preset list at " << size.x;
        EXPECT_GE (bar.taskbarLookAndFeel.getPopupMenuFont().getHeight(), smallestMenuText) << "menu at " << size.x;
    }

    // Item text on the menu background, and the item under the mouse on its highlight.
    for (auto* lookAndFeel : { &EditorProbe::typeBox (*editor, 0).getLookAndFeel(), &bar.presetBox.getLookAndFeel() })
    {
        EXPECT_GE (contrastRatio (lookAndFeel->findColour (juce::PopupMenu::textColourId),
                                  lookAndFeel->findColour (juce::PopupMenu::backgroundColourId)),
                   smallestContrast);
        EXPECT_GE (contrastRatio (lookAndFeel->findColour (juce::PopupMenu::highlightedTextColourId),
                                  lookAndFeel->findColour (juce::PopupMenu::highlightedBackgroundColourId)),
                   smallestContrast);
    }
}

TEST_F (ReadableText, EveryTextIsSevenPixelsTallInTheSmallestWindow)
{
    editor->setSize (768, 432);
    constexpr auto smallest = scorvane::layout::smallestTextHeight;
    // The framework squeezes a line that is too wide to this share of its width, then makes it
    // smaller: text that needs more squeezing than this is drawn below its font's size.
    const auto squeeze = juce::Font::getDefaultMinimumHorizontalScaleFactor();

    // Every label: the values, the band edges, and the type and preset names in their boxes.
    std::function<void (juce::Component&)> checkLabelsIn = [&] (juce::Component& component)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&component); label != nullptr && label->isVisible())
        {
            EXPECT_GE (label->getFont().getHeight(), smallest) << "'" << label->getText() << "'";
        }
        for (auto* child : component.getChildren())
            checkLabelsIn (*child);
    };
    checkLabelsIn (*editor);

    for (int m = 0; m < ScorvaneParams::numModules; ++m)
    {
        // Every type a box offers fits its text area at the framework's squeeze.
        auto& box = EditorProbe::typeBox (*editor, m);
        auto& label = textOf (box);
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        for (int item = 0; item < box.getNumItems(); ++item)
        {
            const auto text = box.getItemText (item);
            EXPECT_LE (label.getFont().getStringWidthFloat (text) * squeeze, (float) area.getWidth()) << text;
        }

        // The screen's title, squeezed no further than the screen squeezes it.
        auto& screen = EditorProbe::screen (*editor, m);
        const auto title = ScorvaneParams::moduleNames[m].toUpperCase();
        const auto layout = scorvane::ui::ModuleScreen::titleLayoutFor (title, screen.getWidth(), screen.getHeight());
        EXPECT_GE (layout.font.getHeight(), smallest) << title;
        EXPECT_LE (layout.font.getStringWidthFloat (title) * scorvane::ui::ModuleScreen::minimumTitleSqueeze, (float) layout.area.getWidth()) << title;
    }
}

TEST_F (ReadableText, TheEntryBoxHasElevenPixelTextThatFitsItAtEveryWindowSize)
{
    // A knob's value, the edges of a band (aligned left and right) and the oversample choice.
    const std::function<scorvane::ui::ParamValueLabel&()> labels[] = {
        [this]() -> auto& { return EditorProbe::knobLabel (*editor, 0); },
        [this]() -> auto& { return EditorProbe::knobLabel (*editor, 21); },
        [this]() -> auto& { return EditorProbe::bandLabel (*editor, 3, 0); },
        [this]() -> auto& { return EditorProbe::bandLabel (*editor, 5, 1); },
    };

    for (const auto& size : windowSizes)
    {
        editor->setSize (size.x, size.y);
        for (const auto& labelFor : labels)
        {
            auto& label = labelFor();
            const auto laidOut = label.getBounds();
            label.showEditor();
            auto* entry = label.getCurrentTextEditor();
            ASSERT_NE (entry, nullptr);

            const auto font = entry->getFont().getHeight();
            EXPECT_GE (font, smallestEntryText) << size.x;
            // The whole line of text fits the box, and the box the window.
            EXPECT_GE ((float) entry->getHeight(), font + 4.0f) << size.x;
            EXPECT_GE ((float) entry->getTextWidth() + 8.0f, entry->getFont().getStringWidthFloat (entry->getText())) << size.x;
            EXPECT_TRUE (editor->getLocalBounds().contains (label.getBoundsInParent())) << size.x;

            // Dark text on the light box, over a dark or a light skin, selected or not.
            for (const auto skin : { juce::Colours::black, juce::Colours::white })
            {
                const auto box = skin.overlaidWith (entry->findColour (juce::TextEditor::backgroundColourId));
                const auto selection = box.overlaidWith (entry->findColour (juce::TextEditor::highlightColourId));
                EXPECT_GE (contrastRatio (entry->findColour (juce::TextEditor::textColourId), box), smallestContrast);
                EXPECT_GE (contrastRatio (entry->findColour (juce::TextEditor::highlightedTextColourId), selection), smallestContrast);
            }

            label.hideEditor (true);
            EXPECT_EQ (label.getBounds(), laidOut) << "back in its place after the entry";
        }
    }
}

TEST_F (ReadableText, AStrayReturnAfterChoosingATypeDoesNotOpenItsListAgain)
{
    if (! showOnDesktop())
        GTEST_SKIP() << "needs an X display";

    auto& box = EditorProbe::typeBox (*editor, 2);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    // The window holds the input focus, as one clicked into does.
    ASSERT_TRUE (scorvane::testing::runMessageLoopUntil ([peer] { peer->grabFocus(); return peer->isFocused(); }));
    const auto centre = box.getBounds().getCentre().toFloat();
    const auto click = [&] (juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, centre, mods, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };

    // The list opens on the click; a choice closes it.
    click (juce::ModifierKeys::leftButtonModifier);
    click ({});
    EXPECT_TRUE (box.isPopupActive());
    scorvane::testing::runMessageLoopUntil ([] { return false; }, 100);
    juce::PopupMenu::dismissAllActiveMenus();
    box.hidePopup();
    ASSERT_TRUE (scorvane::testing::runMessageLoopUntil ([&box] { return ! box.isPopupActive(); }));
    box.setSelectedId (2);

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FALSE (box.isPopupActive()) << "the Return opened the type list again";
    juce::PopupMenu::dismissAllActiveMenus();
}
