#pragma once

#include "processor/PluginProcessor.h"
#include "EditorProbe.h"
#include "ScopedTemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace scorvane::testing
{
// Collects the framework's assertion messages (they are logged when the build enables them) so a
// test can say none fired.
class AssertionLog : public juce::Logger
{
public:
    AssertionLog() { juce::Logger::setCurrentLogger (this); }
    ~AssertionLog() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        if (message.contains ("ssertion"))
            failures.add (message);
    }

    juce::StringArray failures;
};

inline bool hasDisplay()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

// A processor with its window open the way a host opens it, on this (the message) thread.
class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture()
    {
        editor.reset (dynamic_cast<KRScorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    }

    ~EditorFixture() override { closeEditor(); }

    // Closes the window the way a host's wrapper does.
    void closeEditor()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    void setPlain (const juce::String& id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float plain (const juce::String& id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    // Puts the window on screen (an X display is needed), so that it is showing.
    bool showOnDesktop()
    {
        if (! hasDisplay())
            return false;
        editor->setVisible (true);
        editor->addToDesktop (0);
        return editor->isShowing();
    }

    ScopedTemporaryHome home; // the preset bar makes its user preset folder below it
    AssertionLog assertions;
    juce::ScopedJuceInitialiser_GUI framework;
    KRScorvaneAudioProcessor processor;
    std::unique_ptr<KRScorvaneAudioProcessorEditor> editor;
};
} // namespace scorvane::testing
