#include "CurveTypeIndex.h"
#include "engine/BandDistortionModule.h"
#include "engine/curves/CurveFamilies.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

// Band module costs at the module rate of the default 2x oversampling of a 48 kHz host.
namespace
{
constexpr double moduleRate = 96000.0;
constexpr int moduleBlock = 1024; // a 512-sample host block at 2x
constexpr int totalTypes = 21;

using TypeIndex = scorvane::bench::CurveType;

// A 220/330 Hz sine pair at -6 dBFS: the material the whole-chain figures use.
void fillWithSines (juce::AudioBuffer<float>& buffer, double rate, float level = 0.5f)
{
    for (int n = 0; n < buffer.getNumSamples(); ++n)
    {
        const auto t = (double) n / rate;
        buffer.setSample (0, n, level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t));
        buffer.setSample (1, n, level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t));
    }
}

void setUp (BandDistortionModule& module, TypeIndex type, float mix, double rate)
{
    module.setFamily (type.family);
    module.setVariant (type.variant);
    module.setTargets (juce::Decibels::decibelsToGain (12.0f), mix, 1.0f);
    module.prepare ({ rate, (juce::uint32) moduleBlock * 2, 2 });
}

// Seconds of audio at the module rate per second of CPU.
void reportRealtimeFactor (benchmark::State& state, int samplesPerIteration, double rate)
{
    state.SetItemsProcessed (state.iterations() * samplesPerIteration);
    state.counters["realtime_factor"] = benchmark::Counter ((double) state.iterations() * samplesPerIteration / rate,
                                                           benchmark::Counter::kIsRate);
}

