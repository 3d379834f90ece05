#pragma once

#include "engine/Float4.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <type_traits>
#include <utility>
#include <vector>

namespace scorvane
{
// One polyphase allpass cascade pair of a half-band stage, lanes {channel 0 direct, channel 1
// direct, channel 0 delayed, channel 1 delayed}: per cascade position, the lanes' coefficients
// and states. Positions past the shorter (delayed) path leave its lanes untouched.
struct HalfBandCascade
{
    std::vector<simd::Float4> alpha;
    std::vector<simd::Float4> state;
    int delayedStages = 0;

    void design (float transitionWidth, float stopbandDb);
    void snapStatesToZero() noexcept;

    // The half-band filter's group delay at 0 Hz, in samples of its (doubled) rate.
    double groupDelayAtDc() const noexcept;
};

namespace halfband
{
    const simd::Int4 directLanes { -1, -1, 0, 0 };

    // The longest cascade the design gives at maximum quality is five sections; room for more.
    constexpr int longestCascade = 8;

    // The framework's allpass section, output = alpha x + state, state = x - alpha output, along
    // the cascade; a section beyond the delayed path's length leaves those lanes as they are.
    template <int length>
    struct CascadeLanes
    {
        std::array<simd::Float4, length> alpha, state;
        bool directIsLonger;

        explicit CascadeLanes (const HalfBandCascade& c) noexcept
            : directIsLonger (c.delayedStages < length)
        {
            for (int k = 0; k < length; ++k)
            {
                alpha[(size_t) k] = c.alpha[(size_t) k];
                state[(size_t) k] = c.state[(size_t) k];
            }
        }

        [[gnu::always_inline]] inline simd::Float4 run (simd::Float4 x) noexcept
        {
            for (int k = 0; k < length; ++k)
            {
                const simd::Float4 a = alpha[(size_t) k];
                simd::Float4 output = a * x + state[(size_t) k];
                simd::Float4 next = x - a * output;

                if (k == length - 1 && directIsLonger)
                {
                    output = simd::select (directLanes, output, x);
                    next = simd::select (directLanes, next, state[(size_t) k]);
                }

                state[(size_t) k] = next;
                x = output;
            }

            return x;
        }

        // A mono block leaves the second channel's states as they were.
        void storeInto (HalfBandCascade& c, bool stereo) noexcept
        {
            for (int k = 0; k < length; ++k)
            {
                auto& stored = c.state[(size_t) k];
                if (stereo)
                    stored = state[(size_t) k];
                else
                    stored = simd::Float4 { state[(size_t) k][0], stored[1], state[(size_t) k][2], stored[3] };
            }
        }
    };

    template <typename Run, int... lengths>
    void dispatch (int length, Run&& run, std::integer_sequence<int, lengths...>) noexcept
    {
        ((length == lengths + 1 ? (run (std::integral_constant<int, lengths + 1> {}), true) : false) || ...);
    }

    template <typename Run>
    void withCascadeLength (int length, Run&& run) noexcept
    {
        jassert (length >= 1 && length <= longestCascade);
        dispatch (length, std::forward<Run> (run), std::make_integer_sequence<int, longestCascade> {});
    }
} // namespace halfband

// Two-times or four-times oversampling with the framework's polyphase IIR half-band stages
// (the filter design its Oversampling class uses at maximum quality, without integer-latency
// compensation), computed with both channels and both polyphase paths in the lanes of one
// vector. Every lane does the framework's arithmetic for its path, operation for operation,
// including the snapping of tiny states to zero after each block, so the samples are the
// framework's to the last bit.
//
// The host frames come from (and go to) a loop of the caller's, channel c in lane c, so that the
// filters around the oversampler run in the same loop and their recursions overlap with the
// stages' work.
class HalfBandOversampler
{
public:
    static constexpr int maxChannels = 2;

    // Designs the stages (one per doubling) and sizes the buffers for blocks of up to
    // maximumBlockSize host samples; allocates, so never on the audio thread.
    void prepare (int numStages, int numChannels, int maximumBlockSize);

    void reset() noexcept;

    // Up-samples numSamples host frames into the oversampled buffer and returns it: source (feed)
    // must call feed (frame) for each host frame in order.
    template <typename Source>
    juce::dsp::AudioBlock<float> processSamplesUp (int numSamples, Source&& source) noexcept;

    // Down-samples what processSamplesUp returned (processed in place): sink (frame) is called
    // for each of the numSamples host frames in order.
    template <typename Sink>
    void processSamplesDown (int numSamples, Sink&& sink) noexcept;

    // The stages' combined group delay at 0 Hz, in host samples: what the oversampling delays
    // the band below the stages' cutoff by.
    float getLatencyInSamples() const noexcept { return latency; }

    int getNumChannels() const noexcept { return channels; }

