#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace scorvane::ui
{
// The look of the plug-in's message boxes: the framework's dark box, with its warning, question or
// information sign drawn whole inside the box, in the column left of the text.
class MessageBoxLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

    // Where the sign goes in a box of the given size; the text starts right of signColumnWidth.
    static juce::Rectangle<float> signArea (juce::Rectangle<int> box);
    static constexpr int signColumnWidth = 80;
};

// A message box that carries its own look, so that it may stay up after the window that opened it
// has closed. With one button, Return and Escape both choose it (result 0); with two, Return
// chooses the first (result 1) and Escape the second (result 0), as the framework's boxes do.
class MessageBox : public juce::AlertWindow
{
public:
    MessageBox (juce::MessageBoxIconType sign, const juce::String& title, const juce::String& message,
                const juce::StringArray& buttonTexts);
    ~MessageBox() override;

private:
    MessageBoxLookAndFeel look;
};

// Shows a message box on the desktop without waiting for it; `onClose`, when given, gets the
// result of the button chosen.
void showMessageBox (juce::MessageBoxIconType sign, const juce::String& title, const juce::String& message,
                     const juce::StringArray& buttons, std::function<void (int result)> onClose = {});
} // namespace scorvane::ui
