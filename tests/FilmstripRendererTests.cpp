/*
 * Tests drawQFilmstrip and drawLed by painting into transparent canvases and sampling pixels just
 * inside and just outside the destination. Each strip is four quarter images of 32 frames, and
 * each frame is filled with a colour that encodes its index, so a sampled pixel shows which frame
 * was drawn. The cases cover clamping of out-of-range indices, frame widths that are not whole
 * pixels, clipping to the rounded destination, missing quarters or a null strip, and an LED image
 * stretched at a clamped opacity while the caller's opacity is restored.
 */
#include "editor/FilmstripRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using scorvane::FilmstripRenderer;

namespace
{
// Each frame is a solid block whose colour names its quarter and column.
juce::Colour frameColour (int frame)
{
    // Red steps by 50 per quarter and green by 8 per column, so all 128 frames differ; for
    // example, frame 37 is quarter 1, column 5, which gives (90, 40, 90).
    return juce::Colour ((juce::uint8) (40 + 50 * (frame / 32)), (juce::uint8) (8 * (frame % 32)), (juce::uint8) 90);
}

// Frame 32 * q + column sits in quarter q at x = column * frameWidth, which is the layout the
// renderer is expected to index.
std::array<juce::Image, 4> labelledStrip (int frameWidth, int height)
{
    std::array<juce::Image, 4> strip;

    for (int q = 0; q < 4; ++q)
    {
        // Each quarter is 32 frames wide, so the renderer's frame width comes from the image width
        // divided by 32.
        strip[(size_t) q] = juce::Image (juce::Image::ARGB, 32 * frameWidth, height, true);
        juce::Graphics g (strip[(size_t) q]);

        for (int column = 0; column < 32; ++column)
        {
            g.setColour (frameColour (32 * q + column));
            g.fillRect (column * frameWidth, 0, frameWidth, height);
        }
    }

    return strip;
}

// A transparent canvas, so any pixel the renderer does not touch stays at alpha 0.
juce::Image blankCanvas (int width = 60, int height = 40)
{
    return juce::Image (juce::Image::ARGB, width, height, true);
}

// Resampling may round each channel by one step, and alpha by a little more.
void expectColourNear (juce::Colour actual, juce::Colour expected, const std::string& what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 1) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 1) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 1) << what;
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), 3) << what;
}
} // namespace

// Each 10x10 frame is stretched over dest, which covers x 20..40 and y 10..30.
TEST (FilmstripRenderer, DrawsTheClampedFrameFromItsQuarterAndColumnOnlyInsideDest)
{
    const auto strip = labelledStrip (10, 10);
    const juce::Rectangle<float> dest { 20.0f, 10.0f, 20.0f, 20.0f };

    struct Case { int requested, shown; };
    // Indices below 0 show frame 0 and indices above 127 show frame 127; the cases include
    // INT_MIN.
    const Case cases[] = { { -3, 0 }, { 0, 0 }, { 1, 1 }, { 31, 31 }, { 32, 32 }, { 37, 37 }, { 64, 64 },
                           { 127, 127 }, { 128, 127 }, { 500, 127 }, { std::numeric_limits<int>::min(), 0 } };

    for (const auto& c : cases)
    {
        // A fresh canvas for each case, so no earlier frame can satisfy the checks.
        auto canvas = blankCanvas();
        {
            juce::Graphics g (canvas);
            FilmstripRenderer::drawQFilmstrip (g, strip.data(), c.requested, dest);
        }

        const auto what = "frame " + std::to_string (c.requested);
        // Both edges of the dest show the frame itself, and nothing leaks past them.
        expectColourNear (canvas.getPixelAt (21, 20), frameColour (c.shown), what);
        expectColourNear (canvas.getPixelAt (38, 20), frameColour (c.shown), what);
        expectColourNear (canvas.getPixelAt (30, 11), frameColour (c.shown), what);
        // Pixels 19 and 9 lie just before dest, and 40 and 30 are the first pixels past it.
        EXPECT_TRUE (canvas.getPixelAt (19, 20).isTransparent()) << what;
        EXPECT_TRUE (canvas.getPixelAt (40, 20).isTransparent()) << what;
        EXPECT_TRUE (canvas.getPixelAt (30, 9).isTransparent()) << what;
        EXPECT_TRUE (canvas.getPixelAt (30, 30).isTransparent()) << what;
    }
}

TEST (FilmstripRenderer, FractionalFrameWidthsAreNotRounded)
{
    // 100 pixels hold 32 frames of 3.125 pixels; each source column's red value is twice its index.
    juce::Image quarter (juce::Image::ARGB, 100, 4, true);
    for (int x = 0; x < quarter.getWidth(); ++x)
        for (int y = 0; y < quarter.getHeight(); ++y)
            quarter.setPixelAt (x, y, juce::Colour ((juce::uint8) (2 * x), (juce::uint8) 0, (juce::uint8) 0));

    // All four quarters are the same gradient, so frames 37 and 62 in quarter 1 read the same ramp
    // as frame 5.
    const std::array<juce::Image, 4> strip { quarter, quarter, quarter, quarter };
    constexpr float destWidth = 100.0f;
    constexpr float frameWidth = 3.125f;

    for (const int frame : { 5, 37, 62 })
    {
        auto canvas = blankCanvas (100, 4);
        {
            juce::Graphics g (canvas);
            FilmstripRenderer::drawQFilmstrip (g, strip.data(), frame, { 0.0f, 0.0f, destWidth, 4.0f });
        }

        for (const int destX : { 25, 50, 75 })
        {
            // Bilinear sampling: the red value follows the source position, measured from pixel centres.
            const auto sourceX = (float) (frame % 32) * frameWidth + ((float) destX + 0.5f) * frameWidth / destWidth;
            // Red is 2x at pixel x, sampled at its centre x + 0.5; for frame 37 at destX 50,
            // sourceX = 15.625 + 1.578 = 17.203, so red ≈ 33.4.
            EXPECT_NEAR (canvas.getPixelAt (destX, 2).getRed(), 2.0f * (sourceX - 0.5f), 2.0f)
                << "frame " << frame << " at x " << destX;
        }
    }
}

