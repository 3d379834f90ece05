#include "editor/FilmstripAssets.h"

#include "editor/EditorLayout.h"

#if __has_include(<png.h>)
 #include <png.h>
 #define SCORVANE_SKIN_USES_LIBPNG 1
#else
 #define SCORVANE_SKIN_USES_LIBPNG 0
#endif

#include <cstring>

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

        png.format = PNG_FORMAT_BGRA;
        const auto width = (int) png.width;
        const auto height = (int) png.height;
        juce::HeapBlock<juce::uint8> pixels ((size_t) width * (size_t) height * 4);

        if (! png_image_finish_read (&png, nullptr, pixels.get(), 0, nullptr))
        {
            png_image_free (&png);
            return {};
        }

        juce::Image image (juce::Image::ARGB, width, height, false);
        const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
        {
            const auto* source = pixels.get() + (size_t) y * (size_t) width * 4;
            auto* line = out.getLinePointer (y);

            for (int x = 0; x < width; ++x, source += 4)
            {
                auto* pixel = reinterpret_cast<juce::PixelARGB*> (line + x * out.pixelStride);
                pixel->setARGB (source[3], source[2], source[1], source[0]);
                pixel->premultiply();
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

    void loadQuarters (QFilmstrip& strip, const juce::File& folder, const juce::String& baseName)
    {
        for (size_t q = 0; q < strip.size(); ++q)
            strip[q] = FilmstripAssets::loadImage (folder.getChildFile (baseName + "_q" + juce::String (q + 1) + ".png"));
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

    const auto filmstrips = root.getChildFile (filmstripFolderName);
    const auto shadows = root.getChildFile (shadowFolderName);

    base = loadImage (root.getChildFile (baseFileName));

    for (int module = 0; module < layout::moduleCount; ++module)
        for (int role = 0; role < 3; ++role)
            loadQuarters (knobs[(size_t) (module * 3 + role)], filmstrips, layout::moduleKnobFileName (module, role));

    loadQuarters (lowCutKnob, filmstrips, layout::centerKnobFileName[0]);
    loadQuarters (toneKnob, filmstrips, layout::centerKnobFileName[1]);
    loadQuarters (highCutKnob, filmstrips, layout::centerKnobFileName[2]);
    loadQuarters (oversampleKnob, filmstrips, layout::centerKnobFileName[3]);

    for (int module = 0; module < layout::moduleCount; ++module)
        loadQuarters (sliders[(size_t) module], filmstrips, layout::sliderFileName (module));

    ledRed = loadImage (filmstrips.getChildFile ("LED_Red.png"));
    ledGreen = loadImage (filmstrips.getChildFile ("LED_Green.png"));
    shadow = loadImage (root.getChildFile (shadowFileName));

    for (int module = 0; module < layout::moduleCount; ++module)
    {
        for (int role = 0; role < 3; ++role)
            loadQuarters (knobShadows[(size_t) (module * 3 + role)], shadows, layout::moduleKnobFileName (module, role));

        loadQuarters (sliderShadows[(size_t) module], shadows, layout::sliderFileName (module));
    }

    loaded = true;
}
} // namespace scorvane
