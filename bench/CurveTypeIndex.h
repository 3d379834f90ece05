#pragma once

#include "engine/curves/CurveFamilies.h"

// The 21 curve types counted in family order, as the benchmarks take them for an argument.
namespace scorvane::bench
{
struct CurveType
{
    int family;
    int variant;
};

inline CurveType curveTypeAt (int index)
{
    for (int family = 0; family < scorvane::algorithms::numFamilies; ++family)
    {
        const int types = scorvane::algorithms::highestVariant (family) + 1;
        if (index < types)
            return { family, index };
        index -= types;
    }
    return { scorvane::algorithms::numFamilies - 1, 0 };
}
} // namespace scorvane::bench
