#pragma once
// The 10-byte x87 extended-precision numbers some stored records hold: a 64-bit mantissa with
// an explicit leading bit, then a 15-bit exponent biased by 16383 and the sign bit, all little
// endian. In memory they are doubles: every double converts exactly, and a stored value comes
// back as the nearest double.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace kessaro {

constexpr std::size_t kExtendedBytes = 8 + 2;  // mantissa, sign and exponent
constexpr int kExtendedBias = 16383;

// Writes the exact extended value of v (infinities and NaN as their extended forms).
void StoreExtended(std::uint8_t* p, double v);
// The nearest double (ties to even), or nullopt for what no sound record holds: NaN,
// infinities, denormals, unnormals and magnitudes outside the double's normal range.
std::optional<double> LoadExtended(const std::uint8_t* p);

}  // namespace kessaro
