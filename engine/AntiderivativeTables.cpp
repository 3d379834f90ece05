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
    // Every point lies exactly on a float: (k - 4096) * 3 fits in 24 bits.
    for (int k = 0; k < numPoints; ++k)
        values[(size_t) (2 * k + 1)] = curve ((float) (k - zeroPoint) * step);

    const auto trapezoid = [this] (int k) { return 0.5 * ((double) curveAt (k) + (double) curveAt (k + 1)) * (double) step; };

    values[(size_t) (2 * zeroPoint)] = 0.0f;

    double sum = 0.0;
    for (int k = zeroPoint; k < numPoints - 1; ++k)
    {
        sum += trapezoid (k);
        values[(size_t) (2 * (k + 1))] = (float) sum;
    }

    sum = 0.0;
    for (int k = zeroPoint - 1; k >= 0; --k)
    {
        sum -= trapezoid (k);
        values[(size_t) (2 * k)] = (float) sum;
    }

    curveAtMinus12 = curveAt (0);
    curveAtPlus12 = curveAt (numPoints - 1);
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
