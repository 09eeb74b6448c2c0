// How ΓΡΑΨΕ and the results list show numbers under the decimal-digits setting.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kuv {

using NumberFormat = std::function<std::u16string(double value, bool isReal)>;

// nullopt is "auto": the shortest round-trip text. Digits 0–15: reals in fixed-point text with
// that many digits (ties away from zero, computed from the exact value of the double); integers
// always in their shortest text. Any other digits fail with "Τα δεκαδικά πρέπει να είναι από 0
// έως 15 ή Αυτόματα.".
NumberFormat numberFormatter(std::optional<int> digits = std::nullopt);

// Fixed-point text of a finite number (see numberFormatter); |x| ≥ 1e21 in shortest text.
std::u16string fixedPointText(double x, int digits);

}  // namespace kuv
