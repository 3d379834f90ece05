/*
 * Turns a family number and a variant number into a transfer-curve function pointer or a display
 * name. Each family is a constexpr Family holding its curves and names as parallel arrays in
 * variant order, sized highestIndex + 1 from the header, and every lookup clamps the variant. The
 * per-family table and name functions forward to these. curveFor, typeName and highestVariant
 * choose the family through arrays indexed by the clamped family number, so each array's order
 * must follow the family numbering 0 Tube to 5 Foldback.
 */
#include "engine/curves/CurveFamilies.h"

#include "engine/curves/ConsoleCurves.h"
#include "engine/curves/FoldbackCurves.h"
#include "engine/curves/HardClipCurves.h"
#include "engine/curves/SoftClipCurves.h"
#include "engine/curves/TapeCurves.h"
#include "engine/curves/TransformerCurves.h"
#include "engine/curves/TubeCurves.h"

namespace scorvane::algorithms
{
namespace
{
    // A family's curves and display texts side by side, in variant order.
    template <int count>
    struct Family
    {
        // Aggregate-initialised with exactly count entries each; a shorter list would leave
        // trailing null pointers that the clamp could hand out.
        CurveFunction curves[count];
        const char* names[count];

        static constexpr int clamp (int variant) noexcept
        {
            // With count 4 (tube): -1 gives 0, 7 gives 3, 2 stays 2.
            return variant < 0 ? 0 : (variant >= count ? count - 1 : variant);
        }

        // Returns the function pointer only; the curve is not called here.
        CurveFunction curve (int variant) const noexcept { return curves[clamp (variant)]; }
        const char* name (int variant) const noexcept { return names[clamp (variant)]; }
    };

    constexpr Family<tube::highestIndex + 1> tubeFamily {
        { tube::warm, tube::analog25, tube::analog60, tube::analog100 },
        { "Warm Tube", "Analog Tube I", "Analog Tube II", "Analog Tube III" },
    };

    constexpr Family<tape::highestIndex + 1> tapeFamily {
        { tape::magnetic, tape::studio },
        { "Magnetic Tape", "Studio Tape" },
    };

    // Variants 0 to 3 are the console curves, 4 is UK 73 and 5 is UK 4K.
    constexpr Family<transformer::highestIndex + 1> transformerFamily {
        { consolecurves::mode0, consolecurves::mode1, consolecurves::mode2, consolecurves::mode3,
          transformer::uk73, transformer::uk4k },
        { "Console I", "Console II", "Console III", "Console IV", "UK 73", "UK 4K" },
    };

    constexpr Family<softclip::highestIndex + 1> softclipFamily {
        { softclip::cubic, softclip::sine, softclip::tanhSC },
        { "Cubic", "Sine", "Tanh" },
    };

    constexpr Family<hardclip::highestIndex + 1> hardclipFamily {
        { hardclip::diodeGe, hardclip::diodeSi, hardclip::led },
        { "Diode I", "Diode II", "Diode III" },
    };

    constexpr Family<foldback::highestIndex + 1> foldbackFamily {
        { foldback::triangle, foldback::sine, foldback::westCoast },
        { "Triangle", "Sine", "West Coast" },
    };

    // Family numbers outside 0..5 do not occur; they are clamped like variants rather than read
    // past the end of anything.
    constexpr int clampFamily (int family) noexcept
    {
        // With six families: 9 gives 5 (Foldback) and -2 gives 0 (Tube).
        return family < 0 ? 0 : (family >= numFamilies ? numFamilies - 1 : family);
    }
} // namespace

namespace tube
{
    CurveFunction table (int variant) { return tubeFamily.curve (variant); }
    const char* name (int variant) { return tubeFamily.name (variant); }
} // namespace tube

namespace tape
{
    CurveFunction table (int variant) { return tapeFamily.curve (variant); }
    const char* name (int variant) { return tapeFamily.name (variant); }
} // namespace tape

namespace transformer
{
    CurveFunction table (int variant) { return transformerFamily.curve (variant); }
    const char* name (int variant) { return transformerFamily.name (variant); }
} // namespace transformer

namespace softclip
{
    CurveFunction table (int variant) { return softclipFamily.curve (variant); }
    const char* name (int variant) { return softclipFamily.name (variant); }
} // namespace softclip

namespace hardclip
{
    CurveFunction table (int variant) { return hardclipFamily.curve (variant); }
    const char* name (int variant) { return hardclipFamily.name (variant); }
} // namespace hardclip

namespace foldback
{
    CurveFunction table (int variant) { return foldbackFamily.curve (variant); }
    const char* name (int variant) { return foldbackFamily.name (variant); }
} // namespace foldback

int highestVariant (int family)
{
    // Indexed in family order, so highestVariant (1) returns tape::highestIndex, 1.
    constexpr int highest[numFamilies] = { tube::highestIndex,     tape::highestIndex,     transformer::highestIndex,
                                           softclip::highestIndex, hardclip::highestIndex, foldback::highestIndex };
    return highest[clampFamily (family)];
}

CurveFunction curveFor (int family, int variant)
{
    // Pointers to the per-family table functions; curveFor (2, 4) calls transformer::table (4),
    // giving transformer::uk73.
    constexpr CurveFunction (*tables[numFamilies]) (int) = { tube::table,     tape::table,     transformer::table,
                                                              softclip::table, hardclip::table, foldback::table };
    return tables[clampFamily (family)](variant);
}

const char* typeName (int family, int variant)
{
    // The variant is clamped inside the family: typeName (3, 9) calls softclip::name (9), which
    // reads entry 2, "Tanh".
    constexpr const char* (*names[numFamilies]) (int) = { tube::name,     tape::name,     transformer::name,
                                                           softclip::name, hardclip::name, foldback::name };
    return names[clampFamily (family)](variant);
}
} // namespace scorvane::algorithms
