/*
 * Google Test cases for the position base: boards are built from diagrams or seeded random draws,
 * turned by symmetry codes, stored with StorePosition and looked up with FindPosition, which
 * reports the code between the stored and the queried orientation. Several tests read the saved
 * file back and check it word by word, through small helpers such as FileOffset and BucketWord;
 * word indexes count 32-bit words after a 4-byte signature. Damage tests flip or cut bytes,
 * reopen, and check what TakeErrors reports, what is still found, and that the save at the end of
 * a writable scope leaves a file that opens cleanly. The second group drives TPositionBase, which
 * opens a .pos file together with a comment base and a letter base, and checks disk-full handling,
 * disabled saves, and that a damaged file is copied and the set opened read-only without being
 * written. Writable bases are written out when their scope ends, so the order of nested scopes
 * decides what each reopen sees.
 */
#include "bases/PositionBase.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "board/CheckSum.h"
#include "board/HashFunc.h"
#include "board/PositionFunc.h"
#include "platform/FileSystem.h"
#include "support/ByteFixtures.h"
#include "support/TestSupport.h"

namespace kessaro {
namespace {

using test::TBytes;

// Whole-board 9 x 9 region used by most tests; its table record, bucket table and record are the
// ones checked byte by byte in the first test.
constexpr TRegionWord kBoard9 = MakeRegion(rkWholeBoard, 9, 9);
// A 7 x 7 corner region, used where a second table or a bucket collision is needed.
constexpr TRegionWord kCorner7 = MakeRegion(rkCorner, 7, 7);

// No symmetry of its own and no colour symmetry: two black stones, one white.
const char* const kLopsided =
    "X........\n"
    "..O......\n"
    ".........\n"
    ".........\n"
    "....X....\n"
    ".........\n"
    ".........\n"
    ".........\n"
    ".........\n";

// Built afresh on each call, so callers may transform the result freely; because the board has no
// symmetry, each of the 16 codes gives a different board, and the lookup tests rely on this to see
// which code is reported.
TMatrix Lopsided() {
  return test::Diagram(kLopsided, 9, 9);
}

// The low three bits pick the geometric transform, done over the region's width and height, and
// the kSymColours bit then swaps colours; since 3 | kSymColours is reported back as 11,
// kSymColours is the bit of value 8 and codes run 0 to 15. The matrix is taken by value, so the
// caller's copy is untouched.
TMatrix Transformed(TMatrix m, TSymmetry code, TRegionWord region) {
  TransformMatrix(m, code & 7, RegionWidth(region), RegionHeight(region));
  if (code & kSymColours) InvertColours(m);
  return m;
}

// Word 0 starts right after the 4-byte signature: word 8, the first table record, is at byte 36
// and word 16, its buckets, at byte 68.
std::uint64_t FileOffset(std::uint32_t wordIndex) {
  return 4 + std::uint64_t{wordIndex} * 4;
}

// Wraps a writable base for one test scope; tests read the file back right after such a scope
// ends, relying on the closing base to write it out.
struct TOpened {
  TCustomPositionBase base;
  explicit TOpened(const std::string& path, bool create = false) {
    // Must come before CreateNew or Open; without it the base stays read-only and every
    // StorePosition is refused, as the read-only test shows.
    base.SetReadOnly(false);
    // EXPECT rather than ASSERT because a constructor cannot return early; the path is streamed so
    // that a failure names the file.
    EXPECT_TRUE(create ? base.CreateNew(path) : base.Open(path)) << path;
  }
};

// Returns the raw bucket word: a record's word index, a tag list index with kTagListBit set when
// several positions share the bucket, or 0 for an empty bucket or a region with no table yet.
std::uint32_t BucketWord(TCustomPositionBase& base, const TMatrix& m, TRegionWord region) {
  // Tables are matched on the whole region word, so the same board under another region kind is
  // looked up in another table.
  for (const auto& t : base.Tables())
    if (t.Region == region) return base.ReadBuckets(t)[PositionHash(m, region).bucket];
  return 0;
}

// Each int is cut to its low byte, so values must stay within 0-255 to read back as given.
TPosData Bytes(std::initializer_list<int> values) {
  TPosData d;
  for (int v : values) d.push_back(static_cast<std::uint8_t>(v));
  return d;
}

// ---------------------------------------------------------------------------------------------
// The stored layout, written out by hand for one position.

TEST(PositionBase, OnePositionHasTheDescribedLayout) {
  // Creates a fresh file, stores one position with 8 data bytes and closes the scope, so the bytes
  // on disk can be read back.
  const std::string path = test::TempPath("layout.pos");
  const TMatrix m = Lopsided();
  const TPosData data = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
  {
    TOpened o(path, true);
    ASSERT_TRUE(o.base.StorePosition(m, kBoard9, data));
  }
  const TBytes file = test::ReadFileBytes(path);
  TBoardPosition pos;
  // Encoded with coBest, the same encoding the stored record is compared against below.
  ASSERT_TRUE(EncodePosition(m, coBest, kBoard9, pos));
  // Signature 4 bytes, header 32, one table record 32, then the bucket table; the bucket check
  // below requires the record at word 65552, and FileOffset(65552) = 4 + 65552 * 4 = 262212 = 68 +
  // kBucketTableSize, so the bucket table is 262144 bytes, 65536 words.
  const std::size_t recordAt = 4 + 32 + 32 + kBucketTableSize;  // word 65552
  // The file ends exactly after the record: its 4-byte head, the encoded position and the data.
  ASSERT_EQ(file.size(), recordAt + 4 + pos.size() + data.size());

  // Little-endian readers over the file bytes; the top byte of le32 is widened first so that
  // shifting it by 24 cannot overflow a signed int.
  auto le16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(file[at] | file[at + 1] << 8);
  };
  auto le32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 |
                                      static_cast<std::uint32_t>(file[at + 3]) << 24);
  };
  // Header: FirstTable 8, FirstFree 0, Crc16 of bytes 0-29.
  EXPECT_EQ(le32(4 + 20), 8u);
  // Nothing has been released yet, so the free chain starts nowhere.
  EXPECT_EQ(le32(4 + 24), 0u);
  // Header byte n lies at file offset 4 + n, so the stored check sits at bytes 30-31 of the
  // header.
  EXPECT_EQ(le16(4 + 30), Crc16(file.data() + 4, 30));
  // Table record at word 8, buckets at word 16.
  EXPECT_EQ(le32(36), kBoard9);
  EXPECT_EQ(le32(36 + 4), 16u);
  // At +8 a Crc32 over the whole bucket table, so any change to a bucket must also rewrite this
  // field.
  EXPECT_EQ(le32(36 + 8), Crc32(file.data() + 68, kBucketTableSize));
  // The fields at +12 and +16 stay zero while this is the only table and nothing else is linked
  // from it.
  EXPECT_EQ(le32(36 + 12), 0u);
  EXPECT_EQ(le32(36 + 16), 0u);
  // The table record's own Crc16 covers its first 22 bytes and is stored at +22.
  EXPECT_EQ(le16(36 + 22), Crc16(file.data() + 36, 22));
  // The bucket of the hash points at the record; every other bucket is empty.
  const std::uint16_t bucket = PositionHash(m, kBoard9).bucket;
  // Checks every bucket word, one per 4 bytes from byte 68: only the position's bucket holds the
  // record's word index.
  for (std::uint32_t b = 0; b < kBucketCount; ++b)
    ASSERT_EQ(le32(68 + 4 * b), b == bucket ? 65552u : 0u) << b;
  // The record: Crc16 of everything after it, d, the position, the data.
  EXPECT_EQ(le16(recordAt), Crc16(file.data() + recordAt + 2, file.size() - recordAt - 2));
  // The 16-bit field at +2 holds the data length, here 8.
  EXPECT_EQ(le16(recordAt + 2), data.size());
  EXPECT_EQ(TBytes(file.begin() + static_cast<std::ptrdiff_t>(recordAt + 4),
                   file.begin() + static_cast<std::ptrdiff_t>(recordAt + 4 + pos.size())),
            pos);
  // The data closes the file, so the last 8 bytes are exactly the stored data.
  EXPECT_EQ(TBytes(file.end() - 8, file.end()), data);
}

// ---------------------------------------------------------------------------------------------
// Lookup

