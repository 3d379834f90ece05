/*
 * Paints components on their own into transparent images under OverlayLookAndFeel and
 * MenuComboLookAndFeel, then inspects the pixels, the combo box's child label and the fonts.
 * Overlay buttons and sliders must paint nothing yet still react, and an overlay combo box shows
 * only centred text. A MenuCombo box draws the standard fill and outline and leaves room for the
 * arrow. Font heights follow uiScale and the box height, and popup menus use a fixed light
 * palette.
 */
#include "editor/MenuComboLookAndFeel.h"
#include "editor/OverlayLookAndFeel.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using scorvane::ui::MenuComboLookAndFeel;
using scorvane::ui::OverlayLookAndFeel;

namespace
{
// The fixture keeps the GUI framework alive for each test.
class LookAndFeels : public ::testing::Test
{
protected:
    // Paints a component on its own into a transparent image.
    static juce::Image snapshot (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    }

    static bool isBlank (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (! image.getPixelAt (x, y).isTransparent())
                    return false;
        return true;
    }

    // Bounds of the pixels that are not transparent.
    static juce::Rectangle<int> inkBounds (const juce::Image& image)
    {
        // Starts empty; the first ink pixel seeds a 1x1 rectangle and each later pixel is joined
        // to it, so a blank image gives an empty result.
        juce::Rectangle<int> ink;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (! image.getPixelAt (x, y).isTransparent())
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        return ink;
    }

    // Throws rather than returning a dangling reference when the box has no label child.
    static juce::Label& textOf (juce::ComboBox& box)
    {
        for (auto* child : box.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;
        throw std::runtime_error ("combo box without a label");
    }

    juce::ScopedJuceInitialiser_GUI gui;
};
} // namespace

TEST_F (LookAndFeels, OverlayButtonsAndSlidersPaintNothingButStillWork)
{
    OverlayLookAndFeel overlay;
    juce::LookAndFeel_V4 standard;

    juce::TextButton button ("Save");
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    button.setSize (80, 24);

    // The standard look must paint each state, which shows that an overlay snapshot is blank
    // because of the look and feel and not because of the component.
    for (const auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        button.setState (state);
        button.setLookAndFeel (&standard);
        EXPECT_FALSE (isBlank (snapshot (button))) << "the standard look paints state " << state;
        button.setLookAndFeel (&overlay);
        EXPECT_TRUE (isBlank (snapshot (button))) << "state " << state;
    }

    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    button.triggerClick();
    // The click is counted from the message loop, so the loop is run until the callback has fired
    // once.
    EXPECT_TRUE (scorvane::testing::runMessageLoopUntil ([&] { return clicks == 1; }));
    button.setLookAndFeel (nullptr);

    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    juce::Slider band (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    // A two-value slider needs a range before its thumbs can be placed at 200 and 2000.
    band.setRange (20.0, 20000.0, 1.0);
    band.setMinAndMaxValues (200.0, 2000.0);

    for (auto* slider : { &knob, &band })
    {
        slider->setSize (120, 40);
        slider->setLookAndFeel (&standard);
        EXPECT_FALSE (isBlank (snapshot (*slider)));
        slider->setLookAndFeel (&overlay);
        EXPECT_TRUE (isBlank (snapshot (*slider)));
        slider->setLookAndFeel (nullptr);
    }
}

TEST_F (LookAndFeels, OverlayComboShowsOnlyItsTextCentredOverTheWholeBox)
{
    OverlayLookAndFeel overlay;
    juce::ComboBox box;
    box.setLookAndFeel (&overlay);
    box.addItem ("Init", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setBounds (0, 0, 200, 24);

    auto& label = textOf (box);
    EXPECT_EQ (label.getBounds(), box.getLocalBounds());
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    // 0.62 times the 24-pixel box height gives 14.88.
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 0.62f * 24.0f);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xff222226));

