/*
 * Paints the clip light and the output level glow as images. The clip light draws the same LED
 * dome twice side by side, unlit then lit, each in its own clipped frame at twice the design
 * density. The level glow is painted per pixel at half density over the level glow rectangle,
 * summing light through the centre grille's slots, a wide bloom around the grille and a ring
 * around the tone knob. It reads the grille slots and the tone knob's geometry from the same
 * layout the panel painter uses, so the light lines up with the engraved vents.
 */
#include "LightPainter.h"

#include "CentreLayout.h"
#include "KnobPainter.h"
#include "SoftShapes.h"

namespace scorvane::skin
{
namespace
{
    // Two pixels per design unit: a 20 x 20 LED area would give 40 x 40 frames and an 80 x 40
    // image.
    constexpr float clipLightDensity = 2.0f;

    void paintLedDome (juce::Graphics& g, juce::Point<float> c, float radius, bool lit)
    {
        if (lit)
        {
            // The halo fades out at 1.75 radii, the edge of the 3.5-radius ellipse it fills; with
            // the dome at 0.3 of the shorter side, the halo reaches 0.525 of it, just past the
            // frame's edge.
            juce::ColourGradient halo (juce::Colour (0xffff3b2e).withAlpha (0.55f), c, juce::Colour (0xffff3b2e).withAlpha (0.0f),
                                       c.translated (radius * 1.75f, 0.0f), true);
            g.setGradientFill (halo);
            g.fillEllipse (juce::Rectangle<float> (3.5f * radius, 3.5f * radius).withCentre (c));
        }

        const auto dome = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (c);
        juce::ColourGradient body (lit ? juce::Colour (0xffffd6c8) : juce::Colour (0xff7a1a16), c.translated (0.0f, -0.15f * radius),
                                   lit ? juce::Colour (0xffd81e14) : juce::Colour (0xff2c0706), c.translated (0.0f, radius), true);
        // The middle stop gives the dome a mid tone between its bright top and dark lower edge.
        body.addColour (0.45, lit ? juce::Colour (0xffff4a36) : juce::Colour (0xff561210));
        g.setGradientFill (body);
        g.fillEllipse (dome);

        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawEllipse (dome, 0.8f);

        // The dome's reflection of the light above.
        juce::ColourGradient gloss (juce::Colours::white.withAlpha (lit ? 0.75f : 0.45f), c.translated (0.0f, -0.55f * radius),
                                    juce::Colours::white.withAlpha (0.0f), c.translated (0.0f, -0.05f * radius), false);
        g.setGradientFill (gloss);
        g.fillEllipse (juce::Rectangle<float> (1.15f * radius, 0.62f * radius).withCentre (c.translated (0.0f, -0.48f * radius)));
    }
} // namespace

juce::Image paintClipLight()
{
    const auto size = layout::clipLed.withZeroOrigin();
    const auto frameWidth = juce::roundToInt (size.getWidth() * clipLightDensity);
    const auto frameHeight = juce::roundToInt (size.getHeight() * clipLightDensity);
    juce::Image image (juce::Image::ARGB, 2 * frameWidth, frameHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    for (int lit = 0; lit < 2; ++lit)
    {
        const juce::Graphics::ScopedSaveState state (g);
        // The clip keeps the lit halo, which reaches slightly past its frame, from spilling into
        // the unlit frame.
        g.reduceClipRegion (lit * frameWidth, 0, frameWidth, frameHeight);
        // Scale first, then shift by the frame, so design point (0, 0) lands on the frame's left
        // edge.
        g.addTransform (juce::AffineTransform::scale ((float) frameWidth / size.getWidth(), (float) frameHeight / size.getHeight())
                            .translated ((float) (lit * frameWidth), 0.0f));
        // The dome's radius is 0.3 of the LED area's shorter side; paintClipLightSeat on the panel
        // uses the same radius plus 3.
        paintLedDome (g, size.getCentre(), 0.3f * juce::jmin (size.getWidth(), size.getHeight()), lit == 1);
    }

    return image;
}

juce::Image paintLevelGlow()
{
    const auto area = layout::levelGlow;
    // Half density: a 400-unit-wide glow area gives a 200-pixel-wide image.
    constexpr float density = 0.5f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (area.getWidth() * density), juce::roundToInt (area.getHeight() * density), true,
                       juce::SoftwareImageType());
    // Translate first so the area's top left becomes pixel (0, 0), then scale to the image.
    const auto unitsToPixels = juce::AffineTransform::translation (-area.getX(), -area.getY())
                                   .scaled ((float) image.getWidth() / area.getWidth(), (float) image.getHeight() / area.getHeight());

    const auto grille = centre::grille();
    const auto tone = layout::centerKnob[1];
    const KnobGeometry toneKnob (tone);
    // KnobGeometry's centre is relative to the knob rectangle, so the rectangle's position is
    // added to get design coordinates.
    const auto toneCentre = tone.getPosition() + toneKnob.centre;

    paintCoverage (image, unitsToPixels, juce::Colour (0xff3cff8a), [&] (juce::Point<float> p)
    {
        // Light from a source behind the middle of the vents: brightest along the middle of each
        // slot and towards the middle of the grille.
        float slots = 0.0f;
        for (int row = 0; row < centre::grilleRows; ++row)
        {
            const auto slot = centre::grilleSlot (row);
            // v is -1 at a slot's top edge, 0 in its middle and +1 at its bottom, so the factor
            // below is 1 in the middle and 0.45 at the edges.
            const auto v = (p.y - slot.getCentreY()) / (0.5f * slot.getHeight());
            // Taking the maximum rather than the sum keeps overlapping soft edges of neighbouring
            // slots from adding up.
            slots = juce::jmax (slots, softBox (p, slot, 3.0f, 1.2f) * (1.0f - 0.55f * v * v));
        }

        // Zero on the grille's centre line, 1 at its side edges.
        const auto across = std::abs (p.x - grille.getCentreX()) / (0.5f * grille.getWidth());
        slots *= 1.0f - 0.7f * smoothStep (0.05f, 1.05f, across);

        const auto bloom = softBox (p, grille.expanded (6.0f), 16.0f, 22.0f);
        // Distance from a circle 9 units outside the tone knob's groove radius; the halo is 1 on
        // that circle and fades within 9 units of it, then is squared to soften it further.
        const auto ring = std::abs (p.getDistanceFrom (toneCentre) - (toneKnob.arcRadius + 9.0f));
        const auto halo = 1.0f - smoothStep (0.0f, 9.0f, ring);
        // Weights: slot light dominates, the bloom is faint and the halo sits between them.
        return 0.42f * slots + 0.06f * bloom + 0.22f * halo * halo;
    });
    return image;
}
} // namespace scorvane::skin
