#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

// Buffers shared between the audio thread, which collects a mono mix of the output, and the
// editor's spectrum display, which transforms it. fftData belongs to the audio thread while
// nextFFTBlockReady is false and to the message thread while it is true.
class SpectrumAnalyzer
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;
    static constexpr float floorDb = -100.0f;

    SpectrumAnalyzer();

    // Audio thread only. A full fifo is handed over when the next sample arrives.
    void pushSample (float sample) noexcept;

    // Audio thread only: feeds (left + right) / 2 of a block, or the samples of a mono block.
    void pushMonoMix (const juce::AudioBuffer<float>& buffer) noexcept;

    // Message thread only. When a block is waiting, turns it into levels in dB (-100..0) with an
    // instant rise and a gentle release, then hands fftData back to the audio thread.
    void updateSpectrum() noexcept;

    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::hann, true };
    std::array<float, fftSize> fifo {};
    std::array<float, 2 * fftSize> fftData {};
    std::array<float, numBins> spectrumDb {};
    int fifoIndex = 0;
    std::atomic<bool> nextFFTBlockReady { false };
};
