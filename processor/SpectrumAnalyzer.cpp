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
