#include "engine/BandSplitter.h"

#include "engine/Float4.h"
#include "engine/StateVariableFilter.h"

#include <algorithm>
#include <array>
#include <utility>

namespace scorvane
{
namespace
{
    using simd::Float4;
    using simd::Int4;

    // The four second-order sections of one channel side by side in the lanes of one vector:
    // lanes 0 and 1 are the crossover at the low edge, lanes 2 and 3 the one at the high edge.
    // Lane k works on the sample 2k frames behind lane 0, so every lane's input is an output of
    // the iteration before last: the four recursions run at once, and a section's own latency
    // has two iterations to pass. Each lane does exactly the framework's arithmetic for its
    // section and sample.
    struct Pipeline
    {
        Float4 s1, s2;                // integrator states of the four sections
        Float4 inputNext {};          // the sections' inputs for the next iteration
        Float4 inputAfterNext {};     // and for the one after
        float partialHighOneBack = 0.0f; // yL - R2 * yB + yH of lane 0's samples one and
        float partialHighTwoBack = 0.0f; // two iterations back

        explicit Pipeline (const BandSplitter::ChannelState& s) noexcept
            : s1 { s.low1, s.low3, s.high1, s.high3 },
              s2 { s.low2, s.low4, s.high2, s.high4 }
        {
        }

        void storeInto (BandSplitter::ChannelState& s) const noexcept
        {
            s.low1 = s1[0];
            s.low3 = s1[1];
            s.high1 = s1[2];
            s.high3 = s1[3];
            s.low2 = s2[0];
            s.low4 = s2[1];
            s.high2 = s2[2];
            s.high4 = s2[3];
        }
    };

    struct Coefficients
    {
        Float4 g, R2plusG, h;
        float R2;

        Coefficients (const SvfTuning& low, const SvfTuning& high) noexcept
            : g { low.g, low.g, high.g, high.g },
              R2plusG { low.R2 + low.g, low.R2 + low.g, high.R2 + high.g, high.R2 + high.g },
              h { low.h, low.h, high.h, high.h },
              R2 (low.R2)
        {
        }
    };

    // One iteration: lane 0 takes a new sample, lane 3 hands out the band of the sample six
    // frames back. Lanes outside the active mask keep their states (filling and draining).
    template <bool masked>
    inline float advance (Pipeline& p, const Coefficients& c, float sampleAfterNext, Int4 active) noexcept
    {
        const auto [yH, yB, yL] = lanes::svfStep<masked> (p.inputNext, c.g, c.R2plusG, c.h, p.s1, p.s2, active);

        // Section 1 feeds section 2 with its low output; the low crossover's high output
        // (yL - R2 yB + yH of its first section, minus the second section's low output) feeds the
        // crossover at the high edge; its first section feeds its second with the low output.
        Float4 after = simd::shuffle<0, 0, 1, 2> (yL, yL);
        after[0] = sampleAfterNext;
        after[2] = p.partialHighTwoBack - yL[1];

        p.partialHighTwoBack = p.partialHighOneBack;
        p.partialHighOneBack = yL[0] - c.R2 * yB[0] + yH[0];
        p.inputNext = p.inputAfterNext;
        p.inputAfterNext = after;

        return yL[3];
    }

    Int4 activeLanes (int iteration, int numSamples) noexcept
    {
        const Int4 sample = iteration - Int4 { 0, 2, 4, 6 };
        return (sample >= 0) & (sample < numSamples);
    }

    float sampleOrZero (const float* input, int index, int numSamples) noexcept
    {
        return index < numSamples ? input[index] : 0.0f;
    }

    constexpr int pipelineDepth = 6; // lane 3 runs this many frames behind lane 0

    //==============================================================================
    // Stereo: each crossover's lanes hold its two sections for both channels, {first section
    // of channel 0, of channel 1, second section of channel 0, of channel 1}. Second sections
    // run one frame behind the first, the crossover at the high edge two frames behind the one
    // at the low edge, so again every lane's input is an output of the previous iteration.
    struct SectionLanes
    {
        Float4 s1, s2;
        Float4 input {};
    };

    struct CrossoverLanes
    {
        Float4 g, R2plusG, h;

        explicit CrossoverLanes (const SvfTuning& c) noexcept
            : g (simd::broadcast (c.g)), R2plusG (simd::broadcast (c.R2 + c.g)), h (simd::broadcast (c.h))
        {
        }
    };

    template <bool masked>
    [[gnu::always_inline]] inline lanes::SvfOutputs runSections (SectionLanes& p, const CrossoverLanes& c, Int4 active) noexcept
    {
        return lanes::svfStep<masked> (p.input, c.g, c.R2plusG, c.h, p.s1, p.s2, active);
    }

