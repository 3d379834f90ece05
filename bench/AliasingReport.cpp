#include "CurveTypeIndex.h"
#include "engine/ScorvaneEngine.h"
#include "engine/curves/CurveFamilies.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Aliasing as a quality figure, not a speed: the signal-to-aliasing ratio of a -6 dBFS 5 kHz
// sine at 48 kHz through one module driven hard (24 dB, mix 100 %), for every type at each
// oversampling choice. After one second of settling, one second of output is windowed (4-term
// Blackman-Harris) and transformed; the power within 6 Hz of the harmonics of 5 kHz is the
// signal, all other power from 20 Hz to Nyquist is counted as aliasing. Reported as SAR_dB,
// and as SAR_to_20kHz_dB with only 20 Hz to 20 kHz counted: with oversampling, the largest
// product left is the 25 kHz harmonic, which the down-sampler's transition band lets through
// in part and which folds to 23 kHz.
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double toneHz = 5000.0;
constexpr int analysedSamples = 48000; // one second
constexpr int fftOrder = 16;           // 65536 points: the second, zero-padded
constexpr double harmonicHalfWidthHz = 6.0;

std::vector<float> renderSecondSecond (int moduleIndex, int variant, int oversampleChoice)
{
    ScorvaneEngine engine;
    engine.setOversample (oversampleChoice);
    engine.setModuleVariant (moduleIndex, variant);
    engine.setModuleDrive (moduleIndex, 24.0f);
    engine.setModuleMix (moduleIndex, 100.0f);
    engine.prepare (rate, blockSize, 1);

    std::vector<float> output;
    juce::AudioBuffer<float> buffer (1, blockSize);
    const int totalSamples = 2 * analysedSamples;

    for (int start = 0; start < totalSamples; start += blockSize)
    {
        const int count = std::min (blockSize, totalSamples - start);
        for (int n = 0; n < count; ++n)
            buffer.setSample (0, n, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * toneHz * (start + n) / rate)));

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 1, count);
        engine.process (view);

        for (int n = 0; n < count; ++n)
            if (start + n >= analysedSamples)
                output.push_back (buffer.getSample (0, n));
    }

    return output;
}

double signalToAliasingDb (const std::vector<float>& signal, double topHz)
{
    const int size = 1 << fftOrder;
    std::vector<float> data ((size_t) size * 2, 0.0f);

    // 4-term Blackman-Harris over the analysed second.
    for (int n = 0; n < analysedSamples; ++n)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * n / (analysedSamples - 1);
        const double window = 0.35875 - 0.48829 * std::cos (phase) + 0.14128 * std::cos (2.0 * phase) - 0.01168 * std::cos (3.0 * phase);
        data[(size_t) n] = (float) (signal[(size_t) n] * window);
    }

    juce::dsp::FFT fft (fftOrder);
    fft.performFrequencyOnlyForwardTransform (data.data());

    double harmonic = 0.0, other = 0.0;
    const double binHz = rate / size;

    for (int bin = 0; bin <= size / 2; ++bin)
    {
        const double hertz = bin * binHz;
        if (hertz < 20.0 || hertz > topHz)
            continue;

        const double power = (double) data[(size_t) bin] * data[(size_t) bin];
        const double nearestHarmonic = std::round (hertz / toneHz) * toneHz;
        if (nearestHarmonic > 0.0 && std::abs (hertz - nearestHarmonic) <= harmonicHalfWidthHz)
            harmonic += power;
        else
            other += power;
    }

    return 10.0 * std::log10 (harmonic / other);
}

using Type = scorvane::bench::CurveType;

// Arguments: type index 0..20 in family order, oversample choice.
void BM_AliasingReport (benchmark::State& state)
{
    const auto type = scorvane::bench::curveTypeAt ((int) state.range (0));
    double toNyquist = 0.0, to20k = 0.0;

    for (auto _ : state)
    {
        const auto output = renderSecondSecond (type.family, type.variant, (int) state.range (1));
        toNyquist = signalToAliasingDb (output, rate / 2.0);
        to20k = signalToAliasingDb (output, 20000.0);
    }

    state.counters["SAR_dB"] = toNyquist;
    state.counters["SAR_to_20kHz_dB"] = to20k;
    state.SetLabel (scorvane::algorithms::typeName (type.family, type.variant));
}
} // namespace

BENCHMARK (BM_AliasingReport)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, 20, 1), { 0, 1, 2 } })
    ->ArgNames ({ "type", "oversample" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
