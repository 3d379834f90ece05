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
class HalfBandOversampler
{
public:
    static constexpr int maxChannels = 2;

    // Designs the stages (one per doubling) and sizes the buffers for blocks of up to
    // maximumBlockSize host samples; allocates, so never on the audio thread.
    void prepare (int numStages, int numChannels, int maximumBlockSize);

    void reset() noexcept;

    // Up-samples the host block's channels into the oversampled buffer and returns it.
    juce::dsp::AudioBlock<float> processSamplesUp (const juce::dsp::AudioBlock<float>& hostBlock) noexcept;

    // Down-samples what processSamplesUp returned (processed in place) into the host block.
    void processSamplesDown (juce::dsp::AudioBlock<float>& hostBlock) noexcept;

    // The same for a block of all prepared channels whose host frames come from (or go to) a
    // loop of the caller's: source (feed) must call feed (frame) for each of numSamples host
    // frames in order, channel c in lane c; sink (frame) is called the same way.
    template <typename Source>
    juce::dsp::AudioBlock<float> processSamplesUp (int numSamples, Source&& source) noexcept;

    template <typename Sink>
    void processSamplesDown (int numSamples, Sink&& sink) noexcept;

    // The framework's latency figure for the same design, in host samples.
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

    juce::dsp::AudioBlock<float> stageBlock (size_t stage, size_t numSamples) noexcept
    {
        return juce::dsp::AudioBlock<float> (stages[stage].buffer).getSubBlock (0, numSamples);
    }

    void downsampleInner (size_t numHostSamples) noexcept;
};

//==============================================================================
template <typename Source>
juce::dsp::AudioBlock<float> HalfBandOversampler::processSamplesUp (int numSamples, Source&& source) noexcept
{
    using simd::Float4;
    const bool stereo = channels == 2;
    auto& first = stages.front();
    float* out0 = nullptr;
    float* out1 = nullptr;

    // The first stage's two output frames of a host frame, straight into the second stage when
    // there is one (and then never into the first stage's buffer, which nothing reads).
    const auto runFirst = [&] (auto firstLength, auto write)
    {
        halfband::CascadeLanes<decltype (firstLength)::value> lanes (first.up);
        source ([&] (Float4 frame) { write (lanes.run (Float4 { frame[0], frame[1], frame[0], frame[1] })); });
        lanes.storeInto (first.up, stereo);
        first.up.snapStatesToZero();
    };

    if (stages.size() == 1)
    {
        out0 = first.buffer.getWritePointer (0);
        out1 = first.buffer.getWritePointer (stereo ? 1 : 0);
        halfband::withCascadeLength ((int) first.up.alpha.size(), [&] (auto firstLength)
        {
            int n = 0;
            runFirst (firstLength, [&] (Float4 y)
            {
                out0[n] = y[0];
                out0[n + 1] = y[2];
                if (stereo)
                {
                    out1[n] = y[1];
                    out1[n + 1] = y[3];
                }
                n += 2;
            });
        });
        return stageBlock (0, (size_t) numSamples * 2);
    }

    auto& second = stages[1];
    out0 = second.buffer.getWritePointer (0);
    out1 = second.buffer.getWritePointer (stereo ? 1 : 0);

    halfband::withCascadeLength ((int) first.up.alpha.size(), [&] (auto firstLength)
    {
        halfband::withCascadeLength ((int) second.up.alpha.size(), [&] (auto secondLength)
        {
            halfband::CascadeLanes<decltype (secondLength)::value> lanes (second.up);
            int n = 0;
            const auto writeTwo = [&] (Float4 y)
            {
                out0[n] = y[0];
                out0[n + 1] = y[2];
                if (stereo)
                {
                    out1[n] = y[1];
                    out1[n + 1] = y[3];
                }
                n += 2;
            };

            runFirst (firstLength, [&] (Float4 y)
            {
                writeTwo (lanes.run (Float4 { y[0], y[1], y[0], y[1] }));
                writeTwo (lanes.run (Float4 { y[2], y[3], y[2], y[3] }));
            });

            lanes.storeInto (second.up, stereo);
            second.up.snapStatesToZero();
        });
    });

    return stageBlock (1, (size_t) numSamples * 4);
}

template <typename Sink>
void HalfBandOversampler::processSamplesDown (int numSamples, Sink&& sink) noexcept
{
    using simd::Float4;
    downsampleInner ((size_t) numSamples);

    auto& first = stages.front();
    const bool stereo = channels == 2;
    const float* in0 = first.buffer.getReadPointer (0);
    const float* in1 = first.buffer.getReadPointer (stereo ? 1 : 0);

    halfband::withCascadeLength ((int) first.down.alpha.size(), [&] (auto length)
    {
        halfband::CascadeLanes<decltype (length)::value> lanes (first.down);
        Float4 delay { first.delayDown[0], first.delayDown[1], 0.0f, 0.0f };

        for (int i = 0; i < numSamples; ++i)
        {
            const Float4 y = lanes.run (Float4 { in0[2 * i], in1[2 * i], in0[2 * i + 1], in1[2 * i + 1] });
            sink ((delay + Float4 { y[0], y[1], 0.0f, 0.0f }) * 0.5f);
            delay = Float4 { y[2], y[3], 0.0f, 0.0f };
        }

        lanes.storeInto (first.down, stereo);
        first.delayDown[0] = delay[0];
        if (stereo)
            first.delayDown[1] = delay[1];
    });

    first.down.snapStatesToZero();
}
} // namespace scorvane
