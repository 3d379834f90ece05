/*
 * Draws and builds the plug-in's message boxes. MessageBox installs its own MessageBoxLookAndFeel,
 * whose drawAlertBox paints the background, outline, sign and text. The constructor adds one or
 * two buttons with their keys, then grows the window and shifts the buttons for the wider margins.
 * showMessageBox creates a box on the heap and enters a modal state that deletes it when
 * dismissed, passing the chosen button's result to onClose.
 */
#include "editor/MessageBox.h"

namespace scorvane::ui
{
juce::Rectangle<float> MessageBoxLookAndFeel::signArea (juce::Rectangle<int> box)
{
    // Level with the title, centred in its column, and well inside the box's edges.
    constexpr float size = 44.0f;
    // With the 80-pixel column and a 44-pixel sign, x = box.x + 18 + 8 = box.x + 26, and y = box.y
    // + 28.
    return { (float) box.getX() + 0.5f * ((float) signColumnWidth - size) + 8.0f, (float) box.getY() + 28.0f, size, size };
}

void MessageBoxLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                          juce::TextLayout& textLayout)
{
    constexpr float cornerSize = 4.0f;
    const auto box = alert.getLocalBounds();

    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (box.toFloat(), cornerSize);
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    // Reduced by 1 so the 2-pixel outline lies wholly inside the window.
    g.drawRoundedRectangle (box.toFloat().reduced (1.0f), cornerSize, 2.0f);

    auto textLeft = 0;
    const auto type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        const auto area = signArea (box);
        juce::Path sign;
        juce::Colour colour;
        juce::String character;

        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            sign.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
            // Rounds the triangle's corners with a radius of 4.
            sign = sign.createPathWithRoundedCorners (4.0f);
            colour = juce::Colour (0xfff0a030);
            character = "!";
        }
        else
        {
            sign.addEllipse (area);
            colour = juce::Colour (0xff1f9fb0);
            character = type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        }

        // The character is cut out of the sign, so the box's colour shows through it.
        juce::GlyphArrangement glyphs;
        // In the triangle the glyph sits in the lower 70 %, where the triangle is wide enough to
        // hold it.
        const auto glyphArea = type == juce::MessageBoxIconType::WarningIcon ? area.withTrimmedTop (0.3f * area.getHeight()) : area;
        glyphs.addFittedText ({ 0.7f * glyphArea.getHeight(), juce::Font::bold }, character, glyphArea.getX(), glyphArea.getY(),
                              glyphArea.getWidth(), glyphArea.getHeight(), juce::Justification::centred, 1);
        // The glyph outlines are appended to the sign's path. With even-odd winding set next,
        // where a glyph overlaps the sign is left unfilled.
        glyphs.createPath (sign);
        sign.setUsingNonZeroWinding (false);

        g.setColour (colour);
        g.fillPath (sign);
        // Without a sign, the text starts at the box's left edge.
        textLeft = signColumnWidth;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The text starts 30 pixels from the top and ends 20 pixels above the button row's height from
    // the bottom.
    const juce::Rectangle<int> textBounds (box.getX() + textLeft, 30, box.getWidth(), box.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, textBounds.toFloat());
}

MessageBox::MessageBox (juce::MessageBoxIconType sign, const juce::String& title, const juce::String& message,
                        const juce::StringArray& buttonTexts)
    : juce::AlertWindow (title, message, sign)
{
    setLookAndFeel (&look);

    // Exactly one text gives one button bound to both keys. Any other count uses the first two
    // texts.
    if (buttonTexts.size() == 1)
    {
        addButton (buttonTexts[0], 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
    }
    else
    {
        addButton (buttonTexts[0], 1, juce::KeyPress (juce::KeyPress::returnKey));
        addButton (buttonTexts[1], 0, juce::KeyPress (juce::KeyPress::escapeKey));
    }

    // The dark look's margins around the text and the buttons.
    setBounds (getBounds().withSizeKeepingCentre (getWidth() + 50, getHeight() + 50));
    // Only buttons move: 25 pixels right (half the added width, so they stay centred) and 40 down,
    // into the grown margin.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->setBounds (button->getBounds() + juce::Point<int> (25, 40));
}

MessageBox::~MessageBox()
{
    // The look is a member and is destroyed after this body runs, so the window is detached from
    // it first.
    setLookAndFeel (nullptr);
}

void showMessageBox (juce::MessageBoxIconType sign, const juce::String& title, const juce::String& message,
                     const juce::StringArray& buttons, std::function<void (int result)> onClose)
{
    // No owner is kept here; the modal state's last argument deletes the box when it is dismissed.
    auto* box = new MessageBox (sign, title, message, buttons);
    box->enterModalState (true, juce::ModalCallbackFunction::create ([onClose] (int result)
                                                                     {
                                                                         // onClose defaults to empty, so it is checked before
                                                                         // the call.
                                                                         if (onClose)
                                                                             onClose (result);
                                                                     }),
                          true);
}
} // namespace scorvane::ui
