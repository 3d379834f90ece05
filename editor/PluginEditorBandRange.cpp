// The editor's glue between the band sliders, the module screens and the parameter tree.
#include "editor/BandRule.h"
#include "editor/CurvePreview.h"
#include "editor/PluginEditor.h"

namespace
{
using namespace scorvane::ui;

// Bits of the editor's hand-over word for changes from other threads.
constexpr juce::uint32 bandBit (int module) { return 1u << module; }
constexpr juce::uint32 previewBit (int module) { return 1u << (module + 8); }

float currentValue (juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float fallback)
{
    const auto* value = apvts.getRawParameterValue (id);
    return value != nullptr ? value->load() : fallback;
}
} // namespace

void KRScorvaneAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    if (! controlsReady)
        return;

    const auto before = currentArtState();

    for (int m = 0; m < numModules; ++m)
    {
        if (slider == &bandSliders[(size_t) m])
        {
            enforceBandGap (m);
            writeBandParamsFromSlider (m);
        }
    }

    refreshFilmstripFrames();
    repaintArtChangedSince (before);
}

int KRScorvaneAudioProcessorEditor::bandSliderIndexOf (const juce::Slider* slider) const
{
    for (int m = 0; m < numModules; ++m)
        if (slider == &bandSliders[(size_t) m])
            return m;
    return -1;
}

void KRScorvaneAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    const auto m = bandSliderIndexOf (slider);
    if (! controlsReady || m < 0)
        return;

    // The framework calls this before it moves the thumb: a band change still waiting to be shown
    // is shown now, so the drag never writes back an edge the parameters have left.
    if ((pendingFromOtherThreads.fetch_and (~bandBit (m)) & bandBit (m)) != 0)
        syncBandSliderFromParams (m);

    bandEdgeWriters[(size_t) m].beginDrag();
}

void KRScorvaneAudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    const auto m = bandSliderIndexOf (slider);
    if (! controlsReady || m < 0)
        return;

    // The framework tells a two-value slider's listeners of a move later, from the message loop,
    // so the last move of a drag may not have arrived yet: it is written now, inside the gesture.
    // (When its notification comes, nothing has changed and nothing is written.)
    const auto& band = bandSliders[(size_t) m];
    if (band.getMinValue() != lastBandLow[(size_t) m] || band.getMaxValue() != lastBandHigh[(size_t) m])
        sliderValueChanged (slider);

    bandEdgeWriters[(size_t) m].endDrag();
}

void KRScorvaneAudioProcessorEditor::enforceBandGap (int module)
{
    const auto index = (size_t) module;
    auto& slider = bandSliders[index];
    const bandrule::Band now { slider.getMinValue(), slider.getMaxValue() };
    const bandrule::Band lastAccepted { lastBandLow[index], lastBandHigh[index] };

    const auto edge = bandrule::movingEdge (slider.getThumbBeingDragged(), now, lastAccepted);
    const auto band = bandrule::afterUserMove (edge, now, lastAccepted);

    bandUpdateGuard[index] = true;
    slider.setMinAndMaxValues (band.first, band.second, juce::dontSendNotification);
    bandUpdateGuard[index] = false;

    lastBandLow[index] = slider.getMinValue();
    lastBandHigh[index] = slider.getMaxValue();
}

void KRScorvaneAudioProcessorEditor::writeBandParamsFromSlider (int module)
{
    const auto index = (size_t) module;
    if (bandUpdateGuard[index])
        return;

    // Read both first: the low edge's write notifies this editor, which must not see a half-written band.
    const auto& slider = bandSliders[index];
    bandEdgeWriters[index].write (slider.getMinValue(), slider.getMaxValue());
}

void KRScorvaneAudioProcessorEditor::syncBandSliderFromParams (int module)
{
    const auto index = (size_t) module;
    const auto low = (double) currentValue (apvts, ScorvaneParams::loID (module), (float) bandrule::lowestHz);
    const auto high = (double) currentValue (apvts, ScorvaneParams::hiID (module), (float) bandrule::highestHz);
    const auto band = bandrule::repairedForDisplay (low, high);

    auto& slider = bandSliders[index];
    bandUpdateGuard[index] = true;
    slider.setMinAndMaxValues (band.first, band.second, juce::dontSendNotification);
    bandUpdateGuard[index] = false;

    lastBandLow[index] = slider.getMinValue();
    lastBandHigh[index] = slider.getMaxValue();
}

void KRScorvaneAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<KRScorvaneAudioProcessorEditor> (this), parameterID]
                                         {
                                             if (auto* editor = safeThis.getComponent())
                                                 editor->handleParameterChangeOnMessageThread (parameterID);
                                         });
        return;
    }

    // Host and audio threads only mark the module; the display tick takes it up.
    markPendingChange (parameterID);
}

void KRScorvaneAudioProcessorEditor::markPendingChange (const juce::String& parameterID)
{
    for (int m = 0; m < numModules; ++m)
    {
        const auto& ids = listenedIds[(size_t) m];
        if (parameterID == ids.low || parameterID == ids.high)
        {
            pendingFromOtherThreads.fetch_or (bandBit (m));
            return;
        }
        if (parameterID == ids.variant || parameterID == ids.mix)
        {
            pendingFromOtherThreads.fetch_or (previewBit (m));
            return;
        }
    }
}

void KRScorvaneAudioProcessorEditor::handleParameterChangeOnMessageThread (const juce::String& parameterID)
{
    // A hidden window keeps the change for the display tick, which shows it once the window
    // shows again. Asked of the watcher: no round trip to the window system per change.
    if (! showingWatcher.isShowing())
    {
        markPendingChange (parameterID);
        return;
    }

    for (int m = 0; m < numModules; ++m)
    {
        const auto& ids = listenedIds[(size_t) m];
        if (parameterID == ids.low || parameterID == ids.high)
        {
            const auto before = currentArtState();
            syncBandSliderFromParams (m);
            refreshFilmstripFrames();
            repaintArtChangedSince (before);
            return;
        }
        if (parameterID == ids.variant || parameterID == ids.mix)
        {
            updateModelWaveform (m);
            return;
        }
    }
}

void KRScorvaneAudioProcessorEditor::applyPendingChangesFromOtherThreads()
{
    // Kept while the window is hidden: they are shown on the first tick it is showing again.
    // Asked of the watcher, as every tick does: no round trip to the window system.
    if (pendingFromOtherThreads.load() == 0 || ! showingWatcher.isShowing())
        return;

    const auto pending = pendingFromOtherThreads.exchange (0);

    // The display tick that runs this refreshes the frames and repaints what moved.
    for (int m = 0; m < numModules; ++m)
    {
        if ((pending & bandBit (m)) != 0)
            syncBandSliderFromParams (m);
        if ((pending & previewBit (m)) != 0)
            updateModelWaveform (m);
    }
}

void KRScorvaneAudioProcessorEditor::updateModelWaveform (int module)
{
    const auto variant = (int) currentValue (apvts, ScorvaneParams::variantID (module), 0.0f);
    const auto mix = juce::jlimit (0.0f, 1.0f, 0.01f * currentValue (apvts, ScorvaneParams::mixID (module), 0.0f));

    auto& screen = moduleScreens[(size_t) module];
    screen.waveform = computeCurvePreview (module, variant, mix);
    screen.repaint();
}
