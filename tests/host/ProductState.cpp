/*
 * Reaches the plug-in's own state blob inside a state the host saved, without going through the
 * plug-in. For VST3, the host's binary XML is parsed, the base64 text of the component element is
 * decoded, and the blob is cut off by the length in its own header. For LV2, the saved Turtle text
 * is searched for the state key, and the base64 literal after it is decoded. `replace` splices a
 * new blob into that same place and keeps everything around it. The remaining helpers read the
 * blob's XML or build a blob in the same header form that `blobLengthAtStart` recognises.
 */
#include "ProductState.h"

namespace productstate
{
namespace
{
const juce::String vst3ComponentTag { "IComponent" };
const juce::String lv2StateKey { ":StateString>" };

// The blob's own length: eight header bytes, the text, a zero byte.
size_t blobLengthAtStart (const juce::MemoryBlock& data)
{
    // Fewer than nine bytes cannot hold a header and its zero byte, and an unknown magic means no
    // blob; both give 0.
    if (data.getSize() < 9 || std::memcmp (data.getData(), "VC2!", 4) != 0)
        return 0;

    // The text length is read as little-endian, matching how `blobWithText` writes it. For
    // example, 100 bytes of text give 100 + 9 = 109 bytes, clamped to the data's size.
    const auto textLength = juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + 4);
    return juce::jmin ((size_t) textLength + 9, data.getSize());
}

struct Lv2Literal
{
    int start = -1; // first character inside the quotes
    int end = -1;   // the closing quote
};

// Returns the span between the first quote after the key and the next quote, so `substring(start,
// end)` is the base64 text without its quotes; either missing gives start -1.
Lv2Literal findLv2Literal (const juce::String& turtle)
{
    const auto key = turtle.indexOf (lv2StateKey);
    if (key < 0)
        return {};

    const auto open = turtle.indexOfChar (key, '"');
    const auto close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
    if (close < 0)
        return {};

    return { open + 1, close };
}

juce::MemoryBlock fromBase64 (const juce::String& text)
{
    juce::MemoryBlock block;
    block.fromBase64Encoding (text);
    return block;
}
} // namespace

juce::MemoryBlock extract (HostedFormat format, const juce::MemoryBlock& hostState)
{
    if (format == HostedFormat::vst3)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        const auto* component = xml != nullptr ? xml->getChildByName (vst3ComponentTag) : nullptr;
        if (component == nullptr)
            return {};

        // Only the blob's own length is kept, dropping the framework's data after it; an
        // unrecognised blob gives length 0 and so an empty result.
        const auto stream = fromBase64 (component->getAllSubText().trim());
        return { stream.getData(), blobLengthAtStart (stream) };
    }

    // The Turtle is handled as text, and the blob is whatever the quoted literal decodes to.
    const auto turtle = hostState.toString();
    const auto literal = findLv2Literal (turtle);
    if (literal.start < 0)
        return {};

    return fromBase64 (turtle.substring (literal.start, literal.end));
}

juce::MemoryBlock replace (HostedFormat format, const juce::MemoryBlock& hostState, const juce::MemoryBlock& productBlob)
{
    if (format == HostedFormat::vst3)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* component = xml != nullptr ? xml->getChildByName (vst3ComponentTag) : nullptr;
        if (component == nullptr)
            return {};

        // The framework's private data after the blob stays as the wrapper wrote it.
        const auto stream = fromBase64 (component->getAllSubText().trim());
        // With an unrecognised old blob, the length is 0, so the whole old stream follows the new
        // blob.
        const auto ownLength = blobLengthAtStart (stream);
        auto replaced = productBlob;
        replaced.append (static_cast<const char*> (stream.getData()) + ownLength, stream.getSize() - ownLength);

        component->deleteAllChildElements();
        component->addTextElement (replaced.toBase64Encoding());

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    const auto turtle = hostState.toString();
    const auto literal = findLv2Literal (turtle);
    if (literal.start < 0)
        return {};

    // Everything outside the quotes is kept byte for byte, and only the literal's contents change.
    const auto replaced = turtle.substring (0, literal.start) + productBlob.toBase64Encoding() + turtle.substring (literal.end);
    // The result holds the UTF-8 bytes without a terminating zero.
    return { replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() };
}

std::map<juce::String, juce::String> parameterValuesIn (const juce::MemoryBlock& productBlob)
{
    std::map<juce::String, juce::String> result;
    // When an identifier appears twice, the later entry overwrites the earlier one.
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (productBlob.getData(), (int) productBlob.getSize()))
        for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            result[param->getStringAttribute ("id")] = param->getStringAttribute ("value");
    return result;
}

juce::StringArray mappingsIn (const juce::MemoryBlock& productBlob)
{
    juce::StringArray result;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (productBlob.getData(), (int) productBlob.getSize());
    if (xml == nullptr)
        return result;

    if (const auto* mappings = xml->getChildByName ("MIDI_MAPPINGS"))
        for (const auto* map : mappings->getChildIterator())
            result.add (map->getStringAttribute ("cc") + "/" + map->getStringAttribute ("ch") + "/"
                        + map->getStringAttribute ("param"));
    return result;
}

juce::MemoryBlock blobWithText (const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    // The length counts UTF-8 bytes, not characters, and excludes the trailing zero, so the blob
    // is that length plus nine bytes.
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out << xmlText;
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace productstate
