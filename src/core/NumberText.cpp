/*
 * Decides how many decimals a Decimal shows for each NumberKind and formats it. The places come
 * from display formats, and each value's own decimals are added to them.
 */
#include "core/NumberText.h"

#include <algorithm>

namespace cl {

NumberPlaces NumberPlaces::fromFormats(const QString& price, const QString& quantity, const QString& amount) {
    return {placesOfFormat(price), placesOfFormat(quantity), placesOfFormat(amount)};
}

int NumberPlaces::of(NumberKind kind) const {
    switch (kind) {
    case NumberKind::Price:
        return price;
    case NumberKind::Quantity:
        return quantity;
    case NumberKind::Amount:
        return amount;
    case NumberKind::Plain:
        break;
    }
    return 0;
}

int placesOfFormat(const QString& displayFormat) {
    const int places = Decimal::formatPlaces(displayFormat);
    // A negative result from formatPlaces marks a malformed format.
    return places < 0 ? 2 : places;
}

int exactPlaces(Decimal value) {
    // Each trailing zero of the raw value drops one decimal: 1.5 is stored as 15000, and three
    // zeros leave 1. Zero gives 0 places.
    int places = Decimal::Places;
    for (int64_t raw = value.raw(); places > 0 && raw % 10 == 0; raw /= 10)
        --places;
    return places;
}

int shownPlaces(Decimal value, NumberKind kind, int places) {
    places = std::clamp(places, 0, int(Decimal::Places));
    switch (kind) {
    case NumberKind::Amount:
        return places;
    case NumberKind::Plain:
        return exactPlaces(value);
    case NumberKind::Quantity:
    case NumberKind::Price:
        break;
    }
    // A quantity of 2.125 under 2 places shows 3 decimals, while 1.5 under 2 places shows "1.50".
    return std::max(places, exactPlaces(value));
}

QString numberText(Decimal value, NumberKind kind, int places) {
    return value.toString(shownPlaces(value, kind, places));
}

} // namespace cl
