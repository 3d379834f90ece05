#pragma once

#include "editor/FilmstripAssets.h"

#include <functional>
#include <mutex>

namespace scorvane
{
// The skin images of every plug-in instance in the process, decoded once. The processors hold it
// through juce::SharedResourcePointer, so the images go with the last instance. The first caller
// decodes (the others wait for it on the lock) and every later caller gets the same images, which
// nobody changes afterwards and so are read without the lock.
class SharedSkin
{
public:
    // The images from the root that findRoot gives; findRoot is only asked on the first call.
    const FilmstripAssets& assets (const std::function<juce::File()>& findRoot);

    // The same, from a known root (the tools and tests point it at the build's skin).
    const FilmstripAssets& assetsFrom (const juce::File& root);

private:
    std::mutex loadLock;
    FilmstripAssets images;
};
} // namespace scorvane
