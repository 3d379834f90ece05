/*
 * Keeps one filmstrip frame rendered offscreen at physical-pixel size, so repeated paints of the
 * same frame are a copy. place stores the strip, destination and scale, derives the rounded pixel
 * rectangle and allocates the buffer. draw re-renders only when the requested frame differs from
 * the cached one. place must precede draw, and each place discards the cached frame.
 */
#include "editor/FilmstripFrameCache.h"

#include "editor/FilmstripRenderer.h"

namespace scorvane::ui
{
void FilmstripFrameCache::place (const juce::Image* stripToDraw, const juce::Rectangle<float>& destination, float pixelScale, bool quick)
{
    quickly = quick;
    strip = stripToDraw;
    dest = destination;
    // A zero or negative scale counts as 1, keeping the divisions below finite.
    scale = pixelScale > 0.0f ? pixelScale : 1.0f;
    // The strip drawing clips to the destination with each figure rounded; so does the cache, in
    // physical pixels.
    const auto physical = dest * scale;
    pixels = { juce::roundToInt (physical.getX()), juce::roundToInt (physical.getY()), juce::roundToInt (physical.getWidth()),
               juce::roundToInt (physical.getHeight()) };
    // For example, x = 10.3 at scale 2 gives 20.6, which rounds to 21, which maps back to 10.5, so
    // the area starts at 10.
    windowArea = (pixels.toFloat() / scale).getSmallestIntegerContainer();
    // -1 matches no frame, so the first draw always renders.
    renderedFrame = -1;

    // A null strip, or one with all four quarters null, leaves the buffer null, and draw then does
    // nothing.
    const auto anyQuarter = strip != nullptr
                            && (strip[0].isValid() || strip[1].isValid() || strip[2].isValid() || strip[3].isValid());
    rendered = anyQuarter && pixels.getWidth() > 0 && pixels.getHeight() > 0
                   ? juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true)
                   : juce::Image();
}

void FilmstripFrameCache::draw (juce::Graphics& g, int frame)
{
    if (! rendered.isValid())
        return;

    frame = juce::jlimit (0, FilmstripRenderer::frameCount - 1, frame);
    if (frame != renderedFrame)
    {
        // The buffer is cleared first, since drawing composites over what is there and the
        // previous frame would show through.
        rendered.clear (rendered.getBounds());
        juce::Graphics frameGraphics (rendered);
        if (quickly)
            frameGraphics.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // This shifts physical coordinates so the destination's corner lands at the buffer's
        // origin.
        frameGraphics.addTransform (juce::AffineTransform::translation ((float) -pixels.getX(), (float) -pixels.getY()));
        FilmstripRenderer::drawQFilmstrip (frameGraphics, strip, frame, dest * scale);
        renderedFrame = frame;
    }

    // Whole physical pixels at the frame's own size: a plain copy, no resampling.
    if (scale == 1.0f)
        g.drawImageAt (rendered, pixels.getX(), pixels.getY());
    else
        g.drawImageTransformed (rendered, juce::AffineTransform::translation ((float) pixels.getX(), (float) pixels.getY())
                                              .scaled (1.0f / scale));
}
} // namespace scorvane::ui
