#pragma once

#include "SkinStyle.h"

#include <functional>

namespace scorvane::skin
{
// The 128 frames of one control as four images of 32 frames side by side. Painters draw each
// frame in design units with (0, 0) at the top left of the control's rectangle; the frame's pixel
// size is the rectangle's size times the chosen pixel density.
class Filmstrip
{
public:
    Filmstrip (juce::Rectangle<float> designRect, float pixelsPerUnit);

    juce::Rectangle<float> localBounds() const { return { size.x, size.y }; }
    int getFrameWidth() const { return frameWidth; }
    int getFrameHeight() const { return frameHeight; }

    // One image of a single frame's pixel size, for parts that do not change from frame to frame.
    juce::Image createFrameImage() const;
    // Maps design units of the control onto an image of a single frame's pixel size.
    juce::AffineTransform unitsToFramePixels() const;

    // Calls paint once per frame with a context already placed and clipped to that frame, after
    // copying the underlay (a frame-sized image, may be null) into the frame.
    void paintFrames (const juce::Image& underlay, const std::function<void (juce::Graphics&, int frame)>& paint);
    // Copies one frame-sized image into all 128 frames.
    void fillAllFrames (const juce::Image& frameImage);

    const std::array<juce::Image, 4>& getQuarters() const { return quarters; }

private:
    juce::Point<float> size;
    int frameWidth, frameHeight;
    std::array<juce::Image, 4> quarters;
};
} // namespace scorvane::skin
