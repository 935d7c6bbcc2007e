// Decimal digits gathered into an exact number, one at a time. Zeros after
// the last other digit wait, so that "47000" holds 2 significant digits, not 5.
#pragma once

#include "engine/quantity.h"

namespace ringcode::detail {

class Digits {
public:
    // False when the digit would make more significant digits than maxDigits.
    bool add(int digit) {
        if (digit == 0) {
            if (amount_.significand != 0) ++waiting_;
            return true;
        }
        significant_ += waiting_ + 1;
        if (amount_.significand == 0) significant_ = 1;
        if (significant_ > maxDigits) return false;
        for (; waiting_ > 0; --waiting_) amount_.significand *= 10;
        amount_.significand = amount_.significand * 10 + digit;
        return true;
    }
    // A digit after the decimal point.
    bool addFraction(int digit) {
        --amount_.exponent;
        return add(digit);
    }
    Decimal value() const {
        return normalized({amount_.significand, amount_.exponent + waiting_});
    }

private:
    Decimal amount_;
    int significant_ = 0;
    int waiting_ = 0;
};

}  // namespace ringcode::detail
