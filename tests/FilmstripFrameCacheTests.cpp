#include "editor/FilmstripFrameCache.h"
#include "editor/FilmstripRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace
{
// Four quarters of 32 frames, 10 pixels each; every frame a different colour with a soft edge.
std::array<juce::Image, 4> makeStrip()
{
    std::array<juce::Image, 4> strip;
    for (int q = 0; q < 4; ++q)
    {
        strip[(size_t) q] = juce::Image (juce::Image::ARGB, 320, 12, true);
        juce::Graphics g (strip[(size_t) q]);
        for (int column = 0; column < 32; ++column)
        {
            g.setColour (juce::Colour::fromHSV ((float) (q * 32 + column) / 128.0f, 0.8f, 0.9f, 0.7f));
            g.fillEllipse ((float) column * 10.0f + 1.0f, 1.0f, 8.0f, 10.0f);
        }
    }
    return strip;
}

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            largest = std::max ({ largest, std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                                  std::abs (ca.getBlue() - cb.getBlue()) });
        }
    return largest;
}

TEST (FilmstripFrameCache, DrawsWhatTheStripDrawsAndFollowsTheFrame)
{
    const juce::ScopedJuceInitialiser_GUI framework; // the renderer's caches are released with it
    const auto strip = makeStrip();
    const juce::Rectangle<float> dest { 10.4f, 7.6f, 23.3f, 17.8f };
    // At a display scale of 2 the frame is kept at twice the pixels, as sharp as drawing the strip
    // straight into the scaled context.
    for (const auto scale : { 1, 2 })
    {
        scorvane::ui::FilmstripFrameCache cache;
        cache.place (strip.data(), dest, (float) scale);

        for (const auto frame : { 0, 37, 37, 127, 200, -4 })
        {
            juce::Image direct (juce::Image::RGB, 48 * scale, 32 * scale, true), cached (juce::Image::RGB, 48 * scale, 32 * scale, true);
            {
                juce::Graphics g (direct);
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                g.fillAll (juce::Colours::grey);
                scorvane::FilmstripRenderer::drawQFilmstrip (g, strip.data(), frame, dest);
            }
            {
                juce::Graphics g (cached);
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                g.fillAll (juce::Colours::grey);
                cache.draw (g, frame);
            }
            // Drawn into its own layer first, the art may differ from direct drawing by rounding only.
            EXPECT_LE (largestDifference (direct, cached), 2) << "frame " << frame << " at scale " << scale;
        }
    }

    scorvane::ui::FilmstripFrameCache nothing;
    nothing.place (nullptr, dest);
    juce::Image untouched (juce::Image::RGB, 48, 32, true);
    juce::Graphics g (untouched);
    nothing.draw (g, 3);
    EXPECT_EQ (untouched.getPixelAt (20, 15), juce::Colours::black);
}
} // namespace
