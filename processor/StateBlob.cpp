#include "processor/StateBlob.h"

#include "processor/MidiLearnManager.h"
#include "processor/Parameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <vector>

namespace scorvane
{
namespace
{
constexpr juce::uint32 blobMagic = 0x21324356; // "VC2!" read as a little-endian integer
constexpr int headerSize = 8;

// The framework's XML parser recurses once per level of nesting, and so do the value tree and the
// XML writer after it. A hostile blob of nested elements would exhaust the restoring thread's
// stack long before it ran out of data. The state tree opens two elements (the root and the
// mappings); a text in which more than this many elements might open is refused unparsed.
constexpr int maximumOpenElements = 64;

bool isNameCharacter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || c == '_' || c == '-' || c == ':' || c == '.';
}

bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether the tag at p (a '<') has the plain form that the parser is sure to read as an element
// closing itself: a name, attributes with quoted values free of '<', '>' and any '&' but the
// five named entities, then "/>". Everything else might open an element.
bool closesItselfPlainly (const char* p, const char* end)
{
    const auto skipSpace = [&] { while (p < end && isSpace (*p)) ++p; };
    const auto skipName = [&]
    {
        const auto* start = p;
        while (p < end && isNameCharacter (*p))
            ++p;
        return p != start;
    };

    ++p;
    if (! skipName())
        return false;

    for (;;)
    {
        skipSpace();
        if (end - p >= 2 && p[0] == '/' && p[1] == '>')
            return true;
        if (! skipName())
            return false;
        skipSpace();
        if (p == end || *p++ != '=')
            return false;
        skipSpace();
        if (p == end || (*p != '"' && *p != '\''))
            return false;

        const auto quote = *p++;
        while (p < end && *p != quote)
        {
            if (*p == '<' || *p == '>')
                return false;

            if (*p == '&')
            {
                static const char* const named[] = { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" };
                const auto length = std::find_if (std::begin (named), std::end (named), [&] (const char* entity)
                {
                    const auto n = std::strlen (entity);
                    return (size_t) (end - p) >= n && std::memcmp (p, entity, n) == 0;
                });
                if (length == std::end (named))
                    return false;
                p += std::strlen (*length);
                continue;
            }
            ++p;
        }

        if (p == end)
            return false;
        ++p;
    }
}

// The parser steps over the character after a hexadecimal character reference's digits even when
// that is the end of the text, and reads on past it.
bool endsInAHexadecimalReference (const char* text, size_t length)
{
    auto end = text + length;
    while (end > text && juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) end[-1]) >= 0)
        --end;

    return end - text >= 3 && end[-3] == '&' && end[-2] == '#' && (end[-1] == 'x' || end[-1] == 'X');
}

// Looks over the text, without trusting its quoting or comments, for what would make the
// framework's parser run away:
// - more elements that might open than any state has (counting every '<' that might start an
//   element, wherever it stands, bounds how deep the parser can go);
// - a processing instruction after the root element has started. Inside an element the parser
//   skips it as white space, finds text after it, steps back to before it to read the text and so
//   goes round forever. (The declaration before the root element is read elsewhere and is fine.)
bool isSafeToParse (const char* text, size_t length)
{
    const auto* end = text + length;
    bool elementsStarted = false;
    int possiblyOpening = 0;

    for (auto* p = text; p + 1 < end; ++p)
    {
        if (*p != '<')
            continue;

        const auto next = p[1];
        if (next == '?')
        {
            if (elementsStarted)
                return false;
            continue;
        }

        if (next == '/' || next == '!')
            continue;

        elementsStarted = true;
        if (! closesItselfPlainly (p, end) && ++possiblyOpening > maximumOpenElements)
            return false;
    }

    return true;
}

// Whether the whole text is a finite number. The parameter tree reads a value with the
// framework's number parser, which stops at the first character it cannot use.
bool isFiniteNumber (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto start = p;
    const auto value = juce::CharacterFunctions::readDoubleValue (p);
    return p != start && p.findEndOfWhitespace().isEmpty() && std::isfinite (value)
           && text.containsAnyOf ("0123456789");
}

