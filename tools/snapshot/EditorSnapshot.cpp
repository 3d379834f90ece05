// Renders the plug-in window of a real processor to PNG files (at its defaults, with settings
// moved and audio played, and with MIDI learn waiting for a controller), so that its look can be
// reviewed like code, and with --check verifies that the pictures are not blank, that the preset
// bar shows a name that fits, that the spectrum shows the audio played, and that every knob and
// band thumb is painted differently at the two ends of its travel.
//
// With --compare=<folder> every picture is also compared with the one of the same name in that
// folder (an earlier run's), and the run fails when they differ by more than a pixel's rounding.
//
// With --scale=2 the pictures show the window on a display scaled by 2 (its physical pixels).
//
//   ScorvaneSnapshot [--out=<folder>] [--skin=<folder>] [--check] [--compare=<folder>] [--scale=<factor>]

#include "editor/MessageBox.h"
#include "editor/SharedSkin.h"
#include "presets/PresetManager.h"
#include "tests/support/EditorProbe.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/ScopedTemporaryHome.h"
#include "tests/support/SkinFolder.h"

#include <cmath>
#include <iostream>
#include <set>

namespace
{
using Editor = KRScorvaneAudioProcessorEditor;

struct WindowSize
{
    int width, height;
};

constexpr WindowSize sizes[] = { { 768, 432 }, { 1120, 630 }, { 1920, 1080 } };

void settle (Editor& editor, int ticks)
{
    for (int i = 0; i < ticks; ++i)
        EditorProbe::tick (editor);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

// Not blank: a skinned window shows many colours, a failed one a handful.
bool looksPainted (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            if (colours.insert (pixels.getPixelColour (x, y).getARGB()).second && colours.size() > 200)
                return true;
    return false;
}

bool regionDiffers (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection (a.getBounds());
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pa.getPixelColour (x, y) != pb.getPixelColour (x, y))
                return true;
    return false;
}

// How far two pictures of the same window are apart: a pixel agrees when the other picture has a
// pixel within one pixel's distance whose channels are all within `tolerance` of its own, both
// ways (so edges drawn half a pixel apart still agree). Returns the pixels that do not agree.
int pixelsApart (const juce::Image& a, const juce::Image& b, int tolerance, juce::Rectangle<int>& where)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    const auto close = [tolerance] (juce::Colour x, juce::Colour y)
    {
        return std::abs (x.getRed() - y.getRed()) <= tolerance && std::abs (x.getGreen() - y.getGreen()) <= tolerance
            && std::abs (x.getBlue() - y.getBlue()) <= tolerance;
    };
    const auto hasNeighbour = [&] (const juce::Image::BitmapData& from, const juce::Image::BitmapData& in, int x, int y)
    {
        const auto colour = from.getPixelColour (x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (juce::isPositiveAndBelow (x + dx, in.width) && juce::isPositiveAndBelow (y + dy, in.height)
                    && close (colour, in.getPixelColour (x + dx, y + dy)))
                    return true;
        return false;
    };

    int apart = 0;
    where = {};
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! close (pa.getPixelColour (x, y), pb.getPixelColour (x, y))
                && (! hasNeighbour (pa, pb, x, y) || ! hasNeighbour (pb, pa, x, y)))
            {
                ++apart;
                where = where.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : where.getUnion ({ x, y, 1, 1 });
            }
    return apart;
}

int compareWithEarlier (const juce::Image& image, const juce::File& earlier)
{
    const auto before = juce::ImageFileFormat::loadFrom (earlier);
    if (! before.isValid() || before.getBounds() != image.getBounds())
    {
        std::cerr << earlier.getFileName() << ": no earlier picture of this size to compare with\n";
        return 1;
    }

    juce::Rectangle<int> where;
    const auto apart = pixelsApart (image, before, 6, where);
    std::cout << earlier.getFileName() << ": " << apart << " pixels differ from the earlier picture by more than a pixel's rounding";
    if (apart > 0)
        std::cout << " (within " << where.toString() << ")";
    std::cout << "\n";
    return apart == 0 ? 0 : 1;
}