void runModule (benchmark::State& state, float level, float mix)
{
    const auto type = scorvane::bench::curveTypeAt ((int) state.range (0));
    BandDistortionModule module;
    setUp (module, type, mix, moduleRate);

    juce::AudioBuffer<float> input (2, moduleBlock), buffer (2, moduleBlock);
    fillWithSines (input, moduleRate, level);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        juce::dsp::AudioBlock<float> block (buffer);
        module.process (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetLabel (scorvane::algorithms::typeName (type.family, type.variant));
    reportRealtimeFactor (state, moduleBlock, moduleRate);
}

// One module, drive 12 dB, mix 50 %, full band, stereo blocks of 1024 at 96 kHz.
void BM_ModuleByType (benchmark::State& state) { runModule (state, 0.5f, 0.5f); }

// The same at -80 dBFS: nearly every step is too small for the table, so the curve itself runs
// on every sample.
void BM_ModuleByTypeQuiet (benchmark::State& state) { runModule (state, 1.0e-4f, 0.5f); }

// An idle module (mix 0): only the splitters, tape EQ and output gain remain.
void BM_ModuleByTypeZeroMix (benchmark::State& state) { runModule (state, 0.5f, 0.0f); }

//==============================================================================
// The six modules of the engine (one per family, drive 12 dB, mix 50 %, full band) on a
// 512-sample host block at 2x, one after another or as one series.
void runSixModules (benchmark::State& state, bool asSeries)
{
    std::array<BandDistortionModule, scorvane::numModules> modules;
    for (int i = 0; i < (int) modules.size(); ++i)
        setUp (modules[(size_t) i], { i, 0 }, 0.5f, moduleRate);

    juce::AudioBuffer<float> input (2, moduleBlock), buffer (2, moduleBlock);
    fillWithSines (input, moduleRate);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        juce::dsp::AudioBlock<float> block (buffer);

        if (asSeries)
        {
            BandDistortionModule::processSeries (modules.data(), (int) modules.size(), block);
        }
        else
        {
            for (auto& module : modules)
                module.process (block);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportRealtimeFactor (state, moduleBlock, moduleRate);
}

void BM_SixModulesOneByOne (benchmark::State& state) { runSixModules (state, false); }
void BM_SixModulesAsSeries (benchmark::State& state) { runSixModules (state, true); }

//==============================================================================
// The slowest block of a type change, and of an oversampling change, as the engine performs
// them for its six modules: the block start (a table taken up per module, or all six modules
// prepared for the new rate) and the six modules' processing of a 64-sample host block. Each
// iteration times one block on its own; worst_start_us and worst_block_us are the largest.
constexpr int smallHostBlock = 64;

template <typename Change>
void runWorstBlock (benchmark::State& state, const Change& change)
{
    scorvane::warmUpAntiderivativeTables();

    std::array<BandDistortionModule, scorvane::numModules> modules;
    for (int i = 0; i < (int) modules.size(); ++i)
        setUp (modules[(size_t) i], { i, 0 }, 0.5f, moduleRate);

    juce::AudioBuffer<float> input (2, smallHostBlock * 4), buffer (2, smallHostBlock * 4);
    fillWithSines (input, moduleRate);

    double worstStart = 0.0, worstBlock = 0.0;
    int iteration = 0;

    for (auto _ : state)
    {
        const int current = iteration++;
        buffer.makeCopyOf (input, true);
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, (size_t) change.blockSize (current));

        const auto start = std::chrono::steady_clock::now();
        change.blockStart (modules, current);
        const auto started = std::chrono::steady_clock::now();
        BandDistortionModule::processSeries (modules.data(), (int) modules.size(), block);
        const auto finished = std::chrono::steady_clock::now();

        worstStart = std::max (worstStart, std::chrono::duration<double> (started - start).count());
        worstBlock = std::max (worstBlock, std::chrono::duration<double> (finished - start).count());
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["worst_start_us"] = worstStart * 1.0e6;
    state.counters["worst_block_us"] = worstBlock * 1.0e6;
}

// Every block, every module switches to its next type, taking up that type's table.
struct TypeChange
{
    int blockSize (int) const { return smallHostBlock * 2; }

    void blockStart (std::array<BandDistortionModule, scorvane::numModules>& modules, int iteration) const
    {
        for (int i = 0; i < (int) modules.size(); ++i)
        {
            auto& module = modules[(size_t) i];
            module.setVariant (iteration % (scorvane::algorithms::highestVariant (i) + 1));
        }
    }
};

// Every block switches between 2x and 4x: all six modules are prepared for the new module
// rate at the block start, then process a block of that rate.
struct FactorChange
{
    static bool atFourTimes (int iteration) { return iteration % 2 == 1; }

    int blockSize (int iteration) const { return smallHostBlock * (atFourTimes (iteration) ? 4 : 2); }

    void blockStart (std::array<BandDistortionModule, scorvane::numModules>& modules, int iteration) const
    {
        const double rate = atFourTimes (iteration) ? moduleRate * 2.0 : moduleRate;
        for (auto& module : modules)
            module.prepare ({ rate, (juce::uint32) smallHostBlock * 4, 2 });
    }
};

void BM_SixModulesWithTypeChange (benchmark::State& state) { runWorstBlock (state, TypeChange {}); }
void BM_SixModulesWithFactorChange (benchmark::State& state) { runWorstBlock (state, FactorChange {}); }

// The first integration of all 21 tables, which the engine's prepare pays once per program.
void BM_IntegrateOneTable (benchmark::State& state)
{
    const auto type = scorvane::bench::curveTypeAt ((int) state.range (0));
    const auto curve = scorvane::algorithms::curveFor (type.family, type.variant);
    scorvane::AntiderivativeTable table;

    for (auto _ : state)
    {
        table.integrate (curve);
        benchmark::DoNotOptimize (table.values.data());
    }

    state.SetLabel (scorvane::algorithms::typeName (type.family, type.variant));
}
} // namespace

BENCHMARK (BM_ModuleByType)->DenseRange (0, totalTypes - 1)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ModuleByTypeQuiet)->DenseRange (0, totalTypes - 1)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ModuleByTypeZeroMix)->Arg (0)->Arg (3)->Arg (15)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SixModulesOneByOne)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SixModulesAsSeries)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SixModulesWithTypeChange)->Iterations (2000)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SixModulesWithFactorChange)->Iterations (2000)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_IntegrateOneTable)->DenseRange (0, totalTypes - 1)->Unit (benchmark::kMillisecond);
