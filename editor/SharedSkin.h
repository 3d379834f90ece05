#pragma once

#include "editor/FilmstripAssets.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace scorvane
{
// The skin images of every plug-in instance in the process, decoded once. The processors hold it
// through juce::SharedResourcePointer, so the images go with the last instance.
//
// The first caller (a window, or a worker started by startLoading) decodes the background,
// shadow and lights at once (the others wait for that on the lock) and starts the art (the
// filmstrips, most of the skin) decoding on worker threads, so that the first window opens with
// its background while the art arrives. The art fields may be read only once artReady() is
// true; from then on nothing changes them, and every image is read without a lock.
class SharedSkin
{
public:
    SharedSkin() = default;
    ~SharedSkin();

    // The images from the root that findRoot gives; findRoot is only asked on the first call.
    const FilmstripAssets& assets (const std::function<juce::File()>& findRoot);

    // The same, from a known root (the tools and tests point it at the build's skin).
    const FilmstripAssets& assetsFrom (const juce::File& root);

    // Has the first call to assets() made on a worker, for a plug-in inside a host, so that its
    // first window finds the skin decoded; later calls do nothing, as does a call after the skin
    // was decoded.
    void startLoading (std::function<juce::File()> findRoot);

    // Whether every filmstrip has been decoded (or found missing) and may be read.
    bool artReady() const noexcept { return artDone.load (std::memory_order_acquire); }

    // Waits until the art is ready, for tools and tests that need the whole skin at once.
    const FilmstripAssets& completeAssetsFrom (const juce::File& root);

private:
    std::mutex loadLock;
    FilmstripAssets images;
    std::thread artLoader;
    std::atomic<bool> artDone { false };
    std::mutex preloadLock;
    std::thread preloader;
    bool preloadStarted = false;

    JUCE_DECLARE_NON_COPYABLE (SharedSkin)
};
} // namespace scorvane
