/*
 * Draws a module's screen: a rounded black face with the title and a centre line, and over it a
 * plot of a reference sine and the module's waveform that scrolls sideways. Everything is rendered
 * into images at the display's physical pixel scale. The face is redrawn when size, scale, colour
 * or title change; the curves form a strip two periods wide that is also redrawn when the waveform
 * changes. advance only shifts which slice of the strip shows. The opaque PlotLayer child repaints
 * just the plot, either copying the face under it and laying the strip's coloured runs over it, or
 * drawing both images clipped as the screen's own paint does.
 */
#include "editor/ModuleScreen.h"

#include "editor/EditorLayout.h"

#include <cmath>
#include <cstring>

namespace scorvane::ui
{
namespace
{
// Points per period of each curve.
constexpr int plotPoints = 128;
constexpr float twoPi = 6.2831855f;
// Room around the plot for the strokes' width and joints, in window pixels; the strip draws a
// few points more at either end so that its clipped ends look like the curve going on.
constexpr float stripMargin = 4.0f;
constexpr int stripMarginPoints = 4;
constexpr float smallestTitleFont = scorvane::layout::smallestTextHeight;
} // namespace

ModuleScreen::ModuleScreen()
{
    // Room for three path values per point, enough for the 271 points renderStrip adds (index -8
    // to 262), so rebuilding the paths need not reallocate.
    referencePath.preallocateSpace (3 * (2 * plotPoints + 4 * stripMarginPoints) + 8);
    previewPath.preallocateSpace (3 * (2 * plotPoints + 4 * stripMarginPoints) + 8);
    addAndMakeVisible (plotLayer);
}

ModuleScreen::PlotLayer::PlotLayer (ModuleScreen& owner) : screen (owner)
{
    // Opaque, so the framework need not repaint the screen beneath on a layer repaint. This is why
    // paint must cover every pixel.
    setOpaque (true);
    // Clicks pass through to the screen and the controls lying over it.
    setInterceptsMouseClicks (false, false);
}

void ModuleScreen::PlotLayer::paint (juce::Graphics& g)
{
    // Held to at least 1, so the pictures never fall below the component's own resolution.
    const auto scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    screen.updatePictures (scale);

    // At a whole display scale the picture covers the layer's pixels exactly. At any other the
    // plot's clip has soft edges on the window's pixels, which the two pictures drawn as the
    // screen draws them keep; the black under them keeps an opaque layer's promise.
    if (scale == std::floor (scale) && screen.composeLayerPicture())
    {
        // The picture's pixel (0, 0) is layerPixels' corner in physical pixels. Moving there,
        // scaling down by shownScale and subtracting the layer's position maps it onto the layer.
        g.drawImageTransformed (screen.layerPicture, juce::AffineTransform::translation ((float) screen.layerPixels.getX(), (float) screen.layerPixels.getY())
                                                         .scaled (1.0f / screen.shownScale)
                                                         .translated (-getPosition().toFloat()));
        return;
    }
    g.fillAll (juce::Colours::black);
    screen.drawPictures (g, getPosition());
}

void ModuleScreen::resized()
{
    // The layer covers only the plot and its stroke margin, kept inside the screen.
    plotLayer.setBounds (plotRepaintArea().getIntersection (getLocalBounds()));
}

float ModuleScreen::nextScrollPhase (float phase)
{
    // With 0.006 per step, a period takes about 167 steps. The phase wraps into [0, 1): 0.998
    // becomes 1.004, then 0.004.
    const auto p = phase + 0.006f;
    return p < 1.0f ? p : p - 1.0f;
}

void ModuleScreen::advance()
{
    // Uses the last painted scale, so the comparison matches what paint would show.
    const auto geometry = stripGeometryFor ((float) getWidth(), (float) getHeight(), shownScale);
    const auto shownBefore = shownOffsetFor (scrollPhase, geometry);
    scrollPhase = nextScrollPhase (scrollPhase);

    // The plot moves in whole pixels of the screen, so a step that does not reach the next pixel
    // changes nothing and repaints nothing. Only the plot is repainted: the title, and the type
    // selector and band labels lying over the screen, are left alone.
    if (shownOffsetFor (scrollPhase, geometry) != shownBefore)
        plotLayer.repaint();
}

float ModuleScreen::cornerSizeFor (float height)
{
    // A height of 30 gives 4.2; from about 43 pixels up it stays 6.
    return juce::jmin (0.14f * height, 6.0f);
}

float ModuleScreen::titleFontHeightFor (float height)
{
    // Never below 9 pixels.
    return juce::jmax (0.15f * height, 9.0f);
}

ModuleScreen::TitleLayout ModuleScreen::titleLayoutFor (const juce::String& text, int width, int height)
{
    // The title keeps to the left of the type selector that lies over the screen. In small
    // windows a long name is set smaller and narrower rather than run under the selector.
    auto area = titleAreaFor (width, height);
    // Stops 4 pixels left of where the type box sits in a window of this size.
    area.setRight (juce::jmin (area.getRight(), (int) scorvane::layout::typeBox ({ 0.0f, 0.0f, (float) width, (float) height }).getX() - 4));
    juce::Font font (titleFontHeightFor ((float) height), juce::Font::bold);
    const auto naturalWidth = font.getStringWidthFloat (text);
    // The font shrinks only when even the narrowest allowed squeeze would overflow. If the
    // squeezed width is 1.5 times the area's, the height is divided by 1.5, but never below the
    // smallest text height. The second test avoids dividing by zero.
    if (naturalWidth * minimumTitleSqueeze > (float) area.getWidth() && naturalWidth > 0.0f)
        font.setHeight (juce::jmax (smallestTitleFont, font.getHeight() * (float) area.getWidth() / (naturalWidth * minimumTitleSqueeze)));
    return { area, font };
}

juce::Rectangle<int> ModuleScreen::titleAreaFor (int width, int height)
{
    // Inset 9 from each side and 5 from the top. The height is 34 % of the screen less 4, never
    // more than the height less 10.
    return { 9, 5, juce::jmax (width - 18, 0), juce::jmin (juce::jmax (height - 10, 0), (int) (0.34f * (float) height) - 4) };
}

ModuleScreen::PlotArea ModuleScreen::plotAreaFor (float width, float height)
{
    // For a 200 × 100 screen: a = 180, b = 88, titleBand 34, rest 54, bottomBand 20, d = 34. The
    // plot is 126 wide at left 37, with centre y 57 and amplitude 14.96.
    const auto a = juce::jmax (width - 20.0f, 0.0f);
    const auto b = juce::jmax (height - 12.0f, 0.0f);
    const auto titleBand = juce::jmin (b, 0.34f * height);
    const auto rest = b - titleBand;
    const auto bottomBand = juce::jmin (rest, 0.2f * height);
    const auto d = rest - bottomBand;

    PlotArea area;
    area.width = 0.7f * a;
    area.left = 10.0f + (a - area.width) * 0.5f;
    area.centreY = (6.0f + titleBand) + d * 0.5f;
    area.amplitude = d * 0.44f;
    return area;
}

void ModuleScreen::paintFace (juce::Graphics& g) const
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto width = (float) w;
    const auto height = (float) h;
    const auto corner = cornerSizeFor (height);

    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, corner);

    g.setColour (accent.withAlpha ((juce::uint8) 0x40));
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (width - 2.0f, 0.0f), juce::jmax (height - 2.0f, 0.0f), corner, 1.0f);

    const auto text = title.toUpperCase();
    const auto titleLayout = titleLayoutFor (text, w, h);
    g.setColour (accent.withAlpha ((juce::uint8) 0xe6));
    g.setFont (titleLayout.font);
    g.drawFittedText (text, titleLayout.area, juce::Justification::topLeft, 1, minimumTitleSqueeze);

    const auto plot = plotAreaFor (width, height);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
    if (plot.left + plot.width > plot.left)
        g.drawHorizontalLine ((int) plot.centreY, plot.left, plot.left + plot.width);
}

