#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <functional>

namespace scorvane
{
// One control's 128 filmstrip frames, split over four images of 32 frames each: frame f lies in
// image f / 32 at column f % 32. An image that failed to load stays null and its frames draw nothing.
using QFilmstrip = std::array<juce::Image, 4>;

// The decoded skin. One copy serves every plug-in instance of the process (SharedSkin); it is
// loaded once, when the first editor asks for it, and later editors reuse the same images.
struct FilmstripAssets
{
    using QFilmstrip = scorvane::QFilmstrip;

    static constexpr const char* baseFileName = "Scorvane_Base.png";
    static constexpr const char* shadowFileName = "Scorvane_Shadow.png";
    static constexpr const char* filmstripFolderName = "Filmstrips";
    static constexpr const char* shadowFolderName = "Shadows";

    juce::Image base;
    std::array<QFilmstrip, 18> knobs;   // module index * 3 + role (drive, mix, out)
    QFilmstrip lowCutKnob;
    QFilmstrip toneKnob;
    QFilmstrip highCutKnob;
    QFilmstrip oversampleKnob;
    std::array<QFilmstrip, 6> sliders;  // by module index
    juce::Image ledRed;                 // left half unlit, right half lit
    juce::Image ledGreen;
    juce::Image shadow;
    std::array<QFilmstrip, 18> knobShadows;
    std::array<QFilmstrip, 6> sliderShadows;
    bool loaded = false;

    // Loads every image from the asset root unless already loaded, decoding on several threads and
    // returning once every image is complete. Missing, unreadable, malformed or oversized files
    // leave their images null; the cache counts as loaded afterwards in any case.
    void loadFrom (const juce::File& root);

    // Decodes one image file: loadImage, unless a test gives another.
    using ImageLoader = std::function<juce::Image (const juce::File&)>;

    // The two halves of loadFrom, which the shared skin runs apart so that a window can show its
    // background while the art is still decoding: the background, shadow and lights (a few
    // images), and the art (every filmstrip and its shadow). Neither looks at `loaded`.
    void loadBackgroundFrom (const juce::File& root, const ImageLoader& load = loadImage);

    // The art decoding stops taking new images once `stop` is raised and returns when those under
    // way are done, leaving the rest null: true when every image was decoded (or found missing).
    // An image already decoded is not decoded again, so a later call goes on where a stopped one
    // left off.
    bool loadArtFrom (const juce::File& root, const std::atomic<bool>& stop, const ImageLoader& load = loadImage);

    // The asset root near the given executable: the first of <bundle>/Resources,
    // Contents/Resources, Contents/MacOS/Resources and Contents/MacOS that holds the base image,
    // else the executable's own folder.
    static juce::File findRoot (const juce::File& executable);

    // One skin image, or a null image when the file is missing, unreadable, not a well-formed PNG,
    // or declares a size too large to be a skin image.
    static juce::Image loadImage (const juce::File& file);
};
} // namespace scorvane