    struct Stage
    {
        HalfBandCascade up, down;
        float delayDown[maxChannels] {};
        juce::AudioBuffer<float> buffer; // the stage's output at its doubled rate
    };

private:
    std::vector<Stage> stages;
    int channels = 0;
    float latency = 0.0f;

    // Writes frames, channel c in lane c, to consecutive samples of a stage's buffer.
    struct BufferWriter
    {
        float* ch0;
        float* ch1;
        bool stereo;
        int n = 0;

        BufferWriter (Stage& stage, bool isStereo) noexcept
            : ch0 (stage.buffer.getWritePointer (0)), ch1 (stage.buffer.getWritePointer (isStereo ? 1 : 0)), stereo (isStereo)
        {
        }

        [[gnu::always_inline]] inline void operator() (simd::Float4 frame) noexcept
        {
            ch0[n] = frame[0];
            if (stereo)
                ch1[n] = frame[1];
            ++n;
        }
    };

    // One frame into a stage's up-sampling cascade gives the stage's two output frames.
    template <typename Lanes, typename Emit>
    [[gnu::always_inline]] static inline void upsampleFrame (Lanes& lanes, simd::Float4 frame, Emit&& emit) noexcept
    {
        const simd::Float4 y = lanes.run (simd::shuffle<0, 1, 0, 1> (frame, frame));
        emit (simd::shuffle<0, 1, 0, 1> (y, y));
        emit (simd::shuffle<2, 3, 2, 3> (y, y));
    }

    // A stage's buffer (numSamples frames at the lower rate) through its down-sampling cascade.
    template <typename Sink>
    void downsampleStage (Stage& stage, int numSamples, Sink&& sink) noexcept;
};

//==============================================================================
template <typename Source>
juce::dsp::AudioBlock<float> HalfBandOversampler::processSamplesUp (int numSamples, Source&& source) noexcept
{
    const bool stereo = channels == 2;
    auto& first = stages.front();
    auto& last = stages.back();
    BufferWriter write (last, stereo);

    halfband::withCascadeLength ((int) first.up.alpha.size(), [&] (auto firstLength)
    {
        halfband::CascadeLanes<decltype (firstLength)::value> firstLanes (first.up);

        // The first stage's frames go straight into the second stage when there is one (and
        // then never into the first stage's buffer, which nothing reads).
        if (stages.size() == 1)
        {
            source ([&] (simd::Float4 frame) { upsampleFrame (firstLanes, frame, write); });
        }
        else
        {
            halfband::withCascadeLength ((int) last.up.alpha.size(), [&] (auto secondLength)
            {
                halfband::CascadeLanes<decltype (secondLength)::value> secondLanes (last.up);
                source ([&] (simd::Float4 frame)
                {
                    upsampleFrame (firstLanes, frame, [&] (simd::Float4 y) { upsampleFrame (secondLanes, y, write); });
                });
                secondLanes.storeInto (last.up, stereo);
            });
        }

        firstLanes.storeInto (first.up, stereo);
    });

    for (auto& stage : stages)
        stage.up.snapStatesToZero();

    return juce::dsp::AudioBlock<float> (last.buffer).getSubBlock (0, (size_t) numSamples << stages.size());
}

template <typename Sink>
void HalfBandOversampler::processSamplesDown (int numSamples, Sink&& sink) noexcept
{
    // Every stage after the first down-samples into the one before it.
    for (auto n = stages.size() - 1; n > 0; --n)
        downsampleStage (stages[n], numSamples << n, BufferWriter (stages[n - 1], channels == 2));

    downsampleStage (stages.front(), numSamples, sink);
}

template <typename Sink>
void HalfBandOversampler::downsampleStage (Stage& stage, int numSamples, Sink&& sink) noexcept
{
    using simd::Float4;
    const bool stereo = channels == 2;
    const float* in0 = stage.buffer.getReadPointer (0);
    const float* in1 = stage.buffer.getReadPointer (stereo ? 1 : 0);

    halfband::withCascadeLength ((int) stage.down.alpha.size(), [&] (auto length)
    {
        halfband::CascadeLanes<decltype (length)::value> lanes (stage.down);
        Float4 delay { stage.delayDown[0], stage.delayDown[1], 0.0f, 0.0f };

        for (int i = 0; i < numSamples; ++i)
        {
            const Float4 y = lanes.run (Float4 { in0[2 * i], in1[2 * i], in0[2 * i + 1], in1[2 * i + 1] });
            sink ((delay + Float4 { y[0], y[1], 0.0f, 0.0f }) * 0.5f);
            delay = Float4 { y[2], y[3], 0.0f, 0.0f };
        }

        lanes.storeInto (stage.down, stereo);
        stage.delayDown[0] = delay[0];
        if (stereo)
            stage.delayDown[1] = delay[1];
    });

    stage.down.snapStatesToZero();
}
} // namespace scorvane