// An element that repeats an attribute is not well-formed XML, though the framework's reader lets
// it through; reading finds the first, writing keeps the last. Returns the first repeated name,
// or an empty string.
juce::String repeatedAttribute (const juce::XmlElement& element)
{
    std::set<juce::String> names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (! names.insert (element.getAttributeName (i)).second)
            return element.getAttributeName (i);

    for (const auto* child : element.getChildIterator())
    {
        const auto repeated = repeatedAttribute (*child);
        if (repeated.isNotEmpty())
            return repeated;
    }

    return {};
}

// A parameter as the user knows it from the window, with the identifier a file names it by.
juce::String describe (const juce::RangedAudioParameter& parameter)
{
    const auto id = parameter.getParameterID();
    return ScorvaneParams::windowName (id) + " (" + id + ")";
}

// The "MIDI_MAPPINGS" child of the bindings a state lists, as learning them in that order would
// have left them: each binding replaces any earlier one for its controller and channel or for its
// parameter. So there is one binding per controller and channel and one per parameter, and the
// later of two owns the controller in the lookup table, as it would from the list as stored.
juce::ValueTree mappingsChild (const std::vector<MidiLearnManager::Mapping>& mappings)
{
    std::vector<MidiLearnManager::Mapping> learned;
    for (const auto& mapping : mappings)
    {
        learned.erase (std::remove_if (learned.begin(), learned.end(), [&] (const MidiLearnManager::Mapping& earlier)
                                       { return (earlier.cc == mapping.cc && earlier.ch == mapping.ch) || earlier.param == mapping.param; }),
                       learned.end());
        learned.push_back (mapping);
    }

    juce::ValueTree child (MidiLearnManager::mappingsType);
    for (const auto& mapping : learned)
        child.appendChild (MidiLearnManager::treeOf (mapping), nullptr);
    return child;
}
} // namespace

std::unique_ptr<juce::XmlElement> readStateBlob (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < headerSize + 1)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != blobMagic)
        return nullptr;

    const auto declaredLength = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declaredLength <= 0)
        return nullptr;

    const auto* text = bytes + headerSize;
    const auto available = (size_t) juce::jmin (declaredLength, sizeInBytes - headerSize);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
    return readStateText (text, zero != nullptr ? (size_t) (zero - text) : available);
}

std::unique_ptr<juce::XmlElement> readStateText (const char* text, size_t length)
{
    if (text == nullptr || length > maximumStateTextSize)
        return nullptr;

    // The framework's string walks a multi-byte sequence by its first byte alone, so a sequence
    // cut short at the end of the text would send the parser past the end of the buffer. A state
    // we wrote is always valid UTF-8; anything else is not a state.
    if (! juce::CharPointer_UTF8::isValidString (text, (int) length))
        return nullptr;

    if (! isSafeToParse (text, length) || endsInAHexadecimalReference (text, length))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (text, (int) length));
}

juce::ValueTree acceptableStateTree (const juce::XmlElement& root, const juce::String& stateType,
                                     const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                     UnnamedParameters unnamed)
{
    juce::String refusal;
    return acceptableStateTree (root, stateType, parameters, unnamed, refusal);
}

