// The process's skin over the instances' lives: an instance's end never waits for the decoding
// (the workers stop after the images under way, and what they decoded stays for the next one),
// the skin stays a while for the next instance and goes once unheld for the keeping time, and a
// host that only looks its instances over starts no thread at all.
#include "editor/EditorLayout.h"
#include "editor/SkinKeeper.h"
#include "processor/PluginProcessor.h"
#include "tests/support/SkinScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using scorvane::SkinKeeper;
using scorvane::SkinLease;

// Waits for a condition another thread makes true; false when it did not come within a minute.
template <typename Condition>
bool eventually (Condition&& condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for (1ms);
    }
    return true;
}

// The skin's image decoder, counting the decodes of each file there is; the decode of one chosen
// file waits until the test lets it go.
class GatedDecoder
{
public:
    explicit GatedDecoder (juce::File gatedFile) : gated (std::move (gatedFile)) {}

    juce::Image operator() (const juce::File& file)
    {
        {
            std::unique_lock<std::mutex> guard (lock);
            if (file.existsAsFile()) // a missing one is looked for again, and costs nothing
                ++decodes[file.getFullPathName()];
            if (file == gated)
            {
                held = true;
                changed.notify_all();
                changed.wait (guard, [this] { return released; });
                held = false;
            }
        }
        return scorvane::FilmstripAssets::loadImage (file);
    }

    bool isHolding()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return held;
    }

    void release()
    {
        const std::lock_guard<std::mutex> guard (lock);
        released = true;
        changed.notify_all();
    }

    int mostDecodesOfOneFile()
    {
        const std::lock_guard<std::mutex> guard (lock);
        int most = 0;
        for (const auto& [file, count] : decodes)
            most = std::max (most, count);
        return most;
    }

private:
    const juce::File gated;
    std::mutex lock;
    std::condition_variable changed;
    std::map<juce::String, int> decodes;
    bool held = false;
    bool released = false;
};

class SkinKeeping : public scorvane::testing::SkinFolder
{
protected:
    // A skin of the first two modules' knobs (the first six), so that the art takes many decodes.
    void writeSkin()
    {
        writePng ("Scorvane_Base.png", 64, 36);
        for (int module = 0; module < 2; ++module)
            for (int role = 0; role < 3; ++role)
                for (int q = 1; q <= 4; ++q)
                    writePng ("Filmstrips/" + scorvane::layout::moduleKnobFileName (module, role) + "_q" + juce::String (q) + ".png", 320, 10);
    }

    int threadsOfProcess() const
    {
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }
};

TEST_F (SkinKeeping, TheLastInstanceGoesWithoutWaitingForTheDecodingAndTheNextGoesOnWhereItStopped)
{
    writeSkin();
    GatedDecoder decoder (root.getChildFile ("Filmstrips/Knob_1_q1.png"));
    SkinKeeper keeper (1h, std::ref (decoder));

    auto lease = std::make_unique<SkinLease> (keeper);
    (*lease)->startLoading ([this] { return root; });
    ASSERT_TRUE (eventually ([&] { return decoder.isHolding(); }));

    // The instance goes while a worker is held inside a decode: its end must not wait for it.
    std::atomic<bool> gone { false };
    std::thread deleting ([&] { lease.reset(); gone = true; });
    const auto returned = eventually ([&] { return gone.load(); });
    EXPECT_TRUE (decoder.isHolding()) << "the end of the instance waited for the decode under way";
    decoder.release();
    deleting.join();
    ASSERT_TRUE (returned);

    // The next instance finds the skin kept and goes on with it: every image decoded once.
    EXPECT_TRUE (keeper.holdsSkin());
    SkinLease next (keeper);
    next->startLoading ([] { return juce::File(); });
    const auto& assets = next->assets ([] { return juce::File(); });
    ASSERT_TRUE (eventually ([&] { return next->artReady(); }));
    for (int knob = 0; knob < 6; ++knob)
        for (const auto& quarter : assets.knobs[(size_t) knob])
            EXPECT_EQ (quarter.getWidth(), 320);
    EXPECT_EQ (assets.base.getWidth(), 64);
    EXPECT_EQ (decoder.mostDecodesOfOneFile(), 1);
}

TEST_F (SkinKeeping, TheSkinIsKeptForTheNextInstanceAndFreedOnceUnheldForTheKeepingTime)
{
    writeSkin();

    // Kept: a validator's next round gets the decoded skin.
    {
        SkinKeeper keeper (1h);
        const scorvane::SharedSkin* first = nullptr;
        {
            SkinLease lease (keeper);
            first = &*lease;
            lease->completeAssetsFrom (root);
        }
        SkinLease next (keeper);
        EXPECT_EQ (&*next, first);
        EXPECT_TRUE (next->artReady());
    }

    // Freed by the keeper's own thread once the keeping time has passed.
    SkinKeeper keeper (1ms);
    {
        SkinLease lease (keeper);
        lease->completeAssetsFrom (root);
    }
    EXPECT_TRUE (eventually ([&] { return ! keeper.holdsSkin(); }));

    // Taken again before the time is up: kept.
    SkinKeeper patient (1h);
    {
        SkinLease lease (patient);
        lease->completeAssetsFrom (root);
    }
    {
        SkinLease again (patient);
    }
    EXPECT_TRUE (patient.holdsSkin());
}

TEST_F (SkinKeeping, AnInstanceAHostOnlyLooksOverStartsNoThread)
{
    // As a plug-in scan does: made inside a host, asked about, deleted, never got ready to play.
    const auto before = threadsOfProcess();
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        KRScorvaneAudioProcessor instance;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        EXPECT_EQ (threadsOfProcess(), before);
    }
    EXPECT_EQ (threadsOfProcess(), before);
    EXPECT_FALSE (SkinKeeper::forProcess().holdsSkin());
}

// Run in the ThreadSanitizer build: instances made, got ready, given windows and deleted on
// several threads at once, while the keeper frees and makes skins between them.
TEST_F (SkinKeeping, ConcurrencyOfInstancesComingAndGoingWhileTheSkinDecodes)
{
    writeSkin();
    SkinKeeper keeper (1ms);
    std::vector<std::thread> hosts;
    std::atomic<int> wholeSkins { 0 };

    for (int h = 0; h < 4; ++h)
        hosts.emplace_back ([&, h]
        {
            for (int round = 0; round < 15; ++round)
            {
                SkinLease lease (keeper);
                lease->startLoading ([this] { return root; });
                if ((round + h) % 3 == 0)
                {
                    // A window: the background at once, the art once whole.
                    const auto& assets = lease->assetsFrom (root);
                    EXPECT_EQ (assets.base.getWidth(), 64);
                    while (! lease->artReady())
                        std::this_thread::yield();
                    if (assets.knobs[5][3].getWidth() == 320)
                        ++wholeSkins;
                }
            }
        });

    for (auto& host : hosts)
        host.join();
    EXPECT_EQ (wholeSkins.load(), 20);
}
} // namespace
