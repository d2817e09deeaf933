/*
 * Tests TBaseSorting, an index file made of a header, the index's name, a table of entry numbers
 * and a trie of key characters. Each trie node carries a range of entry numbers and a link to a
 * child node. Entries are written with AddEntry and Close and read back with Open. FindRange and
 * FindNeighbours walk the trie, and CheckTrie examines all of it. A file built byte by byte checks
 * the layout against the writer, and damaged copies of it show how the reader fails or stays
 * within bounds. Further tests cover key formatting, lower-casing by code page, game sort keys and
 * the holder attaching real indexes.
 */
#include "bases/BaseSorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "bases/BaseHolder.h"
#include "bases/HolderHome.h"
#include "board/CheckSum.h"
#include "records/GameFunc.h"
#include "support/ByteFixtures.h"

namespace kessaro {
namespace {

std::string En(const std::string& text) {
  // An English black-player key, the text lower-cased after a two-byte language prefix, e.g.
  // En("Kato") is "\x09\x04kato".
  return TBaseSorting::FormatKey(GI_BlackPlayer, text, kEnglish);
}

// An index over black player names, the keys added in key order.
std::string WriteIndex(const std::string& file, const std::vector<std::string>& names,
                       std::uint32_t subBase = 0xC0FFEE01) {
  const std::string path = test::TempPath(file);
  TBaseSorting index;
  // Must come before Open so the file can be created and written.
  index.SetReadOnly(false);
  EXPECT_TRUE(index.Open(path));
  index.SetKeyElements({GI_BlackPlayer, GI_Date});
  index.SetOrderKey(7);
  index.SetSubBaseIdentity(subBase);
  // Entry numbers start at 100, so the k-th key (counting from 1) is entry 99 + k.
  std::uint32_t id = 100;
  for (const auto& name : names) index.AddEntry(id++, En(name));
  index.Close();
  EXPECT_EQ(index.TakeErrors(), 0u);
  return path;
}

// Already in key order, so entry numbers 1 to 5 follow the keys.
const std::vector<std::string> kNames = {"cho chikun", "cho hunhyun", "go seigen", "kato",
                                         "kitani"};

TEST(BaseSorting, WrittenIndexReadsBackWithItsHeaderAndEntries) {
  const std::string path = WriteIndex("players.sbx", kNames);
  TBaseSorting index;
  ASSERT_TRUE(index.Open(path));
  EXPECT_EQ(index.KeyElement(0), GI_BlackPlayer);
  EXPECT_EQ(index.KeyElement(1), GI_Date);
  EXPECT_EQ(index.KeyElement(2), GI_Empty);
  // Slots past the two elements that were set, even slot 9, read as GI_Empty.
  EXPECT_EQ(index.KeyElement(9), GI_Empty);
  EXPECT_EQ(index.EntryCount(), 5u);
  EXPECT_EQ(index.OrderKey(), 7u);
  EXPECT_EQ(index.SubBaseIdentity(), 0xC0FFEE01u);
  EXPECT_EQ(index.Name(), "players.sbx");
  // Offsets count from the end of the 4-byte signature: 67 header bytes plus the 11-byte name
  // "players.sbx".
  EXPECT_EQ(index.EntryTable(), 67u + 11u);
  // The table holds a leading 4-byte slot and then 4 bytes per entry: 4 × 5 + 4 = 24 bytes before
  // the trie.
  EXPECT_EQ(index.TrieBase(), index.EntryTable() + 4 * 5 + 4);
  EXPECT_EQ(index.EntryAt(1), 100u);
  EXPECT_EQ(index.EntryAt(5), 104u);
  // Entry 0 and numbers past the count read as 0.
  EXPECT_EQ(index.EntryAt(0), 0u);
  EXPECT_EQ(index.EntryAt(6), 0u);
  EXPECT_TRUE(index.CheckTrie().Ok());
  EXPECT_GT(index.Created(), 40000.0);
  EXPECT_GE(index.Modified(), index.Created());
}

TEST(BaseSorting, FindRangeFollowsTheTrie) {
  const std::string path = WriteIndex("range.sbx", kNames);
  TBaseSorting index;
  ASSERT_TRUE(index.Open(path));
  struct Case {
    std::string text;
    TSortRange range;
  } cases[] = {
      {"", {1, 5}},
      {En("c"), {1, 2}},
      {En("cho "), {1, 2}},
      {En("cho h"), {2, 2}},
      {En("k"), {4, 5}},
      {En("kitani"), {5, 5}},
      {En("kitanix"), {0, 0}},  // past the end of a key
      {En("b"), {0, 0}},        // not in the node
      {En("q"), {0, 0}},
      {TBaseSorting::FormatKey(GI_BlackPlayer, "go", kJapanese), {0, 0}},  // first character
      {std::string("z"), {0, 0}},
  };
  // Substr(2) drops the language prefix from the failure message.
  for (const auto& c : cases) EXPECT_EQ(index.FindRange(c.text), c.range) << c.text.substr(2);
  std::uint32_t first = 9, last = 9;
  // This overload returns true and fills in the first and last entry numbers.
  EXPECT_TRUE(index.FindRange(En("go"), first, last));
  EXPECT_EQ(first, 3u);
  EXPECT_EQ(last, 3u);
}

TEST(BaseSorting, FindRangeNeedsAReadOnlyActiveIndex) {
  const std::string path = test::TempPath("writable.sbx");
  TBaseSorting index;
  index.SetReadOnly(false);
  ASSERT_TRUE(index.Open(path));
  index.AddEntry(1, En("a"));
  // While the index is open for writing, FindRange gives an empty range. After Close the index is
  // no longer active and still gives nothing.
  EXPECT_EQ(index.FindRange(""), TSortRange{});
  EXPECT_EQ(index.FindRange(En("a")), TSortRange{});
  index.Close();
  EXPECT_EQ(index.FindRange(""), TSortRange{});
  EXPECT_EQ(index.EntryAt(1), 0u);
}

TEST(BaseSorting, AnEmptyIndexHasNothingToFind) {
  const std::string path = WriteIndex("empty.sbx", {});
  TBaseSorting index;
  ASSERT_TRUE(index.Open(path));
  EXPECT_EQ(index.EntryCount(), 0u);
  EXPECT_EQ(index.FindRange(""), TSortRange{});
  EXPECT_EQ(index.FindRange(En("a")), TSortRange{});
  std::string lower, higher;
  // Answers true with both neighbours empty, since there is no key on either side.
  EXPECT_TRUE(index.FindNeighbours(En("a"), lower, higher));
  EXPECT_EQ(lower, "");
  EXPECT_EQ(higher, "");
}

// A file assembled byte by byte from the format description: the reader and the writer
// must not share one mistake.
test::TBytes HandMadeIndex() {
  const std::string name = "x.sbx";
  // Four signature bytes, then a 67-byte header filled in field by field below.
  test::TBytes b(4 + 67, 0);
  test::PutLE32(b, 0, kSortIndexSignature);
  test::PutLE16(b, 4 + 16, GI_Event);
  test::PutLE32(b, 4 + 32, 2);               // N
  // Offsets count from the end of the signature: 67 header bytes, then the 5-byte name.
  test::PutLE32(b, 4 + 36, 67 + 5);          // EntryTable
  // The trie starts after the leading slot and two entries: 67 + 5 + 8 + 4.
  test::PutLE32(b, 4 + 40, 67 + 5 + 8 + 4);  // TrieBase
  test::PutLE32(b, 4 + 52, 5);
  test::PutLE32(b, 4 + 56, Crc32(name.data(), name.size()));
  b.insert(b.end(), name.begin(), name.end());
  // Slot 0, then entry 1 (0xAA, key "ab") and entry 2 (0xBB, key "a").
  for (std::uint32_t v : {0u, 0xAAu, 0xBBu}) {
    b.resize(b.size() + 4);
    test::PutLE32(b, b.size() - 4, v);
  }
  // Trie area: an empty node at 0 (never a child), node "b" at 4, root "a" at 21: "a" covers
  // entries 1-2, "ab" entry 1.
  const std::size_t trie = b.size();
  const auto node = [&b](const std::string& chars,
                         const std::vector<std::array<std::uint32_t, 3>>& items) {
    // A node is a 16-bit character count, the characters, three 32-bit words per item, and a
    // 16-bit check value over all of those bytes.
    const std::size_t start = b.size();
    b.resize(start + 2);
    test::PutLE16(b, start, static_cast<std::uint16_t>(chars.size()));
    b.insert(b.end(), chars.begin(), chars.end());
    for (const auto& item : items)
      for (std::uint32_t v : item) {
        b.resize(b.size() + 4);
        test::PutLE32(b, b.size() - 4, v);
      }
    const std::uint16_t crc = Crc16(b.data() + start, b.size() - start);
    b.resize(b.size() + 2);
    test::PutLE16(b, b.size() - 2, crc);
  };
  node("", {});
  node("b", {{1, 1, 0}});
  // Trie offsets are relative to the trie start: the empty node takes 4 bytes and node "b" 17, so
  // the root starts at 21.
  const std::size_t root = b.size() - trie;
  node("a", {{1, 2, 4}});
  test::PutLE32(b, 4 + 44, static_cast<std::uint32_t>(root));
  // Computed last, after the root offset is patched in, and covering the 65 header bytes before
  // it.
  test::PutLE16(b, 4 + 65, Crc16(b.data() + 4, 65));
  return b;
}

TEST(BaseSorting, ReadsAFileMadeFromTheFormatDescription) {
  const std::string path = test::TempPath("hand.sbx");
  test::WriteFileBytes(path, HandMadeIndex());
  TBaseSorting index;
  ASSERT_TRUE(index.Open(path)) << std::hex << index.TakeErrors();
  EXPECT_EQ(index.KeyElement(0), GI_Event);
  EXPECT_EQ(index.EntryAt(2), 0xBBu);
  EXPECT_EQ(index.FindRange("a"), (TSortRange{1, 2}));
  EXPECT_EQ(index.FindRange("ab"), (TSortRange{1, 1}));
  EXPECT_EQ(index.FindRange("ac"), TSortRange{});
  // Counts the two nodes reachable from the root; the empty node at 0 is not reached.
  EXPECT_EQ(index.CheckTrie().nodes, 2u);
}

// Keys added out of key order, one a prefix of another: the writer lays out the same bytes
// after the header as the file assembled by hand.
TEST(BaseSorting, WriterLaysOutTheHandMadeFile) {
  // The same name as the hand-made file, so the name bytes and their checksum match.
  const std::string path = test::TempPath("x.sbx");
  {
    TBaseSorting index;
    index.SetReadOnly(false);
    ASSERT_TRUE(index.Open(path));
    index.SetKeyElements({GI_Event});
    // The entry numbers keep the order of adding: "ab" is entry 1 and "a" entry 2, the same as the
    // hand-made table.
    index.AddEntry(0xAA, "ab");
    index.AddEntry(0xBB, "a");
    index.Close();
    ASSERT_EQ(index.TakeErrors(), 0u);
  }
  const test::TBytes written = test::ReadFileBytes(path), hand = HandMadeIndex();
  ASSERT_EQ(written.size(), hand.size());
  EXPECT_TRUE(std::equal(written.begin() + 4 + 67, written.end(), hand.begin() + 4 + 67));
  EXPECT_TRUE(
      std::equal(written.begin() + 4 + 16, written.begin() + 4 + 65, hand.begin() + 4 + 16));
}

// Every prefix of every key finds the lowest and highest entry numbers of the keys it starts,
// counted here by brute force, whatever the order, repeats and shared prefixes of the keys.
TEST(BaseSorting, EveryPrefixFindsTheEntriesOfItsKeys) {
  const std::vector<std::vector<std::string>> keySets = {
      {"ab", "a", "abc", "b", "ab", "", "ba", "a"},
      {"zeta", "alpha", "alp", "alpha", "\x01x", "\xFFy", "\xFF", "beta", "al"},
      {"same", "same", "same"},
  };
  int run = 0;
  for (const auto& keys : keySets) {
    const std::string path = test::TempPath("prefixes-" + std::to_string(run++) + ".sbx");
    {
      TBaseSorting index;
      index.SetReadOnly(false);
      ASSERT_TRUE(index.Open(path));
      for (std::size_t i = 0; i < keys.size(); ++i)
        index.AddEntry(static_cast<std::uint32_t>(i + 1), keys[i]);
      index.Close();
      ASSERT_EQ(index.TakeErrors(), 0u);
    }
    TBaseSorting index;
    ASSERT_TRUE(index.Open(path));
    EXPECT_TRUE(index.CheckTrie().Ok());
    for (const std::string& key : keys)
      for (std::size_t len = 1; len <= key.size(); ++len) {
        const std::string prefix = key.substr(0, len);
        // Starts as an empty maximum and minimum. Every prefix is taken from some key, so at least
        // one entry narrows it.
        TSortRange expected{UINT32_MAX, 0};
        for (std::size_t i = 0; i < keys.size(); ++i)
          if (keys[i].compare(0, len, prefix) == 0) {
            expected.First = std::min(expected.First, static_cast<std::uint32_t>(i + 1));
            expected.Last = std::max(expected.Last, static_cast<std::uint32_t>(i + 1));
          }
        EXPECT_EQ(index.FindRange(prefix), expected) << prefix;
      }
    // "q" starts no key in any of the sets.
    EXPECT_EQ(index.FindRange("q"), TSortRange{});
  }
}

TEST(BaseSorting, DamagedHeadersFailToOpen) {
  const test::TBytes good = HandMadeIndex();
  // Recomputes the header check, so the case fails on the layout or the size rather than on the
  // checksum.
  const auto withHeaderCrc = [](test::TBytes b) {
    test::PutLE16(b, 4 + 65, Crc16(b.data() + 4, 65));
    return b;
  };
  struct Case {
    const char* what;
    test::TBytes bytes;
    std::uint32_t error;
  };
  std::vector<Case> cases;
  {
    test::TBytes b = good;
    // Changes the entry count without fixing the header check.
    b[4 + 32] ^= 1;
    cases.push_back({"header checksum", b, ErrCorrupt});
  }
  {
    test::TBytes b = good;
    // The entry table would overlap the last byte of the name.
    test::PutLE32(b, 4 + 36, 67 + 4);
    cases.push_back({"entry table beside the name", withHeaderCrc(b), ErrSortLayout});
  }
  {
    test::TBytes b = good;
    // With two entries the trie must start at 67 + 5 + 12; this places it 4 bytes too far.
    test::PutLE32(b, 4 + 40, 67 + 5 + 12 + 4);
    cases.push_back({"trie base beside the entries", withHeaderCrc(b), ErrSortLayout});
  }
  {
    test::TBytes b = good;
    test::PutLE32(b, 4 + 52, 4);
    // The name checksum matches "x.sb", so only the position of the entry table, which still
    // follows a 5-byte name, disagrees.
    test::PutLE32(b, 4 + 56, Crc32("x.sb", 4));
    cases.push_back({"name length beside the layout", withHeaderCrc(b), ErrSortLayout});
  }
  {
    test::TBytes b = good;
    // A different first name byte no longer matches the name checksum.
    b[4 + 67] = 'y';
    cases.push_back({"name checksum", b, ErrCorrupt});
  }
  {
    test::TBytes b = good;
    test::PutLE32(b, 4 + 32, 0x10000000);
    // The layout is consistent with the new count, but the table would need 4 × 0x10000000 bytes,
    // far more than the file holds.
    test::PutLE32(b, 4 + 40, 67 + 5 + 4 * 0x10000000u + 4);
    cases.push_back({"entry count beyond the file", withHeaderCrc(b), ErrFormat});
  }
  {
    test::TBytes b = good;
    test::PutLE32(b, 4 + 52, 0xFFFFFFFF);
    cases.push_back({"name beyond the file", withHeaderCrc(b), ErrFormat});
  }
  {
    test::TBytes b = good;
    // Cut off inside the header.
    b.resize(4 + 60);
    cases.push_back({"short file", b, ErrFormat});
  }
  {
    test::TBytes b = good;
    b[0] ^= 1;
    cases.push_back({"signature", b, ErrFormat});
  }
  for (const auto& c : cases) {
    const std::string path = test::TempPath("damaged.sbx");
    test::WriteFileBytes(path, c.bytes);
    TBaseSorting index;
    EXPECT_FALSE(index.Open(path)) << c.what;
    // A failed Open leaves the index inactive, and OpenSortIndex returns nothing for the same
    // file.
    EXPECT_FALSE(index.Active()) << c.what;
    EXPECT_TRUE(index.TakeErrors() & c.error) << c.what;
    EXPECT_EQ(OpenSortIndex(path), nullptr) << c.what;
  }
}

TEST(BaseSorting, ACorruptNodeEndsTheSearchWithoutAResult) {
  const std::string path = test::TempPath("badnode.sbx");
  test::TBytes b = HandMadeIndex();
  // File offset of the trie: signature, header, name, and three table words.
  const std::size_t trie = 4 + 67 + 5 + 12;
  b[trie + 4 + 2] = 'c';  // the "b" of node 1, its check value unchanged
  test::WriteFileBytes(path, b);
  TBaseSorting index;
  ASSERT_TRUE(index.Open(path));
  // The root itself is intact, so its own range is still found.
  EXPECT_EQ(index.FindRange("a"), (TSortRange{1, 2}));
  EXPECT_EQ(index.FindRange("ab"), TSortRange{});
  // "ab" and "ac" both step into the damaged node, and each search counts it, which gives two.
  EXPECT_EQ(index.FindRange("ac"), TSortRange{});
  EXPECT_TRUE(index.TakeErrors() & ErrCorrupt);
  EXPECT_EQ(index.BadNodesMet(), 2u);  // counted for the damage report of its use
  const TTrieCheck check = index.CheckTrie();
  EXPECT_EQ(check.badNodes, 1u);
  EXPECT_FALSE(check.Ok());
  // CheckTrie reports its one bad node without adding to the count kept for searches.
  EXPECT_EQ(index.BadNodesMet(), 2u);  // a whole check reports, it does not count as use
}

TEST(BaseSorting, HostileChildLinksStayBounded) {
  // The root's child points back at the root: a search consumes one character per step and
  // the check stops at its node limit.
  const std::string path = test::TempPath("loop.sbx");
  test::TBytes b = HandMadeIndex();
  const std::size_t trie = 4 + 67 + 5 + 12;
  const std::size_t root = trie + 21;
  // The root holds 3 bytes of count and character, and its item's third word, 8 bytes in, is the
  // child offset. It now points at the root itself, at 21.
  test::PutLE32(b, root + 3 + 8, 21);
  // The node's check value is recomputed, so the loop is not detected as damage.
  test::PutLE16(b, root + 3 + 12, Crc16(b.data() + root, 3 + 12));
  test::WriteFileBytes(path, b);
  TBaseSorting index;
  ASSERT_TRUE(index.Open(path));
  // Each step consumes one character, so the 5000-character search ends after 5000 steps with the
  // root's range.
  EXPECT_EQ(index.FindRange(std::string(5000, 'a')), (TSortRange{1, 2}));
  std::string lower, higher;
  EXPECT_TRUE(index.FindNeighbours("b", lower, higher));
  // Even following the loop, the neighbour key is bounded at 4096 bytes.
  EXPECT_LE(lower.size(), 4096u);
  // The node limit of 1000 stops the check, which reports that it was cut short.
  EXPECT_TRUE(index.CheckTrie(1000).truncated);
}

TEST(BaseSorting, NeighboursAreFoundByCollation) {
  // In Windows-1252 "\xE9" is e-acute: byte order puts it after "z", collation between "e"
  // and "f".
  const std::string path = WriteIndex("accents.sbx", {"eb", "ec", "fa", "za"});
  TBaseSorting index;
  ASSERT_TRUE(index.Open(path));
  std::string lower, higher;
  EXPECT_TRUE(index.FindNeighbours(En("\xE9"), lower, higher));
  EXPECT_EQ(lower, En("ec"));
  EXPECT_EQ(higher, En("fa"));
  EXPECT_TRUE(index.FindNeighbours(En("ed"), lower, higher));
  EXPECT_EQ(lower, En("ec"));
  EXPECT_EQ(higher, En("fa"));
  EXPECT_TRUE(index.FindNeighbours(En("a"), lower, higher));
  EXPECT_EQ(lower, "");
  EXPECT_EQ(higher, En("eb"));
  EXPECT_TRUE(index.FindNeighbours(En("zz"), lower, higher));
  EXPECT_EQ(lower, En("za"));
  EXPECT_EQ(higher, "");
  // "fa" is a key and a prefix of the text, and the text goes past the trie, so "fa" is its lower
  // neighbour.
  EXPECT_TRUE(index.FindNeighbours(En("fab"), lower, higher));  // a key is a prefix
  EXPECT_EQ(lower, En("fa"));
  EXPECT_EQ(higher, En("za"));
  // "e" is a prefix of stored keys and "ec" is a key, so the text lies inside the trie and there
  // are no neighbours to report.
  EXPECT_FALSE(index.FindNeighbours(En("e"), lower, higher));  // inside the trie
  EXPECT_FALSE(index.FindNeighbours(En("ec"), lower, higher));
}

TEST(BaseSorting, FormatKeyByElementType) {
  const std::string en = std::string("\x09\x04", 2);
  struct Case {
    TGameInfoElement type;
    std::string text, key;
  } cases[] = {
      {GI_BlackPlayer, "Go Seigen", en + "go seigen"},
      {GI_Date, "2000-01-01", en + "000036526.0.0000000"},
      {GI_Date, "sometime", en + "sometime"},  // no date: the text, lower-cased
      {GI_Handicap, "3", en + "03"},
      {GI_NumberOfMoves, "123", en + "00123"},
      {GI_Handicap, "Three", en + "three"},
      {GI_Event, "Honinbo\tSen", en + "honinbo\tsen"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TBaseSorting::FormatKey(c.type, c.text, kEnglish), c.key) << c.text;
  // A Japanese key carries its own language prefix.
  EXPECT_EQ(TBaseSorting::FormatKey(GI_Event, "A", kJapanese), std::string("\x11\x04", 2) + "a");
}

TEST(BaseSorting, LowerTextKeepsMultiByteCodePages) {
  // In Shift_JIS the trail byte of a katakana may be an ASCII capital.
  EXPECT_EQ(LowerText(kJapanese, "AB\x83\x41"), "ab\x83\x41");
  EXPECT_EQ(LowerText(kRussian, "\xC0\xC1"), "\xE0\xE1");    // Windows-1251 capitals
  EXPECT_EQ(LowerText(kEnglish, "\xC9T\xC9"), "\xE9t\xE9");  // Windows-1252 stays 1252
  EXPECT_EQ(LowerText(kEnglish, "\xC3\x89"), "\xC3\xA9");    // UTF-8 stays UTF-8
}

TEST(BaseSorting, GameSortKeyTakesTheFirstElementsLanguage) {
  TGame game;
  InitGame(game);
  game.Info.BlackPlayer->SetText(kJapanese, "Go");
  game.Info.Event->SetText(kJapanese, "Kisei");
  game.Info.Event->SetText(kEnglish, "Other");
  game.Date = 36526.5;
  // The prefix is Japanese, taken from the black player. The Japanese event text is used rather
  // than the English one, and 0x01 separates the elements.
  EXPECT_EQ(GameSortKey(game, {GI_BlackPlayer, GI_Event, GI_Date}),
            std::string("\x11\x04", 2) + "go\x01kisei\x01" + "000036526.0.5000000");
  FreeGame(game);
}

// A name that extends another sorts after it; a date key (English) still holds an event text
// stored with no language, as the reader stores every text.
TEST(BaseSorting, GameSortKeysSeparateTheirElements) {
  auto key = [](const char* black, double date, const char* event,
                const std::vector<TGameInfoElement>& elements) {
    TGame game;
    InitGame(game);
    game.Info.BlackPlayer->SetText(0, black);
    game.Info.Event->SetText(0, event);
    game.Date = date;
    return GameSortKey(game, elements);
  };
  const std::vector<TGameInfoElement> byBlack = {GI_BlackPlayer, GI_Date};
  // The 0x01 separator sorts below the space, so "Cho" comes before "Cho Chikun" whatever the
  // dates.
  EXPECT_LT(key("Cho", 40000, "", byBlack), key("Cho Chikun", 30000, "", byBlack));
  EXPECT_LT(key("Go", 40000, "", byBlack), key("Go Seigen", 1, "", byBlack));
  // Equal names fall back to the date element.
  EXPECT_LT(key("Cho", 30000, "", byBlack), key("Cho", 40000, "", byBlack));
  const std::string byDate = key("", 36526, "Meijin", {GI_Date, GI_Event});
  EXPECT_NE(byDate.find("\x01meijin"), std::string::npos) << byDate;
}

TEST(BaseSorting, AWritableOpenWithoutChangesLeavesTheFileAlone) {
  const std::string path = WriteIndex("keep.sbx", kNames);
  const test::TBytes before = test::ReadFileBytes(path);
  {
    TBaseSorting index;
    index.SetReadOnly(false);
    ASSERT_TRUE(index.Open(path));
    EXPECT_EQ(index.EntryCount(), 5u);
  }
  // Destroying the index closes it, and without any change nothing is rewritten.
  EXPECT_EQ(test::ReadFileBytes(path), before);
}

}  // namespace
}  // namespace kessaro

namespace kessaro {
namespace {

TEST(BaseSorting, TheHolderAttachesRealIndexesToTheirSubBase) {
  const test::THolderHome home = test::BuildHolderHome("sorting-home");
  const std::string dir = home.Home + "/Index/";
  // Two indexes for the variations sub base, with order keys 2 and 1, and one whose identity
  // belongs to no sub base.
  for (const auto& [file, identity, key] :
       {std::tuple{"by-player.sbx", home.VarsSubBaseIdentity, 2u},
        std::tuple{"by-date.sbx", home.VarsSubBaseIdentity, 1u},
        std::tuple{"orphan.sbx", 0x12345678u, 0u}}) {
    // No explicit Close: the index is written when it is destroyed at the end of each pass.
    TBaseSorting index;
    index.SetReadOnly(false);
    ASSERT_TRUE(index.Open(dir + file));
    index.SetSubBaseIdentity(identity);
    index.SetOrderKey(key);
    index.SetKeyElements({GI_BlackPlayer});
    index.AddEntry(kVarGameIdFirst + 1, En("kitani"));
  }
  // Fails on its signature; the holder goes on with the other indexes.
  test::WriteFileBytes(dir + "broken.sbx", test::TBytes(100, 0x11));
  TBaseHolder holder;
  holder.SortIndexFactory = OpenHolderSortIndex;
  THolderDirs dirs = DefaultHolderDirs(home.Home);
  holder.ApplyStartDirs(dirs);
  // Stays SubBaseCount(), which the assertion below rejects, if no sub base has the identity.
  std::size_t vars = holder.SubBaseCount();
  for (std::size_t i = 0; i < holder.SubBaseCount(); ++i)
    if (holder.SubBaseAt(i)->Identity() == home.VarsSubBaseIdentity) vars = i;
  ASSERT_LT(vars, holder.SubBaseCount());
  const auto check = [&] {
    // The typed accessor gives the same indexes in the same order.
    const auto indexes = holder.SortingsOf(vars);
    // Only the two indexes of this sub base, ordered by their keys 1 and 2; neither the orphan nor
    // the broken file is included.
    ASSERT_EQ(indexes.size(), 2u);
    ASSERT_EQ(holder.SortIndexesOf(vars)[1], indexes[1]);
    EXPECT_EQ(indexes[0]->Name(), "by-date.sbx");
    EXPECT_EQ(indexes[1]->Name(), "by-player.sbx");
    EXPECT_EQ(indexes[1]->FindRange(En("ki")), (TSortRange{1, 1}));
    EXPECT_EQ(indexes[1]->EntryAt(1), kVarGameIdFirst + 1);
  };
  check();
  // Only the net folder changes: the nets reload, Analyze runs again, the indexes stay.
  dirs.NetDirs += ";";
  holder.ApplyOptionsDirs(dirs);
  check();
}

}  // namespace
}  // namespace kessaro
