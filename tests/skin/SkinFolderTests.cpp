/*
 * Checks the skin folder the build uses: that it holds exactly the files the plug-in loads, how
 * big their frames are, that slider and knob frames move the right way, that the clip light's lit
 * half is brighter, and that the skin program redraws the same bytes but refuses a folder holding
 * other files. The pixel helpers split each quarter image into 32 equal frames. They measure an
 * alpha-weighted horizontal centre, the mean position of bright grey pointer pixels, or the mean
 * brightness of an area.
 */
#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include "tests/support/UniqueTemporaryFolder.h"

#include <set>

namespace
{
const juce::File skinFolder { SCORVANE_SKIN_DIR };

// Every file the plug-in loads, relative to the asset root, written out here rather than derived
// from the editor's layout table so a wrong name there shows up too.
std::set<juce::String> expectedFiles()
{
    std::set<juce::String> files { "Scorvane_Base.png", "Scorvane_Shadow.png", "Filmstrips/LED_Red.png", "Filmstrips/LED_Green.png" };
    const auto addQuarters = [&files] (const juce::String& folder, const juce::String& name)
    {
        for (int q = 1; q <= 4; ++q)
            files.insert (folder + "/" + name + "_q" + juce::String (q) + ".png");
    };

    // Counting the set: 4 single files, plus 18 knobs × 2 folders × 4 quarters = 144, plus 4
    // special knobs × 4 = 16, plus 6 sliders × 2 × 4 = 48, for 212 files in all.
    for (int n = 1; n <= 18; ++n)
    {
        addQuarters ("Filmstrips", "Knob_" + juce::String (n));
        addQuarters ("Shadows", "Knob_" + juce::String (n));
    }

    for (const auto* name : { "Knob_LowCut", "Knob_Tone", "Knob_HighCut", "Knob_Oversample" })
        addQuarters ("Filmstrips", name);

    for (int p = 1; p <= 6; ++p)
    {
        addQuarters ("Filmstrips", "Slider_" + juce::String (p));
        addQuarters ("Shadows", "Slider_" + juce::String (p));
    }

    return files;
}

std::set<juce::String> filesUnder (const juce::File& root)
{
    std::set<juce::String> files;
    // Searches recursively and lists files only, so empty subfolders do not count.
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
        files.insert (entry.getFile().getRelativePathFrom (root).replaceCharacter ('\\', '/'));
    return files;
}

juce::Image load (const juce::String& relativePath)
{
    return juce::ImageFileFormat::loadFrom (skinFolder.getChildFile (relativePath));
}

// Horizontal centre of the visible pixels of one frame of a strip.
float frameCentreX (const juce::Image& quarter, int column)
{
    // For example, a 2048-pixel-wide quarter gives 64-pixel frames, and column 3 covers x from 192
    // to 255.
    const auto frameWidth = quarter.getWidth() / 32;
    double weight = 0.0, sum = 0.0;

    for (int y = 0; y < quarter.getHeight(); ++y)
        for (int x = 0; x < frameWidth; ++x)
        {
            const auto alpha = quarter.getPixelAt (column * frameWidth + x, y).getFloatAlpha();
            weight += alpha;
            // Each pixel centre (x + 0.5, measured from the frame's left edge) is weighted by its
            // alpha, so transparent pixels do not pull the mean.
            sum += alpha * (x + 0.5);
        }

    // A fully transparent frame gives -1, which can never pass the strictly-greater check in the
    // slider test.
    return weight > 0.0 ? (float) (sum / weight) : -1.0f;
}

float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getBrightness() * image.getPixelAt (x, y).getFloatAlpha();
    // Brightness is scaled by alpha and then divided by the whole area, so transparent pixels
    // count as dark.
    return (float) (sum / area.getWidth() / area.getHeight());
}
} // namespace

TEST (SkinFolder, HoldsExactlyTheFilesThePluginLoads)
{
    EXPECT_EQ (filesUnder (skinFolder), expectedFiles());
}