    constexpr int stereoDepth = 3; // the high edge's second sections run this many frames behind

    // Frames that one visit of a side-by-side pipeline advances (advanceTwo).
    constexpr int framesPerVisit = 2;

    Int4 activeStereoLanes (int iteration, int numSamples, int lag) noexcept
    {
        const Int4 sample = iteration - lag - Int4 { 0, 0, 1, 1 };
        return (sample >= 0) & (sample < numSamples);
    }

    // One splitter's whole stereo pipeline for one run of samples.
    struct StereoPipeline
    {
        BandSplitter::ChannelState* states;
        CrossoverLanes lo, hi;
        Float4 R2;
        SectionLanes low, high;
        Float4 partialHighBefore {};
        const float* input0;
        const float* input1;
        float* band0;
        float* band1;

        StereoPipeline (BandSplitter& splitter, const float* in0, const float* in1, float* out0, float* out1) noexcept
            : states (splitter.states), lo (splitter.lowEdge), hi (splitter.highEdge), R2 (simd::broadcast (splitter.lowEdge.R2)),
              input0 (in0), input1 (in1), band0 (out0), band1 (out1)
        {
            const auto& a = states[0];
            const auto& b = states[1];
            low.s1 = Float4 { a.low1, b.low1, a.low3, b.low3 };
            low.s2 = Float4 { a.low2, b.low2, a.low4, b.low4 };
            high.s1 = Float4 { a.high1, b.high1, a.high3, b.high3 };
            high.s2 = Float4 { a.high2, b.high2, a.high4, b.high4 };
            low.input = Float4 { input0[0], input1[0], 0.0f, 0.0f };
        }

        // Forced inline: a call would make the whole pipeline live in memory.
        template <bool masked>
        [[gnu::always_inline]] inline void advance (int t, int numSamples, Int4 activeLow, Int4 activeHigh) noexcept
        {
            const Float4 next { sampleOrZero (input0, t + 1, numSamples), sampleOrZero (input1, t + 1, numSamples), 0.0f, 0.0f };
            const Float4 band = advanceWith<masked, 0, 1> (next, activeLow, activeHigh);

            if (! masked || t >= stereoDepth)
            {
                band0[t - stereoDepth] = band[2];
                band1[t - stereoDepth] = band[3];
            }
        }

        // Two frames in full flow, t and t + 1, whose next inputs (t + 2 included) lie inside
        // the run: the inputs come in and the bands go out as pairs of neighbouring samples.
        [[gnu::always_inline]] inline void advanceTwo (int t) noexcept
        {
            const Float4 inputs = simd::pairsFrom (input0 + t + 1, input1 + t + 1);
            const Float4 first = advanceWith<false, 0, 2> (inputs, Int4 {}, Int4 {});
            const Float4 second = advanceWith<false, 1, 3> (inputs, Int4 {}, Int4 {});
            simd::storePairs (band0 + t - stereoDepth, band1 + t - stereoDepth, simd::shuffle<2, 6, 3, 7> (first, second));
        }

        // One frame with the next input samples of both channels in the given lanes of inputs;
        // gives the high edge's outputs, whose lanes 2 and 3 are the bands of the frame
        // stereoDepth back.
        template <bool masked, int channel0Lane, int channel1Lane>
        [[gnu::always_inline]] inline Float4 advanceWith (Float4 inputs, Int4 activeLow, Int4 activeHigh) noexcept
        {
            const auto l = runSections<masked> (low, lo, activeLow);
            const auto h = runSections<masked> (high, hi, activeHigh);

            // The low crossover's high output per channel: yL - R2 yB + yH of the first section
            // (one iteration back) minus the second section's low output.
            const Float4 partialHigh = l.yL - R2 * l.yB + l.yH;
            const Float4 highOutput = partialHighBefore - simd::shuffle<2, 3, 2, 3> (l.yL, l.yL);
            partialHighBefore = partialHigh;

            low.input = simd::shuffle<channel0Lane, channel1Lane, 4, 5> (inputs, l.yL);
            high.input = simd::shuffle<0, 1, 4, 5> (highOutput, h.yL);
            return h.yL;
        }

        void finish() noexcept
        {
            for (int c = 0; c < 2; ++c)
            {
                auto& s = states[c];
                s.low1 = low.s1[c];
                s.low3 = low.s1[c + 2];
                s.low2 = low.s2[c];
                s.low4 = low.s2[c + 2];
                s.high1 = high.s1[c];
                s.high3 = high.s1[c + 2];
                s.high2 = high.s2[c];
                s.high4 = high.s2[c + 2];
            }
        }
    };

