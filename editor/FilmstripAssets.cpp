#include "editor/FilmstripAssets.h"

#include "editor/EditorLayout.h"

#if __has_include(<png.h>)
 #include <png.h>
 #define SCORVANE_SKIN_USES_LIBPNG 1
#else
 #define SCORVANE_SKIN_USES_LIBPNG 0
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace scorvane
{
namespace
{
    // Far beyond any skin image (the widest filmstrips are some thousands of pixels), far below
    // what a forged header can ask for: a decoder allocates the whole declared size up front.
    constexpr juce::uint32 maxImageSide = 32768;
    constexpr juce::uint64 maxImagePixels = juce::uint64 (1) << 25;
    constexpr juce::int64 maxFileBytes = juce::int64 (256) << 20;

    constexpr juce::uint8 pngSignature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    bool isPlausibleSize (juce::uint32 width, juce::uint32 height)
    {
        return width > 0 && height > 0 && width <= maxImageSide && height <= maxImageSide
            && juce::uint64 (width) * height <= maxImagePixels;
    }

    // The skin is PNG only. The framework's own PNG reader, built against the system libpng,
    // crashes on the first libpng error (a truncated or corrupt file), and its JPEG reader returns
    // from libjpeg's fatal-error hook, which libjpeg does not allow. libpng's simplified reader
    // reports every error as a return value instead.
    juce::Image decodePng (const juce::MemoryBlock& data)
    {
       #if SCORVANE_SKIN_USES_LIBPNG
        png_image png;
        std::memset (&png, 0, sizeof (png));
        png.version = PNG_IMAGE_VERSION;

        if (! png_image_begin_read_from_memory (&png, data.getData(), data.getSize()))
            return {};

        if (! isPlausibleSize (png.width, png.height))
        {
            png_image_free (&png);
            return {};
        }

        // Decoded straight into the image's own rows, in the byte order of the framework's pixels,
        // then premultiplied in place: no second buffer of the image's size.
       #if JUCE_BIG_ENDIAN
        png.format = PNG_FORMAT_ARGB;
       #else
        png.format = PNG_FORMAT_BGRA;
       #endif
        juce::Image image (juce::Image::ARGB, (int) png.width, (int) png.height, false);
        {
            const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);

            if (out.pixelStride != 4
                || ! png_image_finish_read (&png, nullptr, out.data, (png_int_32) out.lineStride, nullptr))
            {
                png_image_free (&png);
                return {};
            }

            for (int y = 0; y < out.height; ++y)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (out.getLinePointer (y));
                for (int x = 0; x < out.width; ++x)
                    pixel[x].premultiply();
            }
        }

        return image;
       #else
        const auto* bytes = static_cast<const juce::uint8*> (data.getData());
        const auto readBigEndian32 = [bytes] (size_t at)
        {
            return (juce::uint32 (bytes[at]) << 24) | (juce::uint32 (bytes[at + 1]) << 16)
                 | (juce::uint32 (bytes[at + 2]) << 8) | juce::uint32 (bytes[at + 3]);
        };

        if (data.getSize() < 24 || std::memcmp (bytes + 12, "IHDR", 4) != 0 || ! isPlausibleSize (readBigEndian32 (16), readBigEndian32 (20)))
            return {};

        return juce::PNGImageFormat().loadFrom (data.getData(), data.getSize());
       #endif
    }

    // One image to decode and the field it goes into.
    struct DecodeJob
    {
        juce::Image* field;
        juce::File file;
    };

    void addQuarters (std::vector<DecodeJob>& jobs, QFilmstrip& strip, const juce::File& folder, const juce::String& baseName)
    {
        for (size_t q = 0; q < strip.size(); ++q)
            jobs.push_back ({ &strip[q], folder.getChildFile (baseName + "_q" + juce::String (q + 1) + ".png") });
    }

    // Decodes every job, the calling thread and up to seven helpers taking the next job in turn,
    // until all are done or `stop` is raised; returns once the jobs under way are done, with
    // whether every job was. Each job writes only its own field.
    bool decodeInParallel (const std::vector<DecodeJob>& jobs, const std::atomic<bool>& stop,
                           const FilmstripAssets::ImageLoader& load)
    {
        std::atomic<size_t> next { 0 };
        std::atomic<size_t> done { 0 };
        const auto work = [&]
        {
            while (! stop.load (std::memory_order_relaxed))
            {
                const auto i = next.fetch_add (1);
                if (i >= jobs.size())
                    return;
                *jobs[i].field = load (jobs[i].file);
                done.fetch_add (1);
            }
        };

        const auto helpers = juce::jmin ((size_t) juce::jlimit (0, 7, juce::SystemStats::getNumCpus() - 1),
                                         jobs.empty() ? (size_t) 0 : jobs.size() - 1);
        std::vector<std::thread> threads;
        threads.reserve (helpers);

        for (size_t i = 0; i < helpers; ++i)
        {
            try
            {
                threads.emplace_back (work);
            }
            catch (const std::system_error&)
            {
                break; // no more threads to be had: the ones running (and this one) do the rest
            }
        }

        work();

        for (auto& thread : threads)
            thread.join();

        return done.load() == jobs.size();
    }
} // namespace