juce::ValueTree acceptableStateTree (const juce::XmlElement& root, const juce::String& stateType,
                                     const juce::Array<juce::AudioProcessorParameter*>& parameters,
                                     UnnamedParameters unnamed, juce::String& refusal)
{
    static const juce::Identifier paramType { "PARAM" }, idProperty { "id" }, valueProperty { "value" };

    const auto refuse = [&refusal] (const juce::String& why)
    {
        refusal = why;
        return juce::ValueTree();
    };

    if (! root.getTagName().equalsIgnoreCase (stateType))
        return refuse ("It is not a preset of this plug-in: it is a file of another kind (<" + root.getTagName().substring (0, 40) + ">).");

    const auto repeated = repeatedAttribute (root);
    if (repeated.isNotEmpty())
        return refuse ("It is damaged: one of its entries gives \"" + repeated.substring (0, 40) + "\" twice.");

    // Each parameter's element in the state, found by identifier; two for one parameter would
    // leave it to chance which value counts.
    std::vector<const juce::RangedAudioParameter*> known;
    std::map<juce::String, size_t> indexOf;
    for (auto* parameter : parameters)
        if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
        {
            indexOf.emplace (ranged->getParameterID(), known.size());
            known.push_back (ranged);
        }

    // Element names are compared exactly, as the plug-in writes them.
    const auto isA = [] (const juce::XmlElement& element, const juce::Identifier& type)
    { return element.getTagName() == type.toString(); };

    std::vector<const juce::XmlElement*> named (known.size(), nullptr);
    std::vector<size_t> order; // of the parameters the state names, as it lists them
    const juce::XmlElement* saved = nullptr;
    for (const auto* child : root.getChildIterator())
    {
        if (saved == nullptr && isA (*child, MidiLearnManager::mappingsType))
            saved = child;
        if (! isA (*child, paramType))
            continue;

        const auto found = indexOf.find (child->getStringAttribute (idProperty));
        if (found == indexOf.end())
            continue;

        auto& element = named[found->second];
        const auto& parameter = *known[found->second];
        if (element != nullptr)
            return refuse ("It names " + describe (parameter) + " twice, so it is not clear which value to take.");

        const auto value = child->getStringAttribute (valueProperty);
        if (child->hasAttribute (valueProperty) && ! isFiniteNumber (value))
            return refuse ("The value it gives " + describe (parameter) + ", \"" + value.substring (0, 40) + "\", is not a number.");
        element = child;
        order.push_back (found->second);
    }

    // The parameters the state names keep its order (a state saved here comes back byte for
    // byte); the others follow in the processor's order.
    for (size_t i = 0; i < known.size(); ++i)
        if (named[i] == nullptr)
            order.push_back (i);

    // The name is kept to the length of a name, so that a state taken never saves longer than
    // what may be read back.
    juce::ValueTree tree (stateType);
    if (root.hasAttribute (presetNameProperty.toString()))
        tree.setProperty (presetNameProperty,
                          root.getStringAttribute (presetNameProperty.toString()).substring (0, maximumPresetNameLength), nullptr);

    for (const auto i : order)
    {
        const auto& parameter = *known[i];
        const auto* element = named[i];
        const auto valueInUnits = [&]() -> double
        {
            const auto defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());
            if (element == nullptr)
                return unnamed == UnnamedParameters::keepTheirValues ? parameter.convertFrom0to1 (parameter.getValue()) : defaultValue;

            // Read as the parameter tree reads a value, so that the parameter ends where the text says.
            return element->hasAttribute (valueProperty) ? element->getStringAttribute (valueProperty).getDoubleValue() : defaultValue;
        };

        juce::ValueTree child (paramType);
        child.setProperty (idProperty, parameter.getParameterID(), nullptr);
        child.setProperty (valueProperty, valueInUnits(), nullptr);
        tree.appendChild (child, nullptr);
    }

    if (saved != nullptr)
    {
        std::vector<MidiLearnManager::Mapping> mappings;
        for (const auto* element : saved->getChildIterator())
        {
            if (element->isTextElement())
                continue;

            juce::ValueTree map (MidiLearnManager::mapType);
            for (const auto* name : { "cc", "ch", "param" })
                if (element->hasAttribute (name))
                    map.setProperty (name, element->getStringAttribute (name), nullptr);

            auto mapping = MidiLearnManager::mappingFrom (map);
            if (indexOf.count (mapping.param) != 0)
                mappings.push_back (std::move (mapping));
        }

        tree.appendChild (mappingsChild (mappings), nullptr);
    }

    return tree;
}
} // namespace scorvane
