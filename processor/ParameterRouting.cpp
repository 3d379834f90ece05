/*
 * Builds one listener per routed parameter at construction, each holding its target, its module
 * index and a reference to the parameter's live value, and registers it with the tree; the
 * destructor unregisters them all. A change reaches apply through its route's listener, and
 * pushAll walks the same routes in insertion order, so the constructor's order of addRoute calls
 * is the push order. Both paths end in apply, which picks the engine setter by target.
 */
#include "processor/ParameterRouting.h"

#include "processor/Parameters.h"

// The value reference is bound once to the tree's atomic for this identifier, so the identifier
// must name a parameter of the tree; the route only ever reads it.
ParameterRouting::Route::Route (ParameterRouting& routing, juce::String parameterID, Target routeTarget, int moduleIndex)
    : owner (routing),
      id (std::move (parameterID)),
      target (routeTarget),
      module (moduleIndex),
      value (*routing.apvts.getRawParameterValue (id))
{
}

void ParameterRouting::Route::parameterChanged (const juce::String&, float newValue)
{
    // Changes before the first prepare, or after a release, arrive with the next prepare's push.
    if (owner.isPrepared.load())
        owner.apply (*this, newValue);
}

//==============================================================================
ParameterRouting::ParameterRouting (juce::AudioProcessorValueTreeState& parameters, ScorvaneEngine& chain,
                                    const std::atomic<bool>& prepared)
    : apvts (parameters), engine (chain), isPrepared (prepared)
{
    using namespace ScorvaneParams;

    addRoute (lowCutID, Target::lowCut);
    addRoute (highCutID, Target::highCut);
    addRoute (toneID, Target::tone);
    addRoute (focusID, Target::focus);
    addRoute (oversampleID, Target::oversample);

    for (int i = 0; i < numModules; ++i)
    {
        addRoute (driveID (i), Target::drive, i);
        addRoute (mixID (i), Target::mix, i);
        addRoute (outID (i), Target::out, i);
        addRoute (loID (i), Target::bandLow, i);
        addRoute (hiID (i), Target::bandHigh, i);
        addRoute (variantID (i), Target::variant, i);
    }
}

// Listeners are removed before the vector frees the routes they point to, so the tree never calls
// a destroyed route.
ParameterRouting::~ParameterRouting()
{
    for (const auto& route : routes)
        apvts.removeParameterListener (route->id, route.get());
}

void ParameterRouting::addRoute (const juce::String& id, Target target, int moduleIndex)
{
    // Routes are held by pointer so that each keeps its address as the vector grows: the tree's
    // listener list and the band arrays point into them.
    routes.push_back (std::make_unique<Route> (*this, id, target, moduleIndex));
    const auto& route = *routes.back();

    if (target == Target::bandLow)
        bandLowValues[(size_t) moduleIndex] = &route.value;
    else if (target == Target::bandHigh)
        bandHighValues[(size_t) moduleIndex] = &route.value;

    apvts.addParameterListener (id, routes.back().get());
}

void ParameterRouting::pushAll()
{
    for (const auto& route : routes)
    {
        // The low edge's route hands over the pair.
        if (route->target != Target::bandHigh)
            apply (*route, route->value.load());
    }
}

void ParameterRouting::apply (const Route& route, float value)
{
    // Minus one for the global targets, which never read it.
    const auto i = route.module;

    switch (route.target)
    {
        case Target::lowCut:     engine.setLowCut (value); break;
        case Target::highCut:    engine.setHighCut (value); break;
        case Target::tone:       engine.setTone (value); break;
        case Target::focus:      engine.setFocus (value); break;
        // A choice parameter's raw value is its index as a float, so rounding turns 2.0 back into
        // index 2.
        case Target::oversample: engine.setOversample (juce::roundToInt (value)); break;
        case Target::drive:      engine.setModuleDrive (i, value); break;
        case Target::mix:        engine.setModuleMix (i, value); break;
        case Target::out:        engine.setModuleOut (i, value); break;
        case Target::variant:    engine.setModuleVariant (i, juce::roundToInt (value)); break;

        // The tree holds the new value of the edge that moved before it tells its listeners, so
        // the module always receives a consistent pair.
        case Target::bandLow:
        // Both edges ignore the value passed in and reread the pair, which is why pushAll can skip
        // the high edge.
        case Target::bandHigh:
            engine.setModuleBand (i, bandLowValues[(size_t) i]->load(), bandHighValues[(size_t) i]->load());
            break;
    }
}
