#include "editor/SkinKeeper.h"

namespace scorvane
{
SkinKeeper::SkinKeeper (Clock::duration keepForToUse, FilmstripAssets::ImageLoader loadImageToUse)
    : keepFor (keepForToUse), loadImage (std::move (loadImageToUse))
{
    // The framework counts its images in a debug build and reports those alive when its counts
    // go at exit. Made here, before the keeper is complete, the counts go after it.
    juce::Image counted (juce::Image::ARGB, 1, 1, false);
}

SkinKeeper::~SkinKeeper()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        closing = true;
    }
    wake.notify_all();

    if (releaser.joinable())
        releaser.join();

    skin.reset();
}

SkinKeeper& SkinKeeper::forProcess()
{
    static SkinKeeper keeper (std::chrono::seconds (10));
    return keeper;
}

bool SkinKeeper::holdsSkin() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return skin != nullptr;
}

void SkinKeeper::releaseUnheld()
{
    std::unique_ptr<SharedSkin> released;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (leases > 0)
            return;
        releaseDue = false;
        released = std::move (skin);
    }
}

SharedSkin& SkinKeeper::take()
{
    const std::lock_guard<std::mutex> guard (lock);
    ++leases;
    releaseDue = false;

    if (skin == nullptr)
        skin = std::make_unique<SharedSkin> (loadImage);

    return *skin;
}

void SkinKeeper::giveBack()
{
    std::unique_ptr<SharedSkin> untouched;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (--leases > 0 || skin == nullptr)
            return;

        // A skin that nothing decoded (a host only looked its instances over) goes at once: no
        // worker to wait for, and nothing worth keeping.
        if (skin->isUntouched())
        {
            untouched = std::move (skin);
            releaseDue = false;
            return;
        }

        skin->stopDecoding();
        releaseDue = true;
        releaseAt = Clock::now() + keepFor;

        if (! releaser.joinable())
        {
            try
            {
                releaser = std::thread ([this] { releaseWhenDue(); });
            }
            catch (const std::system_error&)
            {
                // No thread to be had: the skin stays until the code is unloaded.
            }
        }
    }

    wake.notify_all();
}

void SkinKeeper::releaseWhenDue()
{
    std::unique_lock<std::mutex> guard (lock);

    while (! closing)
    {
        if (! releaseDue)
        {
            wake.wait (guard);
            continue;
        }

        if (Clock::now() < releaseAt)
        {
            wake.wait_until (guard, releaseAt);
            continue;
        }

        // Freed without the lock: an instance made meanwhile starts a skin of its own at once.
        releaseDue = false;
        auto released = std::move (skin);
        guard.unlock();
        released.reset();
        guard.lock();
    }
}
} // namespace scorvane