TEST(PositionBase, TurnedAndColourSwappedLookupReturnsCode11) {
  const std::string path = test::TempPath("turn.pos");
  TOpened o(path, true);
  const TPosData data = Bytes({9, 8, 7});
  ASSERT_TRUE(o.base.StorePosition(Lopsided(), kBoard9, data));
  // Code 3 turns the stored board, then the colours are swapped.
  const TMatrix query = Transformed(Lopsided(), 3 | kSymColours, kBoard9);
  TSymmetry code = 0;
  TPosData found;
  // FindPosition puts into code the transform that turns the stored orientation into the query: 3
  // plus the colour bit 8 gives 11.
  ASSERT_TRUE(o.base.FindPosition(query, kBoard9, code, found));
  EXPECT_EQ(code, 11);
  EXPECT_EQ(found, data);
  // The same board in another region kind is another position.
  EXPECT_FALSE(o.base.FindPosition(query, MakeRegion(rkCentre, 9, 9), code, found));
  // A failed lookup resets code to 0 and clears found instead of leaving the results of the
  // previous lookup.
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(found.empty());
  // A plain miss is not counted as an error.
  EXPECT_EQ(o.base.TakeErrors(), 0u);
}

TEST(PositionBase, EveryCodeOfTheRegionIsFoundAndReported) {
  const std::string path = test::TempPath("codes.pos");
  TOpened o(path, true);
  ASSERT_TRUE(o.base.StorePosition(Lopsided(), kBoard9, Bytes({1})));
  // All 16 codes, eight geometric transforms each with and without colour swap; the 9 x 9 whole
  // board accepts all of them.
  for (int c = 0; c < 16; ++c) {
    // Starts from a value no lookup reports, so a lookup that left code alone would fail the
    // check.
    TSymmetry code = 0xFF;
    TPosData found;
    ASSERT_TRUE(o.base.FindPosition(Transformed(Lopsided(), static_cast<TSymmetry>(c), kBoard9),
                                    kBoard9, code, found))
        << c;
    EXPECT_EQ(code, c);
  }
}

// Finds every bucket that three different positions of a region share, searching random ones.
std::vector<TMatrix> CollidingPositions(TRegionWord region, std::size_t count) {
  // Fixed seed: each call walks the same random sequence, so tests that call it separately get the
  // same colliding positions.
  std::mt19937 rng(7);
  std::map<std::uint16_t, std::vector<TMatrix>> byBucket;
  for (;;) {
    TMatrix m = test::RandomPosition(rng, RegionWidth(region), RegionHeight(region), 30);
    // Groups positions by bucket only; their tags may differ, which is what makes them separate
    // items of one bucket.
    auto& list = byBucket[PositionHash(m, region).bucket];
    list.push_back(m);
    // Returns the first bucket to collect count positions; the loop has no other exit.
    if (list.size() == count) return list;
  }
}

TEST(PositionBase, BucketCollisionsGrowATagList) {
  const std::string path = test::TempPath("collide.pos");
  const std::vector<TMatrix> same = CollidingPositions(kCorner7, 3);
  {
    TOpened o(path, true);
    for (std::size_t i = 0; i < 3; ++i) {
      // The first data byte is the index, so each lookup shows which record it reached.
      ASSERT_TRUE(o.base.StorePosition(same[i], kCorner7, Bytes({static_cast<int>(i), 0, 0, 0})));
      const std::uint32_t word = BucketWord(o.base, same[i], kCorner7);
      TPosTags tags;
      // The first position of a bucket is stored directly: the bucket word is its record index,
      // without the tag list bit.
      if (i == 0) {
        EXPECT_EQ(word & kTagListBit, 0u);
        continue;
      }
      // From the second position on, the bucket points at a tag list with one item per position.
      ASSERT_NE(word & kTagListBit, 0u);
      // The list index is the bucket word with the tag bit masked off.
      ASSERT_TRUE(o.base.ReadTagList(word & ~kTagListBit, tags));
      ASSERT_EQ(tags.size(), i + 1);
      for (std::size_t k = 0; k <= i; ++k)
        EXPECT_EQ(tags[k].Tag, PositionHash(same[k], kCorner7).tag);
    }
    // Growing from two items to three released the list of two (4 + 2 * 8 bytes).
    const auto free = o.base.FreeBlocks();
    ASSERT_EQ(free.size(), 1u);
    EXPECT_EQ(free[0].Size, 20u);
  }
  // Reopening reads everything from the saved file, so the tag list must have survived the save.
  TOpened o(path);
  for (std::size_t i = 0; i < 3; ++i) {
    TSymmetry code = 0;
    TPosData found;
    ASSERT_TRUE(o.base.FindPosition(same[i], kCorner7, code, found)) << i;
    EXPECT_EQ(found, Bytes({static_cast<int>(i), 0, 0, 0}));
  }
  // Replacing the middle one rewrites its item in place.
  const std::uint32_t listWord = BucketWord(o.base, same[1], kCorner7);
  ASSERT_TRUE(o.base.StorePosition(same[1], kCorner7, Bytes({42})));
  // The bucket word is the same, so the list itself was neither moved nor rebuilt.
  EXPECT_EQ(BucketWord(o.base, same[1], kCorner7), listWord);
  TSymmetry code = 0;
  TPosData found;
  ASSERT_TRUE(o.base.FindPosition(same[1], kCorner7, code, found));
  EXPECT_EQ(found, Bytes({42}));
  // Its neighbour in the list keeps its own data.
  ASSERT_TRUE(o.base.FindPosition(same[2], kCorner7, code, found));
  EXPECT_EQ(found, Bytes({2, 0, 0, 0}));
  EXPECT_EQ(o.base.TakeErrors(), 0u);
}

TEST(PositionBase, ReplacementFreesTheOldRecordForALaterRecordOfItsSize) {
  const std::string path = test::TempPath("replace.pos");
  TOpened o(path, true);
  const TMatrix p = Lopsided();
  // An otherwise empty 9 x 9 board with one black stone at index 40, the centre cell.
  TMatrix q(81, 0);
  q[40] = kCellBlack;
  std::vector<std::pair<std::uint32_t, TPosData>> written;
  // Called for each record written, with its word index and data, so the test can see where each
  // store landed.
  o.base.OnWriteRecord = [&](TCustomPositionBase&, std::uint32_t index, const TPosData& d) {
    written.emplace_back(index, d);
  };
  TBoardPosition pp, pq;
  ASSERT_TRUE(EncodePosition(p, coBest, kBoard9, pp));
  ASSERT_TRUE(EncodePosition(q, coBest, kBoard9, pq));

  // A first record whose size is a multiple of 4, so that one byte less rounds the same.
  const std::size_t d1 = 8 + (4 - (4 + pp.size() + 8) % 4) % 4;
  const std::size_t size1 = 4 + pp.size() + d1;
  ASSERT_TRUE(o.base.StorePosition(p, kBoard9, TPosData(d1, 1)));
  const std::uint32_t first = BucketWord(o.base, p, kBoard9);
  // Same rounded size: the released block is taken again at once.
  ASSERT_TRUE(o.base.StorePosition(p, kBoard9, TPosData(d1 - 1, 2)));
  EXPECT_EQ(BucketWord(o.base, p, kBoard9), first);
  EXPECT_TRUE(o.base.FreeBlocks().empty());
  // Larger: the old block goes to the free list ...
  ASSERT_TRUE(o.base.StorePosition(p, kBoard9, TPosData(40, 3)));
  const std::uint32_t moved = BucketWord(o.base, p, kBoard9);
  EXPECT_NE(moved, first);
  const auto free = o.base.FreeBlocks();
  ASSERT_EQ(free.size(), 1u);
  EXPECT_EQ(free[0].Index, first);
  // The free block keeps the rounded size of the record it held, size1.
  EXPECT_EQ(free[0].Size, size1);
  // ... and a later record of that rounded size reuses it.
  const std::size_t dq = size1 - 4 - pq.size();
  ASSERT_TRUE(o.base.StorePosition(q, kBoard9, TPosData(dq, 4)));
  // q, in another bucket, receives the released block at word first.
  EXPECT_EQ(BucketWord(o.base, q, kBoard9), first);
  EXPECT_TRUE(o.base.FreeBlocks().empty());

  // Four stores, four writes: the first record, its rewrite in place, the moved record and q's.
  ASSERT_EQ(written.size(), 4u);
  // The third write is p's moved record; the fourth is q's record in the reused block.
  EXPECT_EQ(written[2].first, moved);
  EXPECT_EQ(written[2].second, TPosData(40, 3));
  EXPECT_EQ(written[3].first, first);
  TSymmetry code = 0;
  TPosData found;
  ASSERT_TRUE(o.base.FindPosition(p, kBoard9, code, found));
  EXPECT_EQ(found, TPosData(40, 3));
  ASSERT_TRUE(o.base.FindPosition(q, kBoard9, code, found));
  EXPECT_EQ(found, TPosData(dq, 4));
  EXPECT_EQ(o.base.TakeErrors(), 0u);
}

