#include "storage/Extended.h"

#include <cmath>

#include "storage/ByteOrder.h"

namespace kessaro {

namespace {

constexpr std::uint16_t kSignBit = 0x8000;
constexpr std::uint16_t kExponentMask = 0x7FFF;
constexpr std::uint64_t kLeadingBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietNan = kLeadingBit | std::uint64_t{1} << 62;
// The mantissa bits a double drops, and the half of their unit.
constexpr int kDroppedBits = 64 - 53;
constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kDroppedBits) - 1;
constexpr std::uint64_t kDroppedHalf = std::uint64_t{1} << (kDroppedBits - 1);

}  // namespace

void StoreExtended(std::uint8_t* p, double v) {
  std::uint16_t top = std::signbit(v) ? kSignBit : 0;
  std::uint64_t mantissa = 0;
  if (std::isnan(v)) {
    top |= kExponentMask;
    mantissa = kQuietNan;
  } else if (std::isinf(v)) {
    top |= kExponentMask;
    mantissa = kLeadingBit;
  } else if (v != 0) {
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(v), &exponent);  // in [0.5, 1)
    // At most 53 significant bits scaled below 2^64: exact.
    mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    top |= static_cast<std::uint16_t>(exponent - 1 + kExtendedBias);
  }
  StoreLE64(p, mantissa);
  StoreLE16(p + 8, top);
}

std::optional<double> LoadExtended(const std::uint8_t* p) {
  const std::uint64_t mantissa = LoadLE64(p);
  const std::uint16_t top = LoadLE16(p + 8);
  const bool negative = (top & kSignBit) != 0;
  const int exponent = top & kExponentMask;
  if (exponent == 0) {
    if (mantissa != 0) return std::nullopt;  // a denormal or pseudo-denormal
    return negative ? -0.0 : 0.0;
  }
  if (exponent == kExponentMask || (mantissa & kLeadingBit) == 0) return std::nullopt;
  const int power = exponent - kExtendedBias;  // of the leading bit
  if (power < -1022 || power > 1023) return std::nullopt;
  // Round the mantissa to 53 bits, ties to even; a carry to 2^53 stays exact.
  std::uint64_t kept = mantissa >> kDroppedBits;
  const std::uint64_t dropped = mantissa & kDroppedMask;
  if (dropped > kDroppedHalf || (dropped == kDroppedHalf && (kept & 1) != 0)) ++kept;
  const double magnitude = std::ldexp(static_cast<double>(kept), power - 52);
  if (!std::isfinite(magnitude)) return std::nullopt;
  return negative ? -magnitude : magnitude;
}

}  // namespace kessaro
