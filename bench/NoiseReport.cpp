#include "CurveTypeIndex.h"
#include "engine/ScorvaneEngine.h"
#include "engine/curves/CurveFamilies.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The shaping's own noise as a quality figure, not a speed: quiet sines through one module at
// mix 100 % (the others at mix 0), 48 kHz, 512-sample blocks, for each type at each oversampling
// choice. Each case (sine of 50 Hz, 1 kHz or 4.9 kHz, at -60 or -30 dBFS, drive 0 or +12 dB) runs
// half a second, then 32768 samples are windowed (7-term Blackman-Harris) and transformed; a bin
// within 16 Hz of a harmonic (or of 0 Hz) is signal, every other bin up to 20 kHz is noise (above
// it lie the images of the curve's own harmonics that the down-sampler's transition band lets
// through: aliasing, which the aliasing report covers). The figure of a
// case is its loudest noise bin against the limit: -110 dBFS, or 100 dB under the fundamental
// where that is higher. Reported per type and choice: worst_noise_dBFS, the loudest noise bin of
// all cases, and margin_dB, the least distance of a case's loudest noise bin under its limit
// (negative: over it). A high tone's harmonics above Nyquist fold back between its harmonics, at
// the host's rate and at the oversampled one: that is the curve's aliasing, which first-order
// anti-aliasing only softens. margin_apart_from_images_dB is the margin once the bins within
// 16 Hz of such an image (harmonics up to the 40th) are set aside too, so that it shows the
// shaping's own noise alone.
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int settlingSamples = 24000;
constexpr int fftOrder = 15;
constexpr int analysedSamples = 1 << fftOrder;
constexpr double harmonicHalfWidthHz = 16.0;
constexpr double topHz = 20000.0;
constexpr int highestImagedHarmonic = 40;

// 7-term Blackman-Harris: side lobes near -180 dB, far below any level looked for, and a main
// lobe 7 bins (10 Hz) to either side.
constexpr double windowTerms[7] = { 0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
                                    0.01081174209837, 0.00077658482522, 0.00001388721735 };

using Type = scorvane::bench::CurveType;

std::vector<float> render (Type type, int oversampleChoice, double toneHz, double levelDb, float driveDb)
{
    ScorvaneEngine engine;
    engine.setOversample (oversampleChoice);
    engine.setModuleVariant (type.family, type.variant);
    engine.setModuleDrive (type.family, driveDb);
    engine.setModuleMix (type.family, 100.0f);
    engine.prepare (rate, blockSize, 1);

    const double amplitude = std::pow (10.0, levelDb / 20.0);
    std::vector<float> output;
    output.reserve ((size_t) analysedSamples);
    juce::AudioBuffer<float> buffer (1, blockSize);
    const int totalSamples = settlingSamples + analysedSamples;

    for (int start = 0; start < totalSamples; start += blockSize)
    {
        const int count = std::min (blockSize, totalSamples - start);
        for (int n = 0; n < count; ++n)
            buffer.setSample (0, n, (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * toneHz * (start + n) / rate)));

        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 1, count);
        engine.process (view);

        for (int n = 0; n < count; ++n)
            if (start + n >= settlingSamples)
                output.push_back (buffer.getSample (0, n));
    }

    return output;
}

struct Levels
{
    double fundamentalDb;
    double loudestNoiseDb;
    double loudestNoiseHz;
    double loudestApartFromImagesDb;
};

// Where a frequency lands once sampled at `sampleRate`, between 0 and half the rate.
double folded (double hertz, double sampleRate)
{
    const double wrapped = std::fmod (hertz, sampleRate);
    return wrapped > 0.5 * sampleRate ? sampleRate - wrapped : wrapped;
}

// True when `hertz` lies near an image of one of the tone's harmonics folded at the host's rate,
// or folded at an oversampled rate and then at the host's.
bool isImageOfAHarmonic (double hertz, double toneHz)
{
    for (int harmonic = 2; harmonic <= highestImagedHarmonic; ++harmonic)
        for (const double internalRate : { rate, 2.0 * rate, 4.0 * rate })
            if (std::abs (hertz - folded (folded (harmonic * toneHz, internalRate), rate)) <= harmonicHalfWidthHz)
                return true;
    return false;
}

