/*
 * Collects samples into a fifo on the audio thread and turns them into a spectrum on the message
 * thread, with nextFFTBlockReady passing fftData between them. The audio thread fills fftData only
 * while the flag is false, then sets it. updateSpectrum windows, transforms and converts to dB,
 * then clears the flag.
 */
#include "processor/SpectrumAnalyzer.h"

#include <cmath>

SpectrumAnalyzer::SpectrumAnalyzer()
{
    // Every bin starts at the floor, so the display begins silent and the first block rises at
    // once.
    spectrumDb.fill (floorDb);
}

void SpectrumAnalyzer::pushSample (float sample) noexcept
{
    if (fifoIndex == fftSize)
    {
        // While the editor still holds the previous block, this round is dropped.
        if (! nextFFTBlockReady.load (std::memory_order_acquire))
        {
            // The upper half is cleared because the frequency-only transform uses the whole 2 *
            // fftSize array as working space.
            std::fill (fftData.begin() + fftSize, fftData.end(), 0.0f);
            std::copy (fifo.begin(), fifo.end(), fftData.begin());
            nextFFTBlockReady.store (true, std::memory_order_release);
        }

        fifoIndex = 0;
    }

    fifo[(size_t) fifoIndex++] = sample;
}

void SpectrumAnalyzer::pushMonoMix (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    if (buffer.getNumChannels() == 0 || numSamples == 0)
        return;

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getNumChannels() >= 2 ? buffer.getReadPointer (1) : left;

    for (int n = 0; n < numSamples; ++n)
        pushSample ((left[n] + right[n]) * 0.5f);
}

void SpectrumAnalyzer::updateSpectrum() noexcept
{
    if (! nextFFTBlockReady.load (std::memory_order_acquire))
        return;

    window.multiplyWithWindowingTable (fftData.data(), (size_t) fftSize);
    fft.performFrequencyOnlyForwardTransform (fftData.data());

    // Falling levels keep part of their height per update, so that short peaks stay readable.
    constexpr float release = 0.3f;
    constexpr float scale = 1.0f / (float) fftSize;

    for (size_t k = 0; k < (size_t) numBins; ++k)
    {
        const auto magnitude = fftData[k] * scale;
        const auto level = magnitude > 0.0f ? juce::jlimit (floorDb, 0.0f, 20.0f * std::log10 (magnitude)) : floorDb;
        auto& shown = spectrumDb[k];
        // For example, with shown at -20 dB and level at -60 dB: -20 + (-40) * 0.3 = -32 dB. A
        // louder level replaces shown at once.
        shown = shown < level ? level : shown + (level - shown) * release;
    }

    nextFFTBlockReady.store (false, std::memory_order_release);
}
