#pragma once

#include "editor/PluginEditor.h"

// A look inside the plug-in window for tests, the snapshot tool and the benchmarks: its display
// tick on demand, the frames it computed and the controls it built.
struct EditorProbe
{
    using Editor = KRScorvaneAudioProcessorEditor;

    static void tick (Editor& editor) { editor.displayTick(); }
    static bool onTheDisplayClock (const Editor& editor) { return editor.displayClockMembership.joined(); }

    static int knobFrame (const Editor& editor, int slot) { return editor.knobFrames[(size_t) slot]; }
    static int bandLowFrame (const Editor& editor, int module) { return editor.bandLowFrames[(size_t) module]; }
    static int bandHighFrame (const Editor& editor, int module) { return editor.bandHighFrames[(size_t) module]; }
    static float levelMeter (const Editor& editor) { return editor.levelMeter; }
    static int clipHoldTicks (const Editor& editor) { return editor.clipHoldTicks; }
    // The tick's step of the level glow and clip light, at a given time in seconds.
    static void takeOutputMeters (Editor& editor, double nowSeconds) { editor.takeOutputMeters (nowSeconds); }
    // The time the window's constructor gives the meters' clock, as the display tick reads it.
    static double meterClockSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

    static const scorvane::controls::KnobSpec& knobSpec (const Editor& editor, int k) { return editor.knobSpecs[(size_t) k]; }
    static juce::Slider& knobSlider (Editor& editor, int k) { return editor.knobSliders[(size_t) k]; }
    static scorvane::ui::ParamValueLabel& knobLabel (Editor& editor, int k) { return editor.knobLabels[(size_t) k]; }
    static juce::Slider& bandSlider (Editor& editor, int module) { return editor.bandSliders[(size_t) module]; }
    static scorvane::ui::ParamValueLabel& bandLabel (Editor& editor, int module, int edge)
    {
        return editor.bandLabels[(size_t) module][(size_t) edge];
    }
    static juce::ComboBox& typeBox (Editor& editor, int module) { return editor.typeBoxes[(size_t) module]; }
    static scorvane::ui::ModuleScreen& screen (Editor& editor, int module) { return editor.moduleScreens[(size_t) module]; }

    static TaskbarComponent& taskbar (Editor& editor) { return editor.taskbar; }
    static scorvane::ui::MagnitudeDisplay* magnitudeDisplay (Editor& editor) { return editor.magnitudeDisplay.get(); }

    static const juce::Rectangle<float>& knobRect (const Editor& editor, int k) { return editor.knobRects[(size_t) k]; }
    static const juce::Rectangle<float>& sliderRect (const Editor& editor, int module) { return editor.sliderRects[(size_t) module]; }

    static MidiLearnOverlay* midiLearnOverlay (Editor& editor) { return editor.midiLearnOverlay.get(); }
    // The overlay update the learn notification posts, run at once.
    static void updateMidiLearnOverlay (Editor& editor) { editor.updateMidiLearnOverlay(); }
    static juce::String parameterIdAt (const Editor& editor, juce::Point<int> position) { return editor.parameterIdAt (position); }

    // The whole window as the host would see it, painted into an image of the window's size, or
    // of its physical size on a display of the given scale.
    static juce::Image render (Editor& editor, float displayScale = 1.0f)
    {
        juce::Image image (juce::Image::RGB, juce::roundToInt ((float) editor.getWidth() * displayScale),
                           juce::roundToInt ((float) editor.getHeight() * displayScale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (displayScale));
        editor.paintEntireComponent (g, true);
        return image;
    }
};