TEST(PositionBase, TakingAFreeBlockRelinksItsNeighbours) {
  // q has one white stone at index 10; its data is sized to fill exactly one chosen free block.
  TMatrix q(81, 0);
  q[10] = kCellWhite;
  TBoardPosition pq;
  ASSERT_TRUE(EncodePosition(q, coBest, kBoard9, pq));
  // Three rounds, taking the first, the middle and the last block of the free chain in turn.
  for (std::size_t taken = 0; taken < 3; ++taken) {
    const std::string path = test::TempPath("relink.pos");
    std::vector<TPosFreeBlock> before;
    {
      TOpened o(path, true);
      for (int i = 0; i < 3; ++i) {
        TMatrix m(81, 0);
        // One black stone at 50, 51 or 52, so the three positions are distinct.
        m[static_cast<std::size_t>(50 + i)] = kCellBlack;
        // 8, 40 and 72 data bytes give three records of different sizes ...
        ASSERT_TRUE(
            o.base.StorePosition(m, kBoard9, TPosData(8 + 32 * static_cast<std::size_t>(i), 1)));
        // ... each replaced by 300 bytes, which moves it and releases its old block, so the chain
        // holds three blocks of three sizes.
        ASSERT_TRUE(o.base.StorePosition(m, kBoard9, TPosData(300, 2)));
      }
      before = o.base.FreeBlocks();
      ASSERT_EQ(before.size(), 3u);
      ASSERT_TRUE(
          o.base.StorePosition(q, kBoard9, TPosData(before[taken].Size - 4 - pq.size(), 3)));
      EXPECT_EQ(BucketWord(o.base, q, kBoard9), before[taken].Index);
    }
    // Reopening reads the saved chain, so the links around the taken block must be consistent for
    // no corruption to be reported.
    TOpened o(path);
    EXPECT_EQ(o.base.TakeErrors(), 0u) << taken;
    std::vector<std::uint32_t> left;
    for (const auto& f : o.base.FreeBlocks()) left.push_back(f.Index);
    std::vector<std::uint32_t> expected;
    for (std::size_t i = 0; i < 3; ++i)
      if (i != taken) expected.push_back(before[i].Index);
    // The remaining blocks keep their order in the chain.
    EXPECT_EQ(left, expected) << taken;
  }
}

TEST(PositionBase, EmptyDataForAnUnknownPositionChangesNothing) {
  // Four positions sharing one bucket: up to three are stored, the fourth is offered with empty
  // data.
  const std::vector<TMatrix> same = CollidingPositions(kCorner7, 4);
  struct Case {
    const char* name;
    int stored;  // positions of the bucket stored before
  };
  for (const Case c : {Case{"no table", -1}, Case{"empty bucket", 0}, Case{"single record", 1},
                       Case{"tag list", 2}}) {
    const std::string path = test::TempPath("empty.pos");
    TOpened o(path, true);
    // A corner position in another bucket, used to create the table without touching the tested
    // bucket.
    TMatrix elsewhere(49, 0);
    elsewhere[8] = kCellBlack;
    ASSERT_NE(PositionHash(elsewhere, kCorner7).bucket, PositionHash(same[3], kCorner7).bucket);
    // The empty-bucket case needs only the table to exist.
    if (c.stored == 0) {
      ASSERT_TRUE(o.base.StorePosition(elsewhere, kCorner7, Bytes({1})));
    }
    // Fills the tested bucket: one stored position gives a single record, two give a tag list.
    for (int i = 0; i < c.stored; ++i)
      ASSERT_TRUE(o.base.StorePosition(same[static_cast<std::size_t>(i)], kCorner7, Bytes({i})));
    // Snapshot of logical size, pending pages and table count, which empty data for an absent
    // position must all leave as they were.
    const std::uint32_t size = o.base.LogicalSize();
    const std::size_t pages = o.base.PendingPages();
    const std::size_t tables = o.base.Tables().size();
    // Empty data for a position not stored succeeds without adding a table, a record or a page.
    ASSERT_TRUE(o.base.StorePosition(same[3], kCorner7, {})) << c.name;
    EXPECT_EQ(o.base.LogicalSize(), size) << c.name;
    EXPECT_EQ(o.base.PendingPages(), pages) << c.name;
    EXPECT_EQ(o.base.Tables().size(), tables) << c.name;
    TSymmetry code = 0;
    TPosData found;
    // The position is still not found, so no empty record was made.
    EXPECT_FALSE(o.base.FindPosition(same[3], kCorner7, code, found)) << c.name;
  }
}

