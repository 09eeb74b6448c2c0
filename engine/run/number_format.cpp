#include "run/number_format.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/error.h"
#include "core/value.h"

namespace kuv {

std::u16string fixedPointText(double x, int digits) {
    std::u16string out;
    if (x < 0) {
        out.push_back(u'-');
        x = -x;
    }
    if (!(x < 1e21)) return out + printNumber(x);
    // The exact decimal expansion of the double (a double below 1e21 has at most 1074 fractional
    // digits, and the C library prints them exactly), then round half away from zero at the
    // wanted digit: with exact digits that is "round up when the first dropped digit is ≥ 5".
    char buffer[1200];
    const int length = std::snprintf(buffer, sizeof buffer, "%.1080f", x);
    std::string exact(buffer, static_cast<size_t>(length));
    const size_t point = exact.find('.');
    std::string integerPart = exact.substr(0, point);
    std::string fraction = exact.substr(point + 1);
    std::string kept = integerPart + fraction.substr(0, static_cast<size_t>(digits));
    if (fraction[static_cast<size_t>(digits)] >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[static_cast<size_t>(i)];
    }
    // Strip leading zeros of the whole number m, then lay it out with the point.
    size_t firstNonZero = kept.find_first_not_of('0');
    std::string m = firstNonZero == std::string::npos ? "0" : kept.substr(firstNonZero);
    if (digits > 0) {
        if (m.size() < static_cast<size_t>(digits) + 1) m.insert(0, static_cast<size_t>(digits) + 1 - m.size(), '0');
        m.insert(m.size() - static_cast<size_t>(digits), 1, '.');
    }
    for (char c : m) out.push_back(static_cast<char16_t>(c));
    return out;
}

NumberFormat numberFormatter(std::optional<int> digits) {
    if (digits && (*digits < 0 || *digits > 15))
        throw KUVError(u"Τα δεκαδικά πρέπει να είναι από 0 έως 15 ή Αυτόματα.");
    if (!digits) {
        return [](double value, bool) { return printNumber(value == 0 ? 0.0 : value); };
    }
    const int d = *digits;
    return [d](double value, bool isReal) {
        if (value == 0) value = 0.0;  // negative zero is zero
        if (!isReal || !std::isfinite(value)) return printNumber(value);
        return fixedPointText(value, d);
    };
}

}  // namespace kuv
