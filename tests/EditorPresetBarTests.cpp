// The preset bar and the spectrum display inside the window: where they sit at the window's
// sizes, the menu's size following the window, the menu's MIDI items reaching MIDI learn, the name
// a session comes back under when a host restores it, and the display tick consuming the
// analyzer's blocks at the host's current sample rate.

#include "support/EditorFixture.h"
#include "support/MessageLoop.h"
#include "support/ProcessorSnapshot.h"

#include <algorithm>

namespace
{
using namespace scorvane::testing;

class EditorPresetBar : public EditorFixture
{
protected:
    TaskbarComponent& bar() { return EditorProbe::taskbar (*editor); }

    juce::MemoryBlock hostSave()
    {
        juce::MemoryBlock session;
        processor.getStateInformation (session);
        return session;
    }
};

// Another instance, as a host makes one to open a saved session, with or without its window.
struct Instance
{
    ~Instance() { closeWindow(); }

    void openWindow()
    {
        window.reset (dynamic_cast<KRScorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    }

    void closeWindow()
    {
        if (window != nullptr)
            processor.editorBeingDeleted (window.get());
        window.reset();
    }

    void restore (const juce::MemoryBlock& session) { processor.setStateInformation (session.getData(), (int) session.getSize()); }

    juce::String shown() { return EditorProbe::taskbar (*window).presetBox.getText(); }

    KRScorvaneAudioProcessor processor;
    std::unique_ptr<KRScorvaneAudioProcessorEditor> window;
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

TEST_F (EditorPresetBar, ASessionComesBackUnderTheNameItWasSavedWithWithAndWithoutTheWindowOpen)
{
    bar().showProblem = [] (const juce::String& title, const juce::String& message) { ADD_FAILURE() << title << ": " << message; };
    const auto userPreset = [this] (const juce::String& name)
    {
        setPlain ("m1drive", 3.0f);
        setPlain ("m3mix", 60.0f);
        TaskbarComponent::finishSaving (&bar(), home.folder().getChildFile (name));
    };

    const struct { const char* what; std::function<void()> reach; juce::String shows; } cases[] = {
        { "a factory preset with a knob turned", [&] { bar().presetBox.listClosed (23 + 2); setPlain ("tone", 12.0f); }, "024 - Studio Tape Max" },
        { "a user preset saved", [&] { userPreset ("MyFirst"); }, "MyFirst" },
        { "a user preset with a dot saved", [&] { userPreset ("Bass 1.5"); }, "Bass 1.5" },
        { "a user preset loaded", [&] { userPreset ("Loaded"); bar().presetBox.listClosed (3 + 2);
                                        TaskbarComponent::finishLoading (&bar(), home.folder().getChildFile ("Loaded.scv")); }, "Loaded" },
        { "a reset after a factory preset", [&] { bar().presetBox.listClosed (5 + 2); TaskbarComponent::runMenuItem (&bar(), TaskbarComponent::resetItem); },
          "Default" },
        { "knobs turned after a reset", [&] { TaskbarComponent::runMenuItem (&bar(), TaskbarComponent::resetItem); setPlain ("m2drive", 7.0f); },
          "Default" },
    };

    // Instances whose window was open during the restore, with the name each must come to show.
    // The message loop runs once, after every restore: a loop the tests stop takes no further
    // messages in this process.
    std::vector<std::pair<std::unique_ptr<Instance>, juce::String>> restoredWhileOpen;

    for (const auto& c : cases)
    {
        c.reach();
        ASSERT_EQ (bar().presetBox.getText(), c.shows) << c.what;
        const auto session = hostSave();
        const auto values = takeSnapshot (processor).parameterValues;

        // Restored into an instance whose window opens afterwards (a reopened project, the
        // Standalone app started again).
        {
            Instance reopened;
            reopened.restore (session);
            reopened.openWindow();
            EXPECT_EQ (reopened.shown(), c.shows) << c.what << ", window opened after the restore";
            EXPECT_EQ (takeSnapshot (reopened.processor).parameterValues, values) << c.what << ": the bar applies nothing";
        }

        // Restored while the window is open, over another preset: the box follows.
        auto reopened = std::make_unique<Instance>();
        reopened->openWindow();
        EditorProbe::taskbar (*reopened->window).presetBox.listClosed (100 + 2);
        reopened->restore (session);
        EXPECT_EQ (takeSnapshot (reopened->processor).parameterValues, values) << c.what;
        restoredWhileOpen.emplace_back (std::move (reopened), c.shows);
    }

    const auto allFollow = [&]
    {
        return std::all_of (restoredWhileOpen.begin(), restoredWhileOpen.end(),
                            [] (auto& restored) { return restored.first->shown() == restored.second; });
    };
    EXPECT_TRUE (runMessageLoopUntil (allFollow));
    for (auto& [reopened, shows] : restoredWhileOpen)
        EXPECT_EQ (reopened->shown(), shows) << "window open during the restore";
}

TEST_F (EditorPresetBar, NeitherAHostsPresetIndexNorAnOlderSessionNamesAPresetWhoseValuesAreNotLoaded)
{
    // A host sets the preset index (an LV2 host offers it as a control) and saves.
    processor.apvts.getParameter ("currentPresetIndex")->setValueNotifyingHost (
        processor.apvts.getParameter ("currentPresetIndex")->convertTo0to1 (5.0f));
    {
        Instance reopened;
        reopened.restore (hostSave());
        reopened.openWindow();
        EXPECT_EQ (reopened.shown(), "Default");
    }

    // A session saved before the state kept the name: the index names its factory preset only
    // when the values are that preset's.
    const auto olderSession = [this] (bool withThePresetsValues)
    {
        Instance source;
        source.openWindow();
        EditorProbe::taskbar (*source.window).presetBox.listClosed (5 + 2);
        if (! withThePresetsValues)
            setParameterInUnits (source.processor, "m1drive", 1.0f);
        source.processor.apvts.state.removeProperty ("presetName", nullptr);
        juce::MemoryBlock session;
        source.processor.getStateInformation (session);
        EXPECT_FALSE (xmlTextOf (session).contains ("presetName"));
        return session;
    };

    for (const auto withThePresetsValues : { true, false })
    {
        Instance reopened;
        reopened.restore (olderSession (withThePresetsValues));
        reopened.openWindow();
        EXPECT_EQ (reopened.shown(), withThePresetsValues ? "006 - Analog Tube I Medium" : "Default");
        EXPECT_EQ (EditorProbe::taskbar (*reopened.window).getPresetManager().currentIndex, withThePresetsValues ? 5 : -1);
    }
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
