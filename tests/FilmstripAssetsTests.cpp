/*
 * Tests how the plugin's skin images are loaded. FilmstripAssets must map files under a skin
 * folder to its image fields, turn damaged or implausibly sized PNGs into null images without
 * losing the others, read pixels as JUCE's own decoder does, and pick the skin folder near a
 * plugin's executable. Each test lays out files in the SkinFolder fixture's scratch root with
 * writePng or writeBytes before the code under test reads them. The later tests cover sharing:
 * processors share one decoded skin through SharedSkin, and SkinKeeper keeps it after the last
 * instance goes until releaseUnheld. Concurrent openers see the background at once and the knob
 * art only after artReady, and startLoading decodes on a worker thread. Local helpers build PNG
 * bytes by hand so a header can declare sizes that no real encoder would write.
 */
#include "editor/EditorLayout.h"
#include "editor/FilmstripAssets.h"
#include "editor/SharedSkin.h"
#include "editor/SkinKeeper.h"
#include "processor/PluginProcessor.h"
#include "tests/support/SkinScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using scorvane::FilmstripAssets;

namespace
{
using scorvane::testing::SkinFolder;

// Standard CRC-32 as PNG requires for every chunk: start from all ones, process bits low first
// against the reflected polynomial, and invert at the end. The mask 0u - (crc & 1u) is all ones
// when the low bit is set and zero otherwise, so the polynomial is XORed in only for odd values,
// without a branch.
juce::uint32 crc32 (const juce::uint8* data, size_t size)
{
    juce::uint32 crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores multi-byte integers most significant byte first, so a width of 64 (0x00000040)
// becomes 00 00 00 40. Each cast keeps only the low eight bits of its shift.
void appendBigEndian (juce::MemoryBlock& block, juce::uint32 value)
{
    const juce::uint8 bytes[] { (juce::uint8) (value >> 24), (juce::uint8) (value >> 16), (juce::uint8) (value >> 8), (juce::uint8) value };
    block.append (bytes, sizeof (bytes));
}

// A PNG chunk is its data length, then the four-byte type and the data, then a CRC taken over type
// and data but not over the length. For IEND with no data this gives 00 00 00 00, the letters
// IEND, and the CRC of just those four letters.
void appendChunk (juce::MemoryBlock& block, const char* type, const juce::MemoryBlock& data)
{
    juce::MemoryBlock typeAndData (type, 4);
    typeAndData.append (data.getData(), data.getSize());
    // The length counts only the data, so the IHDR header of 4 + 4 + 5 = 13 bytes is announced as
    // 13.
    appendBigEndian (block, (juce::uint32) data.getSize());
    block.append (typeAndData.getData(), typeAndData.getSize());
    appendBigEndian (block, crc32 ((const juce::uint8*) typeAndData.getData(), typeAndData.getSize()));
}

// A well-formed PNG header that declares the given size, followed by a tiny compressed stream.
juce::MemoryBlock pngDeclaring (juce::uint32 width, juce::uint32 height)
{
    const juce::uint8 signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    juce::MemoryBlock png (signature, sizeof (signature));

    juce::MemoryBlock header;
    // Width and height go into the header unchecked, so callers can declare sizes that the
    // attached data could never fill.
    appendBigEndian (header, width);
    appendBigEndian (header, height);
    const juce::uint8 format[] { 8, 6, 0, 0, 0 }; // 8-bit RGBA, not interlaced
    header.append (format, sizeof (format));
    appendChunk (png, "IHDR", header);

    // The same short image data follows every declared size, so only the header differs between
    // the oversized cases that use it.
    const juce::uint8 emptyDeflate[] { 0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01 };
    appendChunk (png, "IDAT", juce::MemoryBlock (emptyDeflate, sizeof (emptyDeflate)));
    appendChunk (png, "IEND", {});
    return png;
}

// A genuine 64 by 16 teal PNG from JUCE's own encoder. The bad-file test damages copies of it and
// finally checks that the undamaged bytes still load at width 64.
juce::MemoryBlock validPngBytes()
{
    juce::Image image (juce::Image::ARGB, 64, 16, true);
    image.clear ({ 0, 0, 64, 16 }, juce::Colours::teal);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}
} // namespace

using SkinLoading = SkinFolder;
using SkinLookup = SkinFolder;

TEST_F (SkinLoading, EveryFileLandsInItsField)
{
    // Each case pairs a path under the root with an accessor for the field it must fill. The qN
    // suffix picks the second index N-1, but the first index is not simply the number in the name
    // minus one: Knob_7 lands in knobs[3] and Knob_6 in knobs[11].
    struct Case { const char* path; std::function<const juce::Image& (const FilmstripAssets&)> field; };
    const Case cases[] = {
        { "Scorvane_Base.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.base; } },
        { "Scorvane_Shadow.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.shadow; } },
        { "Filmstrips/Knob_1_q1.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.knobs[0][0]; } },
        { "Filmstrips/Knob_7_q3.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.knobs[3][2]; } },
        { "Filmstrips/Knob_6_q4.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.knobs[11][3]; } },
        { "Filmstrips/Knob_18_q2.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.knobs[17][1]; } },
        { "Filmstrips/Knob_LowCut_q4.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.lowCutKnob[3]; } },
        { "Filmstrips/Knob_Tone_q1.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.toneKnob[0]; } },
        { "Filmstrips/Knob_HighCut_q2.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.highCutKnob[1]; } },
        { "Filmstrips/Knob_Oversample_q3.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.oversampleKnob[2]; } },
        { "Filmstrips/Slider_3_q1.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.sliders[1][0]; } },
        { "Filmstrips/Slider_2_q4.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.sliders[3][3]; } },
        { "Filmstrips/LED_Red.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.ledRed; } },
        { "Filmstrips/LED_Green.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.ledGreen; } },
        { "Shadows/Knob_13_q2.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.knobShadows[6][1]; } },
        { "Shadows/Knob_16_q1.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.knobShadows[15][0]; } },
        { "Shadows/Slider_6_q2.png", [] (const FilmstripAssets& a) -> const juce::Image& { return a.sliderShadows[5][1]; } },
    };

    // Each file gets a distinct width, 1 for the first case up to 17 for the last, so the width
    // read back from a field tells which file landed there.
    int width = 1;
    for (const auto& c : cases)
        writePng (c.path, width++);
    // Wrong folder or wrong case: never looked at.
    writePng ("Knob_2_q1.png", 99);
    // Width 99 matches no case, so a decoy landing in a checked field would show up as a wrong
    // width.
    writePng ("Filmstrips/knob_3_q1.png", 99);

    FilmstripAssets assets;
    assets.loadFrom (root);
    EXPECT_TRUE (assets.loaded);

    // The counter restarts so the checks walk the cases in the same order the files were written.
    width = 1;
    for (const auto& c : cases)
        EXPECT_EQ (c.field (assets).getWidth(), width++) << c.path;

    // Slots that no correctly placed file targets stay null images rather than picking up a decoy.
    EXPECT_FALSE (assets.knobs[1][0].isValid());
    EXPECT_FALSE (assets.knobs[2][0].isValid());
    EXPECT_FALSE (assets.knobShadows[0][0].isValid());
}

TEST_F (SkinLoading, LoadsOnlyOnce)
{
    FilmstripAssets assets;
    assets.loadFrom (root);
    // Root is still empty here, yet loaded is set: the flag records that loading ran, not that any
    // file was found.
    EXPECT_TRUE (assets.loaded);
    EXPECT_FALSE (assets.base.isValid());

    // Files that appear later are only seen by a new cache.
    writePng ("Scorvane_Base.png", 7);
    // A second loadFrom on the same object does not read the folder again, so the new base file
    // stays unseen.
    assets.loadFrom (root);
    EXPECT_FALSE (assets.base.isValid());

    FilmstripAssets fresh;
    fresh.loadFrom (root);
    EXPECT_EQ (fresh.base.getWidth(), 7);
}

TEST_F (SkinLoading, BadFilesGiveNullImagesAndSpareTheRest)
{
    // Every damaged variant is derived from one real PNG, so each one differs from a loadable file
    // in a single way.
    const auto valid = validPngBytes();
    // Keeps only the first half of the bytes, so the file begins like a PNG but ends early.
    const juce::MemoryBlock truncated (valid.getData(), valid.getSize() / 2);
    const juce::MemoryBlock signatureOnly (valid.getData(), 8);
    auto corrupt = valid;
    // XOR with 0x5a flips four bits of the middle byte. The file keeps its signature and size, but
    // its middle no longer matches what was encoded.
    static_cast<char*> (corrupt.getData())[corrupt.getSize() / 2] ^= 0x5a;
    const juce::String text ("not an image at all\n");

    struct Case { const char* what; std::function<void (const juce::File&)> make; };
    // At four bytes a pixel, 1000000 squared would need 4e12 bytes and 30000 squared 3.6e9. The
    // value 4000000000 does not fit a signed 32-bit int, and 0 by 0 has no pixels, so none of
    // these may yield an image.
    const Case cases[] = {
        { "missing", [] (const juce::File&) {} },
        { "zero bytes", [] (const juce::File& f) { f.create(); } },
        { "signature only", [&] (const juce::File& f) { f.replaceWithData (signatureOnly.getData(), signatureOnly.getSize()); } },
        { "truncated", [&] (const juce::File& f) { f.replaceWithData (truncated.getData(), truncated.getSize()); } },
        { "corrupt", [&] (const juce::File& f) { f.replaceWithData (corrupt.getData(), corrupt.getSize()); } },
        { "text", [&] (const juce::File& f) { f.replaceWithText (text); } },
        { "a folder", [] (const juce::File& f) { f.createDirectory(); } },
        { "declares 1000000 x 1000000", [] (const juce::File& f) { const auto b = pngDeclaring (1000000, 1000000); f.replaceWithData (b.getData(), b.getSize()); } },
        { "declares 30000 x 30000", [] (const juce::File& f) { const auto b = pngDeclaring (30000, 30000); f.replaceWithData (b.getData(), b.getSize()); } },
        { "declares 4000000000 x 1", [] (const juce::File& f) { const auto b = pngDeclaring (4000000000u, 1); f.replaceWithData (b.getData(), b.getSize()); } },
        { "declares 0 x 0", [] (const juce::File& f) { const auto b = pngDeclaring (0, 0); f.replaceWithData (b.getData(), b.getSize()); } },
    };

    for (const auto& c : cases)
    {
        // The same slot, Knob_1_q2, is reused every round. deleteRecursively clears whatever the
        // last case left, including the directory from the folder case, and the parent is
        // recreated so the maker can write into it.
        const auto file = root.getChildFile ("Filmstrips/Knob_1_q2.png");
        file.deleteRecursively();
        file.getParentDirectory().createDirectory();
        c.make (file);
        // A good neighbour is written every round to show that one bad file costs only its own
        // slot.
        writePng ("Filmstrips/Knob_1_q1.png", 32);

        // loadImage is tried directly as well as through loadFrom.
        EXPECT_FALSE (FilmstripAssets::loadImage (file).isValid()) << c.what;

        FilmstripAssets assets;
        assets.loadFrom (root);
        EXPECT_TRUE (assets.loaded) << c.what;
        EXPECT_FALSE (assets.knobs[0][1].isValid()) << c.what;
        EXPECT_EQ (assets.knobs[0][0].getWidth(), 32) << c.what;
    }

    // A plausible size still loads.
    EXPECT_EQ (FilmstripAssets::loadImage (writeBytes ("ok.png", valid)).getWidth(), 64);
}

TEST_F (SkinLoading, ReadsThePixelsTheFrameworkWrote)
{
    // Colours, straight through to fully transparent, with and without an alpha channel.
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        juce::Image original (format, 40, 7, true);
        // Seed 42 gives the same colours on every run. Alpha ramps as x*255/39, so column 0 is
        // fully transparent, column 39 fully opaque and column 20 gets 130.
        juce::Random random (42);
        for (int y = 0; y < original.getHeight(); ++y)
            for (int x = 0; x < original.getWidth(); ++x)
                original.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()).withAlpha ((juce::uint8) (x * 255 / 39)));

        juce::MemoryOutputStream out;
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (original, out));
        const auto file = writeBytes ("pixels.png", out.getMemoryBlock());
        // The reference is JUCE's own decoder reading the same file, so the check is agreement
        // with that decoder rather than with the original pixels.
        const auto expected = juce::ImageFileFormat::loadFrom (file);
        const auto loaded = FilmstripAssets::loadImage (file);

        ASSERT_EQ (loaded.getBounds(), original.getBounds());
        for (int y = 0; y < original.getHeight(); ++y)
            for (int x = 0; x < original.getWidth(); ++x)
            {
                const auto a = loaded.getPixelAt (x, y), b = expected.getPixelAt (x, y);
                // Alpha must match exactly, while colour channels may differ by one step of
                // rounding. ASSERT stops at the first mismatch instead of reporting up to 280 (40
                // by 7) failures per format.
                ASSERT_EQ (a.getAlpha(), b.getAlpha()) << x << ", " << y;
                ASSERT_NEAR (a.getRed(), b.getRed(), 1) << x << ", " << y;
                ASSERT_NEAR (a.getGreen(), b.getGreen(), 1) << x << ", " << y;
                ASSERT_NEAR (a.getBlue(), b.getBlue(), 1) << x << ", " << y;
            }
    }
}

TEST_F (SkinLookup, TakesTheFirstCandidateHoldingTheBaseImage)
{
    // Bundle/Contents/MacOS/plugin: the candidates are Bundle/Resources, Contents/Resources,
    // MacOS/Resources and MacOS itself. A VST3's code sits in Contents/<arch> (second candidate),
    // an LV2's and a standalone's directly in their folder (third).
    struct Case { const char* what; std::vector<juce::String> files, folders; const char* expected; };
    // Files lists the folders that get a real base image, and folders lists those that are only
    // created. Expected is the candidate findRoot must return.
    const Case cases[] = {
        { "bundle resources", { "Bundle/Resources", "Bundle/Contents/Resources" }, {}, "Bundle/Resources" },
        { "contents resources", { "Bundle/Contents/Resources", "Bundle/Contents/MacOS/Resources" }, {}, "Bundle/Contents/Resources" },
        { "beside the code", { "Bundle/Contents/MacOS/Resources", "Bundle/Contents/MacOS" }, {}, "Bundle/Contents/MacOS/Resources" },
        { "the code's own folder", { "Bundle/Contents/MacOS" }, {}, "Bundle/Contents/MacOS" },
        { "a folder named like the base image is skipped", { "Bundle/Contents/Resources" },
          { "Bundle/Resources/Scorvane_Base.png" }, "Bundle/Contents/Resources" },
        { "nothing anywhere", {}, { "Bundle/Resources", "Bundle/Contents/Resources" }, "Bundle/Contents/MacOS" },
    };

    for (const auto& c : cases)
    {
        // Each round rebuilds the bundle from scratch so that a base image from an earlier case
        // cannot satisfy a later one. The executable is created as a real file so its folder chain
        // exists.
        root.getChildFile ("Bundle").deleteRecursively();
        const auto executable = root.getChildFile ("Bundle/Contents/MacOS/plugin.so");
        executable.getParentDirectory().createDirectory();
        executable.create();

        for (const auto& folder : c.files)
            writePng (folder + "/Scorvane_Base.png", 4);
        for (const auto& folder : c.folders)
            root.getChildFile (folder).createDirectory();

        EXPECT_EQ (FilmstripAssets::findRoot (executable), root.getChildFile (c.expected)) << c.what;
    }

    // A candidate that is a file rather than a folder is skipped.
    root.getChildFile ("Bundle").deleteRecursively();
    const auto executable = root.getChildFile ("Bundle/Contents/MacOS/plugin.so");
    executable.getParentDirectory().createDirectory();
    executable.create();
    // Bundle/Resources is an empty file here, and Contents/Resources holds nothing, so findRoot
    // must reach MacOS/Resources.
    root.getChildFile ("Bundle/Resources").create();
    writePng ("Bundle/Contents/MacOS/Resources/Scorvane_Base.png", 4);
    EXPECT_EQ (FilmstripAssets::findRoot (executable), root.getChildFile ("Bundle/Contents/MacOS/Resources"));
}

TEST_F (SkinLoading, OneSkinPerProcessSharedByEveryInstanceAndKeptForTheNextAfterTheLast)
{
    writePng ("Scorvane_Base.png", 7);
    writePng ("Filmstrips/Knob_1_q1.png", 32);

    const scorvane::FilmstripAssets* shared = nullptr;
    {
        KRScorvaneAudioProcessor first;
        KRScorvaneAudioProcessor second;
        // completeAssetsFrom returns the shared cache with its images decoded. Its address is kept
        // to compare identity after both processors are gone.
        shared = &first.sharedSkin->completeAssetsFrom (root);
        EXPECT_TRUE (shared->loaded);
        EXPECT_EQ (shared->base.getWidth(), 7);

        // Another instance, and a later window of either, get the same images without a decode:
        // a changed file is not seen while any instance lives.
        root.getChildFile ("Scorvane_Base.png").deleteFile();
        writePng ("Scorvane_Base.png", 9);
        EXPECT_EQ (&second.getFilmstripAssets(), shared);
        EXPECT_EQ (&first.getFilmstripAssets(), shared);
        EXPECT_EQ (second.getFilmstripAssets().base.getWidth(), 7);
        EXPECT_EQ (second.getFilmstripAssets().knobs[0][0].getWidth(), 32);
    }

    // An instance made soon after the last one went (a validator's next round) finds the same
    // images, decoded.
    {
        KRScorvaneAudioProcessor next;
        // Only the address is compared through the old pointer; the images are read through next,
        // which holds the skin.
        EXPECT_EQ (&next.sharedSkin->completeAssetsFrom (root), shared);
        EXPECT_EQ (next.getFilmstripAssets().base.getWidth(), 7);
    }

    // Once released, the next instance decodes them anew.
    scorvane::SkinKeeper::forProcess().releaseUnheld();
    KRScorvaneAudioProcessor later;
    EXPECT_EQ (later.sharedSkin->completeAssetsFrom (root).base.getWidth(), 9);
}

TEST_F (SkinLoading, InstancesOpeningAtOnceShareTheBackgroundAtOnceAndTheArtOnlyWhenWhole)
{
    // Every knob file of the skin, so that the art takes a while and the callers overlap.
    for (int module = 0; module < scorvane::layout::moduleCount; ++module)
        for (int role = 0; role < 3; ++role)
            for (int q = 1; q <= 4; ++q)
                writePng ("Filmstrips/" + scorvane::layout::moduleKnobFileName (module, role) + "_q" + juce::String (q) + ".png", 320, 40);
    // The background is 192 by 108 and every knob quarter 320 by 40, so sizes tell the images
    // apart and a partly filled set is detectable.
    writePng ("Scorvane_Base.png", 192, 108);

    constexpr int callers = 8;
    // All processors are built on this thread before any worker starts; the threads only call into
    // their skins.
    std::array<KRScorvaneAudioProcessor, callers> instances;
    // Each thread writes only its own index, and join makes those writes visible to the checks
    // below.
    std::array<const scorvane::FilmstripAssets*, callers> seen {};
    std::array<bool, callers> backgroundAtOnce {}, artWhole {};
    std::vector<std::thread> threads;

    for (int i = 0; i < callers; ++i)
        threads.emplace_back ([&, i]
        {
            auto& skin = *instances[(size_t) i].sharedSkin;
            const auto& assets = skin.assetsFrom (root);
            seen[(size_t) i] = &assets;
            // The background must already be there when assetsFrom returns, even while the knob
            // art may still be decoding.
            backgroundAtOnce[(size_t) i] = assets.loaded && assets.base.getWidth() == 192;

            // The art is read only once the skin says it is all there; then all of it is.
            while (! skin.artReady())
                std::this_thread::yield();
            // Once artReady is true, every slot of every strip must have the full size; a slot
            // still null would report width 0.
            auto whole = true;
            for (const auto& strip : assets.knobs)
                for (const auto& quarter : strip)
                    whole = whole && quarter.getWidth() == 320 && quarter.getHeight() == 40;
            artWhole[(size_t) i] = whole;
        });

    for (auto& thread : threads)
        thread.join();

    for (int i = 0; i < callers; ++i)
    {
        // All eight callers must have received the same object.
        EXPECT_EQ (seen[(size_t) i], seen[0]) << i;
        EXPECT_TRUE (backgroundAtOnce[(size_t) i]) << i;
        EXPECT_TRUE (artWhole[(size_t) i]) << i;
    }
}

TEST_F (SkinLoading, AnInstanceInsideAHostHasTheSkinDecodedOnAWorkerForItsFirstWindow)
{
    writePng ("Scorvane_Base.png", 7);
    writePng ("Filmstrips/Knob_1_q1.png", 32);
    const auto caller = std::this_thread::get_id();

    {
        scorvane::SharedSkin skin;
        std::atomic<bool> foundOnAWorker { false };
        // The finder runs on whichever thread does the loading, so recording its thread id shows
        // whether that was a worker.
        skin.startLoading ([&]
        {
            foundOnAWorker = std::this_thread::get_id() != caller;
            return root;
        });
        // This finder returns an empty File; the width-7 check below shows the load already under
        // way is what the window gets.
        skin.startLoading ([] { return juce::File(); }); // a second instance meanwhile
        // Polls up to 5000 times at one millisecond, about five seconds, before giving up.
        for (int wait = 0; wait < 5000 && ! foundOnAWorker; ++wait)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        ASSERT_TRUE (foundOnAWorker.load());

        // The window's call gets what the worker decoded; its own finder is not asked.
        const auto& assets = skin.assets ([] { return juce::File(); });
        EXPECT_EQ (assets.base.getWidth(), 7);
        // The background is readable at once, but the knob art only after artReady.
        while (! skin.artReady())
            std::this_thread::yield();
        EXPECT_EQ (assets.knobs[0][0].getWidth(), 32);
    }

    // The skin can go while the worker still decodes: it stops after the images under way.
    for (int round = 0; round < 20; ++round)
    {
        scorvane::SharedSkin skin;
        // Twenty rounds destroy the skin right after starting the load, so some of them land while
        // the worker is mid-decode.
        skin.startLoading ([this] { return root; });
    }
}
