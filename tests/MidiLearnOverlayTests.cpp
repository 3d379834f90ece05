/*
 * Drives the MIDI-learn overlay against a real processor and its manager. The manager's timer tick
 * and the overlay refresh are called by hand, so each state change is checked in turn. Controllers
 * enter through processBlock and clicks through pressMouseAt. The fixture supplies two editor
 * functions: a hit test that logs every point it is asked about and answers with
 * controlUnderPointer, and a name lookup that reads the parameter's name from the processor's
 * state. The tests cover the listening, captured and assigned messages and buttons, which clicks
 * reach the hit test, Cancel and OK, running without the editor's functions, and the layout at
 * four window sizes.
 */
#include "editor/MidiLearnComponent.h"
#include "processor/PluginProcessor.h"
#include "support/MousePress.h"

#include <gtest/gtest.h>

using Mapping = MidiLearnManager::Mapping;
using scorvane::testing::pressMouseAt;

namespace
{
// The overlay over a real processor. The manager's timer is not left to run: the tests take its
// ticks and the editor's deferred refresh one by one, so every step is seen in order.
class MidiLearnOverlayTest : public ::testing::Test
{
protected:
    MidiLearnOverlayTest()
    {
        // The block size of 64 matches the buffers that sendController passes to processBlock.
        processor.prepareToPlay (48000.0, 64);
        // 1120 x 630 is one of the layout cases checked at the end, so the box used by the first
        // test is the one in that table row, spanning x 406 to 714 and y 37 to 157.
        overlay.setSize (1120, 630);
    }

    // A controller through the processor's MIDI input, then the manager's next tick and the
    // overlay refresh that the editor posts after it.
    void sendController (int channel, int controller)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        // The tests check only the channel and controller that this event carries.
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, controller, 100), 0);
        processor.processBlock (buffer, midi);
        // The order matters: processBlock only records the capture, the tick moves the manager to
        // ccCaptured, and only then can refresh show the new message and button.
        manager.timerCallback();
        overlay.refresh();
    }

    juce::TextButton* visibleButton() const
    {
        juce::TextButton* visible = nullptr;
        for (auto* child : overlay.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->isVisible())
            {
                // This records a failure but does not stop the scan, so with two visible buttons
                // the last one found is returned.
                EXPECT_EQ (visible, nullptr) << "only one button is shown at a time";
                visible = button;
            }
        return visible;
    }

    juce::String visibleButtonText() const
    {
        auto* button = visibleButton();
        // Returns an empty string when no button is visible, so a text comparison fails instead of
        // dereferencing null.
        return button != nullptr ? button->getButtonText() : juce::String();
    }

    void pressVisibleButton()
    {
        auto* button = visibleButton();
        // An ASSERT in a void helper returns only from this helper, and the calling test then
        // continues.
        ASSERT_NE (button, nullptr);
        // Calls the handler directly rather than simulating a press, so the button's bounds play
        // no part here.
        button->onClick();
    }

    // Forty pixels in from the left and bottom edges; in every layout case below this point lies
    // left of and below the box, for example (40, 590) against a box starting at x 406.
    juce::Point<int> outsideTheBox() const { return { 40, overlay.getHeight() - 40 }; }

    // Declared first so the GUI framework exists before the processor and overlay are built and is
    // destroyed after them, since members are destroyed in reverse order.
    const juce::ScopedJuceInitialiser_GUI framework;
    KRScorvaneAudioProcessor processor;
    // The overlay and the tests act on the same manager that the processor's processBlock feeds.
    MidiLearnManager& manager = processor.midiLearnManager;

    // An empty answer means background with no control, which leaves a captured controller
    // waiting.
    juce::String controlUnderPointer; // what the editor's hit test answers
    // Lets a test tell a click that the box absorbed apart from one that was passed on to the hit
    // test.
    std::vector<juce::Point<int>> pointsAsked;
    // Declared after processor, controlUnderPointer and pointsAsked, which the lambdas reach
    // through this.
    MidiLearnOverlay overlay {
        manager,
        [this] (juce::Point<int> p)
        {
            pointsAsked.push_back (p);
            return controlUnderPointer;
        },
        [this] (const juce::String& id)
        {
            // An unknown identifier gives an empty name, which the overlay prints as it is, as the
            // nosuch case below shows.
            auto* parameter = processor.apvts.getParameter (id);
            return parameter != nullptr ? parameter->getName (256) : juce::String();
        }
    };
};
} // namespace