    template <int... m>
    std::array<StereoPipeline, sizeof... (m)> pipelinesFor (const BandSplitter::Run* runs, std::integer_sequence<int, m...>) noexcept
    {
        return { { StereoPipeline (*runs[m].splitter, runs[m].input0, runs[m].input1, runs[m].band0, runs[m].band1)... } };
    }

    // One pipeline on its own, held in a plain local so that its vectors stay in registers.
    void runAlone (const BandSplitter::Run& run, int numSamples) noexcept
    {
        StereoPipeline p (*run.splitter, run.input0, run.input1, run.band0, run.band1);

        for (int t = 0; t < numSamples + stereoDepth; ++t)
        {
            if (t >= stereoDepth && t < numSamples)
                p.advance<false> (t, numSamples, Int4 {}, Int4 {});
            else
                p.advance<true> (t, numSamples, activeStereoLanes (t, numSamples, 0), activeStereoLanes (t, numSamples, 2));
        }

        p.finish();
    }

    // Several pipelines in one loop: their recursions are independent, so they overlap; their
    // states live in memory, which costs little once the loop is bound by throughput.
    template <int count>
    void runTogether (const BandSplitter::Run* runs, int numSamples) noexcept
    {
        auto pipelines = pipelinesFor (runs, std::make_integer_sequence<int, count> {});

        for (int t = 0; t < numSamples + stereoDepth; ++t)
        {
            if (t >= stereoDepth && t + framesPerVisit < numSamples)
            {
                // Several frames per pipeline with its vectors in registers: a local copy that
                // the band stores cannot alias, whose states go back once.
                for (auto& pipeline : pipelines)
                {
                    auto p = pipeline;
                    p.advanceTwo (t);
                    pipeline.low = p.low;
                    pipeline.high = p.high;
                    pipeline.partialHighBefore = p.partialHighBefore;
                }

                t += framesPerVisit - 1;
            }
            else if (t >= stereoDepth && t < numSamples)
            {
                for (auto& pipeline : pipelines)
                    pipeline.template advance<false> (t, numSamples, Int4 {}, Int4 {});
            }
            else
            {
                const Int4 activeLow = activeStereoLanes (t, numSamples, 0);
                const Int4 activeHigh = activeStereoLanes (t, numSamples, 2);
                for (auto& pipeline : pipelines)
                    pipeline.template advance<true> (t, numSamples, activeLow, activeHigh);
            }
        }

        for (auto& pipeline : pipelines)
            pipeline.finish();
    }
} // namespace

void BandSplitter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void BandSplitter::setEdges (float lowHz, float highHz) noexcept
{
    lowEdge = SvfTuning::forCutoff (lowHz, sampleRate);
    highEdge = SvfTuning::forCutoff (highHz, sampleRate);
}

void BandSplitter::reset() noexcept
{
    for (auto& state : states)
        state = ChannelState {};
}

void BandSplitter::processMono (const float* input, float* band, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const Coefficients c (lowEdge, highEdge);
    Pipeline p (states[0]);
    p.inputNext[0] = input[0];
    p.inputAfterNext[0] = sampleOrZero (input, 1, numSamples);

    for (int t = 0; t < numSamples + pipelineDepth; ++t)
    {
        const float next = sampleOrZero (input, t + 2, numSamples);

        if (t >= pipelineDepth && t < numSamples)
        {
            band[t - pipelineDepth] = advance<false> (p, c, next, Int4 {});
        }
        else
        {
            const float out = advance<true> (p, c, next, activeLanes (t, numSamples));
            if (t >= pipelineDepth)
                band[t - pipelineDepth] = out;
        }
    }

    p.storeInto (states[0]);
}

void BandSplitter::processStereo (const float* input0, const float* input1, float* band0, float* band1, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    runAlone ({ this, input0, input1, band0, band1 }, numSamples);
}

void BandSplitter::processStereoTogether (const Run* runs, int numRuns, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    while (numRuns > 0)
    {
        const int count = std::min (numRuns, maxRunsTogether);

        switch (count)
        {
            case 1: runAlone (runs[0], numSamples); break;
            case 2: runTogether<2> (runs, numSamples); break;
            case 3: runTogether<3> (runs, numSamples); break;
            case 4: runTogether<4> (runs, numSamples); break;
            case 5: runTogether<5> (runs, numSamples); break;
            default: runTogether<6> (runs, numSamples); break;
        }

        runs += count;
        numRuns -= count;
    }
}
} // namespace scorvane