ModuleScreen::StripGeometry ModuleScreen::stripGeometryFor (float width, float height, float scale)
{
    const auto plot = plotAreaFor (width, height);
    StripGeometry strip;
    // One period spans the plot's width, in physical pixels.
    strip.period = plot.width * scale;
    strip.left = (int) std::floor (plot.left * scale);
    strip.top = (int) std::floor ((plot.centreY - plot.amplitude - stripMargin) * scale);
    // Spans the curve's amplitude plus the stroke margin above and below, rounded outward.
    strip.height = juce::jmax (0, (int) std::ceil ((plot.centreY + plot.amplitude + stripMargin) * scale) - strip.top);
    strip.margin = (int) std::ceil (stripMargin * scale);
    // Two periods, a margin at each end and 2 spare pixels, so any phase in [0, 1) finds a whole
    // shown period inside the strip.
    strip.width = juce::jmax (0, (int) std::ceil (2.0f * strip.period) + 2 * strip.margin + 2);
    return strip;
}

int ModuleScreen::shownOffsetFor (float phase, const StripGeometry& strip)
{
    // Rounded, so the strip moves in whole physical pixels. advance, drawPictures and
    // composeLayerPicture all place the strip with this offset.
    return juce::roundToInt (phase * strip.period);
}

juce::Rectangle<int> ModuleScreen::plotRepaintArea() const
{
    const auto plot = plotAreaFor ((float) getWidth(), (float) getHeight());
    // The plot's box, grown by the stroke margin and rounded outward to whole pixels.
    return juce::Rectangle<float> (plot.left, plot.centreY - plot.amplitude, plot.width, 2.0f * plot.amplitude)
        .expanded (stripMargin)
        .getSmallestIntegerContainer();
}

