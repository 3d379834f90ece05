/*
 * Builds the editor window on the processor and its apvts as a newly allocated object.
 */
#include "editor/EditorFactory.h"

#include "editor/PluginEditor.h"

namespace scorvane
{
juce::AudioProcessorEditor* createEditor (KRScorvaneAudioProcessor& processor)
{
    return new KRScorvaneAudioProcessorEditor (processor, processor.apvts);
}
} // namespace scorvane
