#include "editor/PluginEditor.h"

#include "editor/BandRule.h"
#include "editor/CanvasScaling.h"
#include "editor/EditorLayout.h"
#include "editor/FilmstripFrame.h"
#include "editor/FilmstripRenderer.h"
#include "editor/MeterBallistics.h"
#include "editor/SharedSkin.h"
#include "engine/curves/CurveFamilies.h"

#include <iterator>

namespace
{
// The band sliders' range. 632 Hz is the geometric centre of 20..20000 Hz, so the middle of the
// travel splits the range into two equal frequency ratios.
constexpr double bandLowestHz = 20.0;
constexpr double bandHighestHz = 20000.0;
constexpr double bandMidPointHz = 632.0;

// The meters' clock.
double steadySeconds()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}

const juce::Image* quarters (const scorvane::FilmstripAssets::QFilmstrip& strip)
{
    return std::data (strip);
}

// The smallest rectangle holding every pixel of the image that is not fully transparent.
juce::Rectangle<int> visibleBounds (const juce::Image& image)
{
    if (! image.isValid())
        return {};
    if (! image.hasAlphaChannel())
        return image.getBounds();

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}
} // namespace

KRScorvaneAudioProcessorEditor::KRScorvaneAudioProcessorEditor (KRScorvaneAudioProcessor& owner,
                                                                juce::AudioProcessorValueTreeState& tree)
    : juce::AudioProcessorEditor (owner),
      apvts (tree),
      processor (owner),
      taskbar (owner, tree)
{
    knobSpecs = scorvane::controls::makeKnobSpecs();

    filmstripAssets = &processor.getFilmstripAssets();
    skinArtShown = processor.sharedSkin->artReady();
    assetsReady = true;
    ledGreenVisible = visibleBounds (filmstripAssets->ledGreen);

    initializeControls();

    // The display reads the analyzer in place; the display tick keeps its rate current.
    magnitudeDisplay = std::make_unique<scorvane::ui::MagnitudeDisplay> (processor.analyzer, processor.analyzerSampleRate.load());
    magnitudeDisplay->lineColour = juce::Colour (0xff2a2a2e);
    magnitudeDisplay->compact = true;
    addAndMakeVisible (*magnitudeDisplay);

    controlsReady = true;
    resized();
    refreshFilmstripFrames();
    for (int m = 0; m < numModules; ++m)
        updateModelWaveform (m);

    setOpaque (true);
    // The opening size comes before the limits, which would otherwise first size the window to
    // their minimum and make the caches for a size it never shows.
    setSize (initialWidth, initialHeight);
    // A VST3 host follows the grip (the view asks it to resize); an LV2 host's window does not
    // (jalv's GTK and Qt hosts undo or ignore the request), so there the grip is not offered and
    // the host's own frame resizes the window.
    setResizable (true, processor.wrapperType != juce::AudioProcessor::wrapperType_LV2);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    if (auto* aspectKeeper = getConstrainer())
        aspectKeeper->setFixedAspectRatio ((double) maximumWidth / (double) maximumHeight);
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        standaloneScreenFit = std::make_unique<scorvane::ui::StandaloneScreenFit> (
            *this, juce::Point<int> (minimumWidth, minimumHeight), juce::Point<int> (maximumWidth, maximumHeight));
    else
        lendHostKeyboard();

    startOutputMeters (steadySeconds());
    displayClockMembership = scorvane::ui::DisplayClock::Membership (*displayClock, [this] { displayTick(); });
}

