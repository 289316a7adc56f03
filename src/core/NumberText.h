#pragma once
// How the numbers of the books are shown: one rule for the grids, their footers, the spreadsheet
// export and the printed reports, so that a number reads the same everywhere.
//
//   Quantity, Price  read as stored: the places the account set gives them are the fewest shown,
//                    and a value with more decimals shows all of them ("1.5" under 0 places,
//                    "2.125" under 2). Nothing is rounded away, so a line's quantity times its
//                    unit price gives its amount as shown.
//   Amount           at the amount places, rounded to nearest with ties to even (198.8246 under
//                    2 places reads "198.82"); sums and their amount in capitals use the same.
//   Plain            every stored decimal, without trailing zeros ("12.5", "3").
#include "core/Decimal.h"

#include <QString>

namespace cl {

enum class NumberKind { Plain, Quantity, Price, Amount };

// The places of the three kinds, from the account set's display formats ("0." followed by 0 to
// 4 zeros; a malformed format counts as two places, the settings' default).
struct NumberPlaces {
    int price = 2;
    int quantity = 2;
    int amount = 2;

    static NumberPlaces fromFormats(const QString& price, const QString& quantity, const QString& amount);
    // The places of a kind; 0 for Plain.
    int of(NumberKind kind) const;
};

// The places of a display format, 2 when it is malformed.
int placesOfFormat(const QString& displayFormat);

// The fewest decimals that show the value whole: 3 → 0, 1.5 → 1, 2.6246 → 4.
int exactPlaces(Decimal value);

// The decimals a value of the kind shows when its places are `places` (clamped to 0..4).
int shownPlaces(Decimal value, NumberKind kind, int places);

// The value as shown, by the rule above: value.toString(shownPlaces(value, kind, places)).
QString numberText(Decimal value, NumberKind kind, int places);
inline QString numberText(Decimal value, NumberKind kind, const NumberPlaces& places) {
    return numberText(value, kind, places.of(kind));
}
// A quantity as shown under the account set's quantity format ("0.00").
inline QString quantityText(Decimal value, const QString& countFormat) {
    return numberText(value, NumberKind::Quantity, placesOfFormat(countFormat));
}

} // namespace cl