TEST (SkinFolder, EveryControlHasFourQuartersOf32EqualFrames)
{
    for (const auto& file : expectedFiles())
    {
        if (! file.endsWith ("_q1.png"))
            continue;

        SCOPED_TRACE (file);
        // Dropping the seven characters of "_q1.png" leaves the stem shared by all four quarters.
        const auto base = file.dropLastCharacters (7);
        const auto first = load (file);
        ASSERT_TRUE (first.isValid());
        // The first quarter's width must split into 32 whole frames.
        EXPECT_EQ (first.getWidth() % 32, 0);

        for (int q = 2; q <= 4; ++q)
        {
            const auto quarter = load (base + "_q" + juce::String (q) + ".png");
            ASSERT_TRUE (quarter.isValid());
            // The other quarters must match the first quarter's size, so every frame has the same
            // size.
            EXPECT_EQ (quarter.getBounds(), first.getBounds());
        }
    }

    const auto base = load ("Scorvane_Base.png");
    ASSERT_TRUE (base.isValid());
    // Requires a 16:9 base image; for example, 1920 × 9 = 17280 = 1080 × 16.
    EXPECT_EQ (base.getWidth() * 9, base.getHeight() * 16);
    EXPECT_TRUE (load ("Scorvane_Shadow.png").isValid());
    EXPECT_TRUE (load ("Filmstrips/LED_Green.png").isValid());
}

// Frame f shows the thumb at f / 127 of the track: the thumb moves left to right through the
// four quarters in order.
TEST (SkinFolder, SliderFramesRunFromLeftToRight)
{
    for (int p = 1; p <= 6; ++p)
    {
        SCOPED_TRACE ("Slider_" + juce::String (p));
        auto previous = -1.0f;

        // A frame index is (quarter − 1) × 32 + column, so these samples are frames 0, 31, 32, 63,
        // 64, 96 and 127; each centre must lie strictly right of the one before.
        for (const auto& [quarter, column] : { std::pair { 1, 0 }, { 1, 31 }, { 2, 0 }, { 2, 31 }, { 3, 0 }, { 4, 0 }, { 4, 31 } })
        {
            const auto image = load ("Filmstrips/Slider_" + juce::String (p) + "_q" + juce::String (quarter) + ".png");
            ASSERT_TRUE (image.isValid());
            const auto centre = frameCentreX (image, column);
            EXPECT_GT (centre, previous) << "quarter " << quarter << " column " << column;
            previous = centre;
        }
    }
}

// Where the bright pointer of one knob frame points, relative to the frame's centre (y down).
juce::Point<float> pointerDirection (const juce::Image& quarter, int column)
{
    const auto frameWidth = quarter.getWidth() / 32;
    juce::Point<float> sum;
    auto count = 0;

    for (int y = 0; y < quarter.getHeight(); ++y)
        for (int x = 0; x < frameWidth; ++x)
            if (const auto pixel = quarter.getPixelAt (column * frameWidth + x, y);
                pixel.getFloatAlpha() > 0.9f && pixel.getBrightness() > 0.85f && pixel.getSaturation() < 0.15f)
            {
                // Offsets are measured from the frame's centre, so the mean is a direction vector
                // with y growing downward.
                sum += { (float) x + 0.5f - 0.5f * (float) frameWidth, (float) y + 0.5f - 0.5f * (float) quarter.getHeight() };
                ++count;
            }

    // A frame with no qualifying pixel returns (0, 0).
    return count > 0 ? sum / (float) count : juce::Point<float>();
}

