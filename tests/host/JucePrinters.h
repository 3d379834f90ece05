#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// Lets GoogleTest print the framework's strings in failure messages instead of their bytes.
namespace juce
{
inline void PrintTo (const String& text, std::ostream* stream)
{
    *stream << '"' << text << '"';
}

inline void PrintTo (const StringArray& texts, std::ostream* stream)
{
    *stream << "{ \"" << texts.joinIntoString ("\", \"") << "\" }";
}
} // namespace juce