void KRScorvaneAudioProcessorEditor::initializeControls()
{
    addAndMakeVisible (taskbar);
    taskbar.onMidiLearnRequested = [this] { startMidiLearn(); };
    taskbar.onClearMidiMappings = [this] { clearAllMidiMappings(); };

    for (int k = 0; k < numKnobs; ++k)
    {
        auto& slider = knobSliders[(size_t) k];
        const auto& spec = knobSpecs[(size_t) k];
        slider.setLookAndFeel (&overlayLookAndFeel);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        slider.addListener (this);
        addAndMakeVisible (slider);

        if (apvts.getParameter (spec.paramID) != nullptr)
            knobAttachments[(size_t) k] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, spec.paramID, slider);

        auto& label = knobLabels[(size_t) k];
        label.attachTo (apvts.getParameter (spec.paramID));
        addAndMakeVisible (label);
    }

    for (int m = 0; m < numModules; ++m)
    {
        const auto index = (size_t) m;
        const auto accent = moduleAccentColours[index];

        auto& screen = moduleScreens[index];
        screen.title = ScorvaneParams::moduleNames[m];
        screen.accent = accent;
        screen.repaint();
        addAndMakeVisible (screen);

        auto& box = typeBoxes[index];
        box.clear (juce::dontSendNotification);
        for (int variant = 0; variant <= scorvane::algorithms::highestVariant (m); ++variant)
            box.addItem (scorvane::algorithms::typeName (m, variant), variant + 1);
        box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
        box.setColour (juce::ComboBox::textColourId, accent.brighter (0.2f));
        box.setColour (juce::ComboBox::arrowColourId, accent.withAlpha ((juce::uint8) 0xcc));
        box.setColour (juce::ComboBox::outlineColourId, accent.withAlpha ((juce::uint8) 0x59));
        box.setJustificationType (juce::Justification::centredLeft);
        box.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // A box keeps no keyboard focus, so that a Return meant for the host (or left over from
        // typing) does not open its list again.
        box.setWantsKeyboardFocus (false);
        box.setMouseClickGrabsKeyboardFocus (false);
        box.setLookAndFeel (&menuComboLookAndFeel);
        box.onChange = [this, m] { updateModelWaveform (m); };
        addAndMakeVisible (box);
        if (apvts.getParameter (ScorvaneParams::variantID (m)) != nullptr)
            typeAttachments[index] = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (apvts, ScorvaneParams::variantID (m), box);

        auto& band = bandSliders[index];
        band.setSliderStyle (juce::Slider::TwoValueHorizontal);
        band.setRange (bandLowestHz, bandHighestHz, 1.0);
        band.setSkewFactorFromMidPoint (bandMidPointHz);
        band.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        band.setLookAndFeel (&overlayLookAndFeel);
        band.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        band.addListener (this);
        addAndMakeVisible (band);
        syncBandSliderFromParams (m);
        bandEdgeWriters[index].attach (apvts.getParameter (ScorvaneParams::loID (m)), apvts.getParameter (ScorvaneParams::hiID (m)));

        auto& lowLabel = bandLabels[index][0];
        auto& highLabel = bandLabels[index][1];
        lowLabel.attachTo (apvts.getParameter (ScorvaneParams::loID (m)));
        highLabel.attachTo (apvts.getParameter (ScorvaneParams::hiID (m)));
        lowLabel.setJustificationType (juce::Justification::centredLeft);
        highLabel.setJustificationType (juce::Justification::centredRight);
        lowLabel.setColour (juce::Label::textColourId, accent.brighter (0.35f));
        highLabel.setColour (juce::Label::textColourId, accent.brighter (0.35f));

        const auto* highValue = apvts.getRawParameterValue (ScorvaneParams::hiID (m));
        const auto* lowValue = apvts.getRawParameterValue (ScorvaneParams::loID (m));
        lowLabel.valueFilter = [highValue] (float typed)
        {
            return highValue != nullptr ? scorvane::ui::bandrule::filterTypedLowEdge (typed, highValue->load()) : typed;
        };
        highLabel.valueFilter = [lowValue] (float typed)
        {
            return lowValue != nullptr ? scorvane::ui::bandrule::filterTypedHighEdge (typed, lowValue->load()) : typed;
        };
        addAndMakeVisible (lowLabel);
        addAndMakeVisible (highLabel);

        auto& ids = listenedIds[index];
        ids = { ScorvaneParams::loID (m), ScorvaneParams::hiID (m), ScorvaneParams::variantID (m), ScorvaneParams::mixID (m) };
        for (const auto* id : { &ids.low, &ids.high, &ids.variant, &ids.mix })
            apvts.addParameterListener (*id, this);
    }
}

KRScorvaneAudioProcessorEditor::~KRScorvaneAudioProcessorEditor()
{
    displayClockMembership = {};
    processor.midiLearnManager.onLearnStateChanged = nullptr;
    endMidiLearnWithTheWindow();

    for (int m = 0; m < numModules; ++m)
    {
        const auto& ids = listenedIds[(size_t) m];
        for (const auto* id : { &ids.low, &ids.high, &ids.variant, &ids.mix })
            apvts.removeParameterListener (*id, this);
        // A drag cut short by the window closing ends its gestures here, not from a dying slider.
        bandSliders[(size_t) m].removeListener (this);
        bandEdgeWriters[(size_t) m].endDrag();
        bandSliders[(size_t) m].setLookAndFeel (nullptr);
        typeBoxes[(size_t) m].setLookAndFeel (nullptr);
    }

    for (auto& slider : knobSliders)
        slider.setLookAndFeel (nullptr);
}