void ModuleScreen::renderStrip (float scale)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto plot = plotAreaFor (width, height);
    strip = stripGeometryFor (width, height, scale);
    // Any zero dimension leaves an invalid image, which every later stage checks and skips.
    stripImage = strip.width > 0 && strip.height > 0 && strip.period > 0.0f
                     ? juce::Image (juce::Image::ARGB, strip.width, strip.height, true)
                     : juce::Image();
    if (! stripImage.isValid())
        return;

    // Two periods and a little, in the strip's own pixels: curve position u (in periods) lies at
    // u * period from where the plot's left edge falls, so any phase's period is a plain
    // horizontal slice of it.
    const auto n = (int) waveform.size();
    const auto first = -2 * stripMarginPoints;
    const auto last = 2 * (plotPoints - 1) + 2 * stripMarginPoints;
    const auto start = (float) strip.margin + (plot.left * scale - (float) strip.left);
    const auto xOf = [&] (float u) { return start + u * strip.period; };
    const auto yOf = [&] (float y) { return y * scale - (float) strip.top; };

    referencePath.clear();
    previewPath.clear();
    for (int i = first; i <= last; ++i)
    {
        // u runs from -8/127 to 262/127 periods, about -0.063 to 2.063.
        const auto u = (float) i / (float) (plotPoints - 1);
        const auto x = xOf (u);
        // The reference sine is drawn at 85 % of the amplitude. The minus sign makes it rise first
        // on screen, where y grows downward.
        const auto y = yOf (plot.centreY + 0.85f * plot.amplitude * std::sin (-twoPi * u));
        if (i == first)
            referencePath.startNewSubPath (x, y);
        else
            referencePath.lineTo (x, y);

        // With fewer than two samples there is no preview, but the reference is still drawn.
        if (n < 2)
            continue;

        // Wraps u into one cycle of the waveform, negative u included. With n = 64 and u = -0.05,
        // fmod gives -3.2, and adding 64 gives 60.8. That means k = 60 and frac 0.8.
        auto pos = std::fmod (u * (float) n, (float) n);
        if (pos < 0.0f)
            pos += (float) n;
        // Keeps k in range should float rounding leave pos at n.
        const auto k = juce::jlimit (0, n - 1, (int) pos);
        const auto frac = pos - (float) k;
        // (k + 1) % n joins the last sample to the first, treating the waveform as one periodic
        // cycle. The value is held to [-1, 1], so the curve stays within the amplitude.
        const auto v = juce::jlimit (-1.0f, 1.0f, (1.0f - frac) * waveform[(size_t) k] + frac * waveform[(size_t) ((k + 1) % n)]);
        const auto py = yOf (plot.centreY - v * plot.amplitude);
        if (i == first)
            previewPath.startNewSubPath (x, py);
        else
            previewPath.lineTo (x, py);
    }

    juce::Graphics g (stripImage);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1f));
    // Stroke widths are multiplied by the scale because the strip is in physical pixels.
    g.strokePath (referencePath, juce::PathStrokeType (1.0f * scale));

    if (n < 2)
        return;

    g.setColour (accent.withAlpha ((juce::uint8) 0x4c));
    // A wide faint stroke first, then a narrow bright one over it, gives the curve a glow.
    g.strokePath (previewPath, juce::PathStrokeType (2.6f * scale));
    g.setColour (accent.brighter (0.3f));
    g.strokePath (previewPath, juce::PathStrokeType (1.3f * scale));
}

