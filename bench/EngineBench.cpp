#include "engine/ScorvaneEngine.h"
#include "engine/curves/CurveFamilies.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

// Real-time factor of the whole chain: seconds of audio processed per second of CPU.
namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;

void fillWithSines (juce::AudioBuffer<float>& buffer, int& phase)
{
    for (int n = 0; n < buffer.getNumSamples(); ++n, ++phase)
    {
        const auto t = (double) phase / benchRate;
        buffer.setSample (0, n, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)));
        buffer.setSample (1, n, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t)));
    }
}

void runEngine (benchmark::State& state, bool allModulesActive)
{
    ScorvaneEngine engine;
    engine.setOversample ((int) state.range (0));

    if (allModulesActive)
    {
        for (int i = 0; i < ScorvaneEngine::numModules; ++i)
        {
            engine.setModuleDrive (i, 12.0f);
            engine.setModuleMix (i, 50.0f);
        }
    }

    engine.prepare (benchRate, benchBlock, 2);

    juce::AudioBuffer<float> input (2, benchBlock), buffer (2, benchBlock);
    int phase = 0;
    fillWithSines (input, phase);

    for (auto _ : state)
    {
        // The copy costs well under 1 % of a block and keeps the input level steady.
        buffer.makeCopyOf (input, true);
        engine.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // items are samples: samples per second / sample rate = the real-time factor.
    state.SetItemsProcessed (state.iterations() * benchBlock);
    state.counters["realtime_factor"] = benchmark::Counter ((double) state.iterations() * benchBlock / benchRate,
                                                           benchmark::Counter::kIsRate);
}

void BM_EngineDefaults (benchmark::State& state) { runEngine (state, false); }
void BM_EngineAllModules (benchmark::State& state) { runEngine (state, true); }

// The heaviest blocks a host can meet: 64-sample blocks at 48 kHz with six active modules where
// every block starts with a change, either every module's type (argument 0, at 2x) or the
// oversampling factor between 2x and 4x (argument 1). The budget of such a block is 1.33 ms.
// On a shared machine the single worst block mostly measures the scheduler, so the 99th
// percentile and the median go with it.
void BM_EngineSmallBlockWithChange (benchmark::State& state)
{
    constexpr int smallBlock = 64;
    const bool factorChange = state.range (0) == 1;

    ScorvaneEngine engine;
    for (int i = 0; i < ScorvaneEngine::numModules; ++i)
    {
        engine.setModuleDrive (i, 12.0f);
        engine.setModuleMix (i, 50.0f);
    }
    engine.prepare (benchRate, smallBlock, 2);

    juce::AudioBuffer<float> input (2, smallBlock), buffer (2, smallBlock);
    int phase = 0;
    fillWithSines (input, phase);

    std::vector<double> seconds;
    seconds.reserve ((size_t) state.max_iterations);
    int block = 0;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        ++block;

        const auto start = std::chrono::steady_clock::now();
        if (factorChange)
            engine.setOversample (block % 2 == 0 ? 1 : 2);
        else
            for (int i = 0; i < ScorvaneEngine::numModules; ++i)
                engine.setModuleVariant (i, block % (scorvane::algorithms::highestVariant (i) + 1));
        engine.process (buffer);
        seconds.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    std::sort (seconds.begin(), seconds.end());
    const auto at = [&] (double fraction) { return seconds[(size_t) (fraction * (double) (seconds.size() - 1))] * 1.0e6; };
    state.counters["median_block_us"] = at (0.5);
    state.counters["p99_block_us"] = at (0.99);
    state.counters["worst_block_us"] = seconds.back() * 1.0e6;
}
} // namespace

// Argument: oversample choice 0 Off, 1 2x, 2 4x.
BENCHMARK (BM_EngineDefaults)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EngineAllModules)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

// Argument: 0 a type change in every block, 1 a factor change in every block.
BENCHMARK (BM_EngineSmallBlockWithChange)->Arg (0)->Arg (1)->Iterations (4000)->Unit (benchmark::kMicrosecond);
