#include "ExpectedParameters.h"
#include "HostedPluginTest.h"

#include <cmath>

namespace
{
// A few factory presets with their pairs written out (the host test does not link the product,
// so it cannot read the preset table): one of each group, covering every kind of parameter a
// preset sets - stepped dB and %, band edges, curve types, tone and high cut.
struct PresetPair
{
    const char* id;
    float value; // dB, %, Hz or choice index
};

struct SpelledOutPreset
{
    int index; // position in the factory list, as "currentPresetIndex" carries it
    const char* name;
    std::vector<PresetPair> pairs;
};

const std::vector<SpelledOutPreset>& presetsToSave()
{
    static const std::vector<SpelledOutPreset> presets {
        { 23, "024 - Studio Tape Max", { { "m2drive", 22.0f }, { "m2mix", 82.0f }, { "m2out", -4.0f }, { "m2var", 1.0f } } },
        { 84, "085 - Vocal Warmth", { { "m1drive", 11.4f }, { "m1mix", 30.8f }, { "m1out", -1.4f },
                                      { "m1lo", 120.0f }, { "m1hi", 9000.0f }, { "m1var", 0.0f } } },
        { 233, "234 - Analog Sheen", { { "m1drive", 6.0f }, { "m1mix", 35.0f }, { "m1var", 1.0f },
                                       { "tone", 20.0f }, { "highCut", 18000.0f } } },
        { 247, "248 - Multiband 6", { { "m6drive", 8.1f }, { "m6mix", 48.4f }, { "m6out", -1.0f },
                                      { "m6lo", 20.0f }, { "m6hi", 800.0f }, { "m6var", 0.0f },
                                      { "m3drive", 9.8f }, { "m3mix", 41.3f }, { "m3out", -1.0f },
                                      { "m3lo", 800.0f }, { "m3hi", 20000.0f }, { "m3var", 5.0f } } },
    };
    return presets;
}

// After a preset: its own value for a parameter it names, the default for every other one.
float presetValueInUnits (const SpelledOutPreset& preset, const ExpectedParameter& parameter)
{
    if (parameter.id == "currentPresetIndex")
        return static_cast<float> (preset.index);

    for (const auto& pair : preset.pairs)
        if (parameter.id == pair.id)
            return pair.value;

    return parameter.defaultInUnits;
}

// The text a user would type into the host for a value: a choice's text, otherwise the number.
// Going through text lets each format apply its own mapping to 0..1 (the VST3 host asks the
// plug-in, whose frequency ranges are logarithmic; the LV2 host maps the port range linearly).
juce::String textFor (const ExpectedParameter& parameter, float valueInUnits)
{
    if (! parameter.choices.isEmpty())
        return parameter.choices[juce::roundToInt (valueInUnits)];

    return juce::String (valueInUnits, 3);
}

class HostedFactoryPresetState : public HostedPluginTest
{
protected:
    // A fresh instance from the bundle, prepared as the first one is.
    std::unique_ptr<HostedPlugin> freshInstance()
    {
        juce::String error;
        auto instance = loadBuiltPlugin (GetParam(), defaultSampleRate, defaultBlockSize, error);
        if (instance == nullptr)
        {
            ADD_FAILURE() << "could not load a second instance: " << error;
            return nullptr;
        }

        auto loaded = std::make_unique<HostedPlugin> (GetParam(), std::move (instance));
        EXPECT_TRUE (loaded->prepare (defaultSampleRate, defaultBlockSize));
        return loaded;
    }

    // What the preset manager does, done through the host's parameters: every parameter back to
    // its default, then the preset's pairs, then the preset index. A block is played afterwards
    // so that the changes have reached the plug-in whichever way the format carries them.
    static void applyThroughTheHost (HostedPlugin& target, const SpelledOutPreset& preset)
    {
        for (auto* parameter : target.productParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

        for (const auto& pair : preset.pairs)
            setInUnits (target, pair.id, pair.value);

        setInUnits (target, "currentPresetIndex", static_cast<float> (preset.index));
        playSilentBlock (target);
    }

    static void setInUnits (HostedPlugin& target, const juce::String& id, float valueInUnits)
    {
        auto* parameter = target.findParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->getValueForText (textFor (expectedParameter (id), valueInUnits)));
    }

