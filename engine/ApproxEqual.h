#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace scorvane
{
// Equality up to one unit in the last place of the larger value. Setters use it to skip values
// that would not change anything; infinities and NaNs must match exactly.
inline bool approximatelyEqual (float a, float b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}
} // namespace scorvane
