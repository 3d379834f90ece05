#pragma once

#include "engine/StateVariableFilter.h"

namespace scorvane
{
// Cuts a band out of one or two channels with two fourth-order Linkwitz-Riley crossovers: the
// high output of the crossover at the low edge feeds the crossover at the high edge, whose low
// output is the band. The arithmetic is the framework's LinkwitzRileyFilter<float> two-output
// form, operation for operation, so the band is the same to the last bit; owning the states
// lets a block run with them held in registers instead of reloading them every sample.
class BandSplitter
{
public:
    static constexpr int maxChannels = 2;

    // Takes the rate for later tunings and clears the states.
    void prepare (double newSampleRate) noexcept;

    // Retunes both crossovers; the states carry on. Both edges must lie below Nyquist.
    void setEdges (float lowHz, float highHz) noexcept;

    void reset() noexcept;

    // band[c][n] = the band of input[c][n]; input and band may be the same arrays.
    void processMono (const float* input, float* band, int numSamples) noexcept;
    void processStereo (const float* input0, const float* input1, float* band0, float* band1, int numSamples) noexcept;

    // One splitter's stereo work: its inputs and where its band goes.
    struct Run
    {
        BandSplitter* splitter;
        const float* input0;
        const float* input1;
        float* band0;
        float* band1;
    };

    // Several splitters' stereo runs of the same length in one loop, so that their recursions
    // overlap; each splitter's band and states come out exactly as from its processStereo.
    static void processStereoTogether (const Run* runs, int numRuns, int numSamples) noexcept;

    static constexpr int maxRunsTogether = 6;

    // The four integrator pairs of one channel: two sections per crossover.
    struct ChannelState
    {
        float low1 = 0.0f, low2 = 0.0f, low3 = 0.0f, low4 = 0.0f;
        float high1 = 0.0f, high2 = 0.0f, high3 = 0.0f, high4 = 0.0f;
    };

    SvfTuning lowEdge;
    SvfTuning highEdge;
    ChannelState states[maxChannels];

private:
    double sampleRate = 44100.0;
};
} // namespace scorvane
