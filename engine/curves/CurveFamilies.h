#pragma once

// The six curve families, one per distortion module, each mapping a type index to a
// transfer curve. Module index and family number coincide: 0 Tube, 1 Tape,
// 2 Transformer, 3 Soft Clip, 4 Hard Clip, 5 Foldback.

#include "engine/ModuleCount.h"

namespace scorvane::algorithms
{
using CurveFunction = float (*) (float);

constexpr int numFamilies = scorvane::numModules;

// Each family namespace offers:
//   constexpr int highestIndex;            the last valid type index
//   CurveFunction table (int variant);     clamped: below 0 gives entry 0, above gives the last
//   const char* name (int variant);        the type's display text, clamped the same way
namespace tube        { constexpr int highestIndex = 3; CurveFunction table (int variant); const char* name (int variant); }
namespace tape        { constexpr int highestIndex = 1; CurveFunction table (int variant); const char* name (int variant); }
namespace transformer { constexpr int highestIndex = 5; CurveFunction table (int variant); const char* name (int variant); }
namespace softclip    { constexpr int highestIndex = 2; CurveFunction table (int variant); const char* name (int variant); }
namespace hardclip    { constexpr int highestIndex = 2; CurveFunction table (int variant); const char* name (int variant); }
namespace foldback    { constexpr int highestIndex = 2; CurveFunction table (int variant); const char* name (int variant); }

// Family-indexed access for the band modules and the parameter model. A family number outside
// 0..5 does not occur; it is clamped like a variant rather than read out of bounds.
int highestVariant (int family);
CurveFunction curveFor (int family, int variant);
const char* typeName (int family, int variant);
} // namespace scorvane::algorithms
