#include "editor/FilmstripFrameCache.h"

#include "editor/FilmstripRenderer.h"

namespace scorvane::ui
{
void FilmstripFrameCache::place (const juce::Image* stripToDraw, const juce::Rectangle<float>& destination)
{
    strip = stripToDraw;
    dest = destination;
    // The strip drawing clips to the destination with each figure rounded; so does the cache.
    pixels = { juce::roundToInt (dest.getX()), juce::roundToInt (dest.getY()), juce::roundToInt (dest.getWidth()),
               juce::roundToInt (dest.getHeight()) };
    renderedFrame = -1;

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
        rendered.clear (rendered.getBounds());
        juce::Graphics frameGraphics (rendered);
        frameGraphics.addTransform (juce::AffineTransform::translation ((float) -pixels.getX(), (float) -pixels.getY()));
        FilmstripRenderer::drawQFilmstrip (frameGraphics, strip, frame, dest);
        renderedFrame = frame;
    }

    g.drawImageAt (rendered, pixels.getX(), pixels.getY());
}
} // namespace scorvane::ui
