#include "processor/StateBlob.h"

#include <cmath>
#include <cstring>

namespace scorvane
{
namespace
{
constexpr juce::uint32 blobMagic = 0x21324356; // "VC2!" read as a little-endian integer
constexpr int headerSize = 8;

// The state tree is three levels deep. The XML parser and the value tree recurse once per level,
// so a hostile blob of nested elements would exhaust the restoring thread's stack long before
// it ran out of data; a document nested deeper than this is refused before it is parsed.
constexpr int maximumNestingDepth = 64;

// Skips to just after the given terminator; the end of the text when there is none.
const char* skipPast (const char* from, const char* end, const char* terminator)
{
    const auto length = std::strlen (terminator);
    for (auto* p = from; p + length <= end; ++p)
        if (std::memcmp (p, terminator, length) == 0)
            return p + length;
    return end;
}

// An over-estimate of how deep the parser would nest: every start tag that does not close itself
// opens a level, every end tag closes one. Comments, character data, processing instructions
// and declarations open none.
bool nestsDeeperThan (const char* text, size_t length, int limit)
{
    const auto* end = text + length;
    int depth = 0;

    for (auto* p = text; p < end; ++p)
    {
        if (*p != '<')
            continue;

        const auto* next = p + 1;
        if (next < end && *next == '/')
        {
            depth = juce::jmax (0, depth - 1);
            continue;
        }

        if (end - p >= 4 && std::memcmp (p, "<!--", 4) == 0)
            p = skipPast (p + 4, end, "-->") - 1;
        else if (end - p >= 9 && std::memcmp (p, "<![CDATA[", 9) == 0)
            p = skipPast (p + 9, end, "]]>") - 1;
        else if (next < end && *next == '?')
            p = skipPast (next, end, "?>") - 1;
        else if (next < end && *next == '!')
            p = skipPast (next, end, ">") - 1;
        else
        {
            // A start tag: find its end outside quoted attribute values.
            char quote = 0;
            const char* q = next;
            for (; q < end; ++q)
            {
                if (quote != 0)
                    quote = *q == quote ? 0 : quote;
                else if (*q == '"' || *q == '\'')
                    quote = *q;
                else if (*q == '>')
                    break;
            }

            const auto closesItself = q < end && *(q - 1) == '/';
            if (! closesItself && ++depth > limit)
                return true;

            p = q < end ? q : end - 1;
        }
    }

    return false;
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
    const auto length = zero != nullptr ? (size_t) (zero - text) : available;

    if (nestsDeeperThan (text, length, maximumNestingDepth))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (text, (int) length));
}

bool parameterValuesAreNumbers (const juce::XmlElement& root)
{
    for (const auto* child : root.getChildIterator())
        if (child->hasAttribute ("value") && std::isnan (child->getStringAttribute ("value").getDoubleValue()))
            return false;

    return true;
}
} // namespace scorvane
