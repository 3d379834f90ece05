// The spectrum: the editor-side analyzer step (window, transform, levels with instant rise and
// slow release, hand-back of the buffer) and the display that draws its levels over a
// logarithmic frequency axis.

#include "editor/MagnitudeDisplay.h"
#include "processor/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
// Feeds one whole block of a sine centred on the given bin through the audio thread's side, from
// the start of the fifo; the sample after the block hands it over.
void feedSineBlock (SpectrumAnalyzer& analyzer, int bin, float amplitude)
{
    analyzer.fifoIndex = 0;
    for (int n = 0; n < SpectrumAnalyzer::fftSize; ++n)
        analyzer.pushSample (amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * bin * n / SpectrumAnalyzer::fftSize));
    analyzer.pushSample (0.0f);
}
} // namespace

TEST (SpectrumAnalyzerUpdate, ASineReadsItsLevelAtItsBinAndTheBufferGoesBackToTheAudioThread)
{
    SpectrumAnalyzer analyzer;
    analyzer.updateSpectrum();
    EXPECT_EQ (analyzer.spectrumDb[100], -100.0f) << "nothing handed over: nothing changes";

    feedSineBlock (analyzer, 100, 1.0f);
    ASSERT_TRUE (analyzer.nextFFTBlockReady.load());
    analyzer.updateSpectrum();

    EXPECT_FALSE (analyzer.nextFFTBlockReady.load());
    EXPECT_NEAR (analyzer.spectrumDb[100], -6.02f, 0.05f) << "a full-scale sine: half the window's sum";
    EXPECT_LT (analyzer.spectrumDb[300], -90.0f);
    EXPECT_EQ (analyzer.spectrumDb[0], -100.0f) << "the floor, not minus infinity";

    // With the buffer handed back, the audio thread's next block is taken.
    feedSineBlock (analyzer, 100, 1.0f);
    EXPECT_TRUE (analyzer.nextFFTBlockReady.load());
}

TEST (SpectrumAnalyzerUpdate, LevelsRiseAtOnceAndFallByThirtyPercentOfTheDistancePerBlock)
{
    SpectrumAnalyzer analyzer;

    // -20 dB at the bin: a sine of amplitude 0.2 reads 20 log10 (0.1).
    feedSineBlock (analyzer, 200, 0.2f);
    analyzer.updateSpectrum();
    EXPECT_NEAR (analyzer.spectrumDb[200], -20.0f, 0.05f);

    for (const float expected : { -44.0f, -60.8f, -72.56f })
    {
        feedSineBlock (analyzer, 200, 0.0f);
        analyzer.updateSpectrum();
        EXPECT_NEAR (analyzer.spectrumDb[200], expected, 0.05f);
    }

    feedSineBlock (analyzer, 200, 1.0f);
    analyzer.updateSpectrum();
    EXPECT_NEAR (analyzer.spectrumDb[200], -6.02f, 0.05f) << "a louder block shows at once";
}

namespace
{
// Paints the display alone into a transparent image; the curve is drawn in white.
juce::Image paintDisplay (SpectrumAnalyzer& analyzer, double sampleRate, int width, int height, bool compact)
{
    scorvane::ui::MagnitudeDisplay display (analyzer, sampleRate);
    display.lineColour = juce::Colours::white;
    display.compact = compact;
    display.setSize (width, height);

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    display.paint (g);
    return image;
}

// The column of the first pixel met scanning from the top row down: where the curve peaks.
std::optional<int> peakColumn (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0x40)
                return x;
    return std::nullopt;
}

bool isEmpty (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}
} // namespace

TEST (MagnitudeDisplay, ABinSitsOnALogarithmicAxisFromTwentyHertzToTheLowerOfNyquistAndTwentyKilohertz)
{
    struct Case { double sampleRate; int bin; double axisTop; };
    const Case cases[] = {
        { 44100.0, 46, 20000.0 },    // 990.5 Hz
        { 48000.0, 853, 20000.0 },   // 19992 Hz, the last bin drawn
        { 96000.0, 5, 20000.0 },     // 234 Hz
        { 22050.0, 1023, 11025.0 },  // 11014 Hz, the last bin, at the right edge
        { 22050.0, 2, 11025.0 },     // 21.5 Hz, the first bin at or above 20 Hz
    };

    constexpr int width = 1000, height = 100;
    for (const auto& c : cases)
    {
        SpectrumAnalyzer analyzer;
        analyzer.spectrumDb[(size_t) c.bin] = 0.0f;

        const auto frequency = c.bin * c.sampleRate / SpectrumAnalyzer::fftSize;
        const auto expected = std::log (frequency / 20.0) / std::log (c.axisTop / 20.0) * width;
        const auto column = peakColumn (paintDisplay (analyzer, c.sampleRate, width, height, true));
        ASSERT_TRUE (column.has_value()) << c.sampleRate << " Hz, bin " << c.bin;
        EXPECT_NEAR (*column, expected, 2.0) << c.sampleRate << " Hz, bin " << c.bin;
    }
}

TEST (MagnitudeDisplay, OnlyPlottedBinsLouderThanMinus94DecibelsDrawACurve)
{
    struct Case { const char* what; int bin; float level; bool drawn; };
    const Case cases[] = {
        { "a level of -93.9 dB", 100, -93.9f, true },
        { "a level of -94 dB", 100, -94.0f, false },
        { "bin 0", 0, 0.0f, false },
        { "bin 1 at 10.8 Hz, below the axis", 1, 0.0f, false },
        { "bin 929 at 20004 Hz, beyond the axis", 929, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        SpectrumAnalyzer analyzer;
        analyzer.spectrumDb[(size_t) c.bin] = c.level;
        EXPECT_EQ (! isEmpty (paintDisplay (analyzer, c.bin == 1 ? 22050.0 : 44100.0, 450, 48, true)), c.drawn) << c.what;
    }

    // Out of compact form the panel is there even in silence.
    SpectrumAnalyzer silent;
    EXPECT_FALSE (isEmpty (paintDisplay (silent, 44100.0, 450, 48, false)));
}
