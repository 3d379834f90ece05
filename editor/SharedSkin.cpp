#include "editor/SharedSkin.h"

namespace scorvane
{
SharedSkin::~SharedSkin()
{
    // The last instance can go while the art is still decoding into the images.
    if (artLoader.joinable())
        artLoader.join();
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