void KRScorvaneAudioProcessorEditor::rebuildCachedImages (float pixelScale, juce::Graphics::ResamplingQuality quality)
{
    const auto width = getWidth();
    const auto height = getHeight();

    // A draft keeps the last background and glow, which paint stretches to the new size the
    // cheapest way there is: a resize step stays within a frame.
    const auto draft = quality != juce::Graphics::highResamplingQuality;
    const auto previousBackground = draft ? cachedBackground : juce::Image();
    const auto previousGlow = draft ? cachedLevelGlow : juce::Image();

    cachedBackground = {};
    cachedLevelGlow = {};
    cachedLevelGlowArea = {};
    cachedLevelGlowPixels = {};
    clipLedUnlit = {};
    clipLedLit = {};
    cachePixelScale = pixelScale;
    cachesAreDraft = draft;
    // Only a real resize (there was a picture at another size) gets the quick frames; a window
    // opening shows its art at full quality from its first paint.
    resizeInProgress = draft && previousBackground.isValid();

    if (filmstripAssets == nullptr || width <= 0 || height <= 0)
        return;

    const auto& assets = *filmstripAssets;

    // Everything is kept in the window's physical pixels, so that a display scaled by 2 shows the
    // skin as sharp as its images allow. Opaque, so that each frame starts with a plain copy
    // instead of a blend.
    const auto physicalWidth = juce::roundToInt ((float) width * pixelScale);
    const auto physicalHeight = juce::roundToInt ((float) height * pixelScale);
    if (previousBackground.isValid() && physicalWidth > 0 && physicalHeight > 0)
    {
        cachedBackground = previousBackground;
    }
    else
    {
        cachedBackground = juce::Image (juce::Image::RGB, physicalWidth, physicalHeight, true);
        juce::Graphics g (cachedBackground);
        if (assets.base.isValid())
        {
            // The background rescaled straight into the cache, as a rescale of that quality would.
            g.setImageResamplingQuality (quality);
            g.drawImageTransformed (assets.base, juce::AffineTransform::scale ((float) physicalWidth / (float) assets.base.getWidth(),
                                                                               (float) physicalHeight / (float) assets.base.getHeight()));
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        }
        scorvane::FilmstripRenderer::drawLed (g, assets.shadow, fullRect * pixelScale, 1.0f);
    }

    // Only the glow's visible pixels are scaled and kept, so that a level change repaints just them.
    if (assets.ledGreen.isValid() && ! ledGreenVisible.isEmpty())
    {
        const auto sx = levelGlowRect.getWidth() / (float) assets.ledGreen.getWidth();
        const auto sy = levelGlowRect.getHeight() / (float) assets.ledGreen.getHeight();
        const auto area = juce::Rectangle<float> (levelGlowRect.getX() + (float) ledGreenVisible.getX() * sx,
                                                  levelGlowRect.getY() + (float) ledGreenVisible.getY() * sy,
                                                  (float) ledGreenVisible.getWidth() * sx, (float) ledGreenVisible.getHeight() * sy);
        const auto pixels = (area * pixelScale).toNearestInt();
        if (! pixels.isEmpty())
        {
            cachedLevelGlow = previousGlow.isValid()
                                  ? previousGlow
                                  : assets.ledGreen.getClippedImage (ledGreenVisible).rescaled (pixels.getWidth(), pixels.getHeight(), quality);
            cachedLevelGlowPixels = pixels;
            cachedLevelGlowArea = (pixels.toFloat() / pixelScale).getSmallestIntegerContainer();
        }
    }

    placeArt (pixelScale);

    if (assets.ledRed.isValid())
    {
        const auto half = assets.ledRed.getWidth() / 2;
        clipLedUnlit = assets.ledRed.getClippedImage ({ 0, 0, half, assets.ledRed.getHeight() });
        clipLedLit = assets.ledRed.getClippedImage ({ half, 0, half, assets.ledRed.getHeight() });
    }
}

