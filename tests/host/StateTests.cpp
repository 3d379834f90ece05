#include "ExpectedParameters.h"
#include "HostedPluginTest.h"
#include "ProductState.h"

namespace
{
class HostedState : public HostedPluginTest
{
protected:
    static juce::MemoryBlock saveState (HostedPlugin& instance)
    {
        juce::MemoryBlock state;
        instance.processor().getStateInformation (state);
        return state;
    }

    static void restoreState (HostedPlugin& instance, const juce::MemoryBlock& state)
    {
        instance.processor().setStateInformation (state.getData(), (int) state.getSize());
    }

    // The values the host sees of the product's 42 parameters, in creation order.
    static std::vector<float> valuesOf (HostedPlugin& instance)
    {
        std::vector<float> values;
        for (const auto& expected : expectedParameters())
            if (auto* parameter = instance.findParameter (expected.id))
                values.push_back (parameter->getValue());
        return values;
    }

    static bool valuesMatch (const std::vector<float>& a, const std::vector<float>& b, float tolerance = 1.0e-6f)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs (a[i] - b[i]) > tolerance)
                return false;
        return true;
    }

    // The steps of the stepped parameters are at most 0.1 dB in 24 dB, as a fraction of the range.
    static constexpr float halfTheLargestStep = 0.5f * 0.1f / 24.0f + 1.0e-6f;

    static bool valuesNear (const std::vector<float>& a, const std::vector<float>& b)
    {
        return valuesMatch (a, b, halfTheLargestStep);
    }

    // A normalised value for the i-th parameter that it can hold and that lies well away from its
    // default: another choice for a choice, a spot between 0.1 and 0.98 of the range otherwise.
    static float valueAwayFromDefault (const ExpectedParameter& parameter, size_t i)
    {
        if (! parameter.choices.isEmpty())
        {
            const auto last = parameter.choices.size() - 1;
            const auto defaultIndex = juce::roundToInt (parameter.normalisedDefault * (float) last);
            return (float) ((defaultIndex + 1) % (last + 1)) / (float) last;
        }

        const auto count = (float) expectedParameters().size();
        auto value = 0.1f + 0.8f * (float) (i + 1) / (count + 1.0f);
        if (std::abs (value - parameter.normalisedDefault) < 0.05f)
            value += 0.1f;
        return value;
    }

    std::unique_ptr<HostedPlugin> loadFreshInstance()
    {
        juce::String error;
        auto instance = loadBuiltPlugin (GetParam(), defaultSampleRate, defaultBlockSize, error);
        if (instance == nullptr)
            throw std::runtime_error ("a second instance did not load: " + error.toStdString());
        return std::make_unique<HostedPlugin> (GetParam(), std::move (instance));
    }

    // A state of this instance's format whose plug-in part is the given tree text.
    juce::MemoryBlock stateWithTree (const juce::String& treeText)
    {
        const auto text = R"(<?xml version="1.0" encoding="UTF-8"?> )" + treeText;
        return productstate::replace (GetParam(), saveState (plugin()), productstate::blobWithText (text));
    }

    // Blocks and message loop for a moment, without waiting for anything in particular.
    static void letItRun (HostedPlugin& instance)
    {
        int rounds = 0;
        instance.settleUntil ([&] { return ++rounds > 10; });
    }

    static juce::MidiBuffer controller (int channel, int number, int value)
    {
        return juce::MidiBuffer (juce::MidiMessage::controllerEvent (channel, number, value));
    }

    // Through LV2 the controller goes to the plug-in as a MIDI event on its atom input port.
    // The framework's VST3 host offers no MIDI controller events to a plug-in that maps
    // controllers to parameters: it turns the controller into a change of the plug-in's own
    // MIDI-controller parameter (found through the plug-in's IMidiMapping), which the plug-in's
    // VST3 wrapper turns back into the controller message its processBlock receives.
    void sendController (HostedPlugin& instance, int channel, int number, int value)
    {
        instance.processSilentBlockWithMidi (controller (channel, number, value));
    }

    static const juce::String mappingsOfToneAndDrive;
};

const juce::String HostedState::mappingsOfToneAndDrive {
    R"(<MIDI_MAPPINGS><MAP cc="7" ch="1" param="tone"/><MAP cc="74" ch="16" param="m2drive"/></MIDI_MAPPINGS>)"
};

TEST_P (HostedState, ASavedStateGivesAFreshInstanceAllValuesAndTheMappings)
{
    ASSERT_TRUE (plugin().prepare (defaultSampleRate, defaultBlockSize));
    restoreState (plugin(), stateWithTree ("<PARAMETERS>" + mappingsOfToneAndDrive + "</PARAMETERS>"));

    // Every parameter somewhere of its own, well away from its default.
    const auto& expected = expectedParameters();
    std::vector<float> sent;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        sent.push_back (valueAwayFromDefault (expected[i], i));
        plugin().setParameter (expected[i].id, sent.back());
    }
    letItRun (plugin());

    const auto state = saveState (plugin());
    const auto savedBlob = productstate::extract (GetParam(), state);
    const auto savedValues = productstate::parameterValuesIn (savedBlob);
    ASSERT_EQ (savedValues.size(), expected.size());
    const juce::StringArray mappings { "7/1/tone", "74/16/m2drive" };
    EXPECT_EQ (productstate::mappingsIn (savedBlob), mappings);

    auto fresh = loadFreshInstance();
    ASSERT_TRUE (fresh->prepare (defaultSampleRate, defaultBlockSize));
    restoreState (*fresh, state);
    fresh->settleUntil ([&] { return valuesNear (valuesOf (*fresh), sent); });

    // The host sees each value the first instance was sent, as near as the parameter holds it
    // (choices exactly, stepped numbers to half a step).
    const auto restored = valuesOf (*fresh);
    ASSERT_EQ (restored.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_NEAR (restored[i], sent[i], expected[i].choices.isEmpty() ? halfTheLargestStep : 0.0f) << expected[i].id;

    // And the fresh instance holds exactly the first one's values and mappings.
    const auto freshBlob = productstate::extract (GetParam(), saveState (*fresh));
    EXPECT_EQ (productstate::parameterValuesIn (freshBlob), savedValues);
    EXPECT_EQ (productstate::mappingsIn (freshBlob), mappings);

    // The restored mapping works, too.
    sendController (*fresh, 16, 74, 0);
    EXPECT_TRUE (fresh->settleUntil ([&] { return fresh->findParameter ("m2drive")->getValue() == 0.0f; }));
    EXPECT_EQ (fresh->nonFiniteOutputSamples(), 0);
}

