#pragma once

#include "editor/SharedSkin.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace scorvane
{
// Keeps the process's one skin for the plug-in instances that hold a lease on it, and for a while
// after the last one goes: a host that makes, prepares and deletes instance after instance (a
// validator, a scanner that activates what it scans, a project being reloaded) decodes the skin
// once, not once per instance. A lease's end never waits for anything: the last one stops the
// decoding (the workers end after the images they are decoding; what they decoded stays) and
// leaves the release to the keeper's own thread, which frees the images once they have not been
// held for `keepFor`. The process's keeper goes with the plug-in's code (when the host unloads it,
// or at exit), and waits there for every thread it started, so that none outlives the code.
class SkinKeeper
{
public:
    using Clock = std::chrono::steady_clock;

    explicit SkinKeeper (Clock::duration keepFor, FilmstripAssets::ImageLoader loadImage = FilmstripAssets::loadImage);
    ~SkinKeeper();

    // The keeper of every plug-in instance of the process: keeps the skin 10 s after the last.
    static SkinKeeper& forProcess();

    // Whether the keeper holds a skin now (decoded or not), for tests and benchmarks.
    bool holdsSkin() const;

    // Frees a skin that no lease holds at once, waiting for the images under way: for tests and
    // benchmarks that need every instance to start from no skin.
    void releaseUnheld();

private:
    friend class SkinLease;

    SharedSkin& take();
    void giveBack();
    void releaseWhenDue();

    const Clock::duration keepFor;
    const FilmstripAssets::ImageLoader loadImage;

    mutable std::mutex lock;
    std::condition_variable wake;
    std::unique_ptr<SharedSkin> skin;
    int leases = 0;
    bool releaseDue = false;
    Clock::time_point releaseAt;
    bool closing = false;
    std::thread releaser;

    JUCE_DECLARE_NON_COPYABLE (SkinKeeper)
};
} // namespace scorvane
