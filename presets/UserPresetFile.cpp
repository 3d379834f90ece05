#include "presets/UserPresetFile.h"

#include "presets/PresetManager.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "processor/StateBlob.h"

namespace scorvane::presets
{
namespace
{
constexpr size_t outputBufferSize = 16384;

bool hasPresetExtension (const juce::File& file)
{
    return file.hasFileExtension (userPresetExtension);
}
} // namespace

bool isUserPresetFileCandidate (const juce::File& file)
{
    return file.existsAsFile() && hasPresetExtension (file) && file.getSize() > 0;
}

juce::ValueTree readUserPreset (const juce::MemoryBlock& bytes, const juce::String& stateType)
{
    const auto* text = static_cast<const char*> (bytes.getData());
    auto length = bytes.getSize();

    // Editors on some systems start UTF-8 text with a byte order mark.
    if (length >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        length -= 3;
    }

    const auto xml = readStateText (text, length);
    return xml != nullptr ? acceptableStateTree (*xml, stateType) : juce::ValueTree();
}

UserPresetLoad loadUserPresetFile (const juce::File& file, PresetManager& manager)
{
    if (! isUserPresetFileCandidate (file))
        return UserPresetLoad::notAPresetFile;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return UserPresetLoad::refused;

    return loadUserPreset (bytes, file, manager);
}

UserPresetLoad loadUserPreset (const juce::MemoryBlock& bytes, const juce::File& file, PresetManager& manager)
{
    auto& processor = manager.processor;
    const auto state = readUserPreset (bytes, KRScorvaneAudioProcessor::stateTypeName);
    if (! state.isValid())
        return UserPresetLoad::refused;

    {
        // As for a host's restore: a save on another thread sees the old state or the new one.
        const juce::ScopedLock lock (processor.midiLearnManager.mappingsLock);
        processor.apvts.replaceState (state);
    }

    manager.currentName = file.getFileNameWithoutExtension();
    manager.currentIndex = -1;
    manager.userPresetFolder = file.getParentDirectory();

    // -1 marks the state as no factory preset, so a preset bar built later shows "Default".
    if (auto* presetIndex = processor.apvts.getParameter (ScorvaneParams::presetIndexID))
    {
        const auto normalised = presetIndex->convertTo0to1 (-1.0f);
        presetIndex->setValue (normalised);
        presetIndex->sendValueChangedMessageToListeners (normalised);
    }

    return UserPresetLoad::loaded;
}

juce::File userPresetFileFor (const juce::File& chosen)
{
    return hasPresetExtension (chosen) ? chosen : chosen.withFileExtension (userPresetExtension);
}

bool saveUserPresetFile (const juce::File& chosen, PresetManager& manager)
{
    if (chosen == juce::File())
        return false;

    auto& processor = manager.processor;
    juce::ValueTree state;
    {
        const juce::ScopedLock lock (processor.midiLearnManager.mappingsLock);
        state = processor.apvts.copyState();
    }

    const auto target = userPresetFileFor (chosen);
    if (! writeUserPresetFile (state, target))
        return false;

    manager.currentName = target.getFileNameWithoutExtension();
    manager.currentIndex = -1;
    manager.userPresetFolder = target.getParentDirectory();
    return true;
}

bool writeUserPresetFile (const juce::ValueTree& state, const juce::File& target)
{
    const auto xml = state.createXml();
    if (xml == nullptr)
        return false;

    const auto text = xml->toString (juce::XmlElement::TextFormat());
    const auto size = text.getNumBytesAsUTF8();

    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile(), outputBufferSize);
        if (! out.openedOk())
            return false;

        const auto written = out.write (text.toRawUTF8(), size);
        out.flush();
        if (! written || out.getStatus().failed())
            return false;
    }

    // The stream reports a failed write, but not a short one (a full disk, a file size limit):
    // a file cut short must not replace a good one.
    if (temporary.getFile().getSize() != (juce::int64) size)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace scorvane::presets
