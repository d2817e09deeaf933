#include "workspace/SubNetyInformation.h"

#include <gtest/gtest.h>

namespace kessaro {
namespace {

TEST(SubNetyInformationTest, LinesAndUnknownFigures) {
  TSubNetSummary s;
  // The string holds eleven bytes with an embedded NUL, so the Name line must keep only "Joseki".
  s.NetName = std::string("Joseki\0junk", 11);
  s.OriginalVariations = 1200;
  s.TotalVariations = 4;
  s.TotalGames = 2;
  s.TotalMoves = 10;
  TInfoLines lines = SubNetInformationLines(s);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], (TInfoLine{"Name", "Joseki", true}));
  EXPECT_EQ(lines[1], TInfoLine{});
  EXPECT_EQ(lines[2].Value, "1200");
  // 10 moves over 4 variations gives 2.5, printed with six decimals.
  EXPECT_EQ(lines[5], (TInfoLine{"Average variation length", "2.500000"}));
  EXPECT_EQ(lines[7].Value, "10");
  // Games but no variations: no division by zero, the average is unknown.
  s.TotalVariations = 0;
  lines = SubNetInformationLines(s);
  EXPECT_EQ(lines[5].Value, "Unknown");
  EXPECT_EQ(lines[6].Value, "Unknown");
  EXPECT_EQ(lines[7].Value, "10");
  // With no games the move total reads Unknown as well, though TotalMoves still holds 10.
  s.TotalGames = 0;
  EXPECT_EQ(SubNetInformationLines(s)[7].Value, "Unknown");
}

}  // namespace
}  // namespace kessaro
