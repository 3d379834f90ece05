// The preset bar and the spectrum display inside the window: where they sit at the window's
// sizes, the menu's size following the window, the menu's MIDI items reaching MIDI learn, and the
// display tick consuming the analyzer's blocks at the host's current sample rate.

#include "support/EditorFixture.h"
#include "support/ProcessorSnapshot.h"

namespace
{
using namespace scorvane::testing;

class EditorPresetBar : public EditorFixture
{
protected:
    TaskbarComponent& bar() { return EditorProbe::taskbar (*editor); }
};
} // namespace

TEST_F (EditorPresetBar, TheBarAndTheSpectrumSitOnTheirScaledRectanglesAndTheMenuScalesWithTheWindow)
{
    using R = juce::Rectangle<int>;
    const struct { int width, height; R bar, spectrum; float menuFont; } cases[] = {
        { 768, 432, { 318, 72, 131, 12 }, { 294, 188, 180, 19 }, 13.0f },
        // 450 x 1120 / 1920 = 262.5: halves round to the even neighbour.
        { 1120, 630, { 464, 104, 191, 17 }, { 429, 274, 262, 28 }, 13.0f },
        { 1920, 1080, { 796, 179, 328, 29 }, { 735, 470, 450, 48 }, 16.0f },
    };

    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.height);
        EXPECT_EQ (bar().getBounds(), c.bar) << c.width;
        ASSERT_NE (EditorProbe::magnitudeDisplay (*editor), nullptr);
        EXPECT_EQ (EditorProbe::magnitudeDisplay (*editor)->getBounds(), c.spectrum) << c.width;
        EXPECT_NEAR (bar().taskbarLookAndFeel.getPopupMenuFont().getHeight(), c.menuFont, 1.0e-3f) << c.width;
    }
}

TEST_F (EditorPresetBar, TheMenusMidiItemsStartLearningAndClearEveryMapping)
{
    learnMapping (processor.midiLearnManager, 20, 1, "tone");

    TaskbarComponent::runMenuItem (&bar(), TaskbarComponent::midiLearnItem);
    EXPECT_NE (EditorProbe::midiLearnOverlay (*editor), nullptr);
    processor.midiLearnManager.cancelLearning();

    TaskbarComponent::runMenuItem (&bar(), TaskbarComponent::clearMidiMappingsItem);
    EXPECT_TRUE (processor.midiLearnManager.copyMappings().empty());
}

TEST_F (EditorPresetBar, EachTickConsumesTheBlockTheAudioThreadHandedOver)
{
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 512; ++i)
        for (int channel = 0; channel < 2; ++channel)
            block.setSample (channel, i, 0.5f * (float) std::sin (0.2 * i));

    for (int b = 0; b < 5; ++b)
        processor.processBlock (block, midi);
    ASSERT_TRUE (processor.analyzer.nextFFTBlockReady.load());

    EditorProbe::tick (*editor);
    EXPECT_FALSE (processor.analyzer.nextFFTBlockReady.load());
    EXPECT_GT (*std::max_element (processor.analyzer.spectrumDb.begin(), processor.analyzer.spectrumDb.end()), -40.0f);
}

TEST_F (EditorPresetBar, TheSpectrumFollowsTheHostsSampleRate)
{
    // A quiet 1 kHz tone, played long enough that the levels of the tone at the previous rate
    // have faded; the curve's highest point must sit at 1 kHz on the display's axis.
    const auto playToneAndFindItsPeak = [this] (double rate)
    {
        processor.prepareToPlay (rate, 512);
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0, n = 0; b < 160; ++b)
        {
            for (int i = 0; i < 512; ++i, ++n)
                for (int channel = 0; channel < 2; ++channel)
                    block.setSample (channel, i, 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * n / rate));
            processor.processBlock (block, midi);
            if (b % 4 == 3)
                EditorProbe::tick (*editor);
        }

        auto& display = *EditorProbe::magnitudeDisplay (*editor);
        EXPECT_EQ (display.sampleRate, rate);
        juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
        {
            juce::Graphics g (image);
            display.paint (g);
        }
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0x80)
                    return std::make_pair (x, display.getWidth());
        return std::make_pair (-1, display.getWidth());
    };

    for (const auto rate : { 48000.0, 96000.0 })
    {
        const auto [column, width] = playToneAndFindItsPeak (rate);
        const auto expected = std::log (1000.0 / 20.0) / std::log (20000.0 / 20.0) * width;
        EXPECT_NEAR (column, expected, 4.0) << rate << " Hz";
    }
}
