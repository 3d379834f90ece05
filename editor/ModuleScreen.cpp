#include "editor/ModuleScreen.h"

#include "editor/EditorLayout.h"

#include <cmath>

namespace scorvane::ui
{
namespace
{
constexpr int plotPoints = 128;
constexpr float twoPi = 6.2831855f;
constexpr float minimumTitleSqueeze = 0.6f;
constexpr float smallestTitleFont = 7.0f;
} // namespace

ModuleScreen::ModuleScreen()
{
    referencePath.preallocateSpace (3 * plotPoints + 8);
    previewPath.preallocateSpace (3 * plotPoints + 8);
    startTimer (33);
}

ModuleScreen::~ModuleScreen()
{
    stopTimer();
}

float ModuleScreen::nextScrollPhase (float phase)
{
    const auto p = phase + 0.006f;
    return p < 1.0f ? p : p - 1.0f;
}

void ModuleScreen::timerCallback()
{
    // A hidden screen keeps its place and costs nothing.
    if (! isShowing())
        return;

    scrollPhase = nextScrollPhase (scrollPhase);

    // Only the plot moves: the title, and the type selector and band labels lying over the
    // screen, are left alone.
    const auto plot = plotAreaFor ((float) getWidth(), (float) getHeight());
    repaint (juce::Rectangle<float> (plot.left, plot.centreY - plot.amplitude, plot.width, 2.0f * plot.amplitude)
                 .expanded (3.0f)
                 .getSmallestIntegerContainer());
}

float ModuleScreen::cornerSizeFor (float height)
{
    return juce::jmin (0.14f * height, 6.0f);
}

float ModuleScreen::titleFontHeightFor (float height)
{
    return juce::jmax (0.15f * height, 9.0f);
}

juce::Rectangle<int> ModuleScreen::titleAreaFor (int width, int height)
{
    return { 9, 5, juce::jmax (width - 18, 0), juce::jmin (juce::jmax (height - 10, 0), (int) (0.34f * (float) height) - 4) };
}

ModuleScreen::PlotArea ModuleScreen::plotAreaFor (float width, float height)
{
    const auto a = juce::jmax (width - 20.0f, 0.0f);
    const auto b = juce::jmax (height - 12.0f, 0.0f);
    const auto titleBand = juce::jmin (b, 0.34f * height);
    const auto rest = b - titleBand;
    const auto bottomBand = juce::jmin (rest, 0.2f * height);
    const auto d = rest - bottomBand;

    PlotArea area;
    area.width = 0.7f * a;
    area.left = 10.0f + (a - area.width) * 0.5f;
    area.centreY = (6.0f + titleBand) + d * 0.5f;
    area.amplitude = d * 0.44f;
    return area;
}

void ModuleScreen::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto width = (float) w;
    const auto height = (float) h;
    const auto corner = cornerSizeFor (height);

    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, corner);

    g.setColour (accent.withAlpha ((juce::uint8) 0x40));
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (width - 2.0f, 0.0f), juce::jmax (height - 2.0f, 0.0f), corner, 1.0f);

    // The title keeps to the left of the type selector that lies over the screen. In small
    // windows a long name is set smaller and narrower rather than run under the selector.
    const auto text = title.toUpperCase();
    auto titleArea = titleAreaFor (w, h);
    titleArea.setRight (juce::jmin (titleArea.getRight(), (int) scorvane::layout::typeBox ({ 0.0f, 0.0f, width, height }).getX() - 4));
    juce::Font font (titleFontHeightFor (height), juce::Font::bold);
    const auto naturalWidth = font.getStringWidthFloat (text);
    if (naturalWidth * minimumTitleSqueeze > (float) titleArea.getWidth() && naturalWidth > 0.0f)
        font.setHeight (juce::jmax (smallestTitleFont, font.getHeight() * (float) titleArea.getWidth() / (naturalWidth * minimumTitleSqueeze)));
    g.setColour (accent.withAlpha ((juce::uint8) 0xe6));
    g.setFont (font);
    g.drawFittedText (text, titleArea, juce::Justification::topLeft, 1, minimumTitleSqueeze);

    const auto plot = plotAreaFor (width, height);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
    if (plot.left + plot.width > plot.left)
        g.drawHorizontalLine ((int) plot.centreY, plot.left, plot.left + plot.width);

    // The paths keep their storage between frames; clear() does not free it.
    referencePath.clear();
    for (int i = 0; i < plotPoints; ++i)
    {
        const auto t = (float) i / (float) (plotPoints - 1);
        const auto x = plot.left + t * plot.width;
        const auto y = plot.centreY + 0.85f * plot.amplitude * std::sin (-twoPi * (scrollPhase + t));
        if (i == 0)
            referencePath.startNewSubPath (x, y);
        else
            referencePath.lineTo (x, y);
    }
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1f));
    g.strokePath (referencePath, juce::PathStrokeType (1.0f));

    const auto n = (int) waveform.size();
    if (n < 2)
        return;

    previewPath.clear();
    for (int i = 0; i < plotPoints; ++i)
    {
        const auto t = (float) i / (float) (plotPoints - 1);
        const auto x = plot.left + t * plot.width;
        auto pos = std::fmod ((scrollPhase + t) * (float) n, (float) n);
        if (pos < 0.0f)
            pos += (float) n;
        const auto k = juce::jlimit (0, n - 1, (int) pos);
        const auto frac = pos - (float) k;
        const auto v = juce::jlimit (-1.0f, 1.0f, (1.0f - frac) * waveform[(size_t) k] + frac * waveform[(size_t) ((k + 1) % n)]);
        const auto y = plot.centreY - v * plot.amplitude;
        if (i == 0)
            previewPath.startNewSubPath (x, y);
        else
            previewPath.lineTo (x, y);
    }

    g.setColour (accent.withAlpha ((juce::uint8) 0x4c));
    g.strokePath (previewPath, juce::PathStrokeType (2.6f));
    g.setColour (accent.brighter (0.3f));
    g.strokePath (previewPath, juce::PathStrokeType (1.3f));
}
} // namespace scorvane::ui
