#pragma once

// All the processor needs of the window: a way to make one. The processor's sources include this
// and not the editor's own header, which includes the processor's.
class KRScorvaneAudioProcessor;

namespace juce
{
class AudioProcessorEditor;
} // namespace juce

namespace scorvane
{
juce::AudioProcessorEditor* createEditor (KRScorvaneAudioProcessor& processor);
} // namespace scorvane