void ModuleScreen::paint (juce::Graphics& g)
{
    updatePictures (juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor()));
    drawPictures (g, {});
}

void ModuleScreen::updatePictures (float scale)
{
    // Both pictures are kept at the screen's physical pixels and made anew only when what they
    // show changed, so a scroll step is two copies.
    const CacheKey key { getWidth(), getHeight(), scale, accent, title };
    // The face, strip and layer each keep their own key, so each is remade only for its own
    // changes. The face is also made when none exists yet.
    if (! (key == faceKey) || ! faceImage.isValid())
    {
        faceImage = {};
        const auto faceWidth = (int) std::ceil ((float) getWidth() * scale);
        const auto faceHeight = (int) std::ceil ((float) getHeight() * scale);
        if (faceWidth > 0 && faceHeight > 0)
        {
            faceImage = juce::Image (juce::Image::ARGB, faceWidth, faceHeight, true);
            juce::Graphics faceGraphics (faceImage);
            faceGraphics.addTransform (juce::AffineTransform::scale (scale));
            paintFace (faceGraphics);
        }
        faceKey = key;
    }

    // The strip also depends on the waveform, so a copy is kept to compare against.
    if (! (key == stripKey) || stripWaveform != waveform)
    {
        stripWaveform = waveform;
        renderStrip (scale);
        // The runs must follow each new strip, since composeLayerPicture indexes them by strip
        // row.
        findStripRuns();
        stripKey = key;
    }
    if (! (key == layerKey))
    {
        // The layer's rectangle in physical pixels, rounded outward and kept inside the face
        // image.
        layerPixels = (plotLayer.getBounds().toFloat() * scale).getSmallestIntegerContainer().getIntersection (faceImage.getBounds());
        takeFaceUnderLayer();
        layerKey = key;
    }
    // Recorded for the transforms that scale the pictures back down to component units.
    shownScale = scale;
}

void ModuleScreen::takeFaceUnderLayer()
{
    faceUnderLayer = {};
    layerPicture = {};
    // An empty layer leaves both pictures invalid, so the layer falls back to drawing the
    // pictures.
    if (layerPixels.isEmpty())
        return;

    const juce::Image::BitmapData face (faceImage, layerPixels.getX(), layerPixels.getY(), layerPixels.getWidth(),
                                        layerPixels.getHeight(), juce::Image::BitmapData::readOnly);
    // Any pixel that is not fully opaque, such as one in a rounded corner, ends the copy.
    // faceUnderLayer then stays invalid and composeLayerPicture returns false.
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x)
            if (face.getPixelColour (x, y).getAlpha() != 0xff)
                return;

    faceUnderLayer = juce::Image (juce::Image::RGB, layerPixels.getWidth(), layerPixels.getHeight(), false);
    juce::Image::BitmapData opaque (faceUnderLayer, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < face.height; ++y)
    {
        const auto* from = reinterpret_cast<const juce::PixelARGB*> (face.getLinePointer (y));
        auto* to = reinterpret_cast<juce::PixelRGB*> (opaque.getLinePointer (y));
        for (int x = 0; x < face.width; ++x)
            to[x].set (from[x]);
    }
    // Allocated once per layer change and refilled on each layer paint.
    layerPicture = juce::Image (juce::Image::RGB, layerPixels.getWidth(), layerPixels.getHeight(), false);
}

