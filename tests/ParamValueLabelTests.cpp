/*
 * Checks how a ParamValueLabel shows an attached parameter's value with its unit, and how text
 * committed to it is parsed, clamped, filtered and stored. The ValueLabels fixture starts the GUI
 * framework and owns a ParameterHost whose value tree supplies the parameters. Its set helper
 * writes a value in parameter units through the host-notifying path, valueOf reads it back in
 * units, and type commits text synchronously, as a Return press would. GestureCounter listens to a
 * parameter and counts value changes and gesture begins and ends, so a test can tell an entry that
 * was stored from one that was ignored. Each label is attached to its parameter before it is
 * refreshed or typed into.
 */
#include "editor/ParamValueLabel.h"
#include "processor/Parameters.h"
#include "support/MessageLoop.h"
#include "support/ParameterHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using scorvane::ui::ParamValueLabel;

namespace
{
class ValueLabels : public ::testing::Test
{
protected:
    // Dereferences the lookup directly, so tests must pass only ids that the host's layout
    // defines.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *host.apvts.getParameter (id); }

    void set (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        // The value in units is converted to the parameter's normalised position before it is
        // stored, and listeners hear of the write as they would of automation.
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // Maps the stored normalised position back through the range, so the result reflects the
    // range's clamping and snapping rather than the raw float a test asked for.
    float valueOf (const juce::String& id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    // Commits text as the inline editor does when the user presses Return.
    static void type (ParamValueLabel& label, const juce::String& text)
    {
        // A synchronous notification runs the label's text-changed handling before setText
        // returns, so a test can check the stored value and the shown text straight after the
        // call.
        label.setText (text, juce::sendNotificationSync);
    }

    // Declared before host because members are built in declaration order: the GUI framework is up
    // before any parameter or label exists, and it is torn down after them.
    juce::ScopedJuceInitialiser_GUI gui;
    scorvane::testing::ParameterHost host;
};

// Counts what the host would see of an edit.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    // Begins and ends each have their own counter, so a balanced edit shows one of each around its
    // value change.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    int changes = 0, begins = 0, ends = 0;
};
} // namespace

TEST_F (ValueLabels, ShowValuesInTheirUnits)
{
    // The expected texts show the formatting rules: dB and % get one decimal, frequencies up to
    // 1000 Hz are whole hertz, and kilohertz get two decimals. 999.6 Hz rounds to 1000 Hz but
    // stays in hertz, while 1000.5 Hz switches to 1.00 kHz, so the unit follows the value and not
    // the rounded text. The variant case takes its expected text from the parameter's own choice
    // list.
    struct Case { juce::String id; float value; const char* text; };
    const Case cases[] = {
        { ScorvaneParams::driveID (0), 0.0f, "0.0 dB" },      { ScorvaneParams::outID (2), -6.5f, "-6.5 dB" },
        { ScorvaneParams::mixID (5), 50.0f, "50.0 %" },       { ScorvaneParams::toneID, -100.0f, "-100.0 %" },
        { ScorvaneParams::loID (1), 20.0f, "20 Hz" },         { ScorvaneParams::loID (1), 632.4f, "632 Hz" },
        { ScorvaneParams::hiID (3), 1000.0f, "1000 Hz" },     { ScorvaneParams::hiID (3), 999.6f, "1000 Hz" },
        { ScorvaneParams::hiID (3), 1000.5f, "1.00 kHz" },    { ScorvaneParams::lowCutID, 1500.0f, "1.50 kHz" },
        { ScorvaneParams::highCutID, 20000.0f, "20.00 kHz" }, { ScorvaneParams::oversampleID, 2.0f, "4x" },
        { ScorvaneParams::oversampleID, 0.0f, "Off" },        { ScorvaneParams::variantID (0), 1.0f,
                                                                 parameter (ScorvaneParams::variantID (0)).getAllValueStrings()[1].toRawUTF8() },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh label, so no text or state carries over from the previous
        // parameter.
        ParamValueLabel label;
        label.attachTo (&parameter (c.id));
        // The value is written after attaching, and refresh is then called explicitly to pull it
        // into the label's text.
        set (c.id, c.value);
        label.refresh();
        EXPECT_EQ (label.getText(), c.text) << c.id << " = " << c.value;
    }
}

TEST_F (ValueLabels, TypedEntriesAreParsedClampedAndShownFormatted)
{
    const auto inf = "inf";
    struct Case { juce::String id; juce::String typed; float stored; const char* shown; };
    // lowCut's range is 20 Hz to 2 kHz. 3e3, inf and 1e999 all land on the top end, and -300 and
    // -inf land on the 20 Hz floor. Scientific notation is read as a number, so 3e3 is 3000 before
    // the clamp. 1e999 overflows to infinity and clamps like inf. Drive tops out at 24 dB, and out
    // (4) bottoms out at -24 dB.
    const Case cases[] = {
        // Frequencies: kilohertz in any case, blanks around, clamped to the range.
        { ScorvaneParams::lowCutID, "850", 850.0f, "850 Hz" },
        { ScorvaneParams::lowCutID, "1.5k", 1500.0f, "1.50 kHz" },
        { ScorvaneParams::lowCutID, "  1.5 KHZ  ", 1500.0f, "1.50 kHz" },
        { ScorvaneParams::lowCutID, "1500", 1500.0f, "1.50 kHz" },
        { ScorvaneParams::loID (2), "2khz", 2000.0f, "2.00 kHz" },
        { ScorvaneParams::lowCutID, "3e3", 2000.0f, "2.00 kHz" },
        { ScorvaneParams::lowCutID, "-300", 20.0f, "20 Hz" },
        { ScorvaneParams::lowCutID, "+.5k", 500.0f, "500 Hz" },
        { ScorvaneParams::lowCutID, inf, 2000.0f, "2.00 kHz" },
        { ScorvaneParams::lowCutID, "-inf", 20.0f, "20 Hz" },
        { ScorvaneParams::lowCutID, "1e999", 2000.0f, "2.00 kHz" },
        // Other units: the leading number, clamped and snapped to the 0.1 step.
        { ScorvaneParams::driveID (0), "12.34", 12.3f, "12.3 dB" },
        { ScorvaneParams::driveID (0), "30", 24.0f, "24.0 dB" },
        { ScorvaneParams::driveID (0), "6 dB", 6.0f, "6.0 dB" },
        { ScorvaneParams::driveID (0), inf, 24.0f, "24.0 dB" },
        { ScorvaneParams::outID (4), "-1e30", -24.0f, "-24.0 dB" },
        { ScorvaneParams::mixID (1), "50", 50.0f, "50.0 %" },
        // A decimal comma reads as the point.
        { ScorvaneParams::driveID (0), "2,5", 2.5f, "2.5 dB" },
        { ScorvaneParams::outID (3), "-3,5 dB", -3.5f, "-3.5 dB" },
        { ScorvaneParams::mixID (1), ",5", 0.5f, "0.5 %" },
        { ScorvaneParams::lowCutID, "1,5k", 1500.0f, "1.50 kHz" },
        { ScorvaneParams::hiID (4), " 12,25 kHz", 12250.0f, "12.25 kHz" },
        { ScorvaneParams::toneID, "-100", -100.0f, "-100.0 %" },
        // Choices: an exact match of a choice text.
        { ScorvaneParams::oversampleID, "2x", 1.0f, "2x" },
        { ScorvaneParams::oversampleID, "Off", 0.0f, "Off" },
    };

    for (const auto& c : cases)
    {
        // Start away from the expected value so that every entry is seen to take effect.
        auto& p = parameter (c.id);
        // The start position is chosen on the far side of the middle from the expected value. For
        // example, an expected lowCut of 20 Hz is normalised 0, so the parameter starts at 0.8,
        // and an entry that stored nothing would be caught.
        p.setValueNotifyingHost (p.convertTo0to1 (c.stored) < 0.5f ? 0.8f : 0.2f);

        ParamValueLabel label;
        label.attachTo (&p);
        type (label, c.typed);

        const auto stored = valueOf (c.id);
        // Entries such as inf, -inf and 1e999 must be clamped to a finite value, never stored as
        // an infinity or NaN.
        EXPECT_TRUE (std::isfinite (stored)) << c.id << " <- '" << c.typed << "'";
        // The tolerance is 1e-4 relative plus 1e-4 absolute, so 12250 Hz allows about 1.23 Hz and
        // 0.5 % allows 0.00015.
        EXPECT_NEAR (stored, c.stored, std::abs (c.stored) * 1.0e-4f + 1.0e-4f) << c.id << " <- '" << c.typed << "'";
        EXPECT_EQ (label.getText(), c.shown) << c.id << " <- '" << c.typed << "'";
    }
}

TEST_F (ValueLabels, EntriesWithoutAValueLeaveTheParameterAlone)
{
    // Text with no number (or, for a choice, naming no choice) is a slip, not a request for the
    // range's lower end: nothing is stored, no gesture reaches the host, the value shows again.
    struct Case { juce::String id; float value; juce::String typed; const char* shown; };
    // nan and -nan carry no number to store. A choice must match a choice text exactly, case
    // included, so 4X is refused where 4x would select. A lone comma, a lone minus, and k or .k
    // without digits have no number either. mix refuses "dB 6" because the number must come first.
    const Case cases[] = {
        { ScorvaneParams::driveID (0), 24.0f, "abc", "24.0 dB" },   { ScorvaneParams::driveID (0), 24.0f, "", "24.0 dB" },
        { ScorvaneParams::driveID (0), 24.0f, "   ", "24.0 dB" },   { ScorvaneParams::driveID (0), 24.0f, "nan", "24.0 dB" },
        { ScorvaneParams::outID (4), -6.5f, "-nan", "-6.5 dB" },    { ScorvaneParams::outID (4), -6.5f, "-", "-6.5 dB" },
        { ScorvaneParams::mixID (2), 40.0f, "dB 6", "40.0 %" },     { ScorvaneParams::lowCutID, 2000.0f, "abc", "2.00 kHz" },
        { ScorvaneParams::lowCutID, 2000.0f, "", "2.00 kHz" },      { ScorvaneParams::lowCutID, 2000.0f, " \t ", "2.00 kHz" },
        { ScorvaneParams::lowCutID, 2000.0f, "k", "2.00 kHz" },     { ScorvaneParams::lowCutID, 2000.0f, "fast", "2.00 kHz" },
        { ScorvaneParams::highCutID, 5000.0f, "nan", "5.00 kHz" },  { ScorvaneParams::loID (3), 150.0f, ".k", "150 Hz" },
        { ScorvaneParams::oversampleID, 2.0f, "4X", "4x" },         { ScorvaneParams::oversampleID, 1.0f, "", "2x" },
        { ScorvaneParams::driveID (0), 24.0f, ",", "24.0 dB" },     { ScorvaneParams::lowCutID, 2000.0f, "-,k", "2.00 kHz" },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        // The value is set before the counter is attached, so that write is not counted and any
        // count afterwards comes from the typed entry alone.
        set (c.id, c.value);
        ParamValueLabel label;
        label.attachTo (&p);
        GestureCounter counter;
        p.addListener (&counter);

        type (label, c.typed);

        EXPECT_NEAR (valueOf (c.id), c.value, 1.0e-3f) << c.id << " <- '" << c.typed << "'";
        EXPECT_EQ (label.getText(), c.shown) << c.id << " <- '" << c.typed << "'";
        // The sum of all three counters must be zero: not even an empty begin and end pair may
        // reach listeners.
        EXPECT_EQ (counter.begins + counter.changes + counter.ends, 0) << c.id << " <- '" << c.typed << "'";
        p.removeListener (&counter);
    }
}

TEST_F (ValueLabels, EveryEntryIsOneGestureEvenWithoutAChange)
{
    auto& drive = parameter (ScorvaneParams::driveID (3));
    ParamValueLabel label;
    label.attachTo (&drive);
    GestureCounter counter;
    drive.addListener (&counter);

    // A committed entry must be wrapped in exactly one gesture, with a single value notification
    // between its begin and end.
    type (label, "0");
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (counter.ends, 1);

    // Refreshing shows the value without re-entering the typed-entry path.
    set (ScorvaneParams::driveID (3), 3.0f);
    // Two refreshes in a row must open no gesture, so begins stays at the one from the typed
    // entry.
    label.refresh();
    label.refresh();
    EXPECT_EQ (label.getText(), "3.0 dB");
    EXPECT_EQ (counter.begins, 1);
    drive.removeListener (&counter);
}

TEST_F (ValueLabels, FiltersSeeFrequenciesBeforeTheClampAndOtherValuesAfterIt)
{
    ParamValueLabel band;
    band.attachTo (&parameter (ScorvaneParams::loID (0)));
    float seen = 0.0f;
    // The filter records its input and caps it at 5 kHz. A frequency reaches the filter as parsed
    // hertz before the range clamp, so 30k arrives as 30000 even though the band tops out at 20
    // kHz.
    band.valueFilter = [&] (float v) { seen = v; return juce::jmin (v, 5000.0f); };

    type (band, "30k");
    EXPECT_FLOAT_EQ (seen, 30000.0f);
    EXPECT_NEAR (valueOf (ScorvaneParams::loID (0)), 5000.0f, 0.5f);
    EXPECT_EQ (band.getText(), "5.00 kHz");

    ParamValueLabel drive;
    drive.attachTo (&parameter (ScorvaneParams::driveID (0)));
    // For a parameter that is not a frequency, the filter sees the clamped value: 30 dB arrives as
    // 24, drive's maximum, and halving it stores 12.
    drive.valueFilter = [&] (float v) { seen = v; return v / 2.0f; };
    type (drive, "30");
    EXPECT_FLOAT_EQ (seen, 24.0f);
    EXPECT_NEAR (valueOf (ScorvaneParams::driveID (0)), 12.0f, 1.0e-4f);

    // A filter that answers NaN counts like an entry without a number: nothing changes.
    for (auto* label : { &band, &drive })
    {
        // Both labels in turn; the earlier 5 kHz band and 12 dB drive must survive the NaN answer.
        label->valueFilter = [] (float) { return std::numeric_limits<float>::quiet_NaN(); };
        type (*label, "100");
    }
    EXPECT_NEAR (valueOf (ScorvaneParams::loID (0)), 5000.0f, 0.5f);
    EXPECT_NEAR (valueOf (ScorvaneParams::driveID (0)), 12.0f, 1.0e-4f);
}

TEST_F (ValueLabels, TheOpenEditorIsLeftAloneUntilReturn)
{
    ParamValueLabel label;
    label.attachTo (&parameter (ScorvaneParams::lowCutID));
    label.setSize (100, 20);
    set (ScorvaneParams::lowCutID, 2000.0f);
    label.refresh();
    EXPECT_EQ (label.getText(), "2.00 kHz");
    // Editing opens only on a double-click, and losing focus commits what was typed instead of
    // discarding it.
    EXPECT_TRUE (label.isEditableOnDoubleClick());
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_FALSE (label.doesLossOfFocusDiscardChanges());

    label.showEditor();
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "2.00 kHz");
    // With false, no change notification is sent, so the label does not yet treat 850 as
    // committed.
    editor->setText ("850", false);