TEST(PositionBase, RefusedStoresLeaveTheFileAlone) {
  const std::string path = test::TempPath("refuse.pos");
  TOpened o(path, true);
  const std::uint32_t size = o.base.LogicalSize();
  // One byte over kMaxPosData is refused.
  EXPECT_FALSE(o.base.StorePosition(Lopsided(), kBoard9, TPosData(kMaxPosData + 1, 1)));
  // A 9 x 8 region does not fit the 81-cell board and is refused.
  EXPECT_FALSE(o.base.StorePosition(Lopsided(), MakeRegion(rkWholeBoard, 9, 8), Bytes({1})));
  // Refused because the matrix is one cell short of the region's 81.
  EXPECT_FALSE(o.base.StorePosition(TMatrix(80, 0), kBoard9, Bytes({1})));  // short matrix
  EXPECT_EQ(o.base.LogicalSize(), size);
  // None of the refused stores created a table.
  EXPECT_TRUE(o.base.Tables().empty());
  // Exactly kMaxPosData bytes are accepted and read back whole.
  ASSERT_TRUE(o.base.StorePosition(Lopsided(), kBoard9, TPosData(kMaxPosData, 1)));
  TSymmetry code = 0;
  TPosData found;
  ASSERT_TRUE(o.base.FindPosition(Lopsided(), kBoard9, code, found));
  EXPECT_EQ(found.size(), kMaxPosData);
  // A reserved byte in the region word does not make another table.
  ASSERT_TRUE(o.base.StorePosition(Lopsided(), kBoard9 | 0x7F000000, Bytes({2})));
  EXPECT_EQ(o.base.Tables().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Ten thousand positions through a save

struct TStored {
  // The region the position was stored under; original is the board as drawn.
  TRegionWord region;
  TMatrix original;
  TSymmetry shownAs;  // the orientation it was stored in
  TPosData data;
};

// Picks a geometric code the region allows and, half the time, adds the colour bit.
TSymmetry RandomCode(std::mt19937& rng, TRegionWord region) {
  // Bit c of the set marks geometric code c as allowed for the region.
  const std::uint8_t set = RegionSymmetries(region);
  std::vector<TSymmetry> codes;
  for (int c = 0; c < 8; ++c)
    if (set & (1u << c)) codes.push_back(static_cast<TSymmetry>(c));
  // A region that allows no transform still gets the identity.
  if (codes.empty()) codes.push_back(0);
  TSymmetry c = codes[std::uniform_int_distribution<std::size_t>(0, codes.size() - 1)(rng)];
  // The colour bit is added whatever the region's geometric set.
  if (rng() & 1) c |= kSymColours;
  return c;
}

TEST(PositionBase, TenThousandRandomPositionsSurviveASaveInAnyOrientation) {
  const std::string path = test::TempPath("many.pos");
  // Whole boards, corners, an upper part, a stretch, centres and a band, in square and oblong
  // sizes, so the allowed codes differ from region to region.
  const TRegionWord regions[] = {
      MakeRegion(rkWholeBoard, 19, 19), MakeRegion(rkWholeBoard, 9, 9),
      MakeRegion(rkCorner, 7, 7),       MakeRegion(rkCorner, 10, 7),
      MakeRegion(rkUpperPart, 19, 6),   MakeRegion(rkUpperStretch, 11, 6),
      MakeRegion(rkCentre, 7, 7),       MakeRegion(rkCentre, 9, 5),
      MakeRegion(rkBand, 5, 19)};
  // Fixed seed keeps the run repeatable; the same generator also picks the query codes after the
  // reopen.
  std::mt19937 rng(20240501);
  std::vector<TStored> stored;
  {
    TOpened o(path, true);
    while (stored.size() < 10000) {
      TStored s;
      s.region = regions[rng() % std::size(regions)];
      s.original = test::RandomPosition(rng, RegionWidth(s.region), RegionHeight(s.region),
                                        static_cast<int>(rng() % 60));
      // Data of 1 to 40 random bytes, never empty.
      s.data.resize(1 + rng() % 40);
      for (auto& b : s.data) b = static_cast<std::uint8_t>(rng());
      s.shownAs = RandomCode(rng, s.region);
      const TMatrix shown = Transformed(s.original, s.shownAs, s.region);
      TSymmetry code = 0;
      TPosData found;
      // A draw equal to an earlier one under some symmetry is skipped, so stored holds only
      // distinct positions and the count check below is exact.
      if (o.base.FindPosition(shown, s.region, code, found)) continue;  // drawn twice
      ASSERT_TRUE(o.base.StorePosition(shown, s.region, s.data));
      stored.push_back(std::move(s));
    }
    // Errors are checked before the scope ends and the file is saved.
    ASSERT_EQ(o.base.TakeErrors(), 0u);
  }
  TOpened o(path);
  ASSERT_EQ(o.base.TakeErrors(), 0u);
  // CheckPositionBase walks the whole saved file and counts its positions.
  ASSERT_EQ(CheckPositionBase(o.base).Positions, stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const TStored& s = stored[i];
    // The query uses a fresh random code, independent of the one used for storing.
    const TMatrix query = Transformed(s.original, RandomCode(rng, s.region), s.region);
    TSymmetry code = 0;
    TPosData found;
    ASSERT_TRUE(o.base.FindPosition(query, s.region, code, found)) << i;
    ASSERT_EQ(found, s.data) << i;
    // The code turns the stored orientation into the query.
    EXPECT_EQ(Transformed(Transformed(s.original, s.shownAs, s.region), code, s.region), query)
        << i;
  }
}

// ---------------------------------------------------------------------------------------------
// Damage

struct TThreeTables {
  // File under test; tables and free keep what the base held before the damage, so tests can aim
  // their flips.
  std::string path;
  std::vector<TPosTable> tables;
  std::vector<TPosFreeBlock> free;
  // Positions cycle through these three regions, ten each over the kCount of 30.
  const TRegionWord regions[3] = {kBoard9, kCorner7, MakeRegion(rkCentre, 7, 7)};
  TMatrix Position(int i) const {
    // Reseeding per index regenerates position i identically on each call, without keeping the
    // matrices.
    std::mt19937 rng(static_cast<unsigned>(100 + i));
    const TRegionWord r = regions[i % 3];
    return test::RandomPosition(rng, RegionWidth(r), RegionHeight(r), 40);
  }
  TRegionWord Region(int i) const { return regions[i % 3]; }
  static constexpr int kCount = 30;

  // Builds the file in a writable scope, so it is saved before any test damages it.
  explicit TThreeTables(const std::string& name) : path(test::TempPath(name)) {
    TOpened o(path, true);
    for (int i = 0; i < kCount; ++i)
      EXPECT_TRUE(o.base.StorePosition(Position(i), Region(i), TPosData(4, 1)));
    // Three replacements by larger data leave three free blocks.
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(o.base.StorePosition(Position(i), Region(i), TPosData(200, 2)));
    // Taken before the scope closes; the word indexes are those of the saved file.
    tables = o.base.Tables();
    free = o.base.FreeBlocks();
  }
  // Counts how many of the 30 positions a base still finds.
  int Found(TCustomPositionBase& base) const {
    int n = 0;
    for (int i = 0; i < kCount; ++i) {
      TSymmetry code = 0;
      TPosData found;
      n += base.FindPosition(Position(i), Region(i), code, found) ? 1 : 0;
    }
    return n;
  }
};

TEST(PositionBase, CorruptTablesAreSkippedAndTheRestStaysUsable) {
  struct Case {
    const char* name;
    int table;        // whose record or buckets are hit; -1: the header
    bool buckets;     // hit the bucket table rather than the record
    int expectFound;  // positions still found
    std::size_t tablesLeft;
    int foundAfterStore;  // position 0 (of the first table) stored again, saved and reopened
  };
  for (const Case c :
       {Case{"header", -1, false, 30, 3, 30}, Case{"first record", 0, false, 20, 2, 21},
        Case{"middle record", 1, false, 20, 2, 20}, Case{"unused bucket", 2, true, 30, 3, 30}}) {
    TThreeTables t("tables.pos");
    // 4 + 5 is byte 5 of the header; Buckets + 8 is inside the third bucket word, bucket 2; Index
    // + 1 is the second byte of the table record's region word.
    const std::uint64_t at =
        c.table < 0 ? 4 + 5
        : c.buckets ? FileOffset(t.tables[static_cast<std::size_t>(c.table)].Buckets) + 8
                    : FileOffset(t.tables[static_cast<std::size_t>(c.table)].Index) + 1;
    // Flipping the bit of value 0x10 breaks that structure's check.
    test::FlipByte(t.path, at, 0x10);
    {
      TOpened o(t.path);
      // Every case reports corruption at open.
      EXPECT_TRUE(o.base.TakeErrors() & ErrCorrupt) << c.name;
      EXPECT_EQ(o.base.Tables().size(), c.tablesLeft) << c.name;
      // A lost table takes its 10 positions with it, leaving 20.
      EXPECT_EQ(t.Found(o.base), c.expectFound) << c.name;
      if (c.table == -1) {
        // A bad header loses the free chain, whose start it holds, but not the tables.
        EXPECT_TRUE(o.base.FreeBlocks().empty()) << c.name;
      }
      // Still usable for stores, in the lost region too.
      EXPECT_TRUE(o.base.StorePosition(t.Position(0), t.Region(0), TPosData(4, 9))) << c.name;
    }
    // The save repaired the chains: the next open is clean.
    TOpened o(t.path);
    // The save at the end of the writable scope rewrote the damaged chains, so this open is clean.
    EXPECT_EQ(o.base.TakeErrors(), 0u) << c.name;
    // First record: table 0 was lost, so storing position 0 again brings one back, 21. Middle
    // record: position 0 is in the surviving table 0, so the count stays 20.
    EXPECT_EQ(t.Found(o.base), c.foundAfterStore) << c.name;
  }
}

TEST(PositionBase, CorruptFreeChainIsCutAfterTheLastGoodBlock) {
  // hit picks which of the three free blocks is damaged.
  for (std::size_t hit = 0; hit < 3; ++hit) {
    TThreeTables t("free.pos");
    ASSERT_EQ(t.free.size(), 3u);
    // Byte 9 of a free block lies in its next link at +8, which the Crc16 at +12 covers.
    test::FlipByte(t.path, FileOffset(t.free[hit].Index) + 9, 0x01);
    {
      TOpened o(t.path);
      EXPECT_TRUE(o.base.TakeErrors() & ErrCorrupt) << hit;
      // The chain is cut at the damaged block, so exactly the hit blocks before it remain.
      EXPECT_EQ(o.base.FreeBlocks().size(), hit) << hit;
      // Damage to the free chain costs no position.
      EXPECT_EQ(t.Found(o.base), 30) << hit;
    }
    TOpened o(t.path);
    EXPECT_EQ(o.base.TakeErrors(), 0u) << hit;
    // The save stored the shorter chain, which now opens without error.
    EXPECT_EQ(o.base.FreeBlocks().size(), hit) << hit;
  }
}

TEST(PositionBase, CorruptRecordsAndTagListsOnlyLoseThemselves) {
  // Two corner positions sharing a bucket, so that bucket holds a tag list.
  const std::vector<TMatrix> same = CollidingPositions(kCorner7, 2);
  const std::string path = test::TempPath("records.pos");
  std::uint32_t list = 0, lone = 0;
  {
    TOpened o(path, true);
    ASSERT_TRUE(o.base.StorePosition(same[0], kCorner7, Bytes({1, 1, 1, 1})));
    ASSERT_TRUE(o.base.StorePosition(same[1], kCorner7, Bytes({2, 2, 2, 2})));
    ASSERT_TRUE(o.base.StorePosition(Lopsided(), kBoard9, Bytes({3, 3, 3, 3})));
    // The tag list index, with the tag bit masked off, and the lone board record's word index.
    list = BucketWord(o.base, same[0], kCorner7) & ~kTagListBit;
    lone = BucketWord(o.base, Lopsided(), kBoard9);
  }
  // The sound file, restored between the two damage cases.
  const TBytes good = test::ReadFileBytes(path);
  TSymmetry code = 0;
  TPosData found;
  {
    test::FlipByte(path, FileOffset(lone) + 5, 0x40);  // inside the position bytes
    TOpened o(path);
    // The damaged record fails its check when read, so the lookup misses and corruption is
    // reported.
    EXPECT_FALSE(o.base.FindPosition(Lopsided(), kBoard9, code, found));
    EXPECT_TRUE(o.base.TakeErrors() & ErrCorrupt);
    // Other records stay readable.
    EXPECT_TRUE(o.base.FindPosition(same[1], kCorner7, code, found));
    // Storing it again puts a good record into the bucket.
    ASSERT_TRUE(o.base.StorePosition(Lopsided(), kBoard9, Bytes({4})));
    ASSERT_TRUE(o.base.FindPosition(Lopsided(), kBoard9, code, found));
    EXPECT_EQ(found, Bytes({4}));
  }
  // Restores the sound bytes before the second case.
  test::WriteFileBytes(path, good);
  {
    test::FlipByte(path, FileOffset(list) + 6, 0x01);  // a tag of the list
    TOpened o(path);
    // A damaged tag list loses every position of its bucket, here both of them.
    EXPECT_FALSE(o.base.FindPosition(same[0], kCorner7, code, found));
    EXPECT_FALSE(o.base.FindPosition(same[1], kCorner7, code, found));
    EXPECT_TRUE(o.base.TakeErrors() & ErrCorrupt);
    EXPECT_TRUE(o.base.FindPosition(Lopsided(), kBoard9, code, found));
    // Storing one position again rebuilds its bucket.
    ASSERT_TRUE(o.base.StorePosition(same[1], kCorner7, Bytes({5})));
    ASSERT_TRUE(o.base.FindPosition(same[1], kCorner7, code, found));
    EXPECT_EQ(found, Bytes({5}));
  }
  TOpened o(path);
  // The save leaves a file that opens without error and passes the full check.
  EXPECT_EQ(o.base.TakeErrors(), 0u);
  EXPECT_TRUE(CheckPositionBase(o.base).Ok());
}

TEST(PositionBase, HostileIndexesAndLengthsAreRefused) {
  const std::string path = test::TempPath("hostile.pos");
  std::uint32_t record = 0, buckets = 0;
  std::uint16_t bucket = 0;
  {
    TOpened o(path, true);
    ASSERT_TRUE(o.base.StorePosition(Lopsided(), kBoard9, Bytes({1, 2, 3, 4})));
    record = BucketWord(o.base, Lopsided(), kBoard9);
    buckets = o.base.Tables()[0].Buckets;
    // Record, bucket table and bucket of one stored position, used to aim the overwrites below.
    bucket = PositionHash(Lopsided(), kBoard9).bucket;
  }
  const TBytes good = test::ReadFileBytes(path);
  struct Case {
    const char* name;
    std::uint64_t at;
    std::uint32_t value;  // a 32-bit word written there
  };
  for (const Case c : {Case{"bucket into the header", FileOffset(buckets + bucket), 3},
                       Case{"bucket into its own table", FileOffset(buckets + bucket), buckets + 9},
                       Case{"bucket past the end", FileOffset(buckets + bucket), 0x7FFFFFF0},
                       Case{"tag list past the end", FileOffset(buckets + bucket), 0xFFFFFFFF},
                       Case{"data length past the end", FileOffset(record), 0xFFFF0000}}) {
    // Each case starts from the sound bytes and writes one 32-bit word; 0xFFFFFFFF has every bit
    // set, kTagListBit among them, so that case names a tag list.
    TBytes bytes = good;
    // In the data length case the word lands on the record head: 0xFFFF0000 little-endian zeroes
    // the two Crc16 bytes and sets the 16-bit data length to 0xFFFF.
    test::PutLE32(bytes, c.at, c.value);
    test::WriteFileBytes(path, bytes);
    TSymmetry code = 0;
    TPosData found;
    {
      // The open finds the entry naming no block of the data; read-only, it stays, and every
      // lookup refuses it.
      TCustomPositionBase looking;
      // Without SetReadOnly(false) the base opens read-only, so nothing is written back.
      ASSERT_TRUE(looking.Open(path)) << c.name;
      EXPECT_TRUE(looking.TakeErrors() & ErrCorrupt) << c.name;
      EXPECT_TRUE(looking.DamagedAtOpen()) << c.name;
      EXPECT_FALSE(looking.FindPosition(Lopsided(), kBoard9, code, found)) << c.name;
      // The refused lookup reports corruption again.
      EXPECT_TRUE(looking.TakeErrors() & ErrCorrupt) << c.name;
    }
    // A writable open sees the same damage.
    TOpened o(path);
    EXPECT_TRUE(o.base.TakeErrors() & ErrCorrupt) << c.name;
    EXPECT_FALSE(o.base.FindPosition(Lopsided(), kBoard9, code, found)) << c.name;
    // Storing again replaces the bad bucket entry with a good record.
    ASSERT_TRUE(o.base.StorePosition(Lopsided(), kBoard9, Bytes({7}))) << c.name;
    ASSERT_TRUE(o.base.FindPosition(Lopsided(), kBoard9, code, found)) << c.name;
    EXPECT_EQ(found, Bytes({7})) << c.name;
  }
  // A free chain that loops back on itself.
  {
    // Recreates the file: 8 bytes stored, then replaced by 20, which releases the first record's
    // block.
    TOpened o(path, true);
    ASSERT_TRUE(o.base.StorePosition(Lopsided(), kBoard9, TPosData(8, 1)));
    ASSERT_TRUE(o.base.StorePosition(Lopsided(), kBoard9, TPosData(20, 1)));
    ASSERT_EQ(o.base.FreeBlocks().size(), 1u);
    record = o.base.FreeBlocks()[0].Index;
  }
  TBytes bytes = test::ReadFileBytes(path);
  // Points the free block's next link at +8 at the block itself ...
  test::PutLE32(bytes, FileOffset(record) + 8, record);
  // ... and recomputes its Crc16 over its first 12 bytes, so the block passes its own check and
  // only the loop is wrong.
  test::PutLE16(bytes, FileOffset(record) + 12, Crc16(bytes.data() + FileOffset(record), 12));
  test::WriteFileBytes(path, bytes);
  {
    TOpened o(path);
    EXPECT_TRUE(o.base.TakeErrors() & ErrCorrupt);
    // The chain is cut after one block, which stays on it.
    EXPECT_EQ(o.base.FreeBlocks().size(), 1u);
  }
  // A free block grown over the stored record behind it is never handed out.
  bytes = test::ReadFileBytes(path);
  // The free block's 16-bit size, from its first two bytes.
  const std::uint32_t size = bytes[FileOffset(record)] | bytes[FileOffset(record) + 1] << 8;
  // Grows the block by 16 bytes; the 32-bit write also zeroes bytes 2-3 of the block.
  test::PutLE32(bytes, FileOffset(record), size + 16);
  // Recomputes the check again so the block passes it.
  test::PutLE16(bytes, FileOffset(record) + 12, Crc16(bytes.data() + FileOffset(record), 12));
  test::WriteFileBytes(path, bytes);
  TOpened o(path);
  EXPECT_TRUE(o.base.TakeErrors() & ErrCorrupt);
  // A block overlapping live data is dropped from the chain.
  EXPECT_TRUE(o.base.FreeBlocks().empty());
  TMatrix other(81, 0);
  other[3] = kCellWhite;
  TBoardPosition po;
  ASSERT_TRUE(EncodePosition(other, coBest, kBoard9, po));
  // A record of exactly the grown size, which would fit the bad block, is placed elsewhere.
  ASSERT_TRUE(o.base.StorePosition(other, kBoard9, TPosData(size + 16 - 4 - po.size(), 5)));
  TSymmetry code = 0;
  TPosData found;
  ASSERT_TRUE(o.base.FindPosition(Lopsided(), kBoard9, code, found));
  // The record behind the block still holds its 20 bytes, so nothing wrote over it.
  EXPECT_EQ(found, TPosData(20, 1));
}

// ---------------------------------------------------------------------------------------------
// Saving

TEST(PositionBase, FailedSaveLeavesThePreviousFile) {
  const std::string path = test::TempPath("atomic.pos");
  {
    TOpened o(path, true);
    ASSERT_TRUE(o.base.StorePosition(Lopsided(), kBoard9, Bytes({1})));
  }
  // Bytes of the first save, which the failed save must leave in place.
  const TBytes before = test::ReadFileBytes(path);
  {
    TOpened o(path);
    ASSERT_TRUE(o.base.StorePosition(Lopsided(), kBoard9, TPosData(30, 2)));
    ASSERT_TRUE(o.base.StorePosition(CollidingPositions(kCorner7, 1)[0], kCorner7, Bytes({3})));
    // The hook makes the save's rename step fail with EIO, so the new content never replaces the
    // file.
    SetFaultHook([](TFileOp op) { return op == TFileOp::foRename ? EIO : 0; });
    o.base.Close();
    // Cleared right after Close so later file operations run normally.
    SetFaultHook({});
    // The failure is reported as an I/O error.
    EXPECT_TRUE(o.base.TakeErrors() & ErrIO);
  }
  EXPECT_EQ(test::ReadFileBytes(path), before);
  TOpened o(path);
  // The earlier file still opens cleanly with its first data.
  EXPECT_EQ(o.base.TakeErrors(), 0u);
  TSymmetry code = 0;
  TPosData found;
  ASSERT_TRUE(o.base.FindPosition(Lopsided(), kBoard9, code, found));
  EXPECT_EQ(found, Bytes({1}));
}

TEST(PositionBase, ReadOnlyBaseFindsAndNeverStores) {
  const std::string path = test::TempPath("ro.pos");
  {
    TOpened o(path, true);
    ASSERT_TRUE(o.base.StorePosition(Lopsided(), kBoard9, Bytes({1})));
  }
  const TBytes before = test::ReadFileBytes(path);
  {
    // No SetReadOnly(false): a new base is read-only.
    TCustomPositionBase base;
    ASSERT_TRUE(base.Open(path));
    TSymmetry code = 0;
    TPosData found;
    EXPECT_TRUE(base.FindPosition(Lopsided(), kBoard9, code, found));
    // The read-only base refuses the store.
    EXPECT_FALSE(base.StorePosition(Lopsided(), kBoard9, Bytes({2})));
  }
  // The file is byte for byte as before.
  EXPECT_EQ(test::ReadFileBytes(path), before);
  // An empty writable file opens as an empty base; a short one is corrupt.
  const std::string empty = test::TempPath("empty.pos");
  // A zero-length file.
  test::WriteFileBytes(empty, {});
  TOpened o(empty);
  EXPECT_EQ(o.base.TakeErrors(), 0u);
  // The empty file takes stores once opened writable.
  EXPECT_TRUE(o.base.StorePosition(Lopsided(), kBoard9, Bytes({1})));
  const std::string shortFile = test::TempPath("short.pos");
  // Seven bytes, too few for a header.
  test::WriteFileBytes(shortFile, {0, 0, 0, 0, 1, 2, 3});
  TOpened s(shortFile);
  EXPECT_TRUE(s.base.TakeErrors() & ErrCorrupt);
  // Even the short file, reported corrupt, takes stores once opened writable.
  EXPECT_TRUE(s.base.StorePosition(Lopsided(), kBoard9, Bytes({1})));
}

}  // namespace
}  // namespace kessaro

