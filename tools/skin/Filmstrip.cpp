/*
 * Holds a control's frames as four strip images and gives painters a context already mapped from
 * design units to one frame. The constructor sizes each frame from the design rectangle times the
 * pixel density, rounded and at least one pixel. paintFrames and fillAllFrames then walk every
 * column of every quarter in order. Example: a 60 x 40 rectangle at density 2 gives 120 x 80
 * frames and a scale of 2 in unitsToFramePixels.
 */
#include "Filmstrip.h"

namespace scorvane::skin
{
Filmstrip::Filmstrip (juce::Rectangle<float> designRect, float pixelsPerUnit)
    : size (designRect.getWidth(), designRect.getHeight()),
      frameWidth (juce::jmax (1, juce::roundToInt (designRect.getWidth() * pixelsPerUnit))),
      frameHeight (juce::jmax (1, juce::roundToInt (designRect.getHeight() * pixelsPerUnit)))
{
    for (auto& quarter : quarters)
        quarter = juce::Image (juce::Image::ARGB, frameWidth * framesPerQuarter, frameHeight, true,
                               juce::SoftwareImageType());
}

juce::Image Filmstrip::createFrameImage() const
{
    return juce::Image (juce::Image::ARGB, frameWidth, frameHeight, true, juce::SoftwareImageType());
}

juce::AffineTransform Filmstrip::unitsToFramePixels() const
{
    return juce::AffineTransform::scale ((float) frameWidth / size.x, (float) frameHeight / size.y);
}

void Filmstrip::paintFrames (const juce::Image& underlay, const std::function<void (juce::Graphics&, int frame)>& paint)
{
    for (int q = 0; q < 4; ++q)
    {
        juce::Graphics g (quarters[(size_t) q]);

        for (int column = 0; column < framesPerQuarter; ++column)
        {
            // Restored after each column so one frame's clip and transform never carry into the
            // next.
            const juce::Graphics::ScopedSaveState state (g);

            // The underlay is drawn before the clip is narrowed; it is one frame wide and placed
            // at the column, so it fills exactly its own frame.
            if (underlay.isValid())
                g.drawImageAt (underlay, column * frameWidth, 0);

            g.reduceClipRegion (column * frameWidth, 0, frameWidth, frameHeight);
            // Scale first, then shift by the column, so design point (0, 0) lands on the frame's
            // left edge.
            g.addTransform (unitsToFramePixels().translated ((float) (column * frameWidth), 0.0f));
            // Frame numbers run across quarters: quarter q, column c is frame q * framesPerQuarter
            // + c.
            paint (g, q * framesPerQuarter + column);
        }
    }
}

void Filmstrip::fillAllFrames (const juce::Image& frameImage)
{
    for (auto& quarter : quarters)
    {
        juce::Graphics g (quarter);

        for (int column = 0; column < framesPerQuarter; ++column)
            g.drawImageAt (frameImage, column * frameWidth, 0);
    }
}
} // namespace scorvane::skin