// Frame 0 covers x 10.5..30.5, while the clip covers only pixels 10 through 29.
TEST (FilmstripRenderer, PlacesTheFrameAtTheExactDestButClipsToTheRoundedRectangle)
{
    const auto strip = labelledStrip (10, 10);
    auto canvas = blankCanvas();
    {
        juce::Graphics g (canvas);
        FilmstripRenderer::drawQFilmstrip (g, strip.data(), 0, { 10.5f, 0.0f, 20.0f, 10.0f });
    }

    // The frame starts halfway into pixel 10 and the clip starts at pixel 10: half coverage.
    const auto edge = canvas.getPixelAt (10, 5);
    // Roughly half of 255, allowing for antialiasing.
    EXPECT_GT (edge.getAlpha(), 64);
    EXPECT_LT (edge.getAlpha(), 192);
    EXPECT_TRUE (canvas.getPixelAt (9, 5).isTransparent());
    // Pixel 29 is fully inside both the frame and the clip.
    expectColourNear (canvas.getPixelAt (29, 5), frameColour (0), "last pixel inside the clip");
    // Pixel 30 holds the last half pixel of frame 0 and the start of frame 1: clipped away.
    EXPECT_TRUE (canvas.getPixelAt (30, 5).isTransparent());
}

TEST (FilmstripRenderer, MissingQuarterHidesOnlyItsFrames)
{
    auto strip = labelledStrip (10, 10);
    // A null image stands for a quarter that failed to load; it holds frames 64..95.
    strip[2] = juce::Image();

    for (const int frame : { 0, 63, 64, 80, 95, 96, 127 })
    {
        auto canvas = blankCanvas();
        {
            juce::Graphics g (canvas);
            FilmstripRenderer::drawQFilmstrip (g, strip.data(), frame, { 0.0f, 0.0f, 20.0f, 20.0f });
        }

        // The frames on either side of the gap (63 and 96) must still draw.
        if (frame >= 64 && frame < 96)
            EXPECT_TRUE (canvas.getPixelAt (10, 10).isTransparent()) << frame;
        else
            expectColourNear (canvas.getPixelAt (10, 10), frameColour (frame), "frame " + std::to_string (frame));
    }

    auto canvas = blankCanvas();
    juce::Graphics g (canvas);
    // A null strip pointer draws nothing and must not touch the canvas.
    FilmstripRenderer::drawQFilmstrip (g, nullptr, 0, { 0.0f, 0.0f, 20.0f, 20.0f });
    EXPECT_TRUE (canvas.getPixelAt (10, 10).isTransparent());
}

TEST (FilmstripRenderer, LedStretchesTheWholeImageAtClampedOpacity)
{
    // Left half red, right half green: stretching shows both halves across the whole dest.
    juce::Image led (juce::Image::ARGB, 4, 2, true);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            led.setPixelAt (x, y, x < 2 ? juce::Colours::red : juce::Colours::lime);

    // 1.4 is clamped to 1; -0.2 and NaN give 0; 0.5 gives alpha 128.
    struct Case { float opacity; int alpha; };
    const Case cases[] = { { 1.4f, 255 }, { 1.0f, 255 }, { 0.5f, 128 }, { -0.2f, 0 },
                           { std::numeric_limits<float>::quiet_NaN(), 0 } };

    for (const auto& c : cases)
    {
        auto canvas = blankCanvas();
        {
            juce::Graphics g (canvas);
            // drawImageAt afterwards draws the LED's red corner at (0, 0), so its alpha of 128
            // shows that the caller's opacity was restored.
            g.setOpacity (0.5f); // replaced for the light, restored afterwards
            FilmstripRenderer::drawLed (g, led, { 10.0f, 10.0f, 40.0f, 20.0f }, c.opacity);
            g.drawImageAt (led, 0, 0);
        }

        const auto what = "opacity " + std::to_string (c.opacity);
        // Dest spans x 10..50, so x 12 falls in the stretched red half and x 48 in the green half.
        EXPECT_NEAR (canvas.getPixelAt (12, 20).getAlpha(), c.alpha, 2) << what;
        EXPECT_NEAR (canvas.getPixelAt (48, 20).getAlpha(), c.alpha, 2) << what;
        // Exact colours are compared only at full opacity, where no blending rounds the channels.
        if (c.alpha == 255)
        {
            EXPECT_EQ (canvas.getPixelAt (12, 20), juce::Colours::red) << what;
            EXPECT_EQ (canvas.getPixelAt (48, 20), juce::Colours::lime) << what;
        }
        // x 9 and x 50 lie just outside dest.
        EXPECT_TRUE (canvas.getPixelAt (9, 20).isTransparent()) << what;
        EXPECT_TRUE (canvas.getPixelAt (50, 20).isTransparent()) << what;
        EXPECT_NEAR (canvas.getPixelAt (0, 0).getAlpha(), 128, 2) << "the caller's opacity is restored";
    }

    auto canvas = blankCanvas();
    juce::Graphics g (canvas);
    // A null LED image draws nothing.
    FilmstripRenderer::drawLed (g, juce::Image(), { 0.0f, 0.0f, 60.0f, 40.0f }, 1.0f);
    EXPECT_TRUE (canvas.getPixelAt (30, 20).isTransparent());
}
