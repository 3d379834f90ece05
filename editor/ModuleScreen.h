#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace scorvane::ui
{
// A module's small black screen: its name in the module's colour above a slowly scrolling plot of
// a faint reference sine and the module's curve preview. The editor writes the members directly,
// and its display timer scrolls the plot while the window shows.
class ModuleScreen : public juce::Component
{
public:
    ModuleScreen();

    void paint (juce::Graphics& g) override;
    void resized() override;

    // One step of the scroll: moves the phase on and repaints the plot, and nothing else.
    void advance();

    juce::String title { "MODULE" };
    juce::Colour accent { juce::Colours::cyan };
    std::vector<float> waveform; // one period, values in -1..1
    float scrollPhase = 0.0f;    // 0 <= phase < 1, in periods

    // Where the plot goes inside a screen of the given size.
    struct PlotArea
    {
        float left = 0.0f;
        float width = 0.0f;
        float centreY = 0.0f;
        float amplitude = 0.0f;
    };

    static PlotArea plotAreaFor (float width, float height);
    static float cornerSizeFor (float height);
    static juce::Rectangle<int> titleAreaFor (int width, int height);
    static float titleFontHeightFor (float height);

    // Where a screen of the given size draws its title (in capitals) and in which font; the text
    // may be squeezed to minimumTitleSqueeze of its width to fit.
    struct TitleLayout
    {
        juce::Rectangle<int> area;
        juce::Font font;
    };
    static TitleLayout titleLayoutFor (const juce::String& text, int width, int height);
    static constexpr float minimumTitleSqueeze = 0.6f;

    // One scroll step; wraps back into 0..1.
    static float nextScrollPhase (float phase);

private:
    // Where the scrolling strip lies, in physical pixels of the screen: two periods of the plot
    // side by side with a margin at either end.
    struct StripGeometry
    {
        int left = 0, top = 0, width = 0, height = 0, margin = 0;
        float period = 0.0f; // one period's width
    };

    // What the cached pictures were made for.
    struct CacheKey
    {
        int width = -1, height = -1;
        float scale = 0.0f;
        juce::Colour accent;
        juce::String title;
        bool operator== (const CacheKey& other) const
        {
            return width == other.width && height == other.height && scale == other.scale && accent == other.accent
                && title == other.title;
        }
    };

    static StripGeometry stripGeometryFor (float width, float height, float scale);
    static int shownOffsetFor (float phase, const StripGeometry& strip);
    juce::Rectangle<int> plotRepaintArea() const;

    // The still part (panel, border, title, centre line) and the scrolling curves.
    void paintFace (juce::Graphics& g) const;
    void renderStrip (float scale);

    // Makes the two pictures anew when what they show changed, and draws them into a context
    // whose origin lies at the given point of the screen.
    void updatePictures (float scale);
    void drawPictures (juce::Graphics& g, juce::Point<int> origin) const;

    // The plot's part of the screen as an opaque child: the face is solid black there, so a
    // scroll step repaints this alone, and neither the screen nor the window beneath it.
    struct PlotLayer : juce::Component
    {
        explicit PlotLayer (ModuleScreen& owner);
        void paint (juce::Graphics& g) override;
        ModuleScreen& screen;
    };
    PlotLayer plotLayer { *this };

    // The plot layer's picture, made for each step in the face's pixels: the face's pixels under
    // the layer with the strip's curves laid over the plot's columns. These are the pixels the
    // face and the strip drawn one over the other give, in one opaque image that a window of any
    // pixel format takes as a plain copy. Without an opaque face under the layer (a screen too
    // small for its plot) the layer draws the two pictures as the screen does.
    void takeFaceUnderLayer();
    void findStripRuns();
    bool composeLayerPicture();

    juce::Rectangle<int> layerPixels; // where the layer lies in the face's pixels
    juce::Image faceUnderLayer, layerPicture;
    // Where the strip is not clear: for each of its rows, the runs of pixels with some colour,
    // as ranges into stripRuns.
    std::vector<juce::Range<int>> stripRuns;
    std::vector<juce::Range<int>> stripRowRuns;

    juce::Path referencePath, previewPath;
    juce::Image faceImage, stripImage;
    CacheKey faceKey, stripKey, layerKey;
    std::vector<float> stripWaveform;
    StripGeometry strip;
    float shownScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModuleScreen)
};
} // namespace scorvane::ui
