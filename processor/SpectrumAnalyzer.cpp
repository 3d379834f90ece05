#include "processor/SpectrumAnalyzer.h"

SpectrumAnalyzer::SpectrumAnalyzer()
{
    spectrumDb.fill (floorDb);
}

void SpectrumAnalyzer::pushSample (float sample) noexcept
{
    if (fifoIndex == fftSize)
    {
        // While the editor still holds the previous block, this round is dropped.
        if (! nextFFTBlockReady.load (std::memory_order_acquire))
        {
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
