#pragma once

#include "engine/AntiderivativeTables.h"
#include "engine/BandSplitter.h"
#include "engine/InternalsAccess.h"
#include "engine/TapeFaceType1Eq.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

// One distortion stage of the chain. It cuts its own band out of the signal with two
// Linkwitz-Riley crossovers, colours that band with the tape EQ for "Studio Tape", drives it
// into its family's transfer curve with first-order antiderivative anti-aliasing, and puts the
// shaped band back in place of the clean one by the mix amount; everything outside the band
// passes untouched. The output gain then scales the whole signal. Drive, mix and output move
// along 20 ms linear ramps.
//
// Threads: setBand may run on any thread at any time (it touches atomics only). Everything
// else runs where the engine's hand-over puts it: in the engine's prepare while no block runs,
// or on the audio thread at a block start, never while process runs on this module.
class BandDistortionModule
{
public:
    BandDistortionModule() = default;

    // Fixes the curve family (the module index); rebuilds the table once prepared.
    void setFamily (int newFamily);

    // Limits the edges against the rate of the last prepare and stores them; raises
    // bandPending when they changed. Never touches the splitters.
    void setBand (float lowHz, float highHz);

    // Tunes the crossovers to the stored edges (limited again for the current rate); their
    // states carry on.
    void updateSplitters();

    // Takes up the antiderivative table of the current family and type, with the curve's end
    // values. The tables are integrated once per program and shared, so this is cheap enough
    // for a block start.
    void buildAD1Lut();

    // Prepares for the module rate and channel count (at most two) of the process spec and
    // restarts every filter, tape EQ and anti-aliasing state. Allocates nothing.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Clears the splitter, tape EQ and anti-aliasing states as prepare leaves them, keeping the
    // tuning, the table and the gains. Allocation-free, for the audio thread.
    void clearStates() noexcept;

    // The engine's hand-over of the settings its setters stored (at a block start, or in the
    // engine's prepare): new ramp targets (linear gains, mix 0..1), a new type (already within
    // the family's range; a prepared module takes up its table), and the band edges that setBand
    // stored since the splitters last took them.
    void setTargets (float drive, float mix, float out) noexcept;
    void setVariant (int newVariant) noexcept;
    void takeUpBandChange() noexcept;

    // Processes one block of one or two channels in place at the module rate.
    void process (juce::dsp::AudioBlock<float>& block);

    // Runs the block through the modules in order, with exactly the result of calling process
    // on each in turn, but faster for stereo: the modules' band splitters run side by side.
    static void processSeries (BandDistortionModule* modules, int numModules, juce::dsp::AudioBlock<float>& block);

    static constexpr int maxChannels = scorvane::BandSplitter::maxChannels;
    static constexpr int tapeFamily = 1;
    static constexpr int studioTapeVariant = 1;

private:
    friend struct scorvane::testing::Internals;

    int family = 0;
    int variant = 0;

    // Both crossovers, at the band's low edge (its high output is kept) and high edge (its low
    // output is the band).
    scorvane::BandSplitter splitter;
    std::array<scorvane::TapeFaceType1Eq, maxChannels> tapeEq;

    juce::SmoothedValue<float> driveGain { 1.0f };
    juce::SmoothedValue<float> mixAmount { 0.0f };
    juce::SmoothedValue<float> outGain { 1.0f };

    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<float> bandLowHz { 20.0f };
    std::atomic<float> bandHighHz { 20000.0f };
    std::atomic<bool> bandPending { false };
    bool isPrepared = false;

    // The selected curve and its antiderivative over [-12, 12], 8193 points of two values each
    // (all zero before the first prepare). It points into the program's shared, read-only tables.
    const float* ad1Lut = scorvane::emptyAntiderivativeTable().values.data();
    float curveAtMinus12 = 0.0f;
    float curveAtPlus12 = 0.0f;

    // Per channel, the driven band sample of the previous frame.
    float previousInput[maxChannels] {};

    // Blocks run in chunks so that the working buffers have a fixed size whatever the block
    // size; every pass of a chunk stays in the first-level cache.
    static constexpr int chunkSize = 256;

    // Passes run over whole vectors, reading up to this many values past a chunk's end; the
    // buffers hold plain numbers there (zeros, or a steady gain), whose results are never used.
    static constexpr int vectorPadding = 8;

    // Room for the previous frame in front and for the padding.
    static constexpr int bufferSize = chunkSize + 2 * vectorPadding;

    // A series runs in smaller chunks, so that its wavefront fills quickly.
    static constexpr int seriesChunkSize = 128;

    void beginBlock() noexcept;
    void beginChunk (juce::dsp::AudioBlock<float>& block, int numChannels, int start, int numSamples) noexcept;
    void finishChunk() noexcept;
    void shapeChannel (int channel, const float* band, const float* coloured, int numSamples, bool mixIsZero);

    // A gain's values for the samples of a chunk, followed by padding for whole vectors.
    struct GainRun
    {
        alignas (16) float values[bufferSize] {};
        float constant = 0.0f;
        bool holdsConstant = false;

        void take (juce::SmoothedValue<float>& gain, int numSamples) noexcept;
    };

    GainRun driveRun, mixRun, outRun;

    // Per channel, the band as the splitters cut it out; for studio tape its coloured copy.
    alignas (16) float bandBuffer[maxChannels][bufferSize] {};
    alignas (16) float colouredBuffer[maxChannels][bufferSize] {};

    // While one channel with a zero mix is looked at: the driven band with the previous frame's
    // value in front.
    alignas (16) float drivenBuffer[bufferSize] {};

    // The block's channels from the current chunk's first sample on.
    float* outputChannels[maxChannels] {};

    // The chunk in progress.
    int chunkChannels = 0;
    int chunkLength = 0;
    bool chunkMixIsZero = false;
    bool blockStudioTape = false;
};