void ModuleScreen::findStripRuns()
{
    stripRuns.clear();
    stripRowRuns.clear();
    if (! stripImage.isValid())
        return;

    const juce::Image::BitmapData curves (stripImage, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < curves.height; ++y)
    {
        const auto* row = reinterpret_cast<const juce::PixelARGB*> (curves.getLinePointer (y));
        const auto first = (int) stripRuns.size();
        for (int x = 0; x < curves.width;)
        {
            // A packed value of zero is a fully clear pixel in this premultiplied image.
            if (row[x].getNativeARGB() == 0)
            {
                ++x;
                continue;
            }
            const auto start = x;
            while (x < curves.width && row[x].getNativeARGB() != 0)
                ++x;
            // Each run is the half-open span [start, x) of non-clear pixels.
            stripRuns.emplace_back (start, x);
        }
        // Every strip row gets its range of run indices, even an empty one, so rows can be indexed
        // directly.
        stripRowRuns.emplace_back (first, (int) stripRuns.size());
    }
}

bool ModuleScreen::composeLayerPicture()
{
    if (! faceUnderLayer.isValid())
        return false;

    const juce::Image::BitmapData face (faceUnderLayer, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData picture (layerPicture, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy (picture.getLinePointer (y), face.getLinePointer (y), (size_t) (picture.width * picture.pixelStride));

    if (! stripImage.isValid())
        return true;

    // The strip where drawPictures puts it, clipped to the plot's columns as it clips it. A clear
    // pixel of the strip leaves the face as it is, so only its runs of colour are laid over.
    const auto plot = plotAreaFor ((float) getWidth(), (float) getHeight());
    // The plot's columns in component pixels, rounded outward as drawPictures' clip is.
    const auto plotColumns = juce::Rectangle<float> (plot.left, 0.0f, plot.width, 1.0f).getSmallestIntegerContainer();
    // The same origin drawPictures uses for the strip, in physical pixels.
    const juce::Point<int> stripOrigin (strip.left - strip.margin - shownOffsetFor (scrollPhase, strip), strip.top);
    // The plot's columns in physical pixels, kept within the layer, then shifted into the strip's
    // own x.
    const auto columns = juce::Range<int> (juce::roundToInt ((float) plotColumns.getX() * shownScale),
                                           juce::roundToInt ((float) plotColumns.getRight() * shownScale))
                             .getIntersectionWith ({ layerPixels.getX(), layerPixels.getRight() })
                         - stripOrigin.x;
    // The face rows where the layer and the strip overlap.
    const auto rows = juce::Range<int> (layerPixels.getY(), layerPixels.getBottom()).getIntersectionWith ({ stripOrigin.y, stripOrigin.y + stripImage.getHeight() });

    const juce::Image::BitmapData curves (stripImage, juce::Image::BitmapData::readOnly);
    for (auto y = rows.getStart(); y < rows.getEnd(); ++y)
    {
        const auto stripRow = y - stripOrigin.y;
        const auto* source = reinterpret_cast<const juce::PixelARGB*> (curves.getLinePointer (stripRow));
        auto* target = reinterpret_cast<juce::PixelRGB*> (picture.getLinePointer (y - layerPixels.getY()));
        const auto runs = stripRowRuns[(size_t) stripRow];
        for (auto r = runs.getStart(); r < runs.getEnd(); ++r)
        {
            const auto run = stripRuns[(size_t) r].getIntersectionWith (columns);
            for (auto x = run.getStart(); x < run.getEnd(); ++x)
                target[x + stripOrigin.x - layerPixels.getX()].blend (source[x]);
        }
    }
    return true;
}

void ModuleScreen::drawPictures (juce::Graphics& g, juce::Point<int> origin) const
{
    const auto offset = -origin.toFloat();
    // The face is scaled down from physical pixels to component units.
    g.drawImageTransformed (faceImage, juce::AffineTransform::scale (1.0f / shownScale).translated (offset));

    if (! stripImage.isValid())
        return;

    const auto plot = plotAreaFor ((float) getWidth(), (float) getHeight());
    const juce::Graphics::ScopedSaveState state (g);
    // Clipped to the plot's columns over the full height, in the target's coordinates.
    g.reduceClipRegion (juce::Rectangle<float> (plot.left, 0.0f, plot.width, (float) getHeight()).getSmallestIntegerContainer() - origin);
    const auto x = strip.left - strip.margin - shownOffsetFor (scrollPhase, strip);
    // The strip is placed so that curve position 0 falls the scroll offset left of the plot's
    // edge, then scaled to component units.
    g.drawImageTransformed (stripImage, juce::AffineTransform::translation ((float) x, (float) strip.top).scaled (1.0f / shownScale).translated (offset));
}
} // namespace scorvane::ui
