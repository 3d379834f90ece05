#include "editor/SharedSkin.h"

namespace scorvane
{
SharedSkin::~SharedSkin()
{
    // The last instance can go while the skin is still decoding into the images. The preloader
    // is the one that may start the art loader, so it goes first.
    {
        const std::lock_guard<std::mutex> guard (preloadLock);
        if (preloader.joinable())
            preloader.join();
    }
    if (artLoader.joinable())
        artLoader.join();
}

void SharedSkin::startLoading (std::function<juce::File()> findRoot)
{
    const std::lock_guard<std::mutex> guard (preloadLock);
    if (std::exchange (preloadStarted, true))
        return;

    try
    {
        preloader = std::thread ([this, findRoot = std::move (findRoot)] { assets (findRoot); });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the first window decodes the skin as it always would.
    }
}

const FilmstripAssets& SharedSkin::assets (const std::function<juce::File()>& findRoot)
{
    const std::lock_guard<std::mutex> guard (loadLock);

    if (! images.loaded)
    {
        const auto root = findRoot();
        images.loadBackgroundFrom (root);
        images.loaded = true;

        const auto decodeArt = [this, root]
        {
            images.loadArtFrom (root);
            artDone.store (true, std::memory_order_release);
        };

        try
        {
            artLoader = std::thread (decodeArt);
        }
        catch (const std::system_error&)
        {
            decodeArt(); // no thread to be had: the caller waits for the art instead
        }
    }

    return images;
}

const FilmstripAssets& SharedSkin::assetsFrom (const juce::File& root)
{
    return assets ([&root] { return root; });
}

const FilmstripAssets& SharedSkin::completeAssetsFrom (const juce::File& root)
{
    const auto& loaded = assetsFrom (root);
    while (! artReady())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return loaded;
}
} // namespace scorvane
