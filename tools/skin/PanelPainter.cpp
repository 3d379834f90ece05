/*
 * Paints the opaque panel image everything else sits on: the metal and cheeks, brushed grain,
 * module plates with screen wells, slider grooves and engraved names, then the centre console with
 * preset bar, grille, clip light seat, spectrum channel and centre knob marks, and finally centre
 * knob shadows and screws. Every position comes from the layout constants in design units, one
 * unit per pixel of the result. modulePlate is the one helper outside the unnamed namespace; it
 * sizes each column from all of its modules, so left and right plates mirror each other.
 */
#include "PanelPainter.h"

#include "BrushedTexture.h"
#include "CentreLayout.h"
#include "KnobPainter.h"
#include "ShadowPainter.h"
#include "SkinStyle.h"

#include "editor/EditorLayout.h"

namespace scorvane::skin
{
namespace
{
    using Rect = juce::Rectangle<float>;

    // The whole design area, at the origin.
    const Rect canvas { layout::designWidth, layout::designHeight };

    // The small engraved names and marks: a line of the window's smallest text at its smallest size.
    constexpr float captionHeight = layout::smallestEngravedTextHeight;

    // A module belongs to the left column when its screen's centre lies left of the design's
    // middle.
    bool inLeftColumn (int module) { return layout::screen[(size_t) module].getCentreX() < 0.5f * layout::designWidth; }

    Rect knobRect (int module, int role) { return layout::moduleKnob[(size_t) module][(size_t) role]; }

    // The line the engraved role names of a module's knobs sit on, under the largest knob.
    float roleTextTop (int module)
    {
        auto bottom = 0.0f;
        for (int role = 0; role < 3; ++role)
            bottom = juce::jmax (bottom, knobRect (module, role).getBottom());
        return bottom + 9.0f;
    }

    // The preset bar's parts on its 328 x 29 reference size: menu, save, preset name, previous, next.
    struct PresetBarParts
    {
        Rect menu, save, name, previous, next;
    };

    PresetBarParts presetBarParts()
    {
        const auto bar = layout::presetBar;
        // Example: a 656 x 58 bar gives sx = sy = 2, so relative to the bar menu is 0 to 68, save
        // 68 to 136, name 140 to 572, previous 580 to 618 and next 618 to 656; the reference parts
        // leave gaps at 68 to 70 and 286 to 290 and end exactly at 328.
        const auto sx = bar.getWidth() / 328.0f, sy = bar.getHeight() / 29.0f;
        // Every part spans the bar's full height, since 29 * sy equals it.
        const auto part = [&] (float x, float w) { return Rect (bar.getX() + x * sx, bar.getY(), w * sx, 29.0f * sy); };
        return { part (0, 34), part (34, 34), part (70, 216), part (290, 19), part (309, 19) };
    }

    //==============================================================================
    void paintPanel (juce::Graphics& g)
    {
        g.setGradientFill (juce::ColourGradient::vertical (colour::panelTop, 0.0f, colour::panelBottom, canvas.getHeight()));
        g.fillRect (canvas);

        // A broad soft light from above the middle of the panel.
        juce::ColourGradient light (juce::Colours::white.withAlpha (0.22f), { canvas.getCentreX(), -120.0f },
                                    juce::Colours::white.withAlpha (0.0f), { canvas.getCentreX(), 760.0f }, true);
        g.setGradientFill (light);
        g.fillRect (canvas);
    }

    constexpr float cheekWidth = 84.0f;

