// The preset bar and the spectrum display inside the window: where they sit at the window's
// sizes, the menu's size following the window, the menu's MIDI items reaching MIDI learn, and the
// display tick consuming the analyzer's blocks.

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
        { 768, 432, { 318, 72, 131, 12 }, { 294, 188, 180, 19 }, 9.0f },
        // 450 x 1120 / 1920 = 262.5: halves round to the even neighbour.
        { 1120, 630, { 464, 104, 191, 17 }, { 429, 274, 262, 28 }, 16.0f * 1120.0f / 1920.0f },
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