void KRScorvaneAudioProcessorEditor::placeArt (float pixelScale)
{
    // Until the process's skin has all its art, the filmstrips are placed with nothing to draw:
    // the window shows its background and lights and never art that is still decoding.
    const auto& assets = *filmstripAssets;
    const auto artOf = [this] (const scorvane::FilmstripAssets::QFilmstrip& strip) { return skinArtShown ? quarters (strip) : nullptr; };

    for (size_t m = 0; m < (size_t) numModules; ++m)
    {
        for (size_t r = 0; r < 3; ++r)
            knobShadowArt[m * 3 + r].place (artOf (assets.knobShadows[m * 3 + r]), knobShadowRects[m * 3 + r], pixelScale, resizeInProgress);
        for (auto& art : sliderShadowArt[m])
            art.place (artOf (assets.sliderShadows[m]), sliderShadowRects[m], pixelScale, resizeInProgress);
        for (auto& art : sliderArt[m])
            art.place (artOf (assets.sliders[m]), sliderRects[m], pixelScale, resizeInProgress);
    }

    const std::array<const scorvane::FilmstripAssets::QFilmstrip*, 4> centreStrips { &assets.lowCutKnob, &assets.toneKnob,
                                                                                      &assets.highCutKnob, &assets.oversampleKnob };
    for (size_t k = 0; k < knobSpecs.size(); ++k)
    {
        const auto slot = (size_t) scorvane::controls::frameSlotOf (knobSpecs[k]);
        const auto& strip = slot < (size_t) scorvane::controls::numModuleKnobs ? assets.knobs[slot]
                                                                               : *centreStrips[slot - (size_t) scorvane::controls::numModuleKnobs];
        knobArt[k].place (artOf (strip), knobRects[k], pixelScale, resizeInProgress);
    }
}

void KRScorvaneAudioProcessorEditor::resized()
{
    namespace layout = scorvane::layout;

    const auto width = getWidth();
    const auto height = getHeight();
    const auto scale = layout::CanvasScale::forWindow (width, height);

    for (size_t k = 0; k < knobSpecs.size(); ++k)
        knobRects[k] = scale.toWindow (knobSpecs[k].knobBounds);

    for (size_t m = 0; m < (size_t) numModules; ++m)
    {
        sliderRects[m] = scale.toWindow (layout::slider[m]);
        sliderShadowRects[m] = scale.toWindow (layout::sliderShadow[m]);
        for (size_t r = 0; r < 3; ++r)
            knobShadowRects[m * 3 + r] = scale.toWindow (layout::moduleKnobShadow[m][r]);
    }

    clipLedRect = scale.toWindow (layout::clipLed);
    levelGlowRect = scale.toWindow (layout::levelGlow);
    fullRect = { 0.0f, 0.0f, (float) width, (float) height };

    if (filmstripAssets != nullptr && pictureShown)
    {
        // A new size of a window that shows (a drag of its corner) is drawn first with the fast
        // rescale; the display tick makes the caches again at high quality once the size has
        // stayed for a few ticks.
        ticksSinceResize = 0;
        rebuildCachedImages (cachePixelScale, juce::Graphics::mediumResamplingQuality);
    }
    else if (filmstripAssets != nullptr)
    {
        // A window that has painted nothing yet (opening, or sized by its host before it shows)
        // has no picture to stretch: its first paint is at full quality.
        rebuildCachedImages (cachePixelScale, juce::Graphics::highResamplingQuality);
    }

    taskbar.setBounds (scale.toComponentBounds (layout::presetBar));
    taskbar.taskbarLookAndFeel.uiScale = layout::menuScaleForWidth (width);
    menuComboLookAndFeel.uiScale = layout::menuScaleForWidth (width);

    if (midiLearnOverlay != nullptr)
        midiLearnOverlay->setBounds (getLocalBounds());

    if (! assetsReady)
        return;

    const juce::Font labelFont (scale.labelFontHeight(), juce::Font::plain);

    for (size_t k = 0; k < knobSpecs.size(); ++k)
    {
        knobSliders[k].setBounds (scale.toComponentBounds (knobSpecs[k].knobBounds));
        knobLabels[k].setFont (labelFont);
        const auto module = knobSpecs[k].module;
        knobLabels[k].setBounds (scale.toValueLabelBounds (knobSpecs[k].labelBounds, module >= 0 ? layout::slider[(size_t) module].getBottom() : 0.0f));
    }

    for (size_t m = 0; m < (size_t) numModules; ++m)
    {
        const auto& screen = layout::screen[m];
        moduleScreens[m].setBounds (scale.toComponentBounds (screen));
        typeBoxes[m].setBounds (scale.toComponentBounds (layout::typeBox (screen)));
        bandLabels[m][0].setFont (labelFont);
        bandLabels[m][1].setFont (labelFont);
        bandLabels[m][0].setBounds (scale.toValueLabelBounds (layout::lowBandLabel (screen)));
        bandLabels[m][1].setBounds (scale.toValueLabelBounds (layout::highBandLabel (screen)));

        // The band slider lies between the band labels in the screen and the knob labels under it.
        bandSliders[m].setBounds (scale.toBandSliderHotSpot (layout::slider[m]));
        const auto knobLabelsTop = scale.toValueLabelBounds (layout::moduleKnobLabel ((int) m, 0), layout::slider[m].getBottom()).getY();
        bandSliders[m].setClickableRows (scale.toComponentBounds (layout::slider[m]).getVerticalRange(),
                                         { bandLabels[m][0].getBottom(), knobLabelsTop });
    }

    if (magnitudeDisplay != nullptr)
        magnitudeDisplay->setBounds (scale.toComponentBounds (layout::spectrum));
}

void KRScorvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The caches follow the physical pixels of whatever this is painted on: a window moved to a
    // display of another scale makes them anew.
    const auto pixelScale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    if (assetsReady && filmstripAssets != nullptr && pixelScale != cachePixelScale)
        rebuildCachedImages (pixelScale, cachesAreDraft ? juce::Graphics::mediumResamplingQuality
                                                        : juce::Graphics::highResamplingQuality);

    if (! assetsReady || ! cachedBackground.isValid())
        g.fillAll (juce::Colours::black);

    if (! assetsReady)
        return;

    const auto backgroundFits = cachedBackground.getWidth() == juce::roundToInt ((float) getWidth() * cachePixelScale)
                                && cachedBackground.getHeight() == juce::roundToInt ((float) getHeight() * cachePixelScale);
    if (cachedBackground.isValid() && backgroundFits)
    {
        if (cachePixelScale == 1.0f)
            g.drawImageAt (cachedBackground, 0, 0);
        else
            g.drawImageTransformed (cachedBackground, juce::AffineTransform::scale (1.0f / cachePixelScale));
    }
    else if (cachedBackground.isValid())
    {
        // A resize in progress: the last background stretched over the window.
        const juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (cachedBackground, juce::AffineTransform::scale ((float) getWidth() / (float) cachedBackground.getWidth(),
                                                                                (float) getHeight() / (float) cachedBackground.getHeight()));
    }

    if (filmstripAssets != nullptr)
        paintSkin (g);
    pictureShown = true;
}

void KRScorvaneAudioProcessorEditor::paintSkin (juce::Graphics& g)
{
    using scorvane::FilmstripRenderer;
    const auto clipLit = clipHoldTicks > 0;
    const auto displayLevel = juce::jlimit (0.0f, 1.0f, levelMeter);

    // Most repaints are small (a module screen's plot, a label, one knob): art outside them is
    // skipped before anything is drawn for it.
    const auto clip = g.getClipBounds();
    const auto draw = [&g, &clip] (FrameCache& art, int frame)
    {
        if (clip.intersects (art.area()))
            art.draw (g, frame);
    };

    for (size_t m = 0; m < (size_t) numModules; ++m)
    {
        for (size_t r = 0; r < 3; ++r)
            draw (knobShadowArt[m * 3 + r], knobFrames[m * 3 + r]);
        draw (sliderShadowArt[m][0], bandLowFrames[m]);
        draw (sliderShadowArt[m][1], bandHighFrames[m]);
    }

    if (cachedLevelGlow.isValid() && displayLevel > scorvane::ui::levelGlowVisibleAbove && clip.intersects (cachedLevelGlowArea))
    {
        // Whole pixels and the glow's own size: the frame blends the pixels with no resampling.
        // While a resize is in progress the glow is the last one stretched, as cheaply as possible.
        const juce::Graphics::ScopedSaveState state (g);
        if (cachesAreDraft)
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        FilmstripRenderer::drawLed (g, cachedLevelGlow, cachedLevelGlowPixels.toFloat() / cachePixelScale, displayLevel);
    }

    for (size_t m = 0; m < (size_t) numModules; ++m)
    {
        draw (sliderArt[m][0], bandLowFrames[m]);
        draw (sliderArt[m][1], bandHighFrames[m]);
    }

    for (size_t k = 0; k < knobSpecs.size(); ++k)
        draw (knobArt[k], knobFrames[k]);

    FilmstripRenderer::drawLed (g, clipLit ? clipLedLit : clipLedUnlit, clipLedRect, 1.0f);
}