// Plays a few blocks of a chord with a little noise through the processor, so that the analyzer
// has a block of output waiting for the window's spectrum.
void playAudio (KRScorvaneAudioProcessor& processor)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    processor.prepareToPlay (rate, blockSize);

    juce::Random noise (7);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0, n = 0; b < 12; ++b)
    {
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            auto sample = 0.05f * (noise.nextFloat() - 0.5f);
            for (const auto hz : { 110.0, 440.0, 1760.0, 5000.0 })
                sample += 0.12f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * n / rate);
            block.setSample (0, i, sample);
            block.setSample (1, i, sample);
        }
        processor.processBlock (block, midi);
    }
}

// The settings of the second set of pictures: a factory preset, a moved band, audio played through
// it, a clip and a loud output.
void applyNonDefaultSettings (KRScorvaneAudioProcessor& processor)
{
    PresetManager presets (processor);
    size_t richest = 0;
    for (size_t i = 0; i < presets.factoryPresets.size(); ++i)
        if (presets.factoryPresets[i].values.size() > presets.factoryPresets[richest].values.size())
            richest = i;
    presets.loadFactoryPreset ((int) richest);
    std::cout << "non-default settings: factory preset " << presets.currentName << "\n";

    const auto setPlain = [&processor] (const juce::String& id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    setPlain (ScorvaneParams::loID (1), 180.0f);
    setPlain (ScorvaneParams::hiID (1), 4200.0f);

    playAudio (processor);
}

// The level glow and the clip light as they look while loud audio plays: the audio side latches
// a peak of 0.8 and a clip before each of the window's steps, 33 ms apart.
void lightTheMeters (Editor& editor, KRScorvaneAudioProcessor& processor)
{
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;
    for (int step = 0; step < 12; ++step)
    {
        processor.peakHold = 0.8f;
        processor.clipDetected = true;
        EditorProbe::takeOutputMeters (editor, now + 0.033 * step);
    }
}

// The preset bar shows a name and the spectrum a curve: each is checked against the same window
// without it.
int checkPresetNameAndSpectrum (Editor& editor, const juce::Image& shown, bool audioRunning, const juce::String& picture)
{
    int failures = 0;
    auto& bar = EditorProbe::taskbar (editor);
    const auto name = bar.presetBox.getText();
    bar.presetBox.setText ({}, juce::dontSendNotification);
    const auto withoutName = EditorProbe::render (editor);
    bar.presetBox.setText (name, juce::dontSendNotification);
    if (name.isEmpty() || ! regionDiffers (shown, withoutName, bar.getBoundsInParent()))
    {
        std::cerr << picture << ": the preset bar shows no preset name\n";
        ++failures;
    }

    // Every factory name must fit the box's text area (inside the label's border of 5 pixels a
    // side) at the most the framework squeezes text, rather than be cut short.
    auto& box = bar.presetBox;
    const auto font = bar.taskbarLookAndFeel.getComboBoxFont (box);
    const auto room = (float) (box.getWidth() - 10) / juce::Font::getDefaultMinimumHorizontalScaleFactor();
    for (const auto& preset : bar.getPresetManager().factoryPresets)
        if (font.getStringWidthFloat (preset.name) > room)
        {
            std::cerr << picture << ": \"" << preset.name << "\" does not fit the preset box\n";
            ++failures;
            break;
        }

    if (audioRunning)
    {
        auto* display = EditorProbe::magnitudeDisplay (editor);
        auto& levels = display->analyzer->spectrumDb;
        const auto kept = levels;
        levels.fill (SpectrumAnalyzer::floorDb);
        const auto silent = EditorProbe::render (editor);
        levels = kept;
        if (! regionDiffers (shown, silent, display->getBoundsInParent()))
        {
            std::cerr << picture << ": the spectrum shows no curve with audio running\n";
            ++failures;
        }
    }
    return failures;
}

int checkKnobsMove (Editor& editor, KRScorvaneAudioProcessor& processor)
{
    int failures = 0;
    for (int k = 0; k < scorvane::controls::numKnobs; ++k)
    {
        const auto& spec = EditorProbe::knobSpec (editor, k);
        auto* parameter = processor.apvts.getParameter (spec.paramID);
        const auto before = parameter->getValue();

        parameter->setValueNotifyingHost (0.0f);
        settle (editor, 1);
        const auto atStart = EditorProbe::render (editor);
        parameter->setValueNotifyingHost (1.0f);
        settle (editor, 1);
        const auto atEnd = EditorProbe::render (editor);
        parameter->setValueNotifyingHost (before);

        if (! regionDiffers (atStart, atEnd, EditorProbe::knobRect (editor, k).getSmallestIntegerContainer()))
        {
            std::cerr << "knob " << spec.paramID << " looks the same at both ends of its travel\n";
            ++failures;
        }
    }

    for (int m = 0; m < ScorvaneParams::numModules; ++m)
    {
        auto& band = EditorProbe::bandSlider (editor, m);
        band.setMinAndMaxValues (20.0, 60.0, juce::dontSendNotification);
        settle (editor, 1);
        const auto narrowLow = EditorProbe::render (editor);
        band.setMinAndMaxValues (6000.0, 20000.0, juce::dontSendNotification);
        settle (editor, 1);
        const auto narrowHigh = EditorProbe::render (editor);
        editor.syncBandSliderFromParams (m);

        if (! regionDiffers (narrowLow, narrowHigh, band.getBounds().expanded (4)))
        {
            std::cerr << "band slider of module " << m << " looks the same with its thumbs moved\n";
            ++failures;
        }
    }
    return failures;
}
// The window with the Tube module's type list open and with its DRIVE value's entry box open, to
// review what the user reads there. The list is a window of its own, placed by the framework
// beside the box; it is painted over the editor where it opened (the editor is not on screen, so
// its origin is the screen's).
int writeOpenTextPictures (Editor& editor, const juce::File& out, const juce::String& sizeName, bool check)
{
    int failures = 0;
    const auto write = [&] (const juce::Image& image, const juce::String& what)
    {
        const auto file = out.getChildFile ("editor-" + sizeName + "-" + what + ".png");
        if (writePng (image, file))
            std::cout << "wrote " << file.getFullPathName() << "\n";
        else
            ++failures;
    };

    auto& box = EditorProbe::typeBox (editor, 0);
    box.showPopup();
    auto withList = EditorProbe::render (editor);
    auto listShown = false;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* list = desktop.getComponent (i);
        if (list == &editor || ! list->isVisible())
            continue;
        juce::Graphics g (withList);
        g.drawImageAt (list->createComponentSnapshot (list->getLocalBounds()), list->getScreenX(), list->getScreenY());
        listShown = true;
    }
    juce::PopupMenu::dismissAllActiveMenus();
    scorvane::testing::runMessageLoopUntil ([] { return false; }, 50);
    write (withList, "typelist");
    if (check && ! listShown)
    {
        std::cerr << sizeName << ": the type list did not open\n";
        ++failures;
    }

    auto& label = EditorProbe::knobLabel (editor, 0);
    label.showEditor();
    write (EditorProbe::render (editor), "entry");
    label.hideEditor (true);
    return failures;
}

