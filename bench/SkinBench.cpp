#include "editor/FilmstripAssets.h"
#include "editor/FilmstripRenderer.h"
#include "tests/support/SkinFolder.h"

#include <benchmark/benchmark.h>

// The editor paints about 22 knob frames, 24 shadow frames and 12 slider frames 30 times a
// second, and decodes the 212 skin images once per plug-in instance.
namespace
{
// A knob strip at twice the design size of the tone knob: 32 frames of 288 x 288 pixels.
const scorvane::QFilmstrip& knobStrip()
{
    static const auto strip = []
    {
        scorvane::QFilmstrip quarters;
        for (auto& quarter : quarters)
        {
            quarter = juce::Image (juce::Image::ARGB, 32 * 288, 288, true);
            juce::Graphics g (quarter);
            g.setGradientFill (juce::ColourGradient (juce::Colours::black, 0.0f, 0.0f, juce::Colours::white, 9216.0f, 288.0f, false));
            g.fillAll();
        }
        return quarters;
    }();
    return strip;
}

// The tone knob at the opening window size (1120 x 630).
const juce::Rectangle<float> toneKnobAtStartSize { 518.0f, 306.25f, 84.0f, 84.0f };

void BM_DrawFilmstripFrame (benchmark::State& state)
{
    juce::Image canvas (juce::Image::ARGB, 1120, 630, true);
    juce::Graphics g (canvas);
    int frame = 0;
    for (auto _ : state)
    {
        scorvane::FilmstripRenderer::drawQFilmstrip (g, knobStrip().data(), frame, toneKnobAtStartSize);
        frame = (frame + 37) & 127;
    }
}
BENCHMARK (BM_DrawFilmstripFrame);

// Baseline: the same frame drawn through a sub-image (shared pixels) instead of a clip.
void BM_DrawFilmstripFrameAsSubImage (benchmark::State& state)
{
    juce::Image canvas (juce::Image::ARGB, 1120, 630, true);
    juce::Graphics g (canvas);
    int frame = 0;
    for (auto _ : state)
    {
        const auto frameImage = knobStrip()[(size_t) frame / 32].getClippedImage ({ (frame % 32) * 288, 0, 288, 288 });
        g.drawImage (frameImage, toneKnobAtStartSize);
        frame = (frame + 37) & 127;
    }
}
BENCHMARK (BM_DrawFilmstripFrameAsSubImage);

juce::File writeSkinPng()
{
    static const juce::TemporaryFile temporary (".png");
    static const auto written = []
    {
        juce::FileOutputStream out (temporary.getFile());
        return juce::PNGImageFormat().writeImageToStream (knobStrip()[0], out);
    }();
    juce::ignoreUnused (written);
    return temporary.getFile();
}

void BM_DecodeSkinImage (benchmark::State& state)
{
    const auto file = writeSkinPng();
    for (auto _ : state)
        benchmark::DoNotOptimize (scorvane::FilmstripAssets::loadImage (file));
}
BENCHMARK (BM_DecodeSkinImage)->Unit (benchmark::kMillisecond);

// Baseline: the framework's own reader on the same file (which cannot be used on untrusted files).
void BM_DecodeSkinImageWithFramework (benchmark::State& state)
{
    const auto file = writeSkinPng();
    for (auto _ : state)
        benchmark::DoNotOptimize (juce::ImageFileFormat::loadFrom (file));
}
BENCHMARK (BM_DecodeSkinImageWithFramework)->Unit (benchmark::kMillisecond);

// The whole skin of the build, as the first window of a process loads it (every image decoded,
// spread over the machine's cores).
void BM_LoadWholeSkin (benchmark::State& state)
{
    const auto skin = scorvane::testing::skinFolderNear (juce::File (SCORVANE_SKIN_DIR));
    if (skin == juce::File())
    {
        state.SkipWithError ("no skin images in the build");
        for (auto _ : state) {}
        return;
    }

    for (auto _ : state)
    {
        scorvane::FilmstripAssets assets;
        assets.loadFrom (skin);
        benchmark::DoNotOptimize (assets.base.getPixelData());
    }
}
BENCHMARK (BM_LoadWholeSkin)->Unit (benchmark::kMillisecond);
} // namespace