// Frame f shows the value f / 127 over the editor's rotary range, clockwise from 7:30 through
// 12 o'clock to 4:30.
TEST (SkinFolder, KnobFramesTurnClockwiseOverTheRotaryRange)
{
    const auto first = pointerDirection (load ("Filmstrips/Knob_1_q1.png"), 0);
    // Quarter 3, column 0 is frame 64, just past the middle of the 128 frames.
    const auto middle = pointerDirection (load ("Filmstrips/Knob_1_q3.png"), 0);
    const auto last = pointerDirection (load ("Filmstrips/Knob_1_q4.png"), 31);

    // The first frame must point down and to the left, and the last frame down and to the right.
    EXPECT_LT (first.x, 0.0f);
    EXPECT_GT (first.y, 0.0f);
    EXPECT_LT (middle.y, 0.0f);
    // The middle frame must point nearly straight up: its sideways offset has to stay under a
    // quarter of its upward offset.
    EXPECT_LT (std::abs (middle.x), 0.25f * std::abs (middle.y));
    EXPECT_GT (last.x, 0.0f);
    EXPECT_GT (last.y, 0.0f);
}

TEST (SkinFolder, ClipLightIsUnlitOnTheLeftAndLitOnTheRight)
{
    const auto led = load ("Filmstrips/LED_Red.png");
    ASSERT_TRUE (led.isValid());
    ASSERT_GE (led.getWidth(), 2);
    // With an odd width, the last column falls outside both halves.
    const auto half = led.getWidth() / 2;
    // The right half must be more than twice as bright on average as the left half.
    EXPECT_GT (meanBrightness (led, { half, 0, half, led.getHeight() }), 2.0f * meanBrightness (led, { 0, 0, half, led.getHeight() }));
}

namespace
{
struct ScratchFolder
{
    // Each instance makes its own new folder, and the destructor removes it along with everything
    // inside.
    juce::File folder = scorvane::testing::createUniqueTemporaryFolder ("ScorvaneSkin");
    ~ScratchFolder() { folder.deleteRecursively(); }
};

// Runs the skin program into the folder; returns its exit code, with its output on failure.
juce::uint32 runSkinProgram (const juce::File& folder, juce::String& output)
{
    juce::ChildProcess program;
    // Returns 255 if the program cannot start or does not finish within 240000 ms (four minutes).
    if (! program.start (juce::StringArray { SCORVANE_SKIN_PROGRAM, folder.getFullPathName(), SCORVANE_SKIN_FONT }))
        return 255;
    output = program.readAllProcessOutput();
    return program.waitForProcessToFinish (240000) ? program.getExitCode() : 255;
}
} // namespace

// The art is a product of code: running the program again reproduces every file byte for byte.
TEST (SkinProgram, RedrawsIdenticalFiles)
{
    const ScratchFolder scratch;
    const auto& folder = scratch.folder;
    juce::String output;
    ASSERT_EQ (runSkinProgram (folder, output), 0u) << output;

    const auto files = filesUnder (folder);
    // The redrawn folder must hold the same set of relative paths as the skin folder.
    EXPECT_EQ (files, filesUnder (skinFolder));

    for (const auto& file : files)
    {
        juce::MemoryBlock again, built;
        ASSERT_TRUE (folder.getChildFile (file).loadFileAsData (again));
        ASSERT_TRUE (skinFolder.getChildFile (file).loadFileAsData (built));
        EXPECT_TRUE (again == built) << file;
    }
}

// The program replaces an earlier skin, but never clears a folder that holds anything else.
TEST (SkinProgram, LeavesAFolderWithOtherFilesAlone)
{
    const ScratchFolder scratch;
    const auto keep = scratch.folder.getChildFile ("notes.txt");
    ASSERT_TRUE (scratch.folder.getChildFile ("Filmstrips").createDirectory());
    ASSERT_TRUE (keep.replaceWithText ("mine"));

    juce::String output;
    // The folder holds a Filmstrips subfolder and an unrelated notes.txt, so the program must
    // fail. It must also leave both in place and write no base image.
    EXPECT_NE (runSkinProgram (scratch.folder, output), 0u);
    EXPECT_EQ (keep.loadFileAsString(), "mine");
    EXPECT_TRUE (scratch.folder.getChildFile ("Filmstrips").isDirectory());
    EXPECT_FALSE (scratch.folder.getChildFile ("Scorvane_Base.png").exists());
}
