#include "processor/ParameterText.h"

namespace ScorvaneParams
{
std::optional<double> leadingNumber (const juce::String& text)
{
    // A decimal comma reads as the point, so "2,5" is 2.5 whatever the typist's habit.
    const auto trimmed = text.trimStart().replaceCharacter (',', '.');
    auto rest = trimmed;
    if (rest.startsWithChar ('-') || rest.startsWithChar ('+'))
        rest = rest.substring (1);

    // "nan" reads as a number to the framework but is none here.
    const auto isNumber = juce::CharacterFunctions::isDigit (rest[0])
                          || (rest[0] == '.' && juce::CharacterFunctions::isDigit (rest[1]))
                          || rest.startsWithIgnoreCase ("inf");
    if (! isNumber)
        return std::nullopt;

    return trimmed.getDoubleValue();
}

std::optional<double> frequencyFromText (const juce::String& text)
{
    const auto number = leadingNumber (text);
    if (! number)
        return std::nullopt;

    return text.containsIgnoreCase ("k") ? *number * 1000.0 : *number;
}

juce::String frequencyHostText (float hertz)
{
    return juce::String (juce::roundToInt (hertz));
}
} // namespace ScorvaneParams
