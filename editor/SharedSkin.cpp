#include "editor/SharedSkin.h"

namespace scorvane
{
SharedSkin::SharedSkin (FilmstripAssets::ImageLoader loadImageToUse) : loadImage (std::move (loadImageToUse)) {}

SharedSkin::~SharedSkin()
{
    stopDecoding();

    // The preloader decodes the background (a few images) and, stopped, starts no art.
    if (preloader.joinable())
        preloader.join();

    const std::lock_guard<std::mutex> guard (controlLock);
    if (artLoader.joinable())
        artLoader.join();
}

void SharedSkin::startLoading (std::function<juce::File()> findRoot)
{
    const std::lock_guard<std::mutex> guard (controlLock);
    wanted = true;

    if (std::exchange (preloadStarted, true))
    {
        startArtDecoding();
        return;
    }

    try
    {
        preloader = std::thread ([this, findRoot = std::move (findRoot)] { assets (findRoot, Caller::preloader); });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the first window decodes the skin as it always would.
    }
}

void SharedSkin::stopDecoding()
{
    const std::lock_guard<std::mutex> guard (controlLock);
    wanted = false;
    *stopArt = true;
}

bool SharedSkin::isUntouched()
{
    if (backgroundDone)
        return false;

    const std::lock_guard<std::mutex> guard (controlLock);
    if (preloadStarted)
        return false;

    // A window's first call may be decoding the background right now.
    const std::unique_lock<std::mutex> loading (loadLock, std::try_to_lock);
    return loading.owns_lock() && ! images.loaded;
}

const FilmstripAssets& SharedSkin::assets (const std::function<juce::File()>& findRoot)
{
    return assets (findRoot, Caller::instance);
}

const FilmstripAssets& SharedSkin::assets (const std::function<juce::File()>& findRoot, Caller caller)
{
    {
        const std::lock_guard<std::mutex> guard (loadLock);

        if (! images.loaded)
        {
            root = findRoot();
            images.loadBackgroundFrom (root, loadImage);
            images.loaded = true;
            backgroundDone = true;
        }
    }

    const std::lock_guard<std::mutex> guard (controlLock);
    if (caller == Caller::instance)
        wanted = true;
    startArtDecoding();

    return images;
}

void SharedSkin::startArtDecoding()
{
    if (! wanted || artReady() || ! backgroundDone)
        return;

    if (artLoader.joinable() && ! *stopArt)
        return; // under way

    // A stopped decoding ends after the images it is decoding; the new one waits for that on its
    // own thread, so the caller never does, and then goes on from there.
    auto stop = std::make_shared<std::atomic<bool>> (false);
    const auto previous = std::make_shared<std::thread> (std::move (artLoader));
    const auto decodeArt = [this, stop, previous]
    {
        if (previous->joinable())
            previous->join();
        if (images.loadArtFrom (root, *stop, loadImage))
            artDone.store (true, std::memory_order_release);
    };
    stopArt = stop;

    try
    {
        artLoader = std::thread (decodeArt);
    }
    catch (const std::system_error&)
    {
        decodeArt(); // no thread to be had: the caller waits for the art instead
    }
}

const FilmstripAssets& SharedSkin::assetsFrom (const juce::File& folder)
{
    return assets ([&folder] { return folder; });
}

const FilmstripAssets& SharedSkin::completeAssetsFrom (const juce::File& folder)
{
    const auto& loaded = assetsFrom (folder);
    while (! artReady())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return loaded;
}
} // namespace scorvane
