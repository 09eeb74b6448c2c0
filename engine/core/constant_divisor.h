// Division of whole numbers by a fixed positive divisor, as DIV and MOD by a literal need it.
//
// A 64-bit division is one of the slowest instructions there is (and WebAssembly compiles it to
// the full 64-bit one). Dividends in 0 ≤ a < 2^31, the usual counters and digits, are divided by
// a multiplication and a shift instead (Granlund and Montgomery: with 2^l ≥ b and
// m = ⌈2^(31+l) / b⌉, ⌊a / b⌋ = ⌊a·m / 2^(31+l)⌋ for every such a; a·m < 2^63). A power of two is
// a shift and a mask; anything else takes one division, its remainder derived from the quotient.
// Quotient and remainder are Euclidean: the remainder is never negative.
#pragma once

#include <bit>
#include <cstdint>

namespace kuv {

class ConstantDivisor {
public:
    // 1 ≤ divisor ≤ 2^53.
    explicit ConstantDivisor(int64_t divisor) : b_(divisor) {
        const auto u = static_cast<uint64_t>(divisor);
        if ((u & (u - 1)) == 0) {
            shift_ = std::countr_zero(u);
        } else if (u < (uint64_t{1} << 31)) {
            magicShift_ = 31 + std::bit_width(u);  // 2^bit_width > b: b is no power of two
            magic_ = ((uint64_t{1} << magicShift_) + u - 1) / u;
        }
    }
    int64_t divisor() const { return b_; }

    // |a| ≤ 2^53.
    int64_t quotient(int64_t a) const {
        if (shift_ >= 0) return a >> shift_;  // arithmetic shift: rounds towards −∞
        if (magic_ && static_cast<uint64_t>(a) < (uint64_t{1} << 31))
            return static_cast<int64_t>((static_cast<uint64_t>(a) * magic_) >> magicShift_);
        const int64_t q = a / b_;
        return a - q * b_ < 0 ? q - 1 : q;
    }
    int64_t remainder(int64_t a) const {
        if (shift_ >= 0) return a & (b_ - 1);
        if (magic_ && static_cast<uint64_t>(a) < (uint64_t{1} << 31))
            return a - static_cast<int64_t>((static_cast<uint64_t>(a) * magic_) >> magicShift_) * b_;
        const int64_t rem = a % b_;
        return rem < 0 ? rem + b_ : rem;
    }

private:
    int64_t b_;
    int shift_ = -1;      // b = 2^shift
    uint64_t magic_ = 0;  // the multiplier, when b < 2^31 and not a power of two
    int magicShift_ = 0;
};

}  // namespace kuv
