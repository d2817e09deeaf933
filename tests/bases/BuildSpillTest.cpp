#include "bases/BuildSpill.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/ByteFixtures.h"

namespace kessaro {
namespace {

using test::TempPath;

// Appends after reads go to the end, reads by offset see every byte written before them, and
// a read past the end fails the file instead of giving stale bytes.
TEST(BuildSpill, AppendsAndReadsInterleaveAndAReadPastTheEndFailsTheFile) {
  const std::string path = TempPath("spill-records");
  TSpillFile file;
  ASSERT_TRUE(file.Create(path));
  const std::uint16_t first[] = {1, 2, 3};
  file.AppendBytes(first, sizeof first);
  std::uint16_t back[3] = {};
  ASSERT_TRUE(file.ReadAt(2, back, 4));
  EXPECT_EQ(back[0], 2);
  EXPECT_EQ(back[1], 3);
  const std::uint16_t second[] = {7, 8};
  file.AppendBytes(second, sizeof second);
  EXPECT_EQ(file.Bytes(), 10u);
  ASSERT_TRUE(file.ReadAt(4, back, 6));
  EXPECT_EQ(back[0], 3);
  EXPECT_EQ(back[1], 7);
  EXPECT_EQ(back[2], 8);
  ASSERT_TRUE(file.Rewind());
  std::uint16_t all[8] = {};
  EXPECT_EQ(file.Read(all, 8), 5u);
  EXPECT_EQ(all[4], 8);
  EXPECT_FALSE(file.ReadAt(8, back, 4));
  EXPECT_FALSE(file.Good());
  file.Remove();
  EXPECT_FALSE(std::filesystem::exists(path));
}

// Records well past the size of the file's blocks come back whole: scanned from the start in
// uneven pieces, and read by offset in a run that crosses blocks while more is appended.
TEST(BuildSpill, LongRunsOfRecordsCrossTheBlocksIntact) {
  TSpillFile file;
  ASSERT_TRUE(file.Create(TempPath("spill-long")));
  const std::uint32_t count = 900000;  // 3.6 MB
  for (std::uint32_t i = 0; i < count; ++i) file.Append(i);
  ASSERT_TRUE(file.Rewind());
  std::vector<std::uint32_t> piece(70001);
  std::uint32_t next = 0;
  while (const std::size_t n = file.Read(piece.data(), piece.size() - next % 7)) {
    for (std::size_t k = 0; k < n; ++k) ASSERT_EQ(piece[k], next + k);
    next += static_cast<std::uint32_t>(n);
  }
  EXPECT_EQ(next, count);
  std::uint32_t value = 0;
  for (std::uint32_t i = 0; i < count; i += 2) {
    ASSERT_TRUE(file.ReadAt(4ull * i, &value, 4));
    ASSERT_EQ(value, i);
    ASSERT_TRUE(file.ReadAt(4ull * i + 4, &value, 4));
    ASSERT_EQ(value, i + 1);
    if (i % 3000 == 0) file.Append(count + i);
  }
  ASSERT_TRUE(file.ReadAt(4ull * count + 4, &value, 4));
  EXPECT_EQ(value, count + 3000);
  EXPECT_TRUE(file.Good());
}

// One key per game comes back in the slot its game asks for; games without a slot are
// skipped and slots no game fills stay empty.
TEST(BuildSpill, SortKeysComeBackOneIndexAtATimeInTheirSlots) {
  TSortKeySpill keys;
  ASSERT_TRUE(keys.Create(TempPath("spill-keys")));
  keys.Add({"a0", "", "a2", "a3"});
  keys.Add({"b0", "b1 is longer than the short string buffer", "b2", "b3"});
  keys.Add({"c0", "c1", "c2", "c3"});
  ASSERT_EQ(keys.Games(), 3u);
  const std::vector<std::uint32_t> slots = {2, 0xFFFFFFFFu, 0};  // game -> slot
  TKeyColumn column;
  ASSERT_TRUE(keys.Load(
      1, [&](std::uint32_t g) { return slots[g]; }, 4, column));
  EXPECT_EQ(column.Key(0), "c1");
  EXPECT_EQ(column.Key(1), "");
  EXPECT_EQ(column.Key(2), "");
  EXPECT_EQ(column.Key(3), "");
  ASSERT_TRUE(keys.Load(
      1, [](std::uint32_t g) { return g; }, 3, column));
  EXPECT_EQ(column.Key(1), "b1 is longer than the short string buffer");
  ASSERT_TRUE(keys.Load(
      3, [](std::uint32_t g) { return 2 - g; }, 3, column));
  EXPECT_EQ(column.Key(0), "c3");
  EXPECT_EQ(column.Key(2), "a3");
}

}  // namespace
}  // namespace kessaro
