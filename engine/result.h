// An answer to input that may be refused: the result, or why there is none.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace ringcode {

// A refusal: why the input cannot be taken. usage marks a request that no
// input could satisfy as given (a band count the scheme does not have).
struct Refusal {
    std::string reason;
    bool usage = false;
};

// The result, or the refusal when there is none.
template <class T>
struct Result {
    std::optional<T> ok;
    Refusal refusal;

    static Result refused(std::string reason, bool usage = false) {
        Result r;
        r.refusal = {std::move(reason), usage};
        return r;
    }
};

}  // namespace ringcode
