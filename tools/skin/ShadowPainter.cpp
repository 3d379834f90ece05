/*
 * Paints the shadows of the skin by working out a coverage for every pixel with paintCoverage,
 * instead of drawing shapes. A knob's shadow is computed once and then either copied into every
 * frame of its filmstrip or returned as one image. A slider's shadow is computed again for each of
 * the 128 frames, because the thumb moves. The window overlay is a vignette. Shapes are given in
 * design units on the canvas, and each is moved into its shadow rectangle's own origin by
 * subtracting that rectangle's position.
 */
#include "ShadowPainter.h"

#include "KnobPainter.h"
#include "SliderPainter.h"
#include "SoftShapes.h"

#include "editor/EditorLayout.h"

namespace scorvane::skin
{
namespace
{
    // Draws the shadow of the knob in knobRect into an image covering shadowRect.
    void paintCapShadow (juce::Image& image, const juce::AffineTransform& unitsToPixels, juce::Rectangle<float> shadowRect,
                         juce::Rectangle<float> knobRect)
    {
        // The cap's centre and radius come from the knob rectangle's geometry, in the knob's local
        // units.
        const KnobGeometry knob (knobRect);
        const auto r = knob.capRadius;
        // The light comes from above: the shadow drops a little below the cap and spreads.
        const auto centre = knobRect.getPosition() - shadowRect.getPosition() + knob.centre + juce::Point<float> (0.0f, 0.16f * r);
        // The shadow rectangle in its own coordinates, which edgeFade uses so the shadow is zero
        // before the image's border.
        const auto area = shadowRect.withZeroOrigin();

        paintCoverage (image, unitsToPixels, juce::Colours::black, [&] (juce::Point<float> p)
        {
            // With r = 10 the edge ramps from 5.0 to 15.4 units from the centre (radius 10.2,
            // half-width 5.2), under a peak alpha of 0.55.
            return 0.55f * softDisc (p, centre, r * 1.02f, 0.32f * r + 2.0f) * edgeFade (p, area, 5.0f);
        });
    }
} // namespace

void paintKnobShadow (Filmstrip& strip, juce::Rectangle<float> shadowRect, juce::Rectangle<float> knobRect)
{
    auto frame = strip.createFrameImage();
    // The transform maps the strip's local design units to the pixels of one frame.
    paintCapShadow (frame, strip.unitsToFramePixels(), shadowRect, knobRect);
    strip.fillAllFrames (frame);
}

juce::Image paintKnobShadowImage (juce::Rectangle<float> area, juce::Rectangle<float> knobRect, float pixelsPerUnit)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (area.getWidth() * pixelsPerUnit),
                       juce::roundToInt (area.getHeight() * pixelsPerUnit), true, juce::SoftwareImageType());
    // The scale comes from the rounded pixel size, so rounding stretches the shadow slightly
    // instead of cutting it off. For example, width 30 at 0.25 gives 8 pixels and a scale of 8/30.
    paintCapShadow (image, juce::AffineTransform::scale ((float) image.getWidth() / area.getWidth(), (float) image.getHeight() / area.getHeight()),
                    area, knobRect);
    return image;
}

void paintSliderShadow (Filmstrip& strip, juce::Rectangle<float> shadowRect, juce::Rectangle<float> sliderRect)
{
    // Moves a thumb from the slider's local coordinates into the shadow rectangle's.
    const auto offset = sliderRect.getPosition() - shadowRect.getPosition();
    const auto localSlider = sliderRect.withZeroOrigin();
    const auto area = strip.localBounds();
    const auto unitsToPixels = strip.unitsToFramePixels();

    // Four quarters of framesPerQuarter columns make up the 128 frames; frame q * 32 + column.
    for (int q = 0; q < 4; ++q)
    {
        // One frame at a time into a frame-sized image, then copied into its column.
        auto quarter = strip.getQuarters()[(size_t) q]; // shares the strip's pixels
        juce::Graphics g (quarter);

        for (int column = 0; column < framesPerQuarter; ++column)
        {
            // The same light from above as the knobs: the shadow sits 2.2 units below the thumb.
            const auto thumb = thumbBounds (localSlider, frameValue (q * framesPerQuarter + column)) + offset
                               + juce::Point<float> (0.0f, 2.2f);
            auto frame = strip.createFrameImage();
            paintCoverage (frame, unitsToPixels, juce::Colours::black, [&] (juce::Point<float> p)
            {
                // The box grows 0.8 units at the sides and 0.6 at top and bottom, and fades out
                // within 4 units of the strip's edges.
                return 0.5f * softBox (p, thumb.expanded (0.8f, 0.6f), 3.0f, 2.6f) * edgeFade (p, area, 4.0f);
            });
            g.drawImageAt (frame, column * strip.getFrameWidth(), 0);
        }
    }
}

juce::Image paintShadowOverlay()
{
    // Smooth enough to be stretched from a quarter of the canvas size.
    constexpr int width = 480, height = 270;
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    // Scales design units to the 480 × 270 pixels of the overlay.
    const auto toUnits = juce::AffineTransform::scale (width / layout::designWidth, height / layout::designHeight);
    const juce::Point<float> centre (0.5f * layout::designWidth, 0.46f * layout::designHeight);

    paintCoverage (image, toUnits, juce::Colour (0xff0c0d10), [&] (juce::Point<float> p)
    {
        // dx and dy are normalised to an ellipse: d = 1 at half the width sideways and at 0.56 of
        // the height vertically.
        const auto dx = (p.x - centre.x) / (0.5f * layout::designWidth);
        const auto dy = (p.y - centre.y) / (0.56f * layout::designHeight);
        const auto d = std::sqrt (dx * dx + dy * dy);
        // There is no darkening inside d = 0.6, and 0.2 beyond 1.45. A bottom corner (dx 1, dy
        // 0.96, d about 1.39) gets almost the full 0.2.
        return 0.2f * smoothStep (0.6f, 1.45f, d);
    });
    return image;
}
} // namespace scorvane::skin
