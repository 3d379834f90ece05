#pragma once

#include "processor/PluginProcessor.h"
#include "AssertionLog.h"
#include "EditorProbe.h"
#include "ScopedTemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace scorvane::testing
{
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
