// What an open window does while nothing changes: its one display timer scrolls the module
// screens while it shows and repaints nothing else, and asks the window system nothing.
#include "editor/SharedSkin.h"
#include "support/EditorFixture.h"

#include <thread>
#include <vector>

// The framework's X connection, to count the requests sent on it. Its X headers come last, since
// Xlib's macros clash with names in the test framework.
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

namespace
{
using scorvane::testing::EditorFixture;

// Stands in for the window's paint cache, only to hear every area that is marked for repainting
// (a child's repaint reaches its parent's cache too).
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back ({ 0, 0, 1 << 20, 1 << 20 });
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}

    std::vector<juce::Rectangle<int>> areas;
};

class EditorIdle : public EditorFixture
{
protected:
    std::array<float, ScorvaneParams::numModules> phases()
    {
        std::array<float, ScorvaneParams::numModules> result {};
        for (int m = 0; m < ScorvaneParams::numModules; ++m)
            result[(size_t) m] = EditorProbe::screen (*editor, m).scrollPhase;
        return result;
    }

    // The areas the ticks mark for repainting, in window coordinates.
    std::vector<juce::Rectangle<int>> repaintsOfTicks (int ticks)
    {
        auto* recorder = new RepaintRecorder();
        editor->setCachedComponentImage (recorder);
        recorder->areas.clear(); // setting it repaints the window once
        for (int i = 0; i < ticks; ++i)
            EditorProbe::tick (*editor);
        auto areas = recorder->areas;
        editor->setCachedComponentImage (nullptr);
        return areas;
    }

    // Whether the area lies in the plot of one of the module screens.
    bool inAScreensPlot (const juce::Rectangle<int>& area)
    {
        for (int m = 0; m < ScorvaneParams::numModules; ++m)
        {
            const auto& screen = EditorProbe::screen (*editor, m);
            const auto plot = scorvane::ui::ModuleScreen::plotAreaFor ((float) screen.getWidth(), (float) screen.getHeight());
            const auto plotInWindow = juce::Rectangle<float> (plot.left, plot.centreY - plot.amplitude, plot.width, 2.0f * plot.amplitude)
                                          .expanded (4.0f)
                                          .getSmallestIntegerContainer() + screen.getPosition();
            if (plotInWindow.contains (area))
                return true;
        }
        return false;
    }
};

// The window's picture in the given pixel format (a peer's image, or a host's plain one), at a
// display scale.
juce::Image renderWindow (KRScorvaneAudioProcessorEditor& editor, juce::Image::PixelFormat format, float scale)
{
    juce::Image image (format, juce::roundToInt ((float) editor.getWidth() * scale), juce::roundToInt ((float) editor.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    editor.paintEntireComponent (g, true);
    return image;
}

// Where two pictures differ in any pixel.
juce::String firstDifference (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return juce::String (x) + ", " + juce::String (y) + ": " + a.getPixelAt (x, y).toString() + " instead of "
                     + b.getPixelAt (x, y).toString();
    return {};
}

TEST_F (EditorIdle, TheScrollingPlotsShowThePixelsTheScreensDrawThemselves)
{
    // A plot layer paints its step as one picture of its own; the screen beneath it, with the
    // layer hidden, draws its face and strip one over the other. Both give the same pixels, at
    // any step, in either pixel format, at both whole display scales.
    const auto setLayersVisible = [this] (bool visible)
    {
        for (int m = 0; m < ScorvaneParams::numModules; ++m)
            for (auto* layer : EditorProbe::screen (*editor, m).getChildren())
                layer->setVisible (visible);
    };
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto scale : { 1.0f, 2.0f })
            for (const auto phase : { 0.0f, 0.3137f, 0.999f })
            {
                for (int m = 0; m < ScorvaneParams::numModules; ++m)
                    EditorProbe::screen (*editor, m).scrollPhase = phase;
                setLayersVisible (true);
                const auto layered = renderWindow (*editor, format, scale);
                setLayersVisible (false);
                const auto drawn = renderWindow (*editor, format, scale);
                EXPECT_EQ (firstDifference (layered, drawn), juce::String()) << "format " << (int) format << ", scale " << scale
                                                                             << ", phase " << phase;
            }
    setLayersVisible (true);
}

TEST_F (EditorIdle, ScreensScrollOnTheWindowsTickOnlyWhileItShows)
{
    // Not on screen yet: the ticks leave every screen where it is.
    const auto start = phases();
    EditorProbe::tick (*editor);
    EXPECT_EQ (phases(), start);

    if (! showOnDesktop())
        GTEST_SKIP() << "showing the window needs an X display";

    EditorProbe::tick (*editor);
    for (int m = 0; m < ScorvaneParams::numModules; ++m)
        EXPECT_FLOAT_EQ (phases()[(size_t) m], scorvane::ui::ModuleScreen::nextScrollPhase (start[(size_t) m])) << m;

    // Hidden, they keep their place, and they go on from it when the window shows again.
    const auto shown = phases();
    editor->setVisible (false);
    EditorProbe::tick (*editor);
    EXPECT_EQ (phases(), shown);
    EXPECT_TRUE (repaintsOfTicks (5).empty());

    editor->setVisible (true);
    EditorProbe::tick (*editor);
    EXPECT_FLOAT_EQ (phases()[0], scorvane::ui::ModuleScreen::nextScrollPhase (shown[0]));
}

TEST_F (EditorIdle, AnIdleShowingWindowRepaintsOnlyTheScrollingPlotsAndAsksTheWindowSystemNothing)
{
    if (! showOnDesktop())
        GTEST_SKIP() << "showing the window needs an X display";

    // Settled: the skin's art has arrived (a one-time repaint) and the first ticks are done.
    while (! processor.sharedSkin->artReady())
        std::this_thread::yield();
    for (int i = 0; i < 5; ++i)
        EditorProbe::tick (*editor);

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    const auto requestBefore = NextRequest (display);
    const auto areas = repaintsOfTicks (30);
    EXPECT_EQ (NextRequest (display), requestBefore) << "the ticks sent requests to the X server";

    EXPECT_FALSE (areas.empty());
    for (const auto& area : areas)
        EXPECT_TRUE (inAScreensPlot (area)) << area.toString();

    // Band, type and mix changes from the host's thread wait for the tick, which shows them
    // without asking the window system either.
    std::thread ([this]
    {
        setPlain (ScorvaneParams::loID (2), 300.0f);
        setPlain (ScorvaneParams::variantID (1), 2.0f);
        setPlain (ScorvaneParams::mixID (3), 40.0f);
    }).join();
    const auto requestBeforeChanges = NextRequest (display);
    for (int i = 0; i < 3; ++i)
        EditorProbe::tick (*editor);
    EXPECT_EQ (NextRequest (display), requestBeforeChanges) << "the ticks that showed host changes sent requests to the X server";
    EXPECT_NEAR (EditorProbe::bandSlider (*editor, 2).getMinValue(), 300.0, 0.5);

    // A change is repainted where it shows, by the next tick at the latest.
    auto* recorder = new RepaintRecorder();
    editor->setCachedComponentImage (recorder);
    recorder->areas.clear();
    setPlain (ScorvaneParams::driveID (0), 20.0f);
    EditorProbe::tick (*editor);
    const auto knob = EditorProbe::knobRect (*editor, 0).getSmallestIntegerContainer();
    bool knobRepainted = false;
    for (const auto& area : recorder->areas)
        knobRepainted = knobRepainted || area.contains (knob);
    editor->setCachedComponentImage (nullptr);
    EXPECT_TRUE (knobRepainted);
}
} // namespace