namespace
{
// The glow's opacity in the steps the screen can show; -1 while it is hidden.
int glowStepOf (float level)
{
    const auto shown = juce::jlimit (0.0f, 1.0f, level);
    return shown > scorvane::ui::levelGlowVisibleAbove ? juce::roundToInt (shown * 255.0f) : -1;
}
} // namespace

KRScorvaneAudioProcessorEditor::ArtState KRScorvaneAudioProcessorEditor::currentArtState() const
{
    return { knobFrames, bandLowFrames, bandHighFrames, clipHoldTicks > 0, glowStepOf (levelMeter) };
}

void KRScorvaneAudioProcessorEditor::repaintArtChangedSince (const ArtState& before)
{
    // Each piece of art repaints with its shadow; neighbours it overlaps are redrawn by the clip.
    const auto repaintArea = [this] (const juce::Rectangle<float>& area) { repaint (area.getSmallestIntegerContainer().expanded (1)); };

    for (size_t k = 0; k < knobSpecs.size(); ++k)
    {
        const auto slot = (size_t) scorvane::controls::frameSlotOf (knobSpecs[k]);
        if (before.knobs[slot] != knobFrames[slot])
            repaintArea (slot < knobShadowRects.size() ? knobRects[k].getUnion (knobShadowRects[slot]) : knobRects[k]);
    }

    for (size_t m = 0; m < (size_t) numModules; ++m)
        if (before.bandLow[m] != bandLowFrames[m] || before.bandHigh[m] != bandHighFrames[m])
            repaintArea (sliderRects[m].getUnion (sliderShadowRects[m]));

    if (before.clipLit != (clipHoldTicks > 0))
        repaintArea (clipLedRect);

    if (before.glowStep != glowStepOf (levelMeter))
        repaint (cachedLevelGlowArea);
}

void KRScorvaneAudioProcessorEditor::displayTick()
{
    applyPendingChangesFromOtherThreads();
    keepKeyboardWithWhatNeedsIt();

    // The levels change only when a block was consumed, so only then does the curve need drawing.
    if (magnitudeDisplay != nullptr && magnitudeDisplay->analyzer->nextFFTBlockReady.load (std::memory_order_acquire))
    {
        magnitudeDisplay->analyzer->updateSpectrum();
        magnitudeDisplay->sampleRate = processor.analyzerSampleRate.load(); // the host may have changed it
        magnitudeDisplay->repaint();
    }

    const auto before = currentArtState();

    takeOutputMeters (steadySeconds());

    refreshFilmstripFrames();

    for (auto& label : knobLabels)
        label.refresh();
    for (auto& pair : bandLabels)
        for (auto& label : pair)
            label.refresh();

    // The art arrives once the process's skin has finished decoding it.
    if (! skinArtShown && filmstripAssets != nullptr && processor.sharedSkin->artReady())
    {
        skinArtShown = true;
        placeArt (cachePixelScale);
        repaint();
    }

    // A finished resize gets its caches at high quality.
    if (cachesAreDraft && ++ticksSinceResize >= resizeSettleTicks)
    {
        rebuildCachedImages (cachePixelScale, juce::Graphics::highResamplingQuality);
        repaint();
    }

    // The screens scroll only while the window shows; a hidden window keeps their place.
    if (showingWatcher.isShowing())
        for (auto& screen : moduleScreens)
            screen.advance();

    // Only the art that changed is repainted: an idle window costs next to nothing, and a moving
    // level redraws the glow alone. The labels and screens repaint themselves when they change.
    repaintArtChangedSince (before);
}

void KRScorvaneAudioProcessorEditor::refreshFilmstripFrames()
{
    if (! controlsReady)
        return;

    for (size_t k = 0; k < knobSpecs.size(); ++k)
    {
        auto& slider = knobSliders[k];
        knobFrames[(size_t) scorvane::controls::frameSlotOf (knobSpecs[k])] = scorvane::ui::filmstripFrameFor (slider, slider.getValue());
    }

    for (size_t m = 0; m < (size_t) numModules; ++m)
    {
        auto& slider = bandSliders[m];
        bandLowFrames[m] = scorvane::ui::filmstripFrameFor (slider, slider.getMinValue());
        bandHighFrames[m] = scorvane::ui::filmstripFrameFor (slider, slider.getMaxValue());
    }
}
