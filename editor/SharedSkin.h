#pragma once

#include "editor/FilmstripAssets.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace scorvane
{
// The skin images of every plug-in instance in the process, decoded once. The processors hold it
// through the process's SkinKeeper.
//
// The first caller (a window, or a worker started by startLoading) decodes the background,
// shadow and lights at once (the others wait for that on the lock) and starts the art (the
// filmstrips, most of the skin) decoding on worker threads, so that the first window opens with
// its background while the art arrives. The art fields may be read only once artReady() is
// true; from then on nothing changes them, and every image is read without a lock.
//
// When no instance is left, the keeper stops the decoding without waiting for it: the workers
// end after the images they are decoding, and what they decoded stays for the next instance.
class SharedSkin
{
public:
    explicit SharedSkin (FilmstripAssets::ImageLoader loadImage = FilmstripAssets::loadImage);

    // Stops the decoding and waits for the images under way (a few milliseconds).
    ~SharedSkin();

    // The images from the root that findRoot gives; findRoot is only asked on the first call. Goes
    // on with a decoding that was stopped.
    const FilmstripAssets& assets (const std::function<juce::File()>& findRoot);

    // The same, from a known root (the tools and tests point it at the build's skin).
    const FilmstripAssets& assetsFrom (const juce::File& folder);

    // Has the first call to assets() made on a worker, for a plug-in inside a host, so that its
    // first window finds the skin decoded; a later call goes on with a decoding that was stopped
    // and otherwise does nothing, as does a call after the skin was decoded.
    void startLoading (std::function<juce::File()> findRoot);

    // Has the workers stop once the images they are decoding are done, and returns at once.
    void stopDecoding();

    // Whether nothing was ever decoded or started decoding (an instance a host only looked over).
    bool isUntouched();

    // Whether every filmstrip has been decoded (or found missing) and may be read.
    bool artReady() const noexcept { return artDone.load (std::memory_order_acquire); }

    // Waits until the art is ready, for tools and tests that need the whole skin at once.
    const FilmstripAssets& completeAssetsFrom (const juce::File& folder);

private:
    enum class Caller
    {
        instance, // a window, a tool, or a test: wants the art decoded
        preloader // goes on only while the instances want it
    };

    const FilmstripAssets& assets (const std::function<juce::File()>& findRoot, Caller caller);

    // Starts the art decoding unless it is done, under way, stopped by the keeper, or the
    // background is not decoded yet. Called with controlLock held.
    void startArtDecoding();

    const FilmstripAssets::ImageLoader loadImage;

    std::mutex loadLock; // held while the background decodes
    FilmstripAssets images;
    juce::File root;     // known once backgroundDone
    std::atomic<bool> backgroundDone { false };

    std::mutex controlLock; // every start and stop of the workers
    bool wanted = true;
    bool preloadStarted = false;
    std::thread preloader;
    std::thread artLoader; // the last decoding started; it waits for the one before it
    std::shared_ptr<std::atomic<bool>> stopArt { std::make_shared<std::atomic<bool>> (false) }; // the last one's
    std::atomic<bool> artDone { false };

    JUCE_DECLARE_NON_COPYABLE (SharedSkin)
};
} // namespace scorvane
