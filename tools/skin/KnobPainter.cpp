/*
 * Paints a knob's filmstrip. Groove, cap and the face sheen go once into a frame-sized still
 * image, which paintFrames copies under every frame before the value arc and pointer are drawn at
 * that frame's angle. KnobGeometry derives every radius from the knob rectangle alone, so the
 * panel painter can place scale dots and ticks around the same groove. Lit edges are offset
 * downwards and shading sits above or below, matching light from above.
 */
#include "KnobPainter.h"

#include "SoftShapes.h"

namespace scorvane::skin
{
// Example: an 80 x 80 rectangle gives radius 40, arcWidth 3.4, arcRadius 40 - 1.5 - 1.7 - 1.2 =
// 35.6 and capRadius 35.6 - 1.7 - 3.5 = 30.4. The rectangle is moved to zero origin, so every
// point is relative to the knob's top left.
KnobGeometry::KnobGeometry (juce::Rectangle<float> knobRect)
{
    const auto local = knobRect.withZeroOrigin();
    centre = local.getCentre();
    const auto radius = 0.5f * juce::jmin (local.getWidth(), local.getHeight());
    // The arc is 8.5% of the radius wide, held between 3 and 5 units.
    arcWidth = juce::jlimit (3.0f, 5.0f, radius * 0.085f);
    arcRadius = radius - 1.5f - 0.5f * arcWidth - 1.2f;
    // The gap between the groove's inner edge and the cap is 3.5 units, or 7.5% of the radius once
    // that is larger.
    capRadius = arcRadius - 0.5f * arcWidth - juce::jmax (3.5f, radius * 0.075f);
}

namespace
{
    juce::Path arcPath (juce::Point<float> centre, float radius, float from, float to)
    {
        juce::Path path;
        // JUCE arc angles run clockwise from 12 o'clock; the final true starts the arc as a new
        // subpath.
        path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        return path;
    }

    void fillDisc (juce::Graphics& g, juce::Point<float> centre, float radius)
    {
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
    }

    void paintGroove (juce::Graphics& g, const KnobGeometry& k)
    {
        const auto groove = arcPath (k.centre, k.arcRadius, rotaryStart, rotaryEnd);
        // These strokes are 2 units wider than arcWidth, so the lit value arc drawn later sits
        // inside the groove.
        const juce::PathStrokeType rounded (k.arcWidth + 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        // Light catches the groove's lower lip; the groove itself is dark.
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.strokePath (groove, rounded, juce::AffineTransform::translation (0.0f, 0.7f));
        g.setColour (colour::groove);
        g.strokePath (groove, rounded);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // A narrower dark core shifted 0.35 up deepens the groove's upper side.
        g.strokePath (groove, juce::PathStrokeType (k.arcWidth * 0.55f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      juce::AffineTransform::translation (0.0f, -0.35f));
    }

    void paintCap (juce::Graphics& g, const KnobGeometry& k)
    {
        const auto c = k.centre;
        const auto r = k.capRadius;

        // Contact shade where the cap meets the panel.
        juce::ColourGradient contact (juce::Colours::black.withAlpha (0.5f), c, juce::Colours::transparentBlack,
                                      c.translated (r + 3.0f, 0.0f), true);
        // This stop holds the shade near 0.42 out to the cap's edge, then it fades to nothing over
        // the last 3 units; for r = 30 the stop is at 30 / 33, about 0.91.
        contact.addColour (r / (r + 3.0f), juce::Colours::black.withAlpha (0.42f));
        g.setGradientFill (contact);
        // Shifted 0.8 down so more contact shade shows below the cap than above it.
        fillDisc (g, c.translated (0.0f, 0.8f), r + 3.0f);

        // Skirt: the cap's side, lit from above.
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff64676d), c.y - r, juce::Colour (0xff141517), c.y + r));
        fillDisc (g, c, r);

        // Face: satin, brightest towards the upper left.
        const auto faceRadius = r * 0.86f;
        juce::ColourGradient face (juce::Colour (0xff50535a), c.translated (-0.35f * r, -0.5f * r),
                                   juce::Colour (0xff1b1c1f), c.translated (0.75f * r, 0.9f * r), true);
        face.addColour (0.55, juce::Colour (0xff2c2e32));
        g.setGradientFill (face);
        fillDisc (g, c, faceRadius);

