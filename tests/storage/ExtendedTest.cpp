// The 10-byte extended numbers: known byte images, exact round trips of doubles, rounding of
// the bits a double cannot hold, and the images no sound record holds.
#include "storage/Extended.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "storage/ByteOrder.h"

namespace kessaro {
namespace {

using TImage = std::array<std::uint8_t, kExtendedBytes>;

TImage Image(std::uint64_t mantissa, std::uint16_t signAndExponent) {
  TImage b{};
  StoreLE64(b.data(), mantissa);
  StoreLE16(b.data() + 8, signAndExponent);
  return b;
}

TImage Stored(double v) {
  TImage b{};
  StoreExtended(b.data(), v);
  return b;
}

TEST(Extended, KnownImages) {
  // Figures of the format itself: the leading bit is explicit, the exponent bias is 16383.
  struct Case {
    double value;
    TImage image;
  } const cases[] = {
      {1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {100.0, {0, 0, 0, 0, 0, 0, 0, 0xC8, 0x05, 0x40}},
      {-2.5, {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}},
      {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      // 2 cm in inches as a double, 0x3FE93264C993264C, widened.
      {2 / 2.54, {0, 0x60, 0x32, 0x99, 0x4C, 0x26, 0x93, 0xC9, 0xFE, 0x3F}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Stored(c.value), c.image) << c.value;
    EXPECT_EQ(LoadExtended(c.image.data()), c.value) << c.value;
  }
}

TEST(Extended, EveryDoubleRoundTripsExactly) {
  const double cases[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          1.5 / 2.54,
                          0.8 / 2.54,
                          6.8 / 2.54,
                          3.9 / 2.54,
                          0.4 / 2.54,
                          3000.0,
                          20.0,
                          -123456.789,
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::max(),
                          -std::numeric_limits<double>::max(),
                          std::nextafter(1.0, 2.0)};
  for (const double v : cases) {
    const std::optional<double> back = LoadExtended(Stored(v).data());
    ASSERT_TRUE(back.has_value()) << v;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(v)) << v;
  }
  // A double's denormals are normal numbers in the wider exponent; they are stored exactly
  // but read back as nothing a record holds.
  const double tiny = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(Stored(tiny), Image(std::uint64_t{1} << 63, 16383 - 1074));
  EXPECT_FALSE(LoadExtended(Stored(tiny).data()));
}

TEST(Extended, ExtraMantissaBitsRoundToNearestEven) {
  const std::uint64_t one = std::uint64_t{1} << 63;
  const std::uint64_t half = std::uint64_t{1} << 10;  // half a unit of the double's last bit
  const double up = std::nextafter(1.0, 2.0);
  struct Case {
    std::uint64_t mantissa;
    double value;
  } const cases[] = {
      {one | 1, 1.0},                             // below half: down
      {one | half, 1.0},                          // a tie to the even 1.0
      {one | half | 1, up},                       // above half: up
      {one | (half << 1) | half, up + (up - 1)},  // a tie from an odd last bit: up
      {~std::uint64_t{0}, 2.0},                   // carries into the next power of two
  };
  for (const Case& c : cases) EXPECT_EQ(LoadExtended(Image(c.mantissa, 0x3FFF).data()), c.value);
}

TEST(Extended, ImagesNoRecordHoldsReadAsNothing) {
  const std::uint64_t one = std::uint64_t{1} << 63;
  const TImage cases[] = {
      Stored(std::numeric_limits<double>::quiet_NaN()),
      Stored(std::numeric_limits<double>::infinity()),
      Stored(-std::numeric_limits<double>::infinity()),
      Image(one | 5, 0x7FFF),                  // a signalling NaN
      Image(1, 0),                             // a denormal
      Image(one, 0),                           // a pseudo-denormal
      Image(one >> 1, 0x3FFF),                 // an unnormal: no leading bit
      Image(one, 16383 + 1024),                // beyond the double's range
      Image(one, 16383 - 1023),                // below its normal range
      Image(~std::uint64_t{0}, 16383 + 1023),  // rounds up past its largest value
  };
  for (const TImage& image : cases) EXPECT_FALSE(LoadExtended(image.data()));
  EXPECT_EQ(Stored(std::numeric_limits<double>::quiet_NaN())[9] & 0x7F, 0x7F);
}

}  // namespace
}  // namespace kessaro
