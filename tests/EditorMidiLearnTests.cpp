#include "support/EditorFixture.h"
#include "support/MessageLoop.h"
#include "support/MousePress.h"
#include "support/ProcessorSnapshot.h"

namespace
{
using Mapping = MidiLearnManager::Mapping;
using namespace scorvane::testing;

// The window with MIDI learn run from it. The manager's timer ticks are taken by hand; the overlay
// updates the learn notification posts are either run at once or delivered by the message loop.
class EditorMidiLearn : public EditorFixture
{
protected:
    EditorMidiLearn() { processor.prepareToPlay (48000.0, 64); }

    void TearDown() override { EXPECT_TRUE (assertions.failures.isEmpty()) << assertions.failures.joinIntoString ("\n"); }

    // The way a host closes the window.
    void closeWindow()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    MidiLearnOverlay* overlay() { return EditorProbe::midiLearnOverlay (*editor); }

    void sendController (int channel, int controller)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, 100), 0);
        processor.processBlock (buffer, midi);
        manager.timerCallback();
    }

    // Runs the message loop until everything posted before this call has been delivered; once
    // per test.
    static bool deliverPostedCalls()
    {
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        return runMessageLoopUntil ([delivered] { return *delivered; });
    }

    void pressOverlayButton (const juce::String& text)
    {
        ASSERT_NE (overlay(), nullptr);
        for (auto* child : overlay()->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->isVisible())
            {
                ASSERT_EQ (button->getButtonText(), text);
                button->onClick();
                return;
            }
        FAIL() << "no button shown";
    }

    juce::Point<int> centreOfKnob (int k) { return EditorProbe::knobSlider (*editor, k).getBounds().getCentre(); }

    MidiLearnManager& manager = processor.midiLearnManager;
};
} // namespace

TEST_F (EditorMidiLearn, ACapturedControllerIsBoundToTheKnobClickedAndOkRemovesTheOverlay)
{
    EXPECT_EQ (overlay(), nullptr);
    editor->startMidiLearn();
    ASSERT_NE (overlay(), nullptr);
    EXPECT_EQ (manager.learnState, LearnState::listening);
    EXPECT_EQ (overlay()->getBounds(), editor->getLocalBounds());
    const auto& children = editor->getChildren();
    for (auto i = children.indexOf (overlay()) + 1; i < children.size(); ++i)
        EXPECT_TRUE (children[i]->isAlwaysOnTop()) << "only the window's resize corner stays above the overlay";

    editor->setSize (1920, 1080);
    EXPECT_EQ (overlay()->getBounds(), editor->getLocalBounds()) << "and keeps covering the window";

    // A click before any controller arrived binds nothing.
    pressMouseAt (*overlay(), centreOfKnob (19));
    EXPECT_EQ (manager.learnState, LearnState::listening);

    sendController (1, 74);
    EditorProbe::updateMidiLearnOverlay (*editor);
    EXPECT_EQ (overlay()->messageText(), "Now touch a control in the plugin");

    // A type selector is not a control MIDI can learn: the click is ignored and learning waits.
    pressMouseAt (*overlay(), EditorProbe::typeBox (*editor, 0).getBounds().getCentre());
    EXPECT_EQ (manager.learnState, LearnState::ccCaptured);

    pressMouseAt (*overlay(), centreOfKnob (0));
    EXPECT_EQ (manager.copyMappings(), (std::vector<Mapping> { { 74, 1, ScorvaneParams::driveID (0) } }));
    EditorProbe::updateMidiLearnOverlay (*editor);
    EXPECT_EQ (overlay()->messageText(), "Tube DRIVE is now mapped to CC 74  (Ch 1)") << "named as the window captions the knob";

    pressOverlayButton ("OK");
    EXPECT_EQ (manager.learnState, LearnState::idle);
    EXPECT_NE (overlay(), nullptr) << "not deleted inside its own button's click";

    EXPECT_TRUE (deliverPostedCalls());
    EXPECT_EQ (overlay(), nullptr);
    EXPECT_EQ (manager.copyMappings().size(), 1u) << "OK keeps the binding";
}

