/*
 * Renders factory presets through a fully prepared processor and stores or reloads the results as
 * a flat binary reference file. testInput builds a fixed stereo signal, and renderPreset runs it
 * through the processor in place, block by block, then reduces the output to a whole-buffer hash
 * plus a thinned set of kept samples. writeReferences and readReferences share one layout: a
 * four-int header, then for each record an eight-byte hash followed by the kept floats channel by
 * channel.
 */
#include "PresetReferenceRender.h"

#include "presets/PresetManager.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"

#include <cstring>

namespace scorvane::testing::references
{
namespace
{
constexpr std::uint64_t fnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t fnvPrime = 0x100000001b3ull;
constexpr int fileMagic = 0x52564353; // "SCVR"
constexpr int fileVersion = 1;

// A saw wave plus low-passed noise at about -6 dBFS peak, different on each channel: broadband,
// loud enough to drive every curve, and computed with plain arithmetic only (no library sine),
// so the input is the same on every machine.
juce::AudioBuffer<float> testInput()
{
    juce::AudioBuffer<float> input (numChannels, renderLength);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        // Seeding per channel makes the noise differ between channels while repeating identically
        // on every run.
        juce::Random random (0x5eed + channel);
        // The saw runs at 110 Hz on channel 0 and 165 Hz on channel 1; at 48 kHz, channel 0
        // advances its phase by about 0.0023 per sample.
        const double increment = (110.0 + 55.0 * channel) / sampleRate;
        double phase = 0.0;
        double noise = 0.0;
        auto* samples = input.getWritePointer (channel);

        for (int n = 0; n < renderLength; ++n)
        {
            // A one-pole low-pass of uniform noise in [-1, 1) stays within ±1, so with the saw's
            // peak of 0.35 the sum never exceeds 0.65 in magnitude.
            noise = 0.8 * noise + 0.2 * (random.nextDouble() * 2.0 - 1.0);
            samples[n] = (float) (0.35 * (2.0 * phase - 1.0) + 0.3 * noise);
            phase += increment;
            if (phase >= 1.0)
                phase -= 1.0;
        }
    }

    return input;
}

std::uint64_t hashSamples (const juce::AudioBuffer<float>& buffer)
{
    std::uint64_t hash = fnvOffset;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        for (int n = 0; n < buffer.getNumSamples(); ++n)
        {
            std::uint32_t bits;
            // memcpy reads the float's bit pattern without breaking aliasing rules, so the hash
            // tells apart values that compare equal, such as 0 and -0.
            std::memcpy (&bits, samples + n, sizeof bits);
            for (int byte = 0; byte < 4; ++byte)
                hash = (hash ^ ((bits >> (8 * byte)) & 0xffu)) * fnvPrime;
        }
    }

    return hash;
}
} // namespace

Render renderPreset (int presetIndex, int oversampleChoice)
{
    KRScorvaneAudioProcessor processor;
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    processor.setBusesLayout (stereo);
    processor.prepareToPlay (sampleRate, blockSize);

    PresetManager manager (processor);
    manager.loadFactoryPreset (presetIndex);

    auto* oversample = processor.apvts.getParameter (ScorvaneParams::oversampleID);
    oversample->setValueNotifyingHost (oversample->convertTo0to1 ((float) oversampleChoice));

    auto output = testInput();
    juce::MidiBuffer midi;

    for (int start = 0; start < renderLength; start += blockSize)
    {
        // Each block aliases the output buffer from sample start onward, so processing replaces
        // the input in place; renderLength is an exact multiple of blockSize, so the four blocks
        // never run past the end.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), numChannels, start, blockSize);
        processor.processBlock (block, midi);
    }

    Render render;
    render.hash = hashSamples (output);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int k = 0; k < keptPerChannel; ++k)
            render.kept[(size_t) channel][(size_t) k] = output.getSample (channel, (k + 1) * keptStride - 1);

    return render;
}

int recordIndex (int presetIndex, int choiceIndex) noexcept
{
    // Preset-major: preset 5 with choice 2 lands at 5 * 3 + 2 = 17.
    return presetIndex * (int) oversampleChoices.size() + choiceIndex;
}

bool writeReferences (const juce::File& file, const std::vector<Render>& renders)
{
    juce::MemoryOutputStream out;
    out.writeInt (fileMagic);
    out.writeInt (fileVersion);
    out.writeInt ((int) renders.size());
    out.writeInt (keptPerChannel);

    for (const auto& render : renders)
    {
        out.writeInt64 ((juce::int64) render.hash);
        for (const auto& channel : render.kept)
            for (const auto sample : channel)
                out.writeFloat (sample);
    }

    return file.replaceWithData (out.getData(), out.getDataSize());
}

std::optional<std::vector<Render>> readReferences (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return std::nullopt;

    juce::MemoryInputStream in (data, false);
    if (in.readInt() != fileMagic || in.readInt() != fileVersion)
        return std::nullopt;

    const auto count = in.readInt();
    if (count != numRecords || in.readInt() != keptPerChannel)
        return std::nullopt;

    // Each record is an 8-byte hash plus 2 * 64 floats of 4 bytes, 520 bytes in all; requiring
    // exactly count records after the header rejects truncated or padded files.
    const auto recordBytes = 8 + numChannels * keptPerChannel * 4;
    if (in.getNumBytesRemaining() != (juce::int64) count * recordBytes)
        return std::nullopt;

    std::vector<Render> renders ((size_t) count);
    for (auto& render : renders)
    {
        render.hash = (std::uint64_t) in.readInt64();
        for (auto& channel : render.kept)
            for (auto& sample : channel)
                sample = in.readFloat();
    }

    return renders;
}
} // namespace scorvane::testing::references