    const auto ink = inkBounds (snapshot (box));
    ASSERT_FALSE (ink.isEmpty()) << "the text is drawn";
    // No fill, outline or arrow: only the text, around the middle of the box.
    EXPECT_NEAR (ink.getCentreX(), 100, 3);
    EXPECT_NEAR (ink.getCentreY(), 12, 3);
    EXPECT_LT (ink.getWidth(), 60);
    EXPECT_GT (ink.getY(), 0);
    box.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeels, MenuComboDrawsTheStandardBoxWithRoomForTheArrow)
{
    MenuComboLookAndFeel menuCombo;
    juce::ComboBox box;
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff203040));
    box.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff3aa0ff));
    box.setJustificationType (juce::Justification::centredLeft);
    box.setLookAndFeel (&menuCombo);
    box.addItem ("Warm", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setBounds (0, 0, 160, 20);

    auto& label = textOf (box);
    // The label ends at x 130 of a 160-wide box, which leaves 30 pixels on the right for the
    // arrow.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 0, 129, 20));
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);
    // 0.62 times 20 gives 12.4, the same rule the overlay uses.
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.4f);

    const auto image = snapshot (box);
    // Pixel (80, 3) is inside the fill; pixel (80, 0) lies on the outline's top edge.
    EXPECT_EQ (image.getPixelAt (80, 3), juce::Colour (0xff203040)) << "filled in the box's own colour";
    EXPECT_EQ (image.getPixelAt (80, 0), juce::Colour (0xff3aa0ff)) << "outlined in the box's own colour";
    box.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeels, FontsFollowTheWindowAndTheBox)
{
    OverlayLookAndFeel overlay;
    MenuComboLookAndFeel menuCombo;

    struct Case { float editorWidth, menuFontHeight; };
    // Menu text follows the window but never drops below a readable 13 pixels.
    const Case cases[] = { { 100.0f, 13.0f }, { 768.0f, 13.0f }, { 1120.0f, 13.0f }, { 1560.0f, 13.0f },
                           { 1680.0f, 14.0f }, { 1920.0f, 16.0f }, { 3840.0f, 24.0f } };

    for (const auto& c : cases)
    {
        // The cast compiles only because MenuComboLookAndFeel derives from OverlayLookAndFeel, so
        // both are driven through the same uiScale field.
        for (auto* lookAndFeel : { &overlay, static_cast<OverlayLookAndFeel*> (&menuCombo) })
        {
            // uiScale is never set below 0.1; a width of 100 gives 0.052, which is raised to 0.1.
            lookAndFeel->uiScale = juce::jmax (c.editorWidth / 1920.0f, 0.1f);
            const auto font = lookAndFeel->getPopupMenuFont();
            EXPECT_NEAR (font.getHeight(), c.menuFontHeight, 1.0e-4f) << c.editorWidth;
            EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
        }
    }

    struct BoxCase { int height; float fontHeight; };
    // Box fonts are 0.62 times the height, capped at 15: 25 pixels would give 15.5 but expects 15.
    for (const auto& c : { BoxCase { 20, 12.4f }, BoxCase { 24, 14.88f }, BoxCase { 25, 15.0f }, BoxCase { 29, 15.0f } })
    {
        juce::ComboBox box;
        box.setSize (100, c.height);
        EXPECT_FLOAT_EQ (overlay.getComboBoxFont (box).getHeight(), c.fontHeight) << c.height;
        EXPECT_FLOAT_EQ (menuCombo.getComboBoxFont (box).getHeight(), c.fontHeight) << c.height;
    }
}

TEST_F (LookAndFeels, PopupMenusUseTheLightPalette)
{
    OverlayLookAndFeel overlay;
    MenuComboLookAndFeel menuCombo;

    for (auto* lookAndFeel : { &overlay, static_cast<OverlayLookAndFeel*> (&menuCombo) })
    {
        juce::Image image (juce::Image::ARGB, 200, 60, true);
        {
            juce::Graphics g (image);
            lookAndFeel->drawPopupMenuBackground (g, 200, 60);
            // A single highlighted, active, unticked item with no submenu, drawn at y 30..54.
            lookAndFeel->drawPopupMenuItem (g, { 0, 30, 200, 24 }, false, true, true, false, false, "Item", {}, nullptr, nullptr);
        }

        // (100, 10) shows only the menu background; (190, 40) is in the highlighted item, right of
        // its text.
        EXPECT_EQ (image.getPixelAt (100, 10), juce::Colour (0xfff2f2f5));
        EXPECT_EQ (image.getPixelAt (190, 40), juce::Colour (0xff1f6fcc));
        EXPECT_EQ (lookAndFeel->findColour (juce::PopupMenu::textColourId), juce::Colour (0xff222226));
        EXPECT_EQ (lookAndFeel->findColour (juce::PopupMenu::highlightedTextColourId), juce::Colours::white);
    }
}
