#include "presets/UserPresetFile.h"

#include "presets/PresetManager.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "processor/StateBlob.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace scorvane::presets
{
namespace
{
constexpr size_t outputBufferSize = 16384;

// Has the system write a folder's entries to the disk, so that a file renamed into it survives a
// crash or a power loss under its new name. Some file systems cannot sync a folder; the file's
// own bytes were synced before the rename in any case, so a failure here is not reported (as
// database engines do).
void syncFolderEntries (const juce::File& folder)
{
   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    const auto descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync (descriptor);
    ::close (descriptor);
   #else
    juce::ignoreUnused (folder);
   #endif
}

bool hasPresetExtension (const juce::File& file)
{
    return file.hasFileExtension (userPresetExtension);
}

// The file's bytes, or why they were not read. The size is checked before a byte is read, and no
// more than one byte past the limit is read, so a file that grows in between is refused too.
juce::Result readPresetBytes (const juce::File& file, juce::MemoryBlock& bytes)
{
    if (file == juce::File() || ! file.exists())
        return juce::Result::fail ("The file does not exist.");
    if (! file.existsAsFile())
        return juce::Result::fail ("It is a folder, not a preset file.");
    if (! hasPresetExtension (file))
        return juce::Result::fail ("Preset files end in " + userPresetExtension + ".");

    const auto tooLarge = juce::Result::fail ("The file is larger than 1 MiB; a preset takes a few KiB.");
    const auto size = file.getSize();
    if (size > (juce::int64) maximumStateTextSize)
        return tooLarge;
    if (size == 0)
        return juce::Result::fail ("The file is empty.");

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return juce::Result::fail ("The file could not be read: " + in.getStatus().getErrorMessage());

    in.readIntoMemoryBlock (bytes, (ssize_t) maximumStateTextSize + 1);
    if (bytes.getSize() > maximumStateTextSize)
        return tooLarge;

    return juce::Result::ok();
}
} // namespace

juce::ValueTree readUserPreset (const juce::MemoryBlock& bytes, const KRScorvaneAudioProcessor& processor)
{
    juce::String refusal;
    return readUserPreset (bytes, processor, refusal);
}

juce::ValueTree readUserPreset (const juce::MemoryBlock& bytes, const KRScorvaneAudioProcessor& processor, juce::String& refusal)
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
    if (xml == nullptr)
    {
        refusal = "It is not a preset file, or it is damaged: its text cannot be read as XML.";
        return {};
    }

    auto state = acceptableStateTree (*xml, KRScorvaneAudioProcessor::stateTypeName, processor.getParameters(),
                                      UnnamedParameters::takeTheirDefaults, refusal);

    // A preset is named by its file, whatever name the text carries.
    state.removeProperty (presetNameProperty, nullptr);
    return state;
}

juce::Result loadUserPresetFile (const juce::File& file, PresetManager& manager)
{
    juce::MemoryBlock bytes;
    const auto read = readPresetBytes (file, bytes);
    if (read.failed())
        return read;

    return loadUserPreset (bytes, file, manager);
}

juce::Result loadUserPreset (const juce::MemoryBlock& bytes, const juce::File& file, PresetManager& manager)
{
    auto& processor = manager.processor;
    juce::String refusal;
    auto state = readUserPreset (bytes, processor, refusal);
    if (! state.isValid())
        return juce::Result::fail (refusal);

    // The name goes in with the values, so a save on another thread never pairs one with the
    // other's predecessor.
    const auto name = file.getFileNameWithoutExtension();
    state.setProperty (presetNameProperty, name, nullptr);

    {
        // As for a host's restore: a save on another thread sees the old state or the new one.
        // The MIDI bindings that act now stay, and go into the new state in place of the file's,
        // so the state the host saves holds the bindings that act.
        const juce::ScopedLock lock (processor.midiLearnManager.mappingsLock);
        processor.apvts.replaceState (state);
        processor.midiLearnManager.saveToState();
    }

    manager.showAsCurrent (name, -1);
    manager.userPresetFolder = file.getParentDirectory();

    // -1 marks the state as no factory preset: a preset bar built later steps from none.
    if (auto* presetIndex = processor.apvts.getParameter (ScorvaneParams::presetIndexID))
    {
        const auto normalised = presetIndex->convertTo0to1 (-1.0f);
        presetIndex->setValue (normalised);
        presetIndex->sendValueChangedMessageToListeners (normalised);
    }

    return juce::Result::ok();
}

juce::File userPresetFileFor (const juce::File& chosen)
{
    // A dot elsewhere is part of the name ("Bass 1.5").
    return hasPresetExtension (chosen) ? chosen : chosen.getSiblingFile (chosen.getFileName() + userPresetExtension);
}

juce::Result saveUserPresetFile (const juce::File& chosen, PresetManager& manager)
{
    if (chosen == juce::File())
        return juce::Result::fail ("No file was chosen.");

    auto& processor = manager.processor;
    juce::ValueTree state;
    {
        const juce::ScopedLock lock (processor.midiLearnManager.mappingsLock);
        state = processor.apvts.copyState();
    }

    // The file's own name names the preset.
    state.removeProperty (presetNameProperty, nullptr);

    const auto target = userPresetFileFor (chosen);
    const auto written = writeUserPresetFile (state, target);
    if (written.failed())
        return written;

    manager.showAsCurrent (target.getFileNameWithoutExtension(), -1);
    manager.userPresetFolder = target.getParentDirectory();
    return juce::Result::ok();
}

juce::Result writeUserPresetFile (const juce::ValueTree& state, const juce::File& target)
{
    const auto xml = state.createXml();
    if (xml == nullptr)
        return juce::Result::fail ("There was no state to write.");

    const auto text = xml->toString (juce::XmlElement::TextFormat());
    const auto size = text.getNumBytesAsUTF8();
    const auto notWholly = juce::Result::fail ("The file could not be written whole (is the disk full?).");

    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile(), outputBufferSize);
        if (! out.openedOk())
            return juce::Result::fail ("The folder cannot be written to: " + out.getStatus().getErrorMessage());

        // The stream's flush has the system write the file's bytes to the disk (fsync) and
        // reports it when that fails.
        const auto written = out.write (text.toRawUTF8(), size);
        out.flush();
        if (! written || out.getStatus().failed())
            return notWholly;
    }

    // The stream reports a failed write, but not a short one (a full disk, a file size limit):
    // a file cut short must not replace a good one.
    if (temporary.getFile().getSize() != (juce::int64) size)
        return notWholly;

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The existing file could not be replaced.");

    syncFolderEntries (target.getParentDirectory());
    return juce::Result::ok();
}
} // namespace scorvane::presets
