#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A short render of one factory preset at one oversampling choice through the whole processor,
// and the file that keeps such renders as references for later builds. The reference tool
// (tools/reference) writes the file from the build it runs in; the preset reference test renders
// again and compares.
namespace scorvane::testing::references
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int renderLength = 4 * blockSize;

// Every keptStride-th output sample is kept (the last of each stride), so the file stays small
// while the kept samples still cover the ramps at the start and the settled sound at the end.
// A difference anywhere earlier reaches them through the filters' states.
constexpr int keptStride = 32;
constexpr int keptPerChannel = renderLength / keptStride;

constexpr int numFactoryPresets = 250;
constexpr std::array<int, 3> oversampleChoices { 0, 1, 2 }; // Off, 2x, 4x

struct Render
{
    std::uint64_t hash = 0; // of every output sample's bits, both channels
    std::array<std::array<float, keptPerChannel>, numChannels> kept {};
};

// Renders the test input through a fresh processor: prepared at 48 kHz with 512-sample blocks,
// the preset loaded through the preset manager, then the oversampling choice set, as a user
// picks it after the preset. Needs a message manager and a temporary home (the preset manager
// makes its user folder).
Render renderPreset (int presetIndex, int oversampleChoice);

// The file holds one render per preset and oversampling choice, preset-major.
int recordIndex (int presetIndex, int choiceIndex) noexcept;
constexpr int numRecords = numFactoryPresets * (int) oversampleChoices.size();

bool writeReferences (const juce::File& file, const std::vector<Render>& renders);
std::optional<std::vector<Render>> readReferences (const juce::File& file);
} // namespace scorvane::testing::references
