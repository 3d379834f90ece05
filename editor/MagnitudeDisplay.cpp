/*
 * Paints the analyzer's dB spectrum as a filled curve on a logarithmic frequency axis. Unless the
 * display is compact, it also draws a dark panel, grid lines and a heading. Levels are read from
 * the analyzer's spectrumDb on each paint.
 */
#include "editor/MagnitudeDisplay.h"

#include <cmath>

namespace scorvane::ui
{
namespace
{
constexpr double lowestFrequency = 20.0;
constexpr double highestFrequency = 20000.0;
// The level axis runs from -100 dB at the bottom edge to 0 dB at the top.
constexpr float floorDb = -100.0f;
constexpr float rangeDb = 100.0f;

// Below this the curve would only draw the analyzer's own noise along the bottom edge.
constexpr float drawingThresholdDb = -94.0f;
} // namespace

MagnitudeDisplay::MagnitudeDisplay (SpectrumAnalyzer& analyzerToShow, double sampleRateOfTheAnalyzer)
    : analyzer (&analyzerToShow), sampleRate (sampleRateOfTheAnalyzer)
{
}

MagnitudeDisplay::~MagnitudeDisplay() = default;

void MagnitudeDisplay::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    if (! compact)
    {
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (0.0f, 0.0f, width, height, 4.0f);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0f));
        // Grid lines sit at quarter heights, truncated to whole pixels: at a height of 100 they
        // fall at 25, 50 and 75.
        if (getWidth() > 0)
            for (int i = 1; i <= 3; ++i)
                g.fillRect (0.0f, (float) (int) ((float) i * height / 4.0f), width, 1.0f);
    }

    // At a 32 kHz sample rate the axis ends at 16 kHz rather than 20 kHz.
    const auto topFrequency = std::min (sampleRate * 0.5, highestFrequency);
    const auto span = std::log (topFrequency / lowestFrequency);

    juce::Path curve;
    auto loudest = floorDb;
    bool started = false;

    for (int k = 1; k < SpectrumAnalyzer::numBins; ++k)
    {
        const auto frequency = (double) k * sampleRate / (double) SpectrumAnalyzer::fftSize;
        if (frequency < lowestFrequency)
            continue;
        if (frequency > topFrequency)
            break;

        const auto level = analyzer->spectrumDb[(size_t) k];
        loudest = std::max (level, loudest);

        // At 48 kHz a 2 kHz bin sits at log(100) / log(1000), two thirds of the width. A level of
        // -40 dB gives (60 / 100), so y is 0.4 of the height.
        const auto x = (float) juce::jlimit (0.0, 1.0, std::log (frequency / lowestFrequency) / span) * width;
        const auto y = height - juce::jlimit (0.0f, 1.0f, (level - floorDb) / rangeDb) * height;

        if (started)
            curve.lineTo (x, y);
        else
            curve.startNewSubPath (x, y);
        started = true;
    }

    // A spectrum whose bins all stay at or below -94 dB draws no curve at all.
    if (started && loudest > drawingThresholdDb)
    {
        // The fill uses a copy of the curve closed along the bottom edge, while the stroke keeps
        // the open curve.
        auto area = curve;
        area.lineTo (width, height);
        area.lineTo (0.0f, height);
        area.closeSubPath();

        g.setColour (lineColour.withAlpha ((juce::uint8) (compact ? 0x38 : 0x2e)));
        g.fillPath (area);

        g.setColour (compact ? lineColour.darker (0.4f).withAlpha ((juce::uint8) 0xf2)
                             : lineColour.withAlpha ((juce::uint8) 0xe6));
        g.strokePath (curve, juce::PathStrokeType (1.6f));
    }

    if (! compact)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        // The inset text box is clamped to zero size on a component smaller than its margins.
        g.drawText ("MAGNITUDE", juce::Rectangle<int> (6, 4, std::max (getWidth() - 12, 0), std::max (getHeight() - 8, 0)),
                    juce::Justification::topRight, false);
    }
}
} // namespace scorvane::ui