//==============================================================================
TEST_F (MidiLearnOverlayTest, AControllerThenAClickOnAControlBindsThemAndOkEndsLearning)
{
    manager.beginLearning();
    overlay.refresh();
    EXPECT_EQ (overlay.messageText(), "Touch a MIDI control to begin");
    EXPECT_EQ (visibleButtonText(), "Cancel");

    controlUnderPointer = "m1drive";
    pressMouseAt (overlay, outsideTheBox());
    EXPECT_EQ (manager.learnState, LearnState::listening) << "no controller yet: a click is ignored";

    sendController (1, 74);
    EXPECT_EQ (manager.learnState, LearnState::ccCaptured);
    EXPECT_EQ (overlay.messageText(), "Now touch a control in the plugin");
    EXPECT_EQ (visibleButtonText(), "Cancel");

    // The box's own left and top edges belong to the box; a click there never reaches a control.
    const auto box = MidiLearnOverlay::layoutFor (overlay.getWidth(), overlay.getHeight()).box;
    // Cleared so that only the two presses below are counted; both land inside the box, the first
    // on its top-left corner.
    pointsAsked.clear();
    pressMouseAt (overlay, box.getPosition());
    pressMouseAt (overlay, box.getCentre());
    EXPECT_TRUE (pointsAsked.empty());

    controlUnderPointer = {};
    pressMouseAt (overlay, outsideTheBox());
    EXPECT_EQ (manager.learnState, LearnState::ccCaptured) << "empty background keeps waiting";

    // The column just right of the box is outside it.
    controlUnderPointer = "m1drive";
    pointsAsked.clear();
    // juce::Rectangle::getRight is x plus width, one past the last column, so this point is the
    // first column outside the box.
    pressMouseAt (overlay, { box.getRight(), box.getY() });
    // Exactly one hit-test call, with the point in overlay coordinates.
    EXPECT_EQ (pointsAsked, (std::vector<juce::Point<int>> { { box.getRight(), box.getY() } }));
    EXPECT_EQ (manager.learnState, LearnState::assigned);
    // Mapping fields are controller, channel and identifier: CC 74 on channel 1 bound to m1drive.
    EXPECT_EQ (manager.copyMappings(), (std::vector<Mapping> { { 74, 1, "m1drive" } }));

    overlay.refresh();
    // Tube In is the name the lookup returns for m1drive, and two spaces separate the channel.
    EXPECT_EQ (overlay.messageText(), "Tube In is now mapped to CC 74  (Ch 1)");
    EXPECT_EQ (visibleButtonText(), "OK");

    controlUnderPointer = "tone";
    // In the assigned state the press does not reach the manager, even though the hit test would
    // answer tone.
    pressMouseAt (overlay, outsideTheBox());
    EXPECT_EQ (manager.copyMappings(), (std::vector<Mapping> { { 74, 1, "m1drive" } }))
        << "after an assignment clicks are ignored";

    pressVisibleButton();
    EXPECT_EQ (manager.learnState, LearnState::idle);
    EXPECT_EQ (manager.copyMappings(), (std::vector<Mapping> { { 74, 1, "m1drive" } })) << "OK keeps the binding";
}

TEST_F (MidiLearnOverlayTest, CancelEndsLearningWithoutABindingWhileWaitingForEitherStep)
{
    // One pass cancels from listening and the other from ccCaptured; the fixture's manager carries
    // over from the first pass into the second.
    for (const bool captured : { false, true })
    {
        manager.beginLearning();
        overlay.refresh();
        if (captured)
            sendController (16, 120);

        // Cancel is the only visible button in both states, so this press drops any captured
        // controller without adding a mapping.
        pressVisibleButton();
        EXPECT_EQ (manager.learnState, LearnState::idle) << captured;
        EXPECT_TRUE (manager.copyMappings().empty()) << captured;

        overlay.refresh();
        EXPECT_EQ (overlay.messageText(), "");
    }
}

TEST_F (MidiLearnOverlayTest, WithoutTheEditorsFunctionsTheIdentifierIsShownAndClicksFindNothing)
{
    // With a null hit test and a null name lookup, clicks find no control and messages show the
    // raw identifier.
    MidiLearnOverlay bare (manager, nullptr, nullptr);
    bare.setSize (768, 432);

    manager.beginLearning();
    // sendController refreshes the fixture's overlay, not bare; both read the same manager.
    sendController (16, 7);
    pressMouseAt (bare, { 10, 400 });
    EXPECT_EQ (manager.learnState, LearnState::ccCaptured);

    // The binding is made through the manager, since bare has no hit test to supply an identifier.
    manager.assignLearnedCC ("m2mix");
    // Read without refreshing bare, so the message reflects the manager's current state.
    EXPECT_EQ (bare.messageText(), "m2mix is now mapped to CC 7  (Ch 16)");

    // The editor's name lookup finds no parameter: the name is empty.
    manager.beginLearning();
    sendController (2, 3);
    manager.assignLearnedCC ("nosuch");
    // nosuch names no parameter, so the lookup returns an empty name and the sentence begins with
    // a space.
    EXPECT_EQ (overlay.messageText(), " is now mapped to CC 3  (Ch 2)");
}

TEST_F (MidiLearnOverlayTest, TheBoxAndItsButtonFollowTheWindowSize)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> box, text, button;
    };
    // From the table: each box is centred horizontally (278 + 211 / 2 is about 384 for width 768).
    // The text sits 24 pixels in and 16 down, 48 narrower than the box. The button's top is 44
    // above the box's bottom (25 + 120 - 44 = 101). The box width stays at 320 from width 1280 up.
    const Case cases[] {
        { 768, 432, { 278, 25, 211, 120 }, { 302, 41, 163, 44 }, { 328, 101, 110, 30 } },
        { 1120, 630, { 406, 37, 308, 120 }, { 430, 53, 260, 44 }, { 505, 113, 110, 30 } },
        { 1280, 720, { 480, 43, 320, 129 }, { 504, 59, 272, 53 }, { 585, 128, 110, 30 } },
        { 1920, 1080, { 800, 64, 320, 194 }, { 824, 80, 272, 118 }, { 905, 214, 110, 30 } },
    };

    // Learning is begun so that a button is visible in every case.
    manager.beginLearning();
    overlay.refresh();
    for (const auto& c : cases)
    {
        // layoutFor is static and is checked here without any component.
        const auto layout = MidiLearnOverlay::layoutFor (c.width, c.height);
        EXPECT_EQ (layout.box, c.box) << c.width;
        EXPECT_EQ (layout.text, c.text) << c.width;
        EXPECT_EQ (layout.button, c.button) << c.width;

        // After a resize, the real button must sit in the same rectangle that layoutFor returns.
        overlay.setSize (c.width, c.height);
        ASSERT_NE (visibleButton(), nullptr);
        EXPECT_EQ (visibleButton()->getBounds(), c.button) << c.width;
    }
}
