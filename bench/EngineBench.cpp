#include "engine/ScorvaneEngine.h"

#include <benchmark/benchmark.h>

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
} // namespace

// Argument: oversample choice 0 Off, 1 2x, 2 4x.
BENCHMARK (BM_EngineDefaults)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EngineAllModules)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
