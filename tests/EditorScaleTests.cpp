// The window's skin at the display's physical pixels, and its caches after a resize: what the
// window paints must equal what it paints when opened afresh at that size.
#include "editor/EditorLayout.h"
#include "editor/SharedSkin.h"
#include "support/EditorFixture.h"

#include <cmath>

namespace
{
using scorvane::testing::EditorFixture;

// The skin layer alone (no child components), painted at the given physical scale.
juce::Image paintSkin (KRScorvaneAudioProcessorEditor& editor, float scale)
{
    juce::Image image (juce::Image::RGB, juce::roundToInt ((float) editor.getWidth() * scale),
                       juce::roundToInt ((float) editor.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    editor.paint (g);
    return image;
}

// The mean of the largest channel difference over all pixels.
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            sum += std::max ({ std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                               std::abs (ca.getBlue() - cb.getBlue()) });
        }
    return sum / (double) (a.getWidth() * a.getHeight());
}

// A processor whose skin is one the test draws: a background with fine detail, a soft shadow
// and knob strips whose frames are sharp-edged discs.
class EditorScale : public ::testing::Test
{
protected:
    EditorScale()
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("scale-skin", {}, false);
        write ("Scorvane_Base.png", detailedBackground());
        for (int module = 0; module < scorvane::layout::moduleCount; ++module)
            for (int role = 0; role < 3; ++role)
                for (int q = 1; q <= 4; ++q)
                    write ("Filmstrips/" + scorvane::layout::moduleKnobFileName (module, role) + "_q" + juce::String (q) + ".png", discStrip (q));
        processor.sharedSkin->completeAssetsFrom (root);
    }

    ~EditorScale() override { root.deleteRecursively(); }

    std::unique_ptr<KRScorvaneAudioProcessorEditor> openEditor (int width, int height)
    {
        std::unique_ptr<KRScorvaneAudioProcessorEditor> editor (
            dynamic_cast<KRScorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        editor->setSize (width, height);
        for (int i = 0; i < 8; ++i) // past the settling of a resize
            EditorProbe::tick (*editor);
        paintSkin (*editor, 1.0f); // shown: a later new size is a resize
        return editor;
    }

    void close (std::unique_ptr<KRScorvaneAudioProcessorEditor>& editor)
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    static juce::Image detailedBackground()
    {
        juce::Image image (juce::Image::RGB, 1920, 1080, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::darkslategrey);
        g.setColour (juce::Colours::white);
        for (int x = 0; x < 1920; x += 6)
            g.fillRect (x, 0, 2, 1080);
        return image;
    }

    static juce::Image discStrip (int quarter)
    {
        juce::Image image (juce::Image::ARGB, 32 * 200, 200, true);
        juce::Graphics g (image);
        for (int column = 0; column < 32; ++column)
        {
            g.setColour (juce::Colour::fromHSV ((float) (quarter * 32 + column) / 128.0f, 0.9f, 0.9f, 1.0f));
            g.fillEllipse ((float) column * 200.0f + 20.0f, 20.0f, 160.0f, 160.0f);
        }
        return image;
    }

    void write (const juce::String& path, const juce::Image& image)
    {
        const auto file = root.getChildFile (path);
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    scorvane::testing::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI framework;
    juce::File root;
    KRScorvaneAudioProcessor processor;
};

TEST_F (EditorScale, PaintsAtThePhysicalPixelsOfTheDisplayAsSharpAsADirectDraw)
{
    // The direct draw of the skin at twice the size is what a window of twice the size paints;
    // the window painted on a display scaled by 2 must show the same pixels, and clearly not the
    // picture of scale 1 blown up.
    for (const auto scale : { 1, 2 })
    {
        auto direct = openEditor (1120 * scale, 630 * scale);
        const auto expected = paintSkin (*direct, 1.0f);
        close (direct);

        auto editor = openEditor (1120, 630);
        const auto shown = paintSkin (*editor, (float) scale);
        const auto blownUp = paintSkin (*editor, 1.0f).rescaled (shown.getWidth(), shown.getHeight(), juce::Graphics::highResamplingQuality);
        close (editor);

        ASSERT_EQ (shown.getBounds(), expected.getBounds()) << "scale " << scale;
        EXPECT_LT (meanDifference (shown, expected), 0.5) << "scale " << scale;
        if (scale == 2)
        {
            EXPECT_GT (meanDifference (blownUp, expected), 10.0 * meanDifference (shown, expected) + 2.0);
        }
    }
}

TEST_F (EditorScale, AResizeIsDrawnFastAndMadeExactOnceItSettles)
{
    auto editor = openEditor (1120, 630);
    for (const auto width : { 1200, 1400, 1680, 1920 })
        editor->setSize (width, width * 9 / 16);

    // Just after the drag the caches are the quick stretch; a few quiet ticks later the window
    // shows what a window opened at that size shows.
    const auto whileResizing = paintSkin (*editor, 1.0f);
    for (int i = 0; i < 5; ++i)
        EditorProbe::tick (*editor);
    const auto settled = paintSkin (*editor, 1.0f);
    close (editor);

    auto fresh = openEditor (1920, 1080);
    const auto expected = paintSkin (*fresh, 1.0f);
    close (fresh);

    EXPECT_GT (meanDifference (whileResizing, expected), 0.5);
    EXPECT_EQ (meanDifference (settled, expected), 0.0);
}
TEST_F (EditorScale, ANewWindowsFirstPaintIsItsSettledPaint)
{
    // Opened at its start size, or sized by its host before it shows: there is no picture to
    // stretch, so the first paint is at full quality, on a display of either scale.
    for (const auto scale : { 1.0f, 2.0f })
        for (const auto size : { juce::Point<int> (1120, 630), juce::Point<int> (1600, 900) })
        {
            std::unique_ptr<KRScorvaneAudioProcessorEditor> editor (
                dynamic_cast<KRScorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
            editor->setSize (size.x, size.y);
            const auto first = paintSkin (*editor, scale);
            for (int i = 0; i < 8; ++i)
                EditorProbe::tick (*editor);
            const auto settled = paintSkin (*editor, scale);
            close (editor);

            EXPECT_EQ (meanDifference (first, settled), 0.0) << size.x << " x " << size.y << " at scale " << scale;
        }
}
} // namespace