    set (ScorvaneParams::lowCutID, 100.0f); // automation while the user types
    label.refresh();
    // The refresh during automation must leave the half-typed 850 in the editor, while the label's
    // own text keeps the last value it displayed.
    EXPECT_EQ (editor->getText(), "850");
    EXPECT_EQ (label.getText(), "2.00 kHz");

    // Return commits through the editor. The test pumps the message loop until the label stops
    // editing, rather than assuming the commit ends within keyPressed.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (scorvane::testing::runMessageLoopUntil ([&] { return ! label.isBeingEdited(); }));
    // 850 Hz is stored although 100 Hz of automation arrived during typing: the commit wins.
    EXPECT_NEAR (valueOf (ScorvaneParams::lowCutID), 850.0f, 0.1f);
    EXPECT_EQ (label.getText(), "850 Hz");
}

TEST_F (ValueLabels, EscapeKeepsTheTextAndTheValue)
{
    ParamValueLabel label;
    label.attachTo (&parameter (ScorvaneParams::driveID (1)));
    label.setSize (100, 20);
    set (ScorvaneParams::driveID (1), 4.0f);
    label.refresh();

    label.showEditor();
    label.getCurrentTextEditor()->setText ("12", false);
    // Escape abandons the typed 12. The label shows the 4 dB it held before the edit, and the
    // parameter keeps that value.
    label.getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (scorvane::testing::runMessageLoopUntil ([&] { return ! label.isBeingEdited(); }));
    EXPECT_EQ (label.getText(), "4.0 dB");
    EXPECT_NEAR (valueOf (ScorvaneParams::driveID (1)), 4.0f, 1.0e-4f);
}

TEST_F (ValueLabels, WithoutAParameterNothingIsShownOrStored)
{
    ParamValueLabel label;
    // A null parameter is accepted. The label stays blank, typed text is kept only as text with
    // nothing stored, and refresh does not overwrite it.
    label.attachTo (nullptr);
    EXPECT_EQ (label.getText(), "");
    label.refresh();
    type (label, "123");
    EXPECT_EQ (label.getText(), "123");
    label.refresh();
    EXPECT_EQ (label.getText(), "123");
}
