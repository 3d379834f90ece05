#include "processor/PluginProcessor.h"

#include "editor/EditorFactory.h"
#include "editor/ResourceFolder.h"
#include "editor/SharedSkin.h"
#include "processor/OutputMeters.h"
#include "processor/Parameters.h"
#include "processor/StateBlob.h"

KRScorvaneAudioProcessor::KRScorvaneAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, stateTypeName, ScorvaneParams::createParameterLayout())
{
    engine.onLatencyChanged = [this] { setLatencySamples (engine.getLatencySamples()); };
}

bool KRScorvaneAudioProcessor::isInsideAHost() const
{
    return wrapperType != wrapperType_Standalone && wrapperType != wrapperType_Undefined;
}

KRScorvaneAudioProcessor::~KRScorvaneAudioProcessor() = default;

//==============================================================================
const juce::String KRScorvaneAudioProcessor::getName() const { return "Scorvane Ondrel"; }
double KRScorvaneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool KRScorvaneAudioProcessor::acceptsMidi() const { return false; }
bool KRScorvaneAudioProcessor::producesMidi() const { return false; }
bool KRScorvaneAudioProcessor::isMidiEffect() const { return false; }
bool KRScorvaneAudioProcessor::hasEditor() const { return true; }
int KRScorvaneAudioProcessor::getNumPrograms() { return 1; }
int KRScorvaneAudioProcessor::getCurrentProgram() { return 0; }
void KRScorvaneAudioProcessor::setCurrentProgram (int) {}
// Hosts list the one program by this name (an LV2 host's preset menu, for one).
const juce::String KRScorvaneAudioProcessor::getProgramName (int) { return "Default"; }
void KRScorvaneAudioProcessor::changeProgramName (int, const juce::String&) {}

std::function<juce::File()> KRScorvaneAudioProcessor::skinRootFinder() const
{
    return scorvane::ui::resourceFolderFinder (wrapperType);
}

const scorvane::FilmstripAssets& KRScorvaneAudioProcessor::getFilmstripAssets()
{
    return sharedSkin->assets (skinRootFinder());
}

juce::AudioProcessorEditor* KRScorvaneAudioProcessor::createEditor()
{
    return scorvane::createEditor (*this);
}

bool KRScorvaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    const auto input = layouts.getMainInputChannelSet();

    const auto outputIsMonoOrStereo = output == juce::AudioChannelSet::mono()
                                   || output == juce::AudioChannelSet::stereo();
    return outputIsMonoOrStereo && input == output;
}

//==============================================================================
void KRScorvaneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    analyzerSampleRate = sampleRate;

    const auto channels = juce::jmax (1, getTotalNumInputChannels());
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock, channels);
    pushAllParametersToEngine();
    setLatencySamples (engine.getLatencySamples());
    isPrepared = true;

    // An instance a host gets ready to play is one whose window a user may open next: the skin
    // decodes meanwhile on workers. Hosts that only look an instance over (a plug-in scan) never
    // get here, and spare themselves the decode. Deleting the instance stops the decoding without
    // waiting for it, and the skin stays a while for the next instance (SkinKeeper).
    if (isInsideAHost())
        sharedSkin->startLoading (skinRootFinder());
}

void KRScorvaneAudioProcessor::releaseResources()
{
    isPrepared = false;
}

void KRScorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    midiLearnManager.processMidi (midiMessages);

    const juce::ScopedNoDenormals noDenormals;

    // Some hosts send blocks longer than the maximum they announced, which the oversamplers are
    // not sized for: such a block runs as consecutive slices, exactly as if the host had sent them.
    const auto numSamples = buffer.getNumSamples();
    const auto sliceLength = juce::jmax (1, engine.getMaximumBlockSize());
    int start = 0;

    do
    {
        const auto length = juce::jmin (sliceLength, numSamples - start);
        juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);

        engine.process (slice);
        scorvane::latchOutputMeters (slice, peakHold, clipDetected);
        analyzer.pushMonoMix (slice);

        start += length;
    }
    while (start < numSamples);
}

//==============================================================================
void KRScorvaneAudioProcessor::pushAllParametersToEngine()
{
    routing.pushAll();
}

//==============================================================================
void KRScorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The lock keeps the MIDI learn manager from rewriting its child of the tree mid-copy.
    juce::ValueTree state;
    {
        const juce::ScopedLock lock (midiLearnManager.mappingsLock);
        state = apvts.copyState();
    }

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

juce::String KRScorvaneAudioProcessor::getPresetName() const
{
    // The same lock as a save and a restore: the tree is replaced whole on the host's thread.
    const juce::ScopedLock lock (midiLearnManager.mappingsLock);
    return apvts.state.getProperty (scorvane::presetNameProperty).toString();
}

void KRScorvaneAudioProcessor::setPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (midiLearnManager.mappingsLock);
    apvts.state.setProperty (scorvane::presetNameProperty, name, nullptr);
}

void KRScorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Everything that can make a blob unacceptable is checked before anything changes, so a
    // rejected blob leaves parameters, mappings and engine as they were. The root is compared
    // with the tree's state type as a name: the live tree may be replaced on another thread.
    const auto xml = scorvane::readStateBlob (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // A parameter the state does not name (one it was written before) stays where it is.
    const auto newState = scorvane::acceptableStateTree (*xml, stateTypeName, getParameters(),
                                                         scorvane::UnnamedParameters::keepTheirValues);
    if (! newState.isValid())
        return;

    // Held from the replacement of the tree until the mappings are read back from it, so that a
    // save on another thread sees either the old state or the new one.
    {
        const juce::ScopedLock lock (midiLearnManager.mappingsLock);
        apvts.replaceState (newState);
        pushAllParametersToEngine();
        midiLearnManager.loadFromState();
    }

    // An open window's preset bar shows the restored state's name.
    stateRestored.sendChangeMessage();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KRScorvaneAudioProcessor();
}
