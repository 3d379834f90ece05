#pragma once

#include "engine/Float4.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace scorvane
{
// Two-times or four-times oversampling with the framework's polyphase IIR half-band stages
// (the filter design its Oversampling class uses at maximum quality, without integer-latency
// compensation), computed with both channels and both polyphase paths in the lanes of one
// vector: {channel 0 direct, channel 1 direct, channel 0 delayed, channel 1 delayed}. Every
// lane does the framework's arithmetic for its path, operation for operation, including the
// snapping of tiny states to zero after each block, so the samples are the framework's to the
// last bit.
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

    // The framework's latency figure for the same design, in host samples.
    float getLatencyInSamples() const noexcept { return latency; }

    int getFactor() const noexcept { return 1 << (int) stages.size(); }

    // One polyphase allpass cascade pair: per cascade position, the lanes' coefficients and
    // states. Positions past the shorter (delayed) path leave its lanes untouched.
    struct Cascade
    {
        std::vector<simd::Float4> alpha;
        std::vector<simd::Float4> state;
        int delayedStages = 0;

        void design (float transitionWidth, float stopbandDb);
        void snapStatesToZero() noexcept;
    };

    struct Stage
    {
        Cascade up, down;
        float delayDown[maxChannels] {};
        juce::AudioBuffer<float> buffer; // the stage's output at its doubled rate
    };

private:
    std::vector<Stage> stages;
    int channels = 0;
    float latency = 0.0f;
};
} // namespace scorvane