    // Every product parameter somewhere other than where the preset puts it. A choice is moved to
    // another of its texts: a normalised value between two choices would be snapped by the
    // plug-in, and where that lands on the preset's choice the plug-in sees no change.
    static void moveEverythingAway (HostedPlugin& target, const SpelledOutPreset& preset)
    {
        for (const auto& expected : expectedParameters())
        {
            if (expected.choices.isEmpty())
            {
                if (auto* parameter = target.findParameter (expected.id))
                    parameter->setValueNotifyingHost (0.37f);
                continue;
            }

            const auto presetChoice = juce::roundToInt (presetValueInUnits (preset, expected));
            setInUnits (target, expected.id, static_cast<float> ((presetChoice + 1) % expected.choices.size()));
        }

        playSilentBlock (target);
    }

    static void playSilentBlock (HostedPlugin& target)
    {
        const auto channels = juce::jmax (target.processor().getTotalNumInputChannels(),
                                          target.processor().getTotalNumOutputChannels());
        juce::AudioBuffer<float> silence (channels, defaultBlockSize);
        silence.clear();
        target.processBlock (silence);
    }

    static std::vector<float> productValues (HostedPlugin& target)
    {
        std::vector<float> values;
        for (auto* parameter : target.productParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // All 42 read back in units, as the host shows them.
    static void expectPresetValues (HostedPlugin& target, const SpelledOutPreset& preset)
    {
        for (const auto& expected : expectedParameters())
        {
            SCOPED_TRACE (expected.id);
            auto* parameter = target.findParameter (expected.id);
            ASSERT_NE (parameter, nullptr);

            const auto wanted = presetValueInUnits (preset, expected);
            const auto shown = parameter->getCurrentValueAsText();

            if (! expected.choices.isEmpty())
                EXPECT_EQ (shown, expected.choices[juce::roundToInt (wanted)]);
            else
                EXPECT_NEAR (shown.getFloatValue(), wanted, 1.0e-4f * juce::jmax (1.0f, std::abs (wanted))) << shown;
        }
    }

    static juce::MemoryBlock savedState (HostedPlugin& source)
    {
        juce::MemoryBlock state;
        source.processor().getStateInformation (state);
        return state;
    }

    static void restore (HostedPlugin& target, const juce::MemoryBlock& state)
    {
        target.processor().setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        playSilentBlock (target);
    }
};

TEST_P (HostedFactoryPresetState, AStateSavedAfterAFactoryPresetRestoresAll42ValuesInAFreshInstance)
{
    ASSERT_TRUE (plugin().prepare (defaultSampleRate, defaultBlockSize));

    // One after another on the same instance, so each preset also has to clear the previous one.
    for (const auto& preset : presetsToSave())
    {
        SCOPED_TRACE (preset.name);
        applyThroughTheHost (plugin(), preset);
        expectPresetValues (plugin(), preset);
        if (HasFailure())
            return;

        const auto state = savedState (plugin());
        const auto savedValues = productValues (plugin());
        ASSERT_EQ (savedValues.size(), expectedParameters().size());

        // As a project reopens: a new instance, untouched, given the saved state. Then one whose
        // every parameter was moved first: the state must set all 42, not only those that differ
        // from the defaults.
        for (const auto moveAwayFirst : { false, true })
        {
            SCOPED_TRACE (moveAwayFirst ? "fresh instance moved away from the preset" : "untouched fresh instance");
            auto fresh = freshInstance();
            ASSERT_NE (fresh, nullptr);
            if (moveAwayFirst)
                moveEverythingAway (*fresh, preset);

            restore (*fresh, state);

            expectPresetValues (*fresh, preset);
            const auto restored = productValues (*fresh);
            ASSERT_EQ (restored.size(), savedValues.size());
            for (size_t i = 0; i < savedValues.size(); ++i)
                EXPECT_NEAR (restored[i], savedValues[i], 1.0e-6f) << expectedParameters()[i].id;
            EXPECT_EQ (fresh->nonFiniteOutputSamples(), 0);
        }
    }
}

SCORVANE_INSTANTIATE_FOR_BOTH_FORMATS (HostedFactoryPresetState);
} // namespace
