/*
 * Drives one loaded plug-in instance as a host would. The constructor picks out the product's own
 * parameters, which `findParameter` then searches. `prepare` sets the bus layout, prepares the
 * instance and sizes a shared scratch buffer and MIDI buffer. Every processing path goes through
 * the instance's `processBlock` and then counts NaN or infinite output samples. `process`,
 * `processSilentBlockWithMidi`, `settleUntil` and `reportedLatencyAfterSettling` reuse the scratch
 * buffer and the prepared block size, so they need a successful `prepare` first.
 */
#include "HostedPlugin.h"

#include "ExpectedParameters.h"

#include <cmath>

HostedPlugin::HostedPlugin (HostedFormat format, std::unique_ptr<juce::AudioPluginInstance> loaded)
    : kind (format), instance (std::move (loaded))
{
    // `findParameter` and `productParameters` search only this list, so it must be filled before
    // either is used.
    collectProductParameters();
}

HostedPlugin::~HostedPlugin()
{
    release();
}

void HostedPlugin::release()
{
    // The `prepared` flag keeps `releaseResources` from being called on an instance that was never
    // prepared or was already released, for example by `prepare` and then again by the destructor.
    if (prepared)
        instance->releaseResources();

    prepared = false;
}

juce::String HostedPlugin::productIdentifierOf (const juce::AudioProcessorParameter& parameter)
{
    // The framework's LV2 host names a parameter "des:" + its URI, which is the plug-in's URI,
    // a colon and the product's identifier.
    if (const auto* withId = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter))
    {
        // For example, "des:<plug-in URI>:m1drive" yields "m1drive", because only the text after
        // the last colon is kept. A parameter without the prefix, or one that is not a hosted
        // parameter, gives an empty string, which matches no expected identifier.
        const auto id = withId->getParameterID();
        if (id.startsWith ("des:"))
            return id.fromLastOccurrenceOf (":", false, false);
    }

    return {};
}

void HostedPlugin::collectProductParameters()
{
    const auto& all = instance->getParameters();
    const auto& expected = expectedParameters();

    if (kind == HostedFormat::vst3)
    {
        // The host lists the processor's parameters first and the wrapper's additions after them,
        // so the first min(expected, host count) entries are the product's.
        for (int i = 0; i < juce::jmin ((int) expected.size(), all.size()); ++i)
            ownParameters.push_back (all[i]);
        return;
    }

    // Looping over the expected list first puts the result in creation order; an identifier the
    // host does not report is simply absent.
    for (const auto& wanted : expected)
        for (auto* parameter : all)
            if (productIdentifierOf (*parameter) == wanted.id)
                ownParameters.push_back (parameter);
}

juce::AudioProcessorParameter* HostedPlugin::findParameter (const juce::String& id) const
{
    // The VST3 host knows the parameters by name only; the names are unique.
    const auto& wanted = expectedParameter (id);

    for (auto* parameter : ownParameters)
    {
        const auto matches = kind == HostedFormat::vst3 ? parameter->getName (1024) == wanted.name
                                                        : productIdentifierOf (*parameter) == id;
        if (matches)
            return parameter;
    }

    return nullptr;
}

juce::AudioProcessor::BusesLayout HostedPlugin::stereoLayout()
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return layout;
}

juce::AudioProcessor::BusesLayout HostedPlugin::monoLayout()
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    return layout;
}

bool HostedPlugin::prepare (double sampleRate, int blockSize, const juce::AudioProcessor::BusesLayout& layout)
{
    // Releasing first lets `prepare` be called again, for another layout or rate; a refused layout
    // leaves the instance unprepared.
    release();

    if (! instance->setBusesLayout (layout))
        return false;

    instance->prepareToPlay (sampleRate, blockSize);
    prepared = true;
    preparedBlockSize = blockSize;

    // The scratch buffer is as wide as the wider bus, so one buffer serves as both input and
    // output for in-place processing.
    const auto channels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    scratch.setSize (channels, blockSize);
    midi.ensureSize (256);

    scratch.clear();
    processBlock (scratch);
    return true;
}

void HostedPlugin::setParameter (const juce::String& id, float normalisedValue)
{
    if (auto* parameter = findParameter (id))
        parameter->setValueNotifyingHost (normalisedValue);
}

void HostedPlugin::processBlock (juce::AudioBuffer<float>& block)
{
    // Clearing stops events left in the member buffer from a previous block from being delivered
    // again.
    midi.clear();
    instance->processBlock (block, midi);
    countNonFinite (block);
}

void HostedPlugin::processSilentBlockWithMidi (const juce::MidiBuffer& midiForTheBlock)
{
    // This view uses the scratch buffer's memory without allocating, so `prepare` must have sized
    // it to at least `preparedBlockSize`.
    juce::AudioBuffer<float> silence (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), preparedBlockSize);
    silence.clear();
    midi = midiForTheBlock;
    instance->processBlock (silence, midi);
    countNonFinite (silence);
}

bool HostedPlugin::settleUntil (const std::function<bool()>& condition)
{
    // At 10 ms of message loop per attempt, 200 attempts give about two seconds. Because the
    // condition is checked before each attempt, a condition that already holds costs no block.
    constexpr int attempts = 200;
    auto* messageManager = juce::MessageManager::getInstance();

    for (int attempt = 0; attempt < attempts && ! condition(); ++attempt)
    {
        processSilentBlockWithMidi ({});
        messageManager->runDispatchLoopUntil (10);
    }

    return condition();
}

juce::AudioBuffer<float> HostedPlugin::process (const juce::AudioBuffer<float>& input)
{
    const auto outputChannels = instance->getTotalNumOutputChannels();
    // Input channels beyond the plug-in's inputs are dropped; plug-in inputs with no matching
    // input channel stay silent because each block is cleared first.
    const auto inputChannels = juce::jmin (input.getNumChannels(), instance->getTotalNumInputChannels());
    juce::AudioBuffer<float> output (outputChannels, input.getNumSamples());

    for (int start = 0; start < input.getNumSamples(); start += preparedBlockSize)
    {
        // The last block may be short: 19200 samples at 512 give 37 full blocks and a 256-sample
        // tail.
        const auto length = juce::jmin (preparedBlockSize, input.getNumSamples() - start);
        juce::AudioBuffer<float> block (scratch.getArrayOfWritePointers(), scratch.getNumChannels(), length);
        block.clear();

        for (int channel = 0; channel < inputChannels; ++channel)
            block.copyFrom (channel, 0, input, channel, start, length);

        processBlock (block);

        // The block shares memory with the scratch buffer, so its output must be copied out before
        // the next pass overwrites it.
        for (int channel = 0; channel < outputChannels; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }

    return output;
}

int HostedPlugin::reportedLatencyAfterSettling (int expected)
{
    // 100 attempts of 10 ms each give about one second.
    constexpr int attempts = 100;
    auto* messageManager = juce::MessageManager::getInstance();

    for (int attempt = 0; attempt < attempts && instance->getLatencySamples() != expected; ++attempt)
    {
        juce::AudioBuffer<float> silence (scratch.getArrayOfWritePointers(), scratch.getNumChannels(),
                                          preparedBlockSize);
        silence.clear();
        processBlock (silence);
        messageManager->runDispatchLoopUntil (10);
    }

    return instance->getLatencySamples();
}

void HostedPlugin::countNonFinite (const juce::AudioBuffer<float>& block)
{
    // The count accumulates over the instance's life and is never reset.
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const auto* samples = block.getReadPointer (channel);
        for (int n = 0; n < block.getNumSamples(); ++n)
            if (! std::isfinite (samples[n]))
                ++nonFiniteSamples;
    }
}
