/*
 * Paints the skin's art composed as the editor would show it: base, full shadow, control shadows,
 * level glow, control filmstrips, centre knobs and clip light, with black boxes where the editor's
 * panels cover the art. paintContactSheet draws this scene three times on one sheet: at design
 * size on top, then two smaller scenes side by side below it, with other glow levels and clip
 * states, so the art can be judged at several scales.
 */
#include "ContactSheet.h"

#include "editor/EditorLayout.h"

namespace scorvane::skin
{
namespace
{
    using Rect = juce::Rectangle<float>;

    // The editor's way of drawing one frame: the whole strip, moved and scaled so the frame
    // covers dest, clipped to dest.
    void drawFrame (juce::Graphics& g, const Filmstrip& strip, int frame, Rect dest)
    {
        // Out-of-range frames clamp to the first or last. The frame's quarter comes from division
        // and its column from the remainder, each frame being one thirty-second of the quarter
        // image's width.
        frame = juce::jlimit (0, framesPerControl - 1, frame);
        const auto& image = strip.getQuarters()[(size_t) (frame / framesPerQuarter)];
        const auto frameWidth = (float) image.getWidth() * 0.03125f;
        const auto column = (float) (frame % framesPerQuarter);

        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (dest.toNearestInt());
        // Moves the wanted column to x 0, scales one frame to dest's size, then moves it onto
        // dest. The scale also draws the neighbouring frames, and the clip above hides them.
        g.drawImageTransformed (image, juce::AffineTransform::translation (-frameWidth * column, 0.0f)
                                           .scaled (dest.getWidth() / frameWidth, dest.getHeight() / (float) image.getHeight())
                                           .translated (dest.getX(), dest.getY()));
    }

    void drawWhole (juce::Graphics& g, const juce::Image& image, Rect dest, float opacity)
    {
        // A missing image draws nothing.
        if (! image.isValid())
            return;

        const juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (opacity);
        g.drawImageTransformed (image, juce::AffineTransform::scale (dest.getWidth() / (float) image.getWidth(),
                                                                     dest.getHeight() / (float) image.getHeight())
                                           .translated (dest.getX(), dest.getY()));
    }

    // Spreads controls over varied positions: index 0 gives frame 9, and each further index steps
    // 23 frames, wrapping at framesPerControl.
    int knobFrame (int index) { return (index * 23 + 9) % framesPerControl; }

    void paintScene (juce::Graphics& g, const Skin& skin, int width, int height, float level, bool clipLit)
    {
        // Layout rectangles are in design units; scaled maps them to this scene's size with
        // separate x and y factors.
        const auto sx = (float) width / layout::designWidth, sy = (float) height / layout::designHeight;
        const auto scaled = [sx, sy] (Rect r) { return Rect (r.getX() * sx, r.getY() * sy, r.getWidth() * sx, r.getHeight() * sy); };

        g.drawImageAt (skin.base.rescaled (width, height, juce::Graphics::highResamplingQuality), 0, 0);
        // Two values make a rectangle at the origin, so the shadow covers the whole scene.
        drawWhole (g, skin.shadow, { (float) width, (float) height }, 1.0f);

        // Each slider strip is drawn twice into the same rectangle, at a low and a high frame;
        // module 2, for example, uses frames 32 and 90.
        const auto lowFrame = [] (int m) { return 14 + 9 * m; };
        const auto highFrame = [] (int m) { return 70 + 10 * m; };

        for (int m = 0; m < layout::moduleCount; ++m)
        {
            for (int role = 0; role < 3; ++role)
            {
                const auto& name = layout::moduleKnobFileName (m, role);
                drawFrame (g, *skin.shadows.at (name), knobFrame (3 * m + role), scaled (layout::moduleKnobShadow[(size_t) m][(size_t) role]));
            }

            const auto& strip = *skin.shadows.at (layout::sliderFileName (m));
            drawFrame (g, strip, lowFrame (m), scaled (layout::sliderShadow[(size_t) m]));
            drawFrame (g, strip, highFrame (m), scaled (layout::sliderShadow[(size_t) m]));
        }

        // All shadows are drawn before the glow and any control, so none falls across a control.
        // level is the glow's opacity: 0.8, 0.3 and 1 in the three scenes.
        drawWhole (g, skin.levelGlow, scaled (layout::levelGlow), level);

        for (int m = 0; m < layout::moduleCount; ++m)
        {
            const auto& strip = *skin.filmstrips.at (layout::sliderFileName (m));
            drawFrame (g, strip, lowFrame (m), scaled (layout::slider[(size_t) m]));
            drawFrame (g, strip, highFrame (m), scaled (layout::slider[(size_t) m]));

            for (int role = 0; role < 3; ++role)
                drawFrame (g, *skin.filmstrips.at (layout::moduleKnobFileName (m, role)), knobFrame (3 * m + role),
                           scaled (layout::moduleKnob[(size_t) m][(size_t) role]));
        }

        // Centre knobs take the indices from 18 onward.
        for (size_t i = 0; i < layout::centerKnob.size(); ++i)
            drawFrame (g, *skin.filmstrips.at (layout::centerKnobFileName[i]), knobFrame (18 + (int) i), scaled (layout::centerKnob[i]));

        // The clip light holds two halves side by side, and clipLit picks the right half over the
        // left.
        const auto half = skin.clipLight.getWidth() / 2;
        drawWhole (g, skin.clipLight.getClippedImage ({ clipLit ? half : 0, 0, half, skin.clipLight.getHeight() }),
                   scaled (layout::clipLed), 1.0f);

        // Where the editor's own panels go, so the sheet shows what remains of the art around them.
        g.setColour (juce::Colours::black);
        // The corner radius is 14% of the panel's scaled height, capped at 6.
        for (const auto& screen : layout::screen)
            g.fillRoundedRectangle (scaled (screen), juce::jmin (0.14f * screen.getHeight() * sy, 6.0f));
    }
} // namespace

juce::Image paintContactSheet (const Skin& skin)
{
    constexpr int gap = 24;
    const auto full = (int) layout::designWidth, fullHeight = (int) layout::designHeight;
    // Tall enough for the design-size scene, the gap and the 630-high row of smaller scenes; RGB,
    // cleared, then filled with dark grey.
    juce::Image sheet (juce::Image::RGB, full, fullHeight + gap + 630, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff202124));

    paintScene (g, skin, full, fullHeight, 0.8f, true);

    g.setOrigin (0, fullHeight + gap);
    paintScene (g, skin, 1120, 630, 0.3f, false);

    // JUCE's setOrigin moves relative to the current origin, so this scene sits right of the
    // second one, on the same lower row.
    g.setOrigin (1120 + gap, 0);
    paintScene (g, skin, 768, 432, 1.0f, true);
    return sheet;
}
} // namespace scorvane::skin