// The message boxes the window shows (a preset that was not loaded, the question before a file is
// replaced, where the manual is), each painted over the window's centre, where it opens over a
// window that fills the screen.
int writeMessageBoxPictures (Editor& editor, const juce::File& out, const juce::String& sizeName, float displayScale)
{
    struct Box
    {
        juce::MessageBoxIconType sign;
        const char* name;
        juce::String title, message;
        juce::StringArray buttons;
    };
    const Box boxes[] = {
        { juce::MessageBoxIconType::WarningIcon, "warning", "The preset was not loaded",
          "/home/user/Documents/KR Scorvane Presets/Bright.scv\n\nThe file is not a preset of this plug-in.", { "OK" } },
        { juce::MessageBoxIconType::QuestionIcon, "question", "Replace the preset?",
          "Bright.scv already exists in /home/user/Documents/KR Scorvane Presets.\n\nPresets are saved with "
          "the ending .scv, so saving as Bright.txt replaces it.", { "Replace", "Cancel" } },
        { juce::MessageBoxIconType::InfoIcon, "info", "Scorvane Ondrel",
          "Nothing on this system could open the manual.\n\nThe manual is here: /usr/share/doc/scorvane-ondrel/manual.html", { "OK" } },
    };

    int failures = 0;
    for (const auto& b : boxes)
    {
        const auto box = std::make_unique<scorvane::ui::MessageBox> (b.sign, b.title, b.message, b.buttons);
        auto picture = EditorProbe::render (editor, displayScale);
        const auto boxPicture = box->createComponentSnapshot (box->getLocalBounds(), true, displayScale);
        const auto at = ((editor.getLocalBounds().getCentre() - box->getLocalBounds().getCentre()).toFloat() * displayScale).toInt();
        {
            juce::Graphics g (picture);
            g.drawImageAt (boxPicture, at.x, at.y);
        }

        const auto file = out.getChildFile ("editor-" + sizeName + "-message-" + b.name
                                            + (displayScale != 1.0f ? "@" + juce::String (displayScale) + "x" : juce::String()) + ".png");
        if (writePng (picture, file))
            std::cout << "wrote " << file.getFullPathName() << "\n";
        else
            ++failures;
    }
    return failures;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ArgumentList args (argc, argv);
    const auto check = args.containsOption ("--check");
    const auto here = juce::File::getCurrentWorkingDirectory();
    const auto displayScale = args.containsOption ("--scale") ? juce::jlimit (1.0f, 4.0f, args.getValueForOption ("--scale").getFloatValue()) : 1.0f;
    const auto compareWith = args.containsOption ("--compare") ? here.getChildFile (args.getValueForOption ("--compare")) : juce::File();
    const auto out = here.getChildFile (args.containsOption ("--out") ? args.getValueForOption ("--out") : "snapshots");
    const auto skin = scorvane::testing::skinFolderNear (args.containsOption ("--skin") ? here.getChildFile (args.getValueForOption ("--skin"))
                                                               : juce::File (SCORVANE_SKIN_DIR));
    out.createDirectory();

    const scorvane::testing::ScopedTemporaryHome home; // the preset manager makes its user folder
    const juce::ScopedJuceInitialiser_GUI framework;

    if (skin == juce::File())
        std::cerr << "no skin images found; the pictures show the window without its skin\n";

    int failures = 0;
    for (const auto* state : { "default", "settings", "learning" })
    {
        KRScorvaneAudioProcessor processor;
        if (skin != juce::File())
            processor.sharedSkin->completeAssetsFrom (skin);

        const auto audioRunning = juce::String (state) == "settings";
        if (audioRunning)
            applyNonDefaultSettings (processor);

        std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (processor.createEditorIfNeeded()));
        if (juce::String (state) == "learning")
            editor->startMidiLearn();

        for (const auto& size : sizes)
        {
            editor->setSize (size.width, size.height);
            settle (*editor, 8);
            if (audioRunning)
                lightTheMeters (*editor, processor);
            const auto image = EditorProbe::render (*editor, displayScale);
            const auto file = out.getChildFile (juce::String ("editor-") + juce::String (size.width) + "x"
                                                + juce::String (size.height) + "-" + state
                                                + (displayScale != 1.0f ? "@" + juce::String (displayScale) + "x" : juce::String()) + ".png");
            if (! writePng (image, file))
            {
                std::cerr << "cannot write " << file.getFullPathName() << "\n";
                ++failures;
            }
            else
            {
                std::cout << "wrote " << file.getFullPathName() << "\n";
            }

            if (check && ! looksPainted (image))
            {
                std::cerr << file.getFileName() << " looks blank\n";
                ++failures;
            }

            if (compareWith != juce::File())
                failures += compareWithEarlier (image, compareWith.getChildFile (file.getFileName()));

            if (juce::String (state) == "default" && displayScale == 1.0f)
                failures += writeOpenTextPictures (*editor, out, juce::String (size.width) + "x" + juce::String (size.height), check);
            if (juce::String (state) == "default")
                failures += writeMessageBoxPictures (*editor, out, juce::String (size.width) + "x" + juce::String (size.height), displayScale);

            // While learning, the overlay's message box covers the preset bar. (Checked on
            // pictures of scale 1, which the comparisons are made at.)
            if (check && displayScale == 1.0f && juce::String (state) != "learning")
                failures += checkPresetNameAndSpectrum (*editor, image, audioRunning, file.getFileName());
        }

        if (check && juce::String (state) == "default")
        {
            editor->setSize (1120, 630);
            failures += checkKnobsMove (*editor, processor);
        }

        processor.editorBeingDeleted (editor.get());
    }

    if (check)
        std::cout << (failures == 0 ? "snapshots look painted and every control moves\n" : "snapshot check failed\n");
    return failures == 0 ? 0 : 1;
}
