// What the open plug-in window costs: one full paint, one display tick and one step of the
// module screens' scroll at the start size and at the largest size, and the process's share of
// one core while the window is open and idle on a real display.
#include "editor/SharedSkin.h"
#include "tests/support/EditorProbe.h"
#include "tests/support/ScopedTemporaryHome.h"
#include "tests/support/SkinFolder.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <memory>

namespace juce
{
// The framework's own step of its message loop (Linux); the public loop cannot be restarted,
// and this benchmark runs one for each window size.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// One processor with its skin and window, kept for all benchmarks of the run.
struct OpenWindow
{
    OpenWindow()
    {
        const auto skin = scorvane::testing::skinFolderNear (juce::File (SCORVANE_SKIN_DIR));
        if (skin != juce::File())
            processor.sharedSkin->completeAssetsFrom (skin);
        editor.reset (dynamic_cast<KRScorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    }

    ~OpenWindow() { processor.editorBeingDeleted (editor.get()); }

    scorvane::testing::ScopedTemporaryHome home; // the preset bar makes its user preset folder below it
    juce::ScopedJuceInitialiser_GUI framework;
    KRScorvaneAudioProcessor processor;
    std::unique_ptr<KRScorvaneAudioProcessorEditor> editor;
};

OpenWindow& window()
{
    static OpenWindow open;
    return open;
}

void BM_EditorFullPaint (benchmark::State& state)
{
    auto& editor = *window().editor;
    editor.setSize ((int) state.range (0), (int) state.range (1));
    // The level glow lit, as it is while audio plays: the audio side latches a peak before each
    // of the window's steps.
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    for (int step = 1; step <= 3; ++step)
    {
        window().processor.peakHold = 0.5f;
        EditorProbe::takeOutputMeters (editor, now + 0.033 * step);
    }
    for (int i = 0; i < 8; ++i)
        EditorProbe::tick (editor); // past a resize's settling
    juce::Image image (juce::Image::RGB, editor.getWidth(), editor.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
BENCHMARK (BM_EditorFullPaint)->Args ({ 1120, 630 })->Args ({ 1920, 1080 })->Unit (benchmark::kMillisecond);

void BM_EditorTimerTick (benchmark::State& state)
{
    auto& editor = *window().editor;
    editor.setSize ((int) state.range (0), (int) state.range (1));

    for (auto _ : state)
        EditorProbe::tick (editor);
}
BENCHMARK (BM_EditorTimerTick)->Args ({ 1120, 630 })->Args ({ 1920, 1080 })->Unit (benchmark::kMicrosecond);

// One step of the module screens' scroll as the window's peer paints it: the areas the step
// marked (the six plots) cleared in the peer's image and the window painted through a context
// clipped to them.
void BM_EditorScrollStep (benchmark::State& state)
{
    auto& editor = *window().editor;
    editor.setSize ((int) state.range (0), (int) state.range (1));
    for (int i = 0; i < 8; ++i)
        EditorProbe::tick (editor); // past a resize's settling

    juce::RectangleList<int> plots;
    for (int m = 0; m < ScorvaneParams::numModules; ++m)
    {
        const auto& screen = EditorProbe::screen (editor, m);
        for (auto* layer : screen.getChildren())
            plots.add (layer->getBounds() + screen.getPosition());
    }
    const auto area = plots.getBounds();
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    auto clip = plots;
    clip.offsetAll (-area.getPosition());

    for (auto _ : state)
    {
        for (const auto& plot : clip)
            image.clear (plot);
        auto context = editor.getLookAndFeel().createGraphicsContext (image, -area.getPosition(), clip);
        juce::Graphics g (*context);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}
BENCHMARK (BM_EditorScrollStep)->Args ({ 1120, 630 })->Args ({ 1920, 1080 })->Unit (benchmark::kMicrosecond);

// One step of a window resize, as a drag of the window's corner makes them: the layout (the
// background and glow stretched from the last ones, every filmstrip placed anew) and the paint
// of the whole window at the new size, every frame drawn anew.
void BM_EditorResizeStep (benchmark::State& state)
{
    auto& editor = *window().editor;
    editor.setSize ((int) state.range (0), (int) state.range (1));
    for (int i = 0; i < 8; ++i)
        EditorProbe::tick (editor); // settled, at high quality
    juce::Image image (juce::Image::RGB, (int) state.range (0), (int) state.range (1), true);
    auto wide = false;
    for (auto _ : state)
    {
        // Alternate between two sizes so that every iteration is a real size change.
        editor.setSize ((int) state.range (0) - (wide ? 0 : 16), (int) state.range (1) - (wide ? 0 : 9));
        wide = ! wide;
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    }
}
BENCHMARK (BM_EditorResizeStep)->Args ({ 1120, 630 })->Args ({ 1920, 1080 })->Unit (benchmark::kMillisecond);

// Baseline: the caches made at high quality, as the window does once a resize has settled.
void BM_EditorSettledLayout (benchmark::State& state)
{
    auto& editor = *window().editor;
    editor.setSize ((int) state.range (0), (int) state.range (1));
    for (auto _ : state)
    {
        editor.setSize ((int) state.range (0) - 16, (int) state.range (1) - 9);
        editor.setSize ((int) state.range (0), (int) state.range (1));
        for (int i = 0; i < 8; ++i)
            EditorProbe::tick (editor);
    }
}
BENCHMARK (BM_EditorSettledLayout)->Args ({ 1120, 630 })->Args ({ 1920, 1080 })->Unit (benchmark::kMillisecond);

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + 1.0e-6 * (double) usage.ru_utime.tv_usec
         + (double) usage.ru_stime.tv_sec + 1.0e-6 * (double) usage.ru_stime.tv_usec;
}

// The window on screen for three seconds with its timers running, idle or with the meters moving
// as they do while audio plays: the process's CPU time over the wall time, in percent of one
// core. Needs an X display.
void BM_EditorOpenCoreShare (benchmark::State& state)
{
    const auto* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
    {
        state.SkipWithError ("needs an X display");
        for (auto _ : state) {}
        return;
    }

    auto& editor = *window().editor;
    editor.setSize ((int) state.range (0), (int) state.range (1));
    editor.setVisible (true);
    editor.addToDesktop (0);

    // With audio playing the meters move all the time: the level glow follows them each tick.
    struct MovingMeters : juce::Timer
    {
        explicit MovingMeters (KRScorvaneAudioProcessor& p) : processor (p) {}
        void timerCallback() override { processor.peakHold = 0.3f + 0.6f * random.nextFloat(); }
        KRScorvaneAudioProcessor& processor;
        juce::Random random { 1 };
    } meters (window().processor);
    if (state.range (2) != 0)
        meters.startTimer (20);

    for (auto _ : state)
    {
        const auto cpuBefore = processCpuSeconds();
        const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
        while (juce::Time::getMillisecondCounterHiRes() - wallBefore < 3000.0)
            juce::dispatchNextMessageOnSystemQueue (false);
        const auto wall = 0.001 * (juce::Time::getMillisecondCounterHiRes() - wallBefore);
        state.counters["core_percent"] = 100.0 * (processCpuSeconds() - cpuBefore) / wall;
    }

    editor.removeFromDesktop();
}
BENCHMARK (BM_EditorOpenCoreShare)
    ->ArgNames ({ "width", "height", "playing" })
    ->Args ({ 1120, 630, 0 })
    ->Args ({ 1920, 1080, 0 })
    ->Args ({ 1120, 630, 1 })
    ->Args ({ 1920, 1080, 1 })
    ->Iterations (1)
    ->Unit (benchmark::kSecond);
} // namespace
