#include "editor/SharedSkin.h"

namespace scorvane
{
const FilmstripAssets& SharedSkin::assets (const std::function<juce::File()>& findRoot)
{
    const std::lock_guard<std::mutex> guard (loadLock);

    if (! images.loaded)
        images.loadFrom (findRoot());

    return images;
}

const FilmstripAssets& SharedSkin::assetsFrom (const juce::File& root)
{
    return assets ([&root] { return root; });
}
} // namespace scorvane