Levels measure (const std::vector<float>& signal, double toneHz)
{
    const int size = analysedSamples;
    std::vector<float> data ((size_t) size * 2, 0.0f);
    double windowSum = 0.0;

    for (int n = 0; n < size; ++n)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * n / (size - 1);
        double window = 0.0;
        for (int term = 0; term < 7; ++term)
            window += (term % 2 == 0 ? 1.0 : -1.0) * windowTerms[term] * std::cos (term * phase);
        data[(size_t) n] = (float) (signal[(size_t) n] * window);
        windowSum += window;
    }

    juce::dsp::FFT fft (fftOrder);
    fft.performFrequencyOnlyForwardTransform (data.data());

    // A full-scale sine reads 0 dB at its peak bin.
    const auto decibelsAt = [&] (int bin) { return 20.0 * std::log10 (std::max (1.0e-30, 2.0 * data[(size_t) bin] / windowSum)); };
    const double binHz = rate / size;
    Levels levels { -400.0, -400.0, 0.0, -400.0 };

    for (int bin = 0; bin * binHz <= topHz; ++bin)
    {
        const double hertz = bin * binHz;
        const double nearestHarmonic = std::round (hertz / toneHz) * toneHz;
        const double level = decibelsAt (bin);

        if (std::abs (hertz - toneHz) <= harmonicHalfWidthHz)
            levels.fundamentalDb = std::max (levels.fundamentalDb, level);
        else if (std::abs (hertz - nearestHarmonic) > harmonicHalfWidthHz)
        {
            if (level > levels.loudestNoiseDb)
            {
                levels.loudestNoiseDb = level;
                levels.loudestNoiseHz = hertz;
            }
            if (! isImageOfAHarmonic (hertz, toneHz))
                levels.loudestApartFromImagesDb = std::max (levels.loudestApartFromImagesDb, level);
        }
    }

    return levels;
}

// Arguments: type index 0..20 in family order, oversample choice.
void BM_NoiseReport (benchmark::State& state)
{
    const auto type = scorvane::bench::curveTypeAt ((int) state.range (0));
    const int choice = (int) state.range (1);
    double worstNoise = -400.0, leastMargin = 400.0, leastMarginApartFromImages = 400.0;

    for (auto _ : state)
    {
        for (const double toneHz : { 50.0, 1000.0, 4900.0 })
            for (const double levelDb : { -60.0, -30.0 })
                for (const float driveDb : { 0.0f, 12.0f })
                {
                    const auto levels = measure (render (type, choice, toneHz, levelDb, driveDb), toneHz);
                    const double limit = std::max (-110.0, levels.fundamentalDb - 100.0);
                    worstNoise = std::max (worstNoise, levels.loudestNoiseDb);
                    leastMargin = std::min (leastMargin, limit - levels.loudestNoiseDb);
                    leastMarginApartFromImages = std::min (leastMarginApartFromImages, limit - levels.loudestApartFromImagesDb);
                    if (std::getenv ("SCORVANE_NOISE_CASES") != nullptr)
                        std::fprintf (stderr, "%s x%d %g Hz %g dBFS drive %g: fundamental %.1f, noise %.1f at %.0f Hz, %.1f apart from images\n",
                                      scorvane::algorithms::typeName (type.family, type.variant), 1 << choice, toneHz, levelDb,
                                      (double) driveDb, levels.fundamentalDb, levels.loudestNoiseDb, levels.loudestNoiseHz,
                                      levels.loudestApartFromImagesDb);
                }
    }

    state.counters["worst_noise_dBFS"] = worstNoise;
    state.counters["margin_dB"] = leastMargin;
    state.counters["margin_apart_from_images_dB"] = leastMarginApartFromImages;
    state.SetLabel (scorvane::algorithms::typeName (type.family, type.variant));
}
} // namespace

BENCHMARK (BM_NoiseReport)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, 20, 1), { 0, 1, 2 } })
    ->ArgNames ({ "type", "oversample" })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