TEST_P (HostedState, AControllerMovesTheParameterItIsMappedTo)
{
    ASSERT_TRUE (plugin().prepare (defaultSampleRate, defaultBlockSize));
    restoreState (plugin(), stateWithTree (R"(<PARAMETERS><MIDI_MAPPINGS><MAP cc="7" ch="1" param="tone"/></MIDI_MAPPINGS></PARAMETERS>)"));
    letItRun (plugin());

    auto& tone = parameter ("tone");
    ASSERT_EQ (tone.getValue(), 0.5f) << "tone starts at its default";

    sendController (plugin(), 1, 7, 127);
    EXPECT_TRUE (plugin().settleUntil ([&] { return tone.getValue() == 1.0f; })) << tone.getValue();

    sendController (plugin(), 1, 7, 0);
    EXPECT_TRUE (plugin().settleUntil ([&] { return tone.getValue() == 0.0f; })) << tone.getValue();

    // Another channel, or a controller without a mapping, leaves it alone.
    sendController (plugin(), 2, 7, 127);
    sendController (plugin(), 1, 8, 127);
    letItRun (plugin());
    EXPECT_EQ (tone.getValue(), 0.0f);
}

TEST_P (HostedState, MalformedStatesLeaveTheInstanceUntouched)
{
    ASSERT_TRUE (plugin().prepare (defaultSampleRate, defaultBlockSize));
    restoreState (plugin(), stateWithTree (R"(<PARAMETERS><PARAM id="focus" value="35"/><PARAM id="m3mix" value="80"/>)"
                                           + mappingsOfToneAndDrive + "</PARAMETERS>"));
    letItRun (plugin());

    const auto valuesBefore = valuesOf (plugin());
    const auto goodState = saveState (plugin());
    const auto blobBefore = productstate::extract (GetParam(), goodState);
    ASSERT_GT (blobBefore.getSize(), 9u);
    ASSERT_EQ (productstate::mappingsIn (blobBefore).size(), 2);

    const auto withHeader = [] (const char* magic, juce::int32 length, const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.write (magic, 4);
        out.writeInt (length);
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    };

    const auto goodText = juce::String::fromUTF8 (static_cast<const char*> (blobBefore.getData()) + 8,
                                                  (int) blobBefore.getSize() - 9);
    std::string deeplyNested;
    for (int i = 0; i < 100000; ++i)
        deeplyNested += "<a>";

    struct Case { const char* what; juce::MemoryBlock blob; };
    const Case cases[] = {
        { "four bytes", juce::MemoryBlock ("VC2!", 4) },
        { "another magic", withHeader ("VC3!", (juce::int32) goodText.getNumBytesAsUTF8(), goodText) },
        { "a length field of zero", withHeader ("VC2!", 0, goodText) },
        { "a negative length field", withHeader ("VC2!", -5, goodText) },
        { "text that is not XML", productstate::blobWithText ("not a state") },
        { "another root element", productstate::blobWithText (goodText.replace ("PARAMETERS", "PRESET")) },
        { "a tree cut short", productstate::blobWithText (goodText.substring (0, goodText.length() / 2)) },
        { "a value that is not a number",
          productstate::blobWithText (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="focus" value="nan"/><PARAM id="tone" value="90"/></PARAMETERS>)") },
        { "a parameter named twice",
          productstate::blobWithText (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS><PARAM id="tone" value="90"/><PARAM id="tone" value="-90"/></PARAMETERS>)") },
        { "elements nested a hundred thousand deep",
          productstate::blobWithText (R"(<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS>)" + juce::String (deeplyNested)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto malformed = productstate::replace (GetParam(), goodState, c.blob);
        restoreState (plugin(), malformed);
        letItRun (plugin());

        EXPECT_TRUE (valuesMatch (valuesOf (plugin()), valuesBefore));
        EXPECT_EQ (productstate::extract (GetParam(), saveState (plugin())), blobBefore);
    }

    // The mappings still work after all that, and the same road takes a good state.
    sendController (plugin(), 1, 7, 127);
    EXPECT_TRUE (plugin().settleUntil ([&] { return parameter ("tone").getValue() == 1.0f; }));

    restoreState (plugin(), stateWithTree (R"(<PARAMETERS><PARAM id="focus" value="50"/></PARAMETERS>)"));
    EXPECT_TRUE (plugin().settleUntil ([&] { return parameter ("focus").getValue() == 0.5f; }));
    EXPECT_TRUE (productstate::mappingsIn (productstate::extract (GetParam(), saveState (plugin()))).isEmpty());
}

SCORVANE_INSTANTIATE_FOR_BOTH_FORMATS (HostedState);
} // namespace