namespace kessaro {
namespace {

// ---------------------------------------------------------------------------------------------
// TPositionBase: the ".pos" file with its two string bases

class TestPositionBase : public TPositionBase {
 public:
  // Makes every test base writable.
  TestPositionBase() { SetReadOnly(false); }
  // Tests turn freeSpace off to make a save find the disk full.
  bool HasFreeSpace() override { return freeSpace; }
  bool freeSpace = true;
};

// A fresh base name: none of the five files exists.
std::string BaseName(const std::string& name) {
  // TempPath is called for each of the five extensions only for its effect; the bare name is what
  // is returned.
  for (const char* ext : {".pos", ".str", ".sid", ".ltr", ".lid"}) test::TempPath(name + ext);
  return test::TempPath(name);
}

// Holds the text under one language code; the tests read it back with GetText under the same code.
TStringSet English(const std::string& text) {
  TStringSet s;
  s.SetText(1033, text);
  return s;
}

TEST(PositionBaseFiles, OpenMakesAllFilesAndFindMovesMapsTheMoves) {
  const std::string name = BaseName("Data");
  // A move with the ladder flag, an annotation, the from-games flag and comment 5.
  const TPosMove stored{static_cast<TMoveWord>(MakeMove(1, 2) | kLadderFlag), 2 * 13 + 1,
                        kPosMoveFromGames, 5};
  {
    TestPositionBase b;
    // Opening a bare name creates all five files.
    ASSERT_TRUE(b.Open(name));
    // Two moves; the second is a white move at (8, 8) with no comment.
    ASSERT_TRUE(b.StoreMoves(Lopsided(), kBoard9, {stored, {MakeMove(8, 8, true), 0, 2, 0}}));
    // The unique_ptr owns the string set only for this call.
    b.CommentBase().Write(5, std::make_unique<TStringSet>(English("hane")).get());
    b.LetterBase().Write(1, std::make_unique<TStringSet>(English("Kessaro Dictionary")).get());
  }
  for (const char* ext : {".pos", ".str", ".sid", ".ltr", ".lid"})
    EXPECT_TRUE(FileExists(name + ext)) << ext;
  const TBytes pos = test::ReadFileBytes(name + ".pos");
  ASSERT_GE(pos.size(), 4u);
  // The position file starts with a fixed 4-byte signature.
  EXPECT_EQ(TBytes(pos.begin(), pos.begin() + 4), (TBytes{0x13, 0x01, 0x81, 0x19}));

  TestPositionBase b;
  // Opening by the .pos name reaches the same base.
  ASSERT_TRUE(b.Open(name + ".pos"));
  EXPECT_EQ(b.TakeErrors(), 0u);
  TPosMoves moves;
  // The same code 3 with colour swap as in the lookup test.
  ASSERT_TRUE(b.FindMoves(Transformed(Lopsided(), 3 | kSymColours, kBoard9), kBoard9, moves));
  ASSERT_EQ(moves.size(), 2u);
  // Code 3 on 9 x 9: (1, 2) -> swapped (2, 1) -> mirrored (6, 1); the colour swap makes it White.
  EXPECT_EQ(moves[0].Move, MakeMove(6, 1, true) | kLadderFlag);
  // Annotation, flags and comment number are carried through unchanged.
  EXPECT_EQ(moves[0].Annotation, stored.Annotation);
  EXPECT_EQ(moves[0].Flags, kPosMoveFromGames);
  EXPECT_EQ(moves[0].Comment, 5u);
  // (8, 8) White: swapping gives (8, 8), mirroring gives (0, 8), and the colour swap makes it
  // Black.
  EXPECT_EQ(moves[1].Move, MakeMove(0, 8, false));
  TStringSet comment, source;
  b.CommentBase().Read(5, comment);
  b.LetterBase().Read(1, source);
  EXPECT_EQ(comment.GetText(1033), "hane");
  EXPECT_EQ(source.GetText(1033), "Kessaro Dictionary");
  // Data that is not a list of moves reads as none.
  ASSERT_TRUE(b.StorePosition(Lopsided(), kBoard9, TPosData(7, 1)));
  EXPECT_FALSE(b.FindMoves(Lopsided(), kBoard9, moves));
  EXPECT_TRUE(moves.empty());
}

TEST(PositionBaseFiles, AFailedStringBaseClosesEverythingAndWritesNothing) {
  const std::string name = BaseName("Fails");
  // A directory where the letter base file should be, so that base cannot open.
  std::filesystem::create_directory(name + ".ltr");  // the letter base cannot be opened
  TestPositionBase b;
  // The open fails as a whole ...
  EXPECT_FALSE(b.Open(name));
  EXPECT_FALSE(b.Active());
  EXPECT_FALSE(b.CommentBase().Active());
  // ... and no position file is created.
  EXPECT_FALSE(FileExists(name + ".pos"));
  // Drains the errors so the next open starts clean.
  b.TakeErrors();
  // An existing position file is left exactly as it was.
  std::filesystem::remove(name + ".ltr");
  ASSERT_TRUE(b.Open(name));
  ASSERT_TRUE(b.StoreMoves(Lopsided(), kBoard9, {{MakeMove(1, 1), 0, 1, 0}}));
  b.Close();
  const TBytes before = test::ReadFileBytes(name + ".pos");
  std::filesystem::remove(name + ".ltr");
  // Breaks the letter base again, this time over an existing set.
  std::filesystem::create_directory(name + ".ltr");
  EXPECT_FALSE(b.Open(name));
  // The failed open leaves the position file byte for byte.
  EXPECT_EQ(test::ReadFileBytes(name + ".pos"), before);
}

TEST(PositionBaseFiles, SaveSwitchAndReopenCoverAllThreeBases) {
  const std::string name = BaseName("Switch");
  TestPositionBase b;
  ASSERT_TRUE(b.Open(name));
  ASSERT_TRUE(b.StoreMoves(Lopsided(), kBoard9, {{MakeMove(1, 1), 0, 1, 1}}));
  b.CommentBase().Write(1, std::make_unique<TStringSet>(English("kept")).get());
  // Reopen saves and reloads, so this move and comment survive it.
  ASSERT_TRUE(b.Reopen());
  TPosMoves moves;
  EXPECT_TRUE(b.FindMoves(Lopsided(), kBoard9, moves));
  // An empty move list and new strings after the reload ...
  ASSERT_TRUE(b.StoreMoves(Lopsided(), kBoard9, {}));
  b.CommentBase().Write(1, std::make_unique<TStringSet>(English("dropped")).get());
  b.LetterBase().Write(1, std::make_unique<TStringSet>(English("dropped")).get());
  // ... are discarded: with saving disabled, Reopen reloads without writing.
  b.SetSaveEnabled(false);
  ASSERT_TRUE(b.Reopen());
  // Saving is turned on again for the final close.
  b.SetSaveEnabled(true);
  EXPECT_TRUE(b.FindMoves(Lopsided(), kBoard9, moves));
  // The one move from before is back.
  EXPECT_EQ(moves.size(), 1u);
  TStringSet s;
  b.CommentBase().Read(1, s);
  EXPECT_EQ(s.GetText(1033), "kept");
  b.LetterBase().Read(1, s);
  // The letter entry never reached disk.
  EXPECT_EQ(s.Count(), 0);
}

TEST(PositionBaseFiles, DiskFullHandlerDecidesPerFile) {
  const std::string name = BaseName("Full");
  {
    TestPositionBase b;
    ASSERT_TRUE(b.Open(name));
    ASSERT_TRUE(b.StoreMoves(Lopsided(), kBoard9, {{MakeMove(1, 1), 0, 1, 0}}));
  }
  // File content before the cases; each case restarts from it.
  const TBytes before = test::ReadFileBytes(name + ".pos");
  struct Case {
    const char* name;
    int retries;  // OK answers before space appears; -1: Cancel at once
    bool saved;
  };
  // Cancel: the handler refuses once and nothing is saved. Space after two: the second OK answer
  // frees the disk, so the save goes through after two questions.
  for (const Case c : {Case{"cancel", -1, false}, Case{"space after two", 2, true}}) {
    test::WriteFileBytes(name + ".pos", before);
    TestPositionBase b;
    ASSERT_TRUE(b.Open(name));
    ASSERT_TRUE(b.StoreMoves(Lopsided(), kBoard9, {{MakeMove(2, 2), 0, 1, 0}}));
    std::vector<std::string> asked;
    // The handler gets the file's name and returns true to retry, false to give up.
    b.SetDiskFullHandler([&](const std::string& file) {
      asked.push_back(file);
      if (c.retries < 0) return false;
      if (static_cast<int>(asked.size()) == c.retries) b.freeSpace = true;
      return true;
    });
    // Turned off after the store, so only the save finds the disk full.
    b.freeSpace = false;
    b.Close();
    // The file changed exactly when the case expects a save.
    EXPECT_EQ(test::ReadFileBytes(name + ".pos") == before, !c.saved) << c.name;
    ASSERT_FALSE(asked.empty()) << c.name;
    // The position file is the one asked about first.
    EXPECT_EQ(asked[0], name + ".pos") << c.name;
    EXPECT_EQ(asked.size(), c.retries < 0 ? 1u : static_cast<std::size_t>(c.retries)) << c.name;
  }
  // A string base file that finds the disk full asks with the base's name; Cancel gives up
  // both of its files.
  TestPositionBase b;
  ASSERT_TRUE(b.Open(name));
  std::string asked;
  b.SetDiskFullHandler([&](const std::string& file) {
    asked = file;
    return false;
  });
  // The letter base's holder file, made to report a full disk directly.
  TStringHolderFile& holder = b.LetterBase().HolderFile();
  holder.OnDiskFull(holder);
  // The handler is called with the letter base's name, ending in .ltr.
  EXPECT_EQ(asked, name + ".ltr");
  EXPECT_FALSE(b.LetterBase().SaveEnabled());
  // Cancel turns saving off for both the holder and its tag file.
  EXPECT_FALSE(b.LetterBase().TagFile().SaveEnabled());
  // The other bases keep saving.
  EXPECT_TRUE(b.CommentBase().SaveEnabled());
  EXPECT_TRUE(b.SaveEnabled());
}

// The copies "<file>.damaged-*" kept beside a position file.
std::vector<std::string> DamagedCopies(const std::string& posFile) {
  const std::filesystem::path path(posFile);
  std::vector<std::string> copies;
  for (const std::string& name :
       FindFiles(path.parent_path().string(), path.filename().string() + ".damaged-*"))
    copies.push_back((path.parent_path() / name).string());
  return copies;
}

// A position file cut short (a copy interrupted, a bad sector) is never written over: an open
// for writing keeps a copy of it, opens the base read-only with what it still holds, and
// stores, saves and closes leave its bytes as they were.
TEST(PositionBaseFiles, ACutPositionFileIsKeptAndOpenedReadOnly) {
  const std::string name = BaseName("Cut");
  // Stored after the whole board, so its record is the last in the file.
  const TMatrix corner = CollidingPositions(kCorner7, 1)[0];
  std::uint32_t lastRecord = 0;
  {
    TestPositionBase b;
    ASSERT_TRUE(b.Open(name));
    ASSERT_TRUE(b.StoreMoves(Lopsided(), kBoard9, {{MakeMove(1, 1), 0, 1, 0}}));
    ASSERT_TRUE(b.StoreMoves(corner, kCorner7, {{MakeMove(2, 2), 0, 1, 0}}));
    // Word index of the corner record, where one case cuts the file.
    lastRecord = BucketWord(b, corner, kCorner7);
  }
  const std::string file = name + ".pos";
  const TBytes sound = test::ReadFileBytes(file);
  struct Case {
    const char* what;
    std::size_t size;
    bool opens;       // still opens (read-only): what it holds stays readable
    bool firstFound;  // the position of the first table is still found
  };
  // 0 or 2 bytes do not open; 20 cuts inside the header at bytes 4-35; 4 + 32 + 100 = 136 cuts
  // inside the first bucket table, which starts at byte 68; the last two cases keep the first
  // table whole.
  const Case cases[] = {
      {"empty", 0, false, false},
      {"shorter than its signature", 2, false, false},
      {"inside the header", 20, true, false},
      {"inside the first bucket table", 4 + 32 + 100, true, false},
      {"the last record missing", FileOffset(lastRecord), true, true},
      {"the last byte missing", sound.size() - 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes copies left by the previous case, so each case makes its own.
    for (const std::string& copy : DamagedCopies(file)) std::filesystem::remove(copy);
    const TBytes cut(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(c.size));
    test::WriteFileBytes(file, cut);
    // Two opens: the second must reuse the first copy rather than make another.
    for (int open = 0; open < 2; ++open) {
      TestPositionBase b;
      EXPECT_EQ(b.Open(name), c.opens);
      const std::vector<std::string> copies = DamagedCopies(file);
      ASSERT_EQ(copies.size(), 1u) << "a second open names the same copy";
      EXPECT_EQ(b.DamagedCopy(), copies[0]);
      // The copy holds the cut bytes exactly.
      EXPECT_EQ(test::ReadFileBytes(copies[0]), cut);
      if (c.opens) {
        EXPECT_TRUE(b.KeptReadOnly());
        EXPECT_TRUE(b.ReadOnly());
        EXPECT_TRUE(b.DamagedAtOpen());
        TPosMoves moves;
        EXPECT_EQ(b.FindMoves(Lopsided(), kBoard9, moves), c.firstFound);
        // Stores are refused, and the comment written next is not saved either.
        EXPECT_FALSE(b.StoreMoves(Lopsided(), kBoard9, {{MakeMove(3, 3), 0, 1, 0}}));
        b.CommentBase().Write(1, std::make_unique<TStringSet>(English("lost")).get());
        EXPECT_FALSE(b.Save());
        // The failed save names the position file.
        EXPECT_EQ(b.LastSaveFailure(), file);
      }
      // Even with saving turned back on, the close writes nothing.
      b.SetSaveEnabled(true);
      b.Close();
      EXPECT_EQ(test::ReadFileBytes(file), cut);
    }
  }
  // Once the user puts the sound file back, the base opens for writing again, and no copy of
  // a sound file is made.
  for (const std::string& copy : DamagedCopies(file)) std::filesystem::remove(copy);
  // Puts the sound bytes back.
  test::WriteFileBytes(file, sound);
  TestPositionBase b;
  ASSERT_TRUE(b.Open(name));
  EXPECT_FALSE(b.KeptReadOnly());
  EXPECT_FALSE(b.ReadOnly());
  // No copy is made of a sound file.
  EXPECT_TRUE(b.DamagedCopy().empty());
  EXPECT_TRUE(DamagedCopies(file).empty());
  EXPECT_TRUE(b.StoreMoves(Lopsided(), kBoard9, {{MakeMove(3, 3), 0, 1, 0}}));
}

// Any file of the set that fails its checks is kept like a cut position file: a copy of it
// before anything is written, the base read-only, the other files still read, nothing
// changed on disk.
TEST(PositionBaseFiles, EveryDamagedFileOfTheSetIsKeptAndTheBaseOpenedReadOnly) {
  const std::string name = BaseName("Set");
  {
    TestPositionBase b;
    ASSERT_TRUE(b.Open(name));
    ASSERT_TRUE(b.StoreMoves(Lopsided(), kBoard9, {{MakeMove(1, 1), 0, 1, 1}}));
    b.CommentBase().Write(1, std::make_unique<TStringSet>(English("hane")).get());
    b.LetterBase().Write(1, std::make_unique<TStringSet>(English("Kessaro Dictionary")).get());
  }
  // FileSet lists every file of the base and CommitRecord names its commit record; both are
  // static, so no base is needed.
  const std::vector<std::string> files = TPositionBase::FileSet(name);
  std::vector<TBytes> sound;
  // The sound bytes of each file, restored before each case.
  for (const std::string& f : files) sound.push_back(test::ReadFileBytes(f));
  const std::string record = TPositionBase::CommitRecord(name);
  struct Case {
    const char* what;
    std::string file;
    std::function<void()> damage;
    bool commentsRead;  // the comment base is not the damaged one
  };
  // Each case damages exactly one file: a flipped header byte, a cut, or a commit record naming a
  // side file that does not exist.
  const Case cases[] = {
      {"comment holder header", name + ".str", [&] { test::FlipByte(name + ".str", 4 + 17); },
       false},
      {"comment holder cut to no header", name + ".str", [&] { test::CutFile(name + ".str", 0); },
       false},
      {"comment holder missing its last byte", name + ".str",
       [&] { test::CutFile(name + ".str", sound[1].size() - 1); }, false},
      {"comment index signature", name + ".sid", [&] { test::FlipByte(name + ".sid", 1); }, false},
      {"source holder cut inside its header", name + ".ltr",
       [&] { test::CutFile(name + ".ltr", 4 + 10); }, true},
      {"source index cut inside its signature", name + ".lid",
       [&] { test::CutFile(name + ".lid", 2); }, true},
      {"a torn commit record without its side files", record,
       [&] { std::ofstream(record, std::ios::binary) << "kessaro commit 1\nR Set.pos.sav"; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores every file before the case damages one.
    for (std::size_t i = 0; i < files.size(); ++i) test::WriteFileBytes(files[i], sound[i]);
    c.damage();
    // The damaged bytes, which must survive both opens untouched.
    const TBytes damaged = test::ReadFileBytes(c.file);
    for (int open = 0; open < 2; ++open) {
      TestPositionBase b;
      // The set opens even with a damaged file, but read-only.
      ASSERT_TRUE(b.Open(name));
      EXPECT_TRUE(b.KeptReadOnly());
      EXPECT_TRUE(b.ReadOnly());
      // Exactly one file is named damaged.
      ASSERT_EQ(b.DamagedFiles().size(), 1u);
      EXPECT_EQ(b.DamagedFiles()[0].File, c.file);
      const std::vector<std::string> copies = DamagedCopies(c.file);
      ASSERT_EQ(copies.size(), 1u) << "a second open names the same copy";
      EXPECT_EQ(b.DamagedFiles()[0].Copy, copies[0]);
      EXPECT_EQ(test::ReadFileBytes(copies[0]), damaged);
      TPosMoves moves;
      // The position file itself is sound, so its moves are found.
      ASSERT_TRUE(b.FindMoves(Lopsided(), kBoard9, moves));
      TStringSet comment;
      b.CommentBase().Read(1, comment);
      // Comments are read only when the comment base is not the damaged one.
      EXPECT_EQ(comment.Empty(), !c.commentsRead);
      // Stores are refused and the comment written next is lost.
      EXPECT_FALSE(b.StoreMoves(Lopsided(), kBoard9, {{MakeMove(3, 3), 0, 1, 0}}));
      b.CommentBase().Write(2, std::make_unique<TStringSet>(English("lost")).get());
      EXPECT_FALSE(b.Save());
      b.Close();
      // Every other file keeps its sound bytes.
      for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i] != c.file) {
          EXPECT_EQ(test::ReadFileBytes(files[i]), sound[i]) << files[i];
        }
      EXPECT_EQ(test::ReadFileBytes(c.file), damaged);
    }
    // Removes the copies and the commit record so the next case starts from a sound set.
    for (const std::string& copy : DamagedCopies(c.file)) std::filesystem::remove(copy);
    std::filesystem::remove(record);
  }
  // A read-only look names a damaged string base it leaves closed, and copies nothing.
  test::FlipByte(name + ".str", 4 + 17);
  // A plain TPositionBase, not made writable.
  TPositionBase look;
  ASSERT_TRUE(look.Open(name));
  ASSERT_EQ(look.DamagedFiles().size(), 1u);
  EXPECT_EQ(look.DamagedFiles()[0].File, name + ".str");
  // The read-only open names the damaged file but makes no copy.
  EXPECT_TRUE(look.DamagedFiles()[0].Copy.empty());
  EXPECT_TRUE(DamagedCopies(name + ".str").empty());
}

// The open reads no record; a record that fails its checks when read makes a writable base
// behave as one found damaged at open: a copy of the file, read-only, nothing saved.
TEST(PositionBaseFiles, ABadRecordMetInUseKeepsTheBaseAsItIs) {
  const std::string name = BaseName("Met");
  const std::string file = name + ".pos";
  // A position in a second table, used to show that the rest stays usable.
  const TMatrix corner = CollidingPositions(kCorner7, 1)[0];
  std::uint32_t lone = 0;
  {
    TestPositionBase b;
    ASSERT_TRUE(b.Open(name));
    ASSERT_TRUE(b.StoreMoves(Lopsided(), kBoard9, {{MakeMove(1, 1), 0, 1, 0}}));
    ASSERT_TRUE(b.StoreMoves(corner, kCorner7, {{MakeMove(2, 2), 0, 1, 0}}));
    // Word index of the whole-board record, damaged below.
    lone = BucketWord(b, Lopsided(), kBoard9);
  }
  // The damage comes after the save; since the open reads no record, the base still opens
  // writable.
  test::FlipByte(file, FileOffset(lone) + 5, 0x40);  // inside the position bytes
  const TBytes damaged = test::ReadFileBytes(file);
  for (int open = 0; open < 2; ++open) {
    TestPositionBase b;
    ASSERT_TRUE(b.Open(name));
    // No record has been read yet, so the base is still writable.
    EXPECT_FALSE(b.KeptReadOnly());
    // A store made before the bad record is met is accepted, yet never saved, as the final byte
    // check shows.
    ASSERT_TRUE(b.StoreMoves(corner, kCorner7, {{MakeMove(3, 3), 0, 1, 0}}));
    TPosMoves moves;
    // Reading the bad record switches the base to kept read-only and copies the file.
    EXPECT_FALSE(b.FindMoves(Lopsided(), kBoard9, moves));
    EXPECT_TRUE(b.KeptReadOnly());
    EXPECT_TRUE(b.ReadOnly());
    const std::vector<std::string> copies = DamagedCopies(file);
    ASSERT_EQ(copies.size(), 1u);
    // The copy holds the file as damaged, without the store accepted earlier.
    EXPECT_EQ(test::ReadFileBytes(copies[0]), damaged);
    ASSERT_EQ(b.DamagedFiles().size(), 1u);
    EXPECT_EQ(b.DamagedFiles()[0].File, file);
    EXPECT_EQ(b.DamagedFiles()[0].Copy, copies[0]);
    // The corner position's record is still read after the switch.
    EXPECT_TRUE(b.FindMoves(corner, kCorner7, moves)) << "what is readable stays readable";
    // Once read-only, the store is refused.
    EXPECT_FALSE(b.StoreMoves(corner, kCorner7, {{MakeMove(4, 4), 0, 1, 0}}));
    EXPECT_FALSE(b.Save());
    b.SetSaveEnabled(true);
    b.Close();
    // The close writes nothing, so the file keeps its damaged bytes.
    EXPECT_EQ(test::ReadFileBytes(file), damaged);
  }
}

}  // namespace
}  // namespace kessaro