    // Dark anodised end cheeks left and right, the way rack hardware is framed.
    void paintCheeks (juce::Graphics& g)
    {
        for (const auto left : { true, false })
        {
            // The right cheek keeps only the last cheekWidth units.
            const auto cheek = left ? canvas.withWidth (cheekWidth) : canvas.withTrimmedLeft (canvas.getWidth() - cheekWidth);
            juce::ColourGradient body (juce::Colour (0xff4a4d53), cheek.getX(), 0.0f, juce::Colour (0xff4a4d53), cheek.getRight(), 0.0f, false);
            // Stops are mirrored: the bright band sits at 0.35 and the dark band at 0.9 on the
            // left, at 0.65 and 0.1 on the right, so both cheeks darken towards the seam.
            body.addColour (left ? 0.35 : 0.65, juce::Colour (0xff5c5f66));
            body.addColour (left ? 0.9 : 0.1, juce::Colour (0xff2f3135));
            g.setGradientFill (body);
            g.fillRect (cheek);

            // A second fill over each cheek lightens its top and darkens its bottom.
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.1f), 0.0f,
                                                               juce::Colours::black.withAlpha (0.15f), canvas.getHeight()));
            g.fillRect (cheek);

            // The seam between cheek and panel: a dark gap with the panel's lit edge beside it.
            const auto seam = left ? cheek.getRight() : cheek.getX();
            g.setColour (juce::Colour (0xff17181b));
            // A 2-unit dark gap centred on the seam.
            g.fillRect (Rect (seam - 1.0f, 0.0f, 2.0f, canvas.getHeight()));
            g.setColour (juce::Colours::white.withAlpha (0.55f));
            // A 1-unit highlight on the panel side of the gap: seam + 1 on the left, seam - 2 on
            // the right, so both sit just past the gap's edge.
            g.fillRect (Rect (left ? seam + 1.0f : seam - 2.0f, 0.0f, 1.0f, canvas.getHeight()));
        }
    }

    void paintPanelEdge (juce::Graphics& g)
    {
        // The panel's bevelled rim: lit along the top, shaded along the bottom.
        const auto rim = canvas.reduced (3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // A 2-unit dark frame at the canvas edge, then a rim 3 units in with a gradient stroke
        // bright at the top and dark at the bottom.
        g.drawRect (canvas, 2.0f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.75f), 0.0f,
                                                           juce::Colours::black.withAlpha (0.25f), canvas.getHeight()));
        g.drawRoundedRectangle (rim, 6.0f, 2.0f);
    }

    void paintScrew (juce::Graphics& g, juce::Point<float> c)
    {
        constexpr float r = 9.0f;
        // The shadow is centred 1.5 units low and fades out at r + 4 = 13 units, exactly the
        // radius of the 26-unit ellipse it fills.
        juce::ColourGradient shade (juce::Colours::black.withAlpha (0.35f), c.translated (0.0f, 1.5f), juce::Colours::transparentBlack,
                                    c.translated (r + 4.0f, 1.5f), true);
        g.setGradientFill (shade);
        g.fillEllipse (Rect (2.0f * r + 8.0f, 2.0f * r + 8.0f).withCentre (c.translated (0.0f, 1.5f)));

        // A linear highlight from the upper left to the lower right.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff2f3f4), c.translated (-0.5f * r, -0.7f * r),
                                                 juce::Colour (0xff8d9096), c.translated (0.5f * r, 0.8f * r), false));
        g.fillEllipse (Rect (2.0f * r, 2.0f * r).withCentre (c));
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.drawEllipse (Rect (2.0f * r, 2.0f * r).withCentre (c), 0.8f);

        // Hex socket.
        juce::Path hex;
        // Six sides, radius 0.42r, about 3.8 units, turned 0.3 radians.
        hex.addPolygon (c, 6, 0.42f * r, 0.3f);
        g.setColour (juce::Colour (0xff3a3c40));
        g.fillPath (hex);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        // A thin light stroke 0.8 units below the socket reads as its lit lower edge.
        g.strokePath (hex, juce::PathStrokeType (0.7f), juce::AffineTransform::translation (0.0f, 0.8f));
    }

    // A recess sunk into the panel: shaded on its upper wall, lit on its lower lip.
    void paintRecess (juce::Graphics& g, Rect area, float corner, float depth, juce::Colour floor)
    {
        // The lip goes first and 1 unit lower; the floor then covers all but its bottom edge,
        // which shows as a lit lip.
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.drawRoundedRectangle (area.translated (0.0f, 1.0f), corner, 1.2f);
        g.setColour (floor);
        g.fillRoundedRectangle (area, corner);

        // The shade starts at the recess's top and fades to nothing over depth units.
        juce::ColourGradient inner = juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.32f), area.getY(),
                                                                     juce::Colours::black.withAlpha (0.0f), area.getY() + depth);
        g.setGradientFill (inner);
        g.fillRoundedRectangle (area, corner);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawRoundedRectangle (area, corner, 1.0f);
    }

    //==============================================================================
    // A plate set a touch below the panel: a shaded upper edge and a lit lower edge.
    void paintPlate (juce::Graphics& g, Rect plate)
    {
        constexpr float corner = 12.0f;

        // The same order as a recess, shallower: a lit edge 1.2 lower, a faint fill, a top shade
        // fading within 10 units, then the outline.
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.drawRoundedRectangle (plate.translated (0.0f, 1.2f), corner, 1.4f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0x10000000), plate.getY(),
                                                           juce::Colour (0x06000000), plate.getBottom()));
        g.fillRoundedRectangle (plate, corner);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.12f), plate.getY(),
                                                           juce::Colours::black.withAlpha (0.0f), plate.getY() + 10.0f));
        g.fillRoundedRectangle (plate, corner);
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.drawRoundedRectangle (plate, corner, 1.0f);
    }

    void paintModulePlate (juce::Graphics& g, int module)
    {
        const auto plate = modulePlate (module);
        paintPlate (g, plate);

        // The module's accent: a thin edge light along the plate's outer side, level with its screen.
        const auto screen = layout::screen[(size_t) module];
        // The stripe is 3 units wide: at the plate's left + 9 on the left, at its right - 12 on
        // the right, so each sits 9 units inside its outer edge.
        const auto x = inLeftColumn (module) ? plate.getX() + 9.0f : plate.getRight() - 12.0f;
        // The stripe spans the screen's height less 6 units at each end.
        const Rect stripe (x, screen.getY() + 6.0f, 3.0f, screen.getHeight() - 12.0f);
        const auto accent = moduleAccent[(size_t) module];
        g.setColour (accent.withAlpha (0.18f));
        // A faint glow 2.5 units beyond the stripe, then the solid stripe, then a 1-unit highlight
        // 1 in from its left and 2 short at each end.
        g.fillRoundedRectangle (stripe.expanded (2.5f), 3.0f);
        g.setColour (accent);
        g.fillRoundedRectangle (stripe, 1.5f);
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        g.fillRoundedRectangle (stripe.withWidth (1.0f).translated (1.0f, 0.0f).reduced (0.0f, 2.0f), 0.5f);
    }

    void paintScreenWell (juce::Graphics& g, int module)
    {
        const auto screen = layout::screen[(size_t) module];
        // The well reaches 6 units around the screen, with corner 10 and a shade 9 units deep.
        paintRecess (g, screen.expanded (6.0f), 10.0f, 9.0f, juce::Colour (0xff9c9fa4));
        // The editor paints its own black panel on top; the corners it leaves show this.
        g.setColour (juce::Colour (0xff0b0c0e));
        // The screen's own corner is 6, tighter than the well's 10.
        g.fillRoundedRectangle (screen, 6.0f);
    }

    void paintSliderTrack (juce::Graphics& g, int module)
    {
        const auto slider = layout::slider[(size_t) module];
        const auto y = slider.getCentreY();
        // The groove spans the thumb's travel, the slider less thumbTravelInset at each side, plus
        // 8 units at each end, and is 5 units tall on the slider's middle.
        const Rect groove (slider.getX() + thumbTravelInset - 8.0f, y - 2.5f, slider.getWidth() - 2.0f * thumbTravelInset + 16.0f, 5.0f);

        g.setColour (juce::Colours::white.withAlpha (0.75f));
        // A lit lower lip 1 unit lower, the dark groove, then a darker 1.6-unit band along its top
        // for the upper wall.
        g.fillRoundedRectangle (groove.translated (0.0f, 1.0f), 2.5f);
        g.setColour (colour::groove);
        g.fillRoundedRectangle (groove, 2.5f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (groove.withHeight (1.6f), 0.8f);
    }

    void paintKnobScale (juce::Graphics& g, Rect knob, int marks)
    {
        const KnobGeometry k (knob);
        // KnobGeometry is relative to the knob rectangle, so its position is added to get panel
        // coordinates.
        const auto centre = knob.getPosition() + k.centre;
        // Dots sit 3.6 units beyond the groove's outer edge.
        const auto radius = k.arcRadius + 0.5f * k.arcWidth + 3.6f;

        g.setColour (juce::Colour (0xff6a6d72));
        for (int i = 0; i < marks; ++i)
        {
            // Marks spread evenly from value 0 to 1: two marks fall at the ends, three add the
            // middle; marks must be at least 2, since marks - 1 is the divisor.
            const auto angle = rotaryAngle ((float) i / (float) (marks - 1));
            const auto c = pointOnCircle (centre, radius, angle);
            g.fillEllipse (Rect (2.2f, 2.2f).withCentre (c));
        }
    }

    void paintModuleEngraving (juce::Graphics& g, const Engraving& engraving, int module)
    {
        static const char* const roles[] { "DRIVE", "MIX", "OUT" };
        const auto top = roleTextTop (module);

        for (int role = 0; role < 3; ++role)
        {
            const auto knob = knobRect (module, role);
            // A 120-unit box centred on each knob, all on the module's shared role text line.
            engraving.draw (g, roles[role], Rect (knob.getCentreX() - 60.0f, top, 120.0f, 20.0f), captionHeight);
            paintKnobScale (g, knob, 2);
        }
    }

    //==============================================================================
    void paintPresetBar (juce::Graphics& g)
    {
        const auto parts = presetBarParts();
        // The recess reaches 5 units beyond the bar at the sides and 4 above and below.
        paintRecess (g, layout::presetBar.expanded (5.0f, 4.0f), 7.0f, 8.0f, juce::Colour (0xffa9acb1));

        // Returns the key's face so each icon centres on the face rather than on the whole part.
        const auto key = [&g] (Rect area)
        {
            const auto body = area.reduced (1.5f, 1.0f);
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.fillRoundedRectangle (body.translated (0.0f, 1.2f), 4.0f);
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xfff3f4f5), body.getY(), juce::Colour (0xffc2c5ca), body.getBottom()));
            g.fillRoundedRectangle (body, 4.0f);
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            g.drawRoundedRectangle (body, 4.0f, 0.8f);
            return body;
        };

        const juce::Colour icon (0xff3a3c41);

        const auto menu = key (parts.menu).getCentre();
        g.setColour (icon);
        for (int i = -1; i <= 1; ++i)
            g.fillRoundedRectangle (Rect (14.0f, 2.2f).withCentre (menu.translated (0.0f, 5.0f * (float) i)), 1.1f);

        // A disk for "save".
        const auto save = key (parts.save).getCentre();
        const auto disk = Rect (15.0f, 15.0f).withCentre (save);
        g.setColour (icon);
        juce::Path body;
        body.addRoundedRectangle (disk, 2.0f);
        g.fillPath (body);
        g.setColour (juce::Colour (0xffe6e8ea));
        // On the 15-unit disk, a light shutter near the top and a light label near the bottom.
        g.fillRect (Rect (disk.getX() + 3.5f, disk.getY() + 1.6f, 7.0f, 4.6f));
        g.fillRoundedRectangle (Rect (disk.getX() + 3.0f, disk.getY() + 8.5f, 9.0f, 5.0f), 0.8f);

        for (const auto& [area, pointsRight] : { std::pair { parts.previous, false }, std::pair { parts.next, true } })
        {
            const auto c = key (area).getCentre();
            juce::Path arrow;
            // The sign of dx picks the direction: the tip is at c.x + dx, the 9-unit-tall base at
            // c.x - dx.
            const auto dx = pointsRight ? 3.5f : -3.5f;
            arrow.addTriangle (c.x + dx, c.y, c.x - dx, c.y - 4.5f, c.x - dx, c.y + 4.5f);
            g.setColour (icon);
            g.fillPath (arrow);
        }

        // The light window the preset name is written in.
        const auto window = parts.name.reduced (0.5f, 1.0f);
        g.setColour (colour::window);
        g.fillRoundedRectangle (window, 4.0f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.16f), window.getY(),
                                                           juce::Colours::black.withAlpha (0.0f), window.getY() + 6.0f));
        // A shade along the window's top, fading within 6 units, sinks it into the bar.
        g.fillRoundedRectangle (window, 4.0f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawRoundedRectangle (window, 4.0f, 0.9f);
    }

    void paintGrille (juce::Graphics& g)
    {
        for (int row = 0; row < centre::grilleRows; ++row)
        {
            const auto slot = centre::grilleSlot (row);
            // A corner of half the height gives each slot round ends.
            const auto corner = 0.5f * slot.getHeight();
            g.setColour (juce::Colours::white.withAlpha (0.8f));
            // A lit lip 1 unit lower, then the slot darkest at its top.
            g.fillRoundedRectangle (slot.translated (0.0f, 1.0f), corner);
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff0d0e10), slot.getY(), juce::Colour (0xff2e3034), slot.getBottom()));
            g.fillRoundedRectangle (slot, corner);
        }
    }

    void paintClipLightSeat (juce::Graphics& g, const Engraving& engraving)
    {
        const auto led = layout::clipLed;
        const auto c = led.getCentre();
        // The dome's radius from paintClipLight plus 3, leaving a 3-unit ring around the dome;
        // dark at the top and light at the bottom, it reads as a hole.
        const auto r = 0.3f * juce::jmin (led.getWidth(), led.getHeight()) + 3.0f;

        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.fillEllipse (Rect (2.0f * r, 2.0f * r).withCentre (c.translated (0.0f, 1.0f)));
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff3b3d42), c.y - r, juce::Colour (0xff8c8f95), c.y + r));
        g.fillEllipse (Rect (2.0f * r, 2.0f * r).withCentre (c));

        // The label starts 2 units right of the LED's rectangle and is centred on it vertically.
        engraving.draw (g, "CLIP", Rect (led.getRight() + 2.0f, c.y - 10.0f, 70.0f, 20.0f), captionHeight, juce::Justification::centredLeft);
    }

    void paintSpectrumChannel (juce::Graphics& g)
    {
        const auto spectrum = layout::spectrum;
        paintRecess (g, spectrum.expanded (4.0f, 3.0f), 6.0f, 10.0f, juce::Colour (0xffe3e5e7));

        // Faint lines at 100 Hz, 1 kHz and 10 kHz of the display's logarithmic 20 Hz .. 20 kHz axis.
        g.setColour (juce::Colours::black.withAlpha (0.07f));
        for (const auto frequency : { 100.0f, 1000.0f, 10000.0f })
        {
            // The fraction across is ln(f / 20) / ln(1000): 100 Hz gives about 0.233, 1 kHz about
            // 0.566 and 10 kHz about 0.900.
            const auto x = spectrum.getX() + spectrum.getWidth() * std::log (frequency / 20.0f) / std::log (1000.0f);
            // Each line is 1 unit wide, 4 units shorter than the channel and nudged 1 unit down.
            g.fillRect (Rect (1.0f, spectrum.getHeight() - 4.0f).withCentre ({ x, spectrum.getCentreY() + 1.0f }));
        }
    }

    void paintCentreEngraving (juce::Graphics& g, const Engraving& engraving)
    {
        const auto bar = layout::presetBar;
        // The title boxes reach 150 and 60 units past the bar at each side, with tracking 0.32 and
        // 0.3 and colours darker and lighter than the default engraving.
        engraving.draw (g, "SCORVANE ONDREL", Rect (bar.getX() - 150.0f, 84.0f, bar.getWidth() + 300.0f, 40.0f), 31.0f,
                        juce::Justification::centred, 0.32f, juce::Colour (0xff2e3034));
        engraving.draw (g, "MULTIBAND DISTORTION", Rect (bar.getX() - 60.0f, 124.0f, bar.getWidth() + 120.0f, 20.0f), captionHeight,
                        juce::Justification::centred, 0.3f, juce::Colour (0xff62656b));

        static const char* const names[] { "LOW CUT", "TONE", "HIGH CUT", "OVERSAMPLE" };
        // Only the first three names go under value labels; the fourth goes 21 units below the
        // oversample knob itself.
        for (int i = 0; i < 3; ++i)
        {
            const auto label = layout::centerKnobLabel[(size_t) i];
            engraving.draw (g, names[i], Rect (label.getCentreX() - 70.0f, label.getBottom() + 5.0f, 140.0f, 20.0f), captionHeight);
            // The tone knob, index 1, gets three scale marks, one of them in the middle.
            paintKnobScale (g, layout::centerKnob[(size_t) i], i == 1 ? 3 : 2);
        }

        const auto oversample = layout::centerKnob[3];
        engraving.draw (g, names[3], Rect (oversample.getCentreX() - 90.0f, oversample.getBottom() + 21.0f, 180.0f, 20.0f), captionHeight);

        // The three oversampling positions: off, 2x, 4x at the start, middle and end of the range.
        const KnobGeometry k (oversample);
        const auto c = oversample.getPosition() + k.centre;
        // Ticks start 3 units beyond the groove's outer edge and run 5 units outward.
        const auto tick = k.arcRadius + 0.5f * k.arcWidth + 3.0f;
        g.setColour (juce::Colour (0xff55585d));

        for (int i = 0; i < 3; ++i)
        {
            // Values 0, 0.5 and 1: the start, middle and end of the range.
            const auto angle = rotaryAngle (0.5f * (float) i);
            juce::Path mark;
            mark.startNewSubPath (pointOnCircle (c, tick, angle));
            mark.lineTo (pointOnCircle (c, tick + 5.0f, angle));
            g.setColour (juce::Colour (0xff55585d));
            g.strokePath (mark, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        const auto textAt = [&] (const char* text, juce::Point<float> p)
        { engraving.draw (g, text, Rect (48.0f, 20.0f).withCentre (p), captionHeight); };
        // Labels sit 15 units beyond the tick's start, then move 13 left for OFF and 9 right for
        // 4x, outside the range's two ends.
        textAt ("OFF", pointOnCircle (c, tick + 15.0f, rotaryAngle (0.0f)).translated (-13.0f, 0.0f));
        // The middle step is left unnamed: the knob's value label sits straight above its tick and
        // names it whenever the knob is there; an engraved "2x" beside it read as a second label.
        textAt ("4x", pointOnCircle (c, tick + 15.0f, rotaryAngle (1.0f)).translated (9.0f, 0.0f));
    }
} // namespace

juce::Rectangle<float> modulePlate (int module)
{
    const auto left = inLeftColumn (module);

    // Both columns are as wide as the widest of their modules needs, and mirror each other.
    auto x0 = layout::designWidth, x1 = 0.0f;
    // Only modules in the same column as this one count.
    for (int m = 0; m < layout::moduleCount; ++m)
    {
        if (inLeftColumn (m) != left)
            continue;

        auto area = layout::screen[(size_t) m];
        for (int role = 0; role < 3; ++role)
            area = area.getUnion (layout::moduleKnobShadow[(size_t) m][(size_t) role].reduced (10.0f, 0.0f));
        // The right column is measured from the right edge, so in both columns x0 is the outer
        // extent and x1 the inner one, and the plates mirror each other.
        x0 = juce::jmin (x0, left ? area.getX() : layout::designWidth - area.getRight());
        x1 = juce::jmax (x1, left ? area.getRight() : layout::designWidth - area.getX());
    }

    // 12 units of margin outside, 18 inside; example: left modules spanning 100 to 400 give a
    // plate from 88 to 418, and the right column the same distances from the right edge.
    const auto plateX = x0 - 12.0f, plateWidth = x1 - x0 + 30.0f;
    const auto screen = layout::screen[(size_t) module];
    const auto top = screen.getY() - 18.0f;
    // The plate runs from 18 units above the screen to 32 below the role text line.
    const auto bottom = roleTextTop (module) + 18.0f + 14.0f;
    return { left ? plateX : layout::designWidth - plateX - plateWidth, top, plateWidth, bottom - top };
}

juce::Image paintBase (const Engraving& engraving)
{
    // The design size, truncated to whole pixels, starting transparent.
    juce::Image image (juce::Image::ARGB, (int) layout::designWidth, (int) layout::designHeight, true, juce::SoftwareImageType());

    {
        // The grain goes on after the panel and cheeks and before everything else, so only the
        // bare metal is grained.
        juce::Graphics g (image);
        paintPanel (g);
        paintCheeks (g);
    }

    addBrushedGrain (image, 2.6f);

    juce::Graphics g (image);
    paintPanelEdge (g);

    for (int module = 0; module < layout::moduleCount; ++module)
    {
        // Plate first, then well, groove and engraving, so each later part sits on top of the
        // plate.
        paintModulePlate (g, module);
        paintScreenWell (g, module);
        paintSliderTrack (g, module);
        paintModuleEngraving (g, engraving, module);
    }

    // The centre console: clip light, spectrum, filters and oversampling, level with the plates
    // of the lower two module rows.
    const auto consoleLeft = juce::jmin (layout::spectrum.getX(), layout::centerKnob[0].getX()) - 30.0f;
    // Vertically it spans from the top of module 1's plate to the bottom of module 2's plate.
    paintPlate (g, Rect (consoleLeft, modulePlate (1).getY(), layout::designWidth - 2.0f * consoleLeft,
                         modulePlate (2).getBottom() - modulePlate (1).getY()));

    paintPresetBar (g);
    paintGrille (g);
    paintClipLightSeat (g, engraving);
    paintSpectrumChannel (g);
    paintCentreEngraving (g, engraving);

    // The centre knobs have no shadow strips of their own; they never move, so their shadows
    // are part of the panel.
    for (const auto& knob : layout::centerKnob)
    {
        // The shadow area is 18 units wider and 24 taller on each side of the knob, rounded out to
        // whole pixels so the image lands on the pixel grid.
        const auto area = knob.expanded (18.0f, 24.0f).getSmallestIntegerContainer();
        g.drawImageAt (paintKnobShadowImage (area.toFloat(), knob, 1.0f), area.getX(), area.getY());
    }

    constexpr float inset = 46.0f;
    // Screws sit in the middle of each cheek, 46 units from the top and bottom edges.
    const auto cheekCentre = 0.5f * cheekWidth;
    for (const auto& screw : { juce::Point<float> (cheekCentre, inset), juce::Point<float> (canvas.getRight() - cheekCentre, inset),
                               juce::Point<float> (cheekCentre, canvas.getBottom() - inset),
                               juce::Point<float> (canvas.getRight() - cheekCentre, canvas.getBottom() - inset) })
        paintScrew (g, screw);

    // Converted to RGB, dropping alpha, since the panel fill covers the whole canvas.
    return image.convertedToFormat (juce::Image::RGB);
}
} // namespace scorvane::skin