        // The face's rim: bright on top, dark below.
        juce::ColourGradient rim = juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.35f), c.y - faceRadius,
                                                                   juce::Colours::black.withAlpha (0.5f), c.y + faceRadius);
        rim.addColour (0.5, juce::Colours::white.withAlpha (0.04f));
        g.setGradientFill (rim);
        // The rim line is at least 0.8 units wide, or 3% of the cap radius on larger caps.
        g.drawEllipse (juce::Rectangle<float> (2.0f * faceRadius, 2.0f * faceRadius).withCentre (c), juce::jmax (0.8f, r * 0.03f));

        // Soft sheen across the upper face.
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.13f), c.translated (0.0f, -0.42f * r),
                                    juce::Colours::white.withAlpha (0.0f), c.translated (0.0f, -0.42f * r + 0.5f * r), true);
        g.setGradientFill (sheen);
        // An ellipse 1.3r wide and 0.75r tall, centred 0.42r above the centre; its radial gradient
        // fades out over 0.5r.
        g.fillEllipse (juce::Rectangle<float> (1.3f * r, 0.75f * r).withCentre (c.translated (0.0f, -0.42f * r)));

        // A thin bright edge along the top of the skirt.
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.45f), c.y - r,
                                                           juce::Colours::white.withAlpha (0.0f), c.y));
        // One unit smaller, so the 0.9-wide stroke lies inside the skirt; the gradient is
        // transparent from the centre down, so only the upper half shows.
        g.drawEllipse (juce::Rectangle<float> (2.0f * r - 1.0f, 2.0f * r - 1.0f).withCentre (c), 0.9f);
    }

    // A machined face catches the light in two opposite wedges along the light's axis; the
    // wedges belong to the light, not to the cap, so they stay put while the cap turns.
    juce::Image paintFaceSheen (const Filmstrip& strip, const KnobGeometry& k)
    {
        // Painted directly in frame pixels through unitsToFramePixels, so the returned image is
        // already frame-sized and scaled.
        auto sheen = strip.createFrameImage();
        const auto faceRadius = k.capRadius * 0.86f;
        constexpr auto axis = -0.25f * juce::MathConstants<float>::pi;

        paintCoverage (sheen, strip.unitsToFramePixels(), juce::Colours::white, [&] (juce::Point<float> p)
        {
            const auto d = p - k.centre;
            const auto r = d.getDistanceFromOrigin();
            if (r >= faceRadius)
                return 0.0f;

            // The angle is measured clockwise from straight up, since y grows downwards; axis
            // -pi/4 points to the upper left.
            const auto angle = std::atan2 (d.x, -d.y);
            // The absolute cosine lights both the upper-left and lower-right wedges; the sixth
            // power narrows them, so 30 degrees off the axis gives 0.866^6, about 0.42.
            const auto wedge = std::pow (std::abs (std::cos (angle - axis)), 6.0f);
            // Runs from 1.0 at the top of the face to 0.1 at the bottom, so the upper wedge
            // outshines the lower; jmax avoids dividing by zero at the centre.
            const auto upper = 0.55f + 0.45f * (-d.y / juce::jmax (r, 0.001f));
            // Fades in away from the centre and fades out over the last 1.5 units before the
            // face's edge, so the wedges neither meet at a point nor cut the rim.
            const auto radial = smoothStep (0.08f, 0.45f, r / faceRadius) * (1.0f - smoothStep (faceRadius - 1.5f, faceRadius, r));
            return 0.2f * wedge * upper * radial;
        });
        return sheen;
    }

    void paintValueArc (juce::Graphics& g, const KnobGeometry& k, const KnobStyle& style, float angle)
    {
        // A bipolar arc starts at twoPi, which is 12 o'clock in these angles; others start at
        // rotaryStart.
        const auto from = style.bipolar ? juce::MathConstants<float>::twoPi : rotaryStart;

        // Within 0.004 radians of the start nothing is drawn, so a value at the arc's start shows
        // no dot from the rounded caps.
        if (std::abs (angle - from) < 0.004f)
            return;

        // Ordering the ends lets a bipolar value left of 12 o'clock draw from its angle up to the
        // top.
        const auto arc = arcPath (k.centre, k.arcRadius, juce::jmin (from, angle), juce::jmax (from, angle));
        g.setColour (style.arc.withAlpha (0.22f));
        // Three strokes: a wide faint glow, the arc itself, then a thin white highlight at 30% of
        // the arc's width.
        g.strokePath (arc, juce::PathStrokeType (k.arcWidth + 2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (style.arc);
        g.strokePath (arc, juce::PathStrokeType (k.arcWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.strokePath (arc, juce::PathStrokeType (k.arcWidth * 0.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void paintPointer (juce::Graphics& g, const KnobGeometry& k, float angle)
    {
        // The line runs from 30% to 80% of the cap radius and is at least 2.4 units wide, or 10%
        // of capRadius on larger caps.
        const auto inner = pointOnCircle (k.centre, k.capRadius * 0.3f, angle);
        const auto outer = pointOnCircle (k.centre, k.capRadius * 0.8f, angle);
        const auto width = juce::jmax (2.4f, k.capRadius * 0.1f);

        g.setColour (juce::Colours::black.withAlpha (0.55f));
        // Its shadow goes first, 0.9 lower and 0.6 wider, so it shows as a dark edge beneath the
        // line.
        g.drawLine ({ inner.translated (0.0f, 0.9f), outer.translated (0.0f, 0.9f) }, width + 0.6f);
        juce::Path line;
        line.startNewSubPath (inner);
        line.lineTo (outer);
        g.setColour (juce::Colour (0xfff4f4f1));
        g.strokePath (line, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
} // namespace

void paintKnob (Filmstrip& strip, const KnobStyle& style)
{
    const KnobGeometry k (strip.localBounds());

    // Everything that does not move with the value is painted once here.
    auto still = strip.createFrameImage();
    {
        juce::Graphics g (still);
        g.addTransform (strip.unitsToFramePixels());
        paintGroove (g, k);
        paintCap (g, k);
    }
    {
        // A second context without the units transform, because the sheen image is already in
        // frame pixels and drawing it through the transform would scale it again.
        juce::Graphics g (still);
        g.drawImageAt (paintFaceSheen (strip, k), 0, 0);
    }

    // The still image is the underlay of every frame, so each frame only adds the arc and pointer.
    strip.paintFrames (still, [&] (juce::Graphics& g, int frame)
    {
        // The frame number becomes a value, then the angle for that value.
        const auto angle = rotaryAngle (frameValue (frame));
        paintValueArc (g, k, style, angle);
        paintPointer (g, k, angle);
    });
}
} // namespace scorvane::skin