juce::Image FilmstripAssets::loadImage (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return {};

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data) || data.getSize() < sizeof (pngSignature)
        || std::memcmp (data.getData(), pngSignature, sizeof (pngSignature)) != 0)
        return {};

    return decodePng (data);
}

juce::File FilmstripAssets::findRoot (const juce::File& executable)
{
    const auto dirA = executable.getParentDirectory();
    const auto dirB = dirA.getParentDirectory();
    const auto dirC = dirB.getParentDirectory();

    for (const auto& candidate : { dirC.getChildFile ("Resources"), dirB.getChildFile ("Resources"),
                                   dirA.getChildFile ("Resources"), dirA })
        if (candidate.isDirectory() && candidate.getChildFile (baseFileName).existsAsFile())
            return candidate;

    return dirA;
}

void FilmstripAssets::loadFrom (const juce::File& root)
{
    if (loaded)
        return;

    const std::atomic<bool> never { false };
    loadBackgroundFrom (root);
    loadArtFrom (root, never);
    loaded = true;
}

void FilmstripAssets::loadBackgroundFrom (const juce::File& root, const ImageLoader& load)
{
    const auto filmstrips = root.getChildFile (filmstripFolderName);
    const std::atomic<bool> never { false };
    decodeInParallel ({ { &base, root.getChildFile (baseFileName) },
                        { &shadow, root.getChildFile (shadowFileName) },
                        { &ledRed, filmstrips.getChildFile ("LED_Red.png") },
                        { &ledGreen, filmstrips.getChildFile ("LED_Green.png") } },
                      never, load);
}

bool FilmstripAssets::loadArtFrom (const juce::File& root, const std::atomic<bool>& stop, const ImageLoader& load)
{
    const auto filmstrips = root.getChildFile (filmstripFolderName);
    const auto shadows = root.getChildFile (shadowFolderName);

    std::vector<DecodeJob> jobs;
    jobs.reserve (208);

    for (int module = 0; module < layout::moduleCount; ++module)
        for (int role = 0; role < 3; ++role)
            addQuarters (jobs, knobs[(size_t) (module * 3 + role)], filmstrips, layout::moduleKnobFileName (module, role));

    addQuarters (jobs, lowCutKnob, filmstrips, layout::centerKnobFileName[0]);
    addQuarters (jobs, toneKnob, filmstrips, layout::centerKnobFileName[1]);
    addQuarters (jobs, highCutKnob, filmstrips, layout::centerKnobFileName[2]);
    addQuarters (jobs, oversampleKnob, filmstrips, layout::centerKnobFileName[3]);

    for (int module = 0; module < layout::moduleCount; ++module)
        addQuarters (jobs, sliders[(size_t) module], filmstrips, layout::sliderFileName (module));

    for (int module = 0; module < layout::moduleCount; ++module)
    {
        for (int role = 0; role < 3; ++role)
            addQuarters (jobs, knobShadows[(size_t) (module * 3 + role)], shadows, layout::moduleKnobFileName (module, role));

        addQuarters (jobs, sliderShadows[(size_t) module], shadows, layout::sliderFileName (module));
    }

    // What an earlier, stopped call decoded stays.
    jobs.erase (std::remove_if (jobs.begin(), jobs.end(), [] (const DecodeJob& job) { return job.field->isValid(); }), jobs.end());

    return decodeInParallel (jobs, stop, load);
}
} // namespace scorvane
