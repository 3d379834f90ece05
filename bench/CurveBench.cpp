#include "engine/curves/CurveFamilies.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

// One evaluation of each of the 21 curves, called through the family table as the band module
// calls it; a table build costs 8,194 of these. Reported time is per call.
namespace
{
// Inputs spread over the table range [-12, 12] and a little beyond, so table reads, clamps,
// folds and Newton steps all get their share.
const std::array<float, 1024>& benchInputs()
{
    static const auto inputs = []
    {
        std::array<float, 1024> values {};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = -13.0f + 26.0f * static_cast<float> ((i * 389) % values.size()) / static_cast<float> (values.size());
        return values;
    }();
    return inputs;
}

void evaluateCurve (benchmark::State& state, scorvane::algorithms::CurveFunction curve)
{
    const auto& inputs = benchInputs();
    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (curve (inputs[next]));
        next = (next + 1) & (inputs.size() - 1);
    }
    state.SetItemsProcessed (state.iterations());
}

const bool curvesRegistered = []
{
    const char* familyNames[] = { "Tube", "Tape", "Transformer", "SoftClip", "HardClip", "Foldback" };
    for (int family = 0; family < scorvane::algorithms::numFamilies; ++family)
        for (int variant = 0; variant <= scorvane::algorithms::highestVariant (family); ++variant)
        {
            const auto name = std::string ("Curve/") + familyNames[family] + "/" + scorvane::algorithms::typeName (family, variant);
            benchmark::RegisterBenchmark (name.c_str(), evaluateCurve, scorvane::algorithms::curveFor (family, variant));
        }
    return true;
}();
} // namespace
