#include "engine/AntiderivativeTables.h"

#include <algorithm>

namespace scorvane
{
namespace
{
    constexpr int maxVariants = 6;

    struct AllTables
    {
        // [family][variant]; rows hold only the family's own types.
        AntiderivativeTable tables[algorithms::numFamilies][maxVariants];
    };

    AllTables& storage() noexcept
    {
        // Zero-initialised static storage: no heap, and no dynamic initialiser of its own.
        static AllTables all;
        return all;
    }

    const AllTables& builtTables() noexcept
    {
        // The guard of a function-local static makes a second thread wait for the first
        // build; once built, a call is a single load of the guard.
        static const bool built = [] {
            auto& all = storage();
            for (int family = 0; family < algorithms::numFamilies; ++family)
                for (int variant = 0; variant <= algorithms::highestVariant (family); ++variant)
                    all.tables[family][variant].integrate (algorithms::curveFor (family, variant));
            return true;
        }();

        (void) built;
        return storage();
    }
} // namespace

void AntiderivativeTable::integrate (algorithms::CurveFunction curve) noexcept
{
    values[0] = 0.0f;

    double sum = 0.0;
    double previousX = -12.0;

    for (int k = 1; k < numPoints; ++k)
    {
        const double x = (double) k * (double) step - 12.0;
        const double midpoint = (previousX + x) * 0.5;
        const float y = curve ((float) midpoint);
        sum = sum + (double) y * (double) step;
        values[(size_t) k] = (float) sum;
        previousX = x;
    }

    curveAtMinus12 = curve (-12.0f);
    curveAtPlus12 = curve (12.0f);
    curveAtPositiveZero = curve (0.0f);
    curveAtNegativeZero = curve (-0.0f);
}

const AntiderivativeTable& antiderivativeTableFor (int family, int variant) noexcept
{
    const auto f = std::clamp (family, 0, algorithms::numFamilies - 1);
    const auto v = std::clamp (variant, 0, algorithms::highestVariant (f));
    return builtTables().tables[f][v];
}

void warmUpAntiderivativeTables() noexcept
{
    (void) builtTables();
}

const AntiderivativeTable& emptyAntiderivativeTable() noexcept
{
    static const AntiderivativeTable empty {};
    return empty;
}
} // namespace scorvane
