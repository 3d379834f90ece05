/*
 * Builds the table of knobs from the parameter ids and the layout's rectangles, and maps a knob to
 * the slot its filmstrip frame is kept in.
 */
#include "editor/KnobSpec.h"

#include "editor/EditorLayout.h"
#include "processor/Parameters.h"

namespace scorvane::controls
{
std::array<KnobSpec, numKnobs> makeKnobSpecs()
{
    std::array<KnobSpec, numKnobs> specs;

    using IdOf = juce::String (*) (int);
    // Module ids come from functions of the module index, indexed by role.
    const std::array<IdOf, 3> moduleIds { ScorvaneParams::driveID, ScorvaneParams::mixID, ScorvaneParams::outID };

    for (int m = 0; m < ScorvaneParams::numModules; ++m)
        for (int r = 0; r < 3; ++r)
            specs[(size_t) (m * 3 + r)] = { moduleIds[(size_t) r](m), m, r,
                                            layout::moduleKnob[(size_t) m][(size_t) r],
                                            layout::moduleKnobLabel (m, r) };

    // The centre ids are single strings, kept here by pointer.
    const std::array<const juce::String*, 4> centreIds { &ScorvaneParams::lowCutID, &ScorvaneParams::toneID,
                                                         &ScorvaneParams::highCutID, &ScorvaneParams::oversampleID };
    for (int r = 0; r < 4; ++r)
        specs[(size_t) (numModuleKnobs + r)] = { *centreIds[(size_t) r], -1, r, layout::centerKnob[(size_t) r],
                                                 layout::centerKnobLabel[(size_t) r] };

    return specs;
}

int frameSlotOf (const KnobSpec& spec)
{
    // The centre column's oversample knob (role 3) gives 18 + 3 = 21.
    return spec.module < 0 ? numModuleKnobs + spec.role : spec.module * 3 + spec.role;
}
} // namespace scorvane::controls