TEST_F (EditorMidiLearn, CancelWhileListeningRemovesTheOverlayOnTheNextTurn)
{
    editor->startMidiLearn();
    pressOverlayButton ("Cancel");
    EXPECT_EQ (manager.learnState, LearnState::idle);

    EXPECT_TRUE (deliverPostedCalls());
    EXPECT_EQ (overlay(), nullptr);
    EXPECT_TRUE (manager.copyMappings().empty());
}

TEST_F (EditorMidiLearn, TheHitTestFindsKnobsFirstThenTheHalfOfABandSlider)
{
    editor->setSize (1920, 1080);
    const auto band = EditorProbe::bandSlider (*editor, 2).getBounds();
    const auto middle = band.getX() + band.getWidth() / 2;

    struct Case
    {
        juce::Point<int> position;
        juce::String id;
    };
    const Case cases[] {
        { centreOfKnob (0), ScorvaneParams::driveID (0) },
        { centreOfKnob (19), ScorvaneParams::toneID },
        { centreOfKnob (21), ScorvaneParams::oversampleID },
        { band.getPosition(), ScorvaneParams::loID (2) },
        { { middle - 1, band.getCentreY() }, ScorvaneParams::loID (2) },
        { { middle, band.getCentreY() }, ScorvaneParams::hiID (2) },
        { { band.getRight() - 1, band.getBottom() - 1 }, ScorvaneParams::hiID (2) },
        { { band.getRight(), band.getCentreY() }, {} },
        { { 5, 5 }, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (EditorProbe::parameterIdAt (*editor, c.position), c.id) << c.position.toString();

    // Where controls overlap, a knob wins over a band slider, and the earlier knob of the table
    // over a later one; a hidden control is not there.
    auto& knob3 = EditorProbe::knobSlider (*editor, 3);
    auto& knob4 = EditorProbe::knobSlider (*editor, 4);
    EditorProbe::bandSlider (*editor, 1).setBounds (knob3.getBounds());
    knob4.setBounds (knob3.getBounds());
    const auto shared = knob3.getBounds().getCentre();
    EXPECT_EQ (EditorProbe::parameterIdAt (*editor, shared), ScorvaneParams::driveID (1));
    knob3.setVisible (false);
    EXPECT_EQ (EditorProbe::parameterIdAt (*editor, shared), ScorvaneParams::mixID (1));
    knob4.setVisible (false);
    EXPECT_EQ (EditorProbe::parameterIdAt (*editor, shared), ScorvaneParams::hiID (1));
}

TEST_F (EditorMidiLearn, ClosingTheWindowEndsLearningAsCancelDoesAndLeavesNothingBehind)
{
    // Closed while waiting for a control: learning ends and the controller moved next binds nothing.
    editor->startMidiLearn();
    sendController (3, 20); // posts an overlay update to the window about to close
    closeWindow();
    EXPECT_FALSE (manager.onLearnStateChanged);
    EXPECT_EQ (manager.learnState, LearnState::idle);
    sendController (3, 21);
    EXPECT_EQ (manager.learnState, LearnState::idle);
    EXPECT_TRUE (manager.copyMappings().empty());

    editor.reset (dynamic_cast<KRScorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    EXPECT_EQ (overlay(), nullptr) << "a new window shows no overlay until learning starts again";

    // Closed after an assignment: the binding stays, as with "OK".
    editor->startMidiLearn();
    sendController (2, 30);
    pressMouseAt (*overlay(), centreOfKnob (19));
    ASSERT_EQ (manager.learnState, LearnState::assigned);
    closeWindow();
    EXPECT_EQ (manager.learnState, LearnState::idle);
    EXPECT_EQ (manager.copyMappings(), (std::vector<Mapping> { { 30, 2, ScorvaneParams::toneID } }));

    editor.reset (dynamic_cast<KRScorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    EXPECT_TRUE (deliverPostedCalls()) << "the updates posted to the closed windows do nothing";
    EXPECT_EQ (overlay(), nullptr);

    editor->startMidiLearn();
    ASSERT_NE (overlay(), nullptr);
    EXPECT_EQ (manager.learnState, LearnState::listening);
    EXPECT_EQ (overlay()->messageText(), "Touch a MIDI control to begin");
}

TEST_F (EditorMidiLearn, EscapeEndsLearningInEveryStateOfTheOverlay)
{
    const auto escape = juce::KeyPress (juce::KeyPress::escapeKey);

    // Waiting for a controller, waiting for a control, and after an assignment (which stays).
    for (const auto state : { LearnState::listening, LearnState::ccCaptured, LearnState::assigned })
    {
        editor->startMidiLearn();
        if (state != LearnState::listening)
            sendController (1, 40);
        if (state == LearnState::assigned)
            pressMouseAt (*overlay(), centreOfKnob (0));
        ASSERT_EQ (manager.learnState, state);

        ASSERT_NE (overlay(), nullptr);
        EXPECT_TRUE (overlay()->getWantsKeyboardFocus());
        EXPECT_FALSE (overlay()->keyPressed (juce::KeyPress ('a'))) << "other keys pass on";
        EXPECT_TRUE (overlay()->keyPressed (escape));
        EXPECT_EQ (manager.learnState, LearnState::idle);
        EditorProbe::updateMidiLearnOverlay (*editor);
        EXPECT_EQ (overlay(), nullptr);
    }
    EXPECT_EQ (manager.copyMappings(), (std::vector<Mapping> { { 40, 1, ScorvaneParams::driveID (0) } }));
}

// Learning starts from a menu; in the Standalone app and inside a host alike the window system's
// news of the focus can come after the menu closed, and the framework then hands the keyboard to
// the component that had it before. From the next display tick Escape reaches the overlay.
TEST_F (EditorMidiLearn, EscapeEndsLearningFromTheMomentItStarts)
{
    if (! showOnDesktop())
        GTEST_SKIP() << "needs an X display";
    auto* peer = editor->getPeer();
    ASSERT_TRUE (runMessageLoopUntil ([peer] { peer->grabFocus(); return peer->isFocused(); }));

    auto& hadItBefore = EditorProbe::knobLabel (*editor, 0);
    hadItBefore.grabKeyboardFocus();
    // The menu that starts learning has the window system's focus...
    peer->handleFocusLoss();
    editor->startMidiLearn();
    ASSERT_NE (overlay(), nullptr);
    // ...and the news that the window has it again comes after learning started.
    peer->handleFocusGain();
    ASSERT_TRUE (hadItBefore.hasKeyboardFocus (false));
    EditorProbe::tick (*editor);
    EXPECT_TRUE (overlay()->hasKeyboardFocus (true));

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (manager.learnState, LearnState::idle);
}

TEST_F (EditorMidiLearn, ClearingDropsEveryBindingAtOnceAndLeavesLearningAlone)
{
    learnMapping (manager, 7, 1, ScorvaneParams::toneID);
    learnMapping (manager, 10, 2, ScorvaneParams::mixID (3));

    editor->clearAllMidiMappings();
    EXPECT_TRUE (manager.copyMappings().empty());
    EXPECT_EQ (manager.parameterFor (1, 7), nullptr);
    EXPECT_EQ (manager.learnState, LearnState::idle);
    EXPECT_EQ (overlay(), nullptr) << "clearing shows nothing";

    // In the middle of learning the captured controller stays captured.
    learnMapping (manager, 7, 1, ScorvaneParams::toneID);
    editor->startMidiLearn();
    sendController (2, 9);
    editor->clearAllMidiMappings();
    EXPECT_TRUE (manager.copyMappings().empty());
    EXPECT_EQ (manager.learnState, LearnState::ccCaptured);
    ASSERT_NE (overlay(), nullptr);
    pressMouseAt (*overlay(), centreOfKnob (19));
    EXPECT_EQ (manager.copyMappings(), (std::vector<Mapping> { { 9, 2, ScorvaneParams::toneID } }));
}
