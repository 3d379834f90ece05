#include "ExpectedParameters.h"
#include "HostedPluginTest.h"

#include <set>

namespace
{
class HostedParameters : public HostedPluginTest
{
};

TEST_P (HostedParameters, TheProductsParametersAppearWithNamesAndDefaults)
{
    const auto& expected = expectedParameters();
    const auto& seen = plugin().productParameters();
    ASSERT_EQ (seen.size(), expected.size());

    // Through VST3 the list is in the host's index order, so this also checks the creation order;
    // LV2 has no parameter order (the framework's host sorts by URI).
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("parameter " + juce::String ((int) i + 1) + " " + expected[i].id);
        EXPECT_EQ (seen[i]->getName (1024), expected[i].name);
        EXPECT_NEAR (seen[i]->getDefaultValue(), expected[i].normalisedDefault, 1.0e-6f);
        EXPECT_NEAR (seen[i]->getValue(), expected[i].normalisedDefault, 1.0e-6f) << "a fresh instance is at its default";
    }
}

TEST_P (HostedParameters, TheHostSeesNoOtherParameterUnderAProductName)
{
    std::set<juce::String> productNames;
    for (const auto& expected : expectedParameters())
        productNames.insert (expected.name);

    const auto& own = plugin().productParameters();
    int publishedUnderOwnIdentifier = 0;

    for (auto* parameter : plugin().processor().getParameters())
    {
        if (HostedPlugin::productIdentifierOf (*parameter).isNotEmpty())
            ++publishedUnderOwnIdentifier;

        if (std::find (own.begin(), own.end(), parameter) == own.end())
        {
            EXPECT_EQ (productNames.count (parameter->getName (1024)), 0u)
                << "a parameter added by the framework carries the product's name " << parameter->getName (1024);
        }
    }

    if (GetParam() == HostedFormat::lv2)
    {
        EXPECT_EQ (publishedUnderOwnIdentifier, (int) expectedParameters().size());
    }
}

TEST_P (HostedParameters, DefaultsReadAsTheHostShowsThem)
{
    for (const auto& expected : expectedParameters())
    {
        SCOPED_TRACE (expected.id);
        const auto text = parameter (expected.id).getCurrentValueAsText();

        // The VST3 host asks the plug-in for its text. The framework's LV2 host formats plain
        // numbers itself and takes choice texts from the bundle's scale points.
        if (GetParam() == HostedFormat::vst3 || ! expected.choices.isEmpty())
            EXPECT_EQ (text, expected.defaultText);
        else
            EXPECT_FLOAT_EQ (text.getFloatValue(), expected.defaultInUnits) << text;
    }
}

TEST_P (HostedParameters, ChoiceParametersOfferTheirTexts)
{
    for (const auto& expected : expectedParameters())
    {
        if (expected.choices.isEmpty())
            continue;

        // What a host lists for a choice: the text at each of its steps.
        auto& choice = parameter (expected.id);
        juce::StringArray listed;
        for (int index = 0; index < choice.getNumSteps(); ++index)
            listed.add (choice.getText ((float) index / (float) (choice.getNumSteps() - 1), 1024));

        EXPECT_EQ (listed, expected.choices) << expected.id;
    }
}

TEST_P (HostedParameters, OnlyThePresetIndexIsNotAutomatable)
{
    if (GetParam() == HostedFormat::lv2)
        GTEST_SKIP() << "the framework's LV2 bundle carries no automatable flag; its host calls every parameter automatable";

    for (const auto& expected : expectedParameters())
        EXPECT_EQ (parameter (expected.id).isAutomatable(), expected.automatable) << expected.id;
}

SCORVANE_INSTANTIATE_FOR_BOTH_FORMATS (HostedParameters);
} // namespace
