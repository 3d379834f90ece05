#include "processor/StateBlob.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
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
    if (text == nullptr || length > (size_t) std::numeric_limits<int>::max())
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

bool parameterValuesAreNumbers (const juce::XmlElement& root)
{
    // The parameter tree reads a value with the framework's number parser, which stops at the
    // first character it cannot use; here the whole text must be the number.
    const auto isFiniteNumber = [] (const juce::String& text)
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        const auto start = p;
        const auto value = juce::CharacterFunctions::readDoubleValue (p);
        return p != start && p.findEndOfWhitespace().isEmpty() && std::isfinite (value)
               && text.containsAnyOf ("0123456789");
    };

    for (const auto* child : root.getChildIterator())
        if (child->hasAttribute ("value") && ! isFiniteNumber (child->getStringAttribute ("value")))
            return false;

    return true;
}

bool repeatsAPropertyName (const juce::ValueTree& tree)
{
    // Identifiers are pooled, so equal names share one pointer.
    std::vector<const char*> names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.push_back (tree.getPropertyName (i).getCharPointer().getAddress());

    std::sort (names.begin(), names.end(), std::less<const char*>());
    if (std::adjacent_find (names.begin(), names.end()) != names.end())
        return true;

    for (const auto& child : tree)
        if (repeatsAPropertyName (child))
            return true;

    return false;
}

juce::ValueTree acceptableStateTree (const juce::XmlElement& root, const juce::String& stateType)
{
    if (! root.getTagName().equalsIgnoreCase (stateType) || ! parameterValuesAreNumbers (root))
        return {};

    auto tree = juce::ValueTree::fromXml (root);
    if (repeatsAPropertyName (tree))
        return {};

    return tree;
}
} // namespace scorvane
