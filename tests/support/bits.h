// Bit-for-bit comparison of floating-point values: the check of every result that must be
// identical to the one it is held to, not merely close.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace morlaine::test {

inline bool SameBits(double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}
inline bool SameBits(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
// Equal bits, except that every NaN equals every NaN: where a NaN's sign and payload are
// not part of the result.
inline bool SameBitsOrNaN(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return SameBits(a, b);
}

} // namespace morlaine::test
