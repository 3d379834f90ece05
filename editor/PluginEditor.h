#pragma once

#include "editor/BandEdgeWriter.h"
#include "editor/BandRangeSlider.h"
#include "editor/DisplayClock.h"
#include "editor/FilmstripAssets.h"
#include "editor/FilmstripFrameCache.h"
#include "editor/HostKeyboardFocus.h"
#include "editor/KnobSpec.h"
#include "editor/MagnitudeDisplay.h"
#include "editor/MenuComboLookAndFeel.h"
#include "editor/MidiLearnComponent.h"
#include "editor/ModuleScreen.h"
#include "editor/OverlayLookAndFeel.h"
#include "editor/ParamValueLabel.h"
#include "editor/ShowingWatcher.h"
#include "editor/StandaloneScreenFit.h"
#include "editor/TaskbarComponent.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

// The plug-in window: a bitmap skin on a 1920 x 1080 design canvas scaled to the window. Knobs
// and band sliders are invisible hot-spots; the window paints their filmstrip frames, computed by
// the 33 ms display tick, underneath them.
class KRScorvaneAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       private juce::AudioProcessorValueTreeState::Listener,
                                       public juce::Slider::Listener
{
public:
    KRScorvaneAudioProcessorEditor (KRScorvaneAudioProcessor& processor, juce::AudioProcessorValueTreeState& apvts);
    ~KRScorvaneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Recomputes every knob's and band thumb's filmstrip frame from its control.
    void refreshFilmstripFrames();

    // Band range glue: the gap rule applied to a user move, the write of both edges, and showing
    // the parameters' band on the slider.
    void enforceBandGap (int module);
    void writeBandParamsFromSlider (int module);
    void syncBandSliderFromParams (int module);

    // Recomputes a module screen's curve preview from the module's type and mix.
    void updateModelWaveform (int module);

    // MIDI learn from the window: starts learning and covers the window with the learn overlay
    // until learning ends; clearing drops every binding at once and shows nothing.
    void startMidiLearn();
    void clearAllMidiMappings();

    static constexpr int minimumWidth = 768, minimumHeight = 432;
    static constexpr int maximumWidth = 1920, maximumHeight = 1080;
    static constexpr int initialWidth = 1120, initialHeight = 630;

private:
    friend struct EditorProbe; // lets tests, the snapshot tool and benchmarks look inside

    static constexpr int numModules = ScorvaneParams::numModules;
    static constexpr int numKnobs = scorvane::controls::numKnobs;

    // The display tick: every window of the process runs it on the process's one display clock.
    void displayTick();
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void sliderValueChanged (juce::Slider* slider) override;
    // A band thumb's drag: starts from the parameters' band and is one change gesture per edge.
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    int bandSliderIndexOf (const juce::Slider* slider) const;

    void initializeControls();
    void handleParameterChangeOnMessageThread (const juce::String& parameterID);
    void applyPendingChangesFromOtherThreads();
    void markPendingChange (const juce::String& parameterID);
    void rebuildCachedImages (float pixelScale, juce::Graphics::ResamplingQuality quality);
    void placeArt (float pixelScale);
    // Drops what the audio side latched before the window opened and starts the meters' clock
    // at the given time (seconds on the display tick's clock).
    void startOutputMeters (double nowSeconds);
    // Takes what the audio side latched for the level glow and clip light and steps them to the
    // given time (seconds on the same clock).
    void takeOutputMeters (double nowSeconds);
    void paintSkin (juce::Graphics& g);

    // MIDI learn glue: the manager's notification, the overlay update it posts, and the two
    // lookups the overlay is given.
    void learnStateChanged();
    void updateMidiLearnOverlay();
    void endMidiLearnWithTheWindow();
    juce::String parameterIdAt (juce::Point<int> position) const;
    juce::String parameterDisplayName (const juce::String& parameterID) const;

    // What the skin layer shows besides the background; a change repaints only the art it moved.
    struct ArtState
    {
        std::array<int, scorvane::controls::numKnobs> knobs {};
        std::array<int, ScorvaneParams::numModules> bandLow {}, bandHigh {};
        bool clipLit = false;
        int glowStep = -1;
    };
    ArtState currentArtState() const;
    void repaintArtChangedSince (const ArtState& before);

    juce::AudioProcessorValueTreeState& apvts;
    KRScorvaneAudioProcessor& processor;
    bool controlsReady = false;
    bool assetsReady = false;
    std::unique_ptr<MidiLearnOverlay> midiLearnOverlay; // present while MIDI learn is showing
    const scorvane::FilmstripAssets* filmstripAssets = nullptr;

    std::array<juce::Rectangle<float>, numKnobs> knobRects;
    std::array<juce::Rectangle<float>, numModules> sliderRects;
    juce::Rectangle<float> clipLedRect;
    juce::Rectangle<float> levelGlowRect;
    std::array<juce::Rectangle<float>, 3 * numModules> knobShadowRects;
    std::array<juce::Rectangle<float>, numModules> sliderShadowRects;
    juce::Rectangle<float> fullRect;

    std::array<int, numKnobs> knobFrames {};
    std::array<int, numModules> bandLowFrames {};
    std::array<int, numModules> bandHighFrames {};

    // The background with the full-window shadow overlay already on it, at the window's size,
    // and the visible part of the level glow at its scaled size: both are made once per layout so
    // that a frame only copies pixels. The clip light's two halves share the light's pixels.
    juce::Image cachedBackground;
    juce::Image cachedLevelGlow;
    juce::Rectangle<int> cachedLevelGlowArea;   // where its visible pixels go in the window
    juce::Rectangle<int> cachedLevelGlowPixels; // the same in physical pixels
    juce::Rectangle<int> ledGreenVisible;     // the glow image's visible pixels, found once
    juce::Image clipLedUnlit, clipLedLit;

    // Physical pixels per window unit the caches are made for, and whether they were made with the
    // fast rescale of a resize in progress (remade at high quality after resizeSettleTicks quiet
    // ticks).
    float cachePixelScale = 1.0f;
    bool skinArtShown = false; // the process's skin had all its art when the filmstrips were placed
    bool cachesAreDraft = false;
    bool pictureShown = false; // the window has painted its skin: a later new size is a resize
    bool resizeInProgress = false; // a draft made from the picture of another size
    int ticksSinceResize = 0;
    static constexpr int resizeSettleTicks = 5;

    // Whether the window shows, known without asking the window system on every tick.
    scorvane::ui::ShowingWatcher showingWatcher { *this };

    // Every filmstrip at its place in the window, its current frame kept at the window's scale
    // (a band slider's art and shadow are drawn twice, once per thumb: [module][0 low, 1 high]).
    using FrameCache = scorvane::ui::FilmstripFrameCache;
    std::array<FrameCache, 3 * numModules> knobShadowArt;
    std::array<std::array<FrameCache, 2>, numModules> sliderShadowArt;
    std::array<std::array<FrameCache, 2>, numModules> sliderArt;
    std::array<FrameCache, numKnobs> knobArt;

    TaskbarComponent taskbar;
    std::array<scorvane::controls::KnobSpec, numKnobs> knobSpecs;
    std::array<juce::Slider, numKnobs> knobSliders;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numKnobs> knobAttachments;
    std::array<scorvane::ui::ParamValueLabel, numKnobs> knobLabels;
    std::array<scorvane::ui::BandRangeSlider, numModules> bandSliders;
    std::array<scorvane::ui::ModuleScreen, numModules> moduleScreens;
    std::array<juce::ComboBox, numModules> typeBoxes;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>, numModules> typeAttachments;
    std::array<std::array<scorvane::ui::ParamValueLabel, 2>, numModules> bandLabels;
    std::array<bool, numModules> bandUpdateGuard {};
    std::array<double, numModules> lastBandLow {};
    std::array<double, numModules> lastBandHigh {};
    std::array<scorvane::ui::BandEdgeWriter, numModules> bandEdgeWriters;
    std::unique_ptr<scorvane::ui::MagnitudeDisplay> magnitudeDisplay;
    scorvane::ui::OverlayLookAndFeel overlayLookAndFeel;
    scorvane::ui::MenuComboLookAndFeel menuComboLookAndFeel;
    const std::array<juce::Colour, numModules> moduleAccentColours { juce::Colour (0xff3aa0ff), juce::Colour (0xffff4a4a),
                                                                     juce::Colour (0xff35d07f), juce::Colour (0xffffb43a),
                                                                     juce::Colour (0xffb06aff), juce::Colour (0xffff8a3a) };
    float levelMeter = 0.0f;
    int clipHoldTicks = 0;
    float heldPeak = 0.0f;                // the peak the glow follows, falling with time
    double lastMeterStepSeconds = 0.0;    // when the meters were last taken, or the window opened

    // Changes that arrive on a host's or the audio thread, or while the window is hidden, are
    // marked here (one bit per module for its band, one for its curve preview) and taken up by the
    // display tick once the window shows, so that those threads neither allocate nor post
    // messages and a hidden window misses nothing.
    std::atomic<juce::uint32> pendingFromOtherThreads { 0 };

    // Each module's listened identifiers (band low, band high, type, mix), made once so that a
    // notification on another thread compares strings without building any.
    struct ListenedIds
    {
        juce::String low, high, variant, mix;
    };
    std::array<ListenedIds, numModules> listenedIds;

    // Only in the Standalone app: its window stays within the screen.
    std::unique_ptr<scorvane::ui::StandaloneScreenFit> standaloneScreenFit;

    // What needs the keyboard right now: the learn overlay or an open value entry; none mostly.
    juce::Component* componentTakingKeys() const;
    // On every display tick: what needs the keyboard has it whenever the keyboard is this window's.
    void keepKeyboardWithWhatNeedsIt();
    // Inside a host: the host's keyboard is the window's only while something in it needs keys.
    void lendHostKeyboard();
    std::unique_ptr<scorvane::ui::HostKeyboardFocus> hostKeyboard;

    // The window's place on the process's display clock; left first when the window closes.
    juce::SharedResourcePointer<scorvane::ui::DisplayClock> displayClock;
    scorvane::ui::DisplayClock::Membership displayClockMembership;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KRScorvaneAudioProcessorEditor)
};
