// Whether a part is a resistor or a capacitor: the window's rings and the
// marking schemes both ask.
#pragma once

#include <cstdint>

namespace ringcode {

enum class Kind : std::uint8_t { resistor, capacitor };

}  // namespace ringcode
