#pragma once

#include "engine/ScorvaneEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// Keeps the engine's settings equal to the parameter values. Every routed parameter has a
// listener of its own, resolved once to the engine setter it feeds and to the parameter's value,
// so routing a change (which a VST3 host delivers on its audio thread) compares no identifiers
// and allocates, locks and calls nothing of its own.
class ParameterRouting
{
public:
    // Changes reach the engine only while isPrepared holds; the next push catches up the rest.
    ParameterRouting (juce::AudioProcessorValueTreeState& parameters, ScorvaneEngine& engine,
                      const std::atomic<bool>& isPrepared);
    ~ParameterRouting();

    // Hands every routed parameter's current value to the engine: low cut, high cut, tone, focus,
    // oversample, then per module drive, mix, out, band and type. The factor goes first, so that
    // band edges are limited against the module rate they will run at.
    void pushAll();

private:
    enum class Target { lowCut, highCut, tone, focus, oversample, drive, mix, out, bandLow, bandHigh, variant };

    class Route final : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        Route (ParameterRouting& owner, juce::String parameterID, Target target, int moduleIndex);

        void parameterChanged (const juce::String&, float newValue) override;

        ParameterRouting& owner;
        const juce::String id;
        const Target target;
        const int module;
        const std::atomic<float>& value;
    };

    void addRoute (const juce::String& id, Target target, int moduleIndex = -1);
    void apply (const Route& route, float value);

    juce::AudioProcessorValueTreeState& apvts;
    ScorvaneEngine& engine;
    const std::atomic<bool>& isPrepared;

    // Per module, the values of its two band edges: a change of either sends both.
    std::array<const std::atomic<float>*, ScorvaneEngine::numModules> bandLowValues {};
    std::array<const std::atomic<float>*, ScorvaneEngine::numModules> bandHighValues {};

    // In the order pushAll hands them over.
    std::vector<std::unique_ptr<Route>> routes;

    JUCE_DECLARE_NON_COPYABLE (ParameterRouting)
};
