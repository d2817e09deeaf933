/*
 * Tests the SGF reader. LoadGamesFromBytes and LoadGamesFromFile build a chain of game roots
 * linked by NextSibling, with each game's nodes below FirstChild. ReadGamesFromBytes and
 * ReadGamesFromFile instead hand each game to a sink, with its number and the byte offset of its
 * '('. The helpers turn every root into text through SgfTreeText, so each expected tree is
 * compared as one string. A TSgfReport gathers rejected and changed games, while a log callback or
 * a TLoger receives lines such as unknown tags. The file tests write under KESSARO_HOME, and the
 * block tests change the global read block size through SetSgfReadBlock and restore it at the end.
 */
#include "records/LoadSequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "records/BoardFormFunc.h"
#include "records/GameFunc.h"
#include "records/SaveSequence.h"
#include "records/TreeText.h"
#include "storage/LogUnit.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace kessaro {
namespace {

std::string TreeText(const TSequence* root) {
  return SgfTreeText(root);
}

// Holds the result of one read: the first root is embedded here, and the destructor frees the
// whole chain hanging from it through ClearRoot.
struct Read {
  TSequence first;
  bool ok = false;
  std::vector<std::string> log;
  ~Read() { ClearRoot(&first); }
  std::vector<std::string> Trees() const {
    std::vector<std::string> out;
    // The walk stops at the first root whose Data is null, so a read that kept no game gives an
    // empty vector.
    for (const TSequence* r = &first; r && r->Data; r = r->NextSibling) out.push_back(TreeText(r));
    return out;
  }
  // Dereferences first.Data without a check, so call it only after a read has kept at least one
  // game.
  const TGame& Game() const { return *first.Data->Game(); }
};

// Collects every log line the reader emits and ignores the callback's bool argument; the
// unique_ptr frees the tree when the test drops it.
std::unique_ptr<Read> ReadSgf(const std::string& text, int options = 0) {
  auto r = std::make_unique<Read>();
  r->ok =
      LoadGamesFromBytes(&r->first, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                         options, [&](const std::string& line, bool) { r->log.push_back(line); });
  return r;
}

TEST(SgfReader, TreesOfSmallFiles) {
  struct Case {
    const char* name;
    std::string sgf;
    int options;
    std::vector<std::string> trees;
  };
  // A tree text begins with the root's set-up, if any, then one ';' per move node, with variations
  // in parentheses. An empty list means the reader dropped the game. For example, "tt" is a pass
  // on 19 lines (";W[]") but a point on 21 lines.
  const std::vector<Case> cases = {
      {"two moves", "(;GM[1]SZ[19];B[pd];W[dp])", 0, {";B[pd];W[dp]"}},
      {"pass and tt", "(;GM[1];B[];W[tt])", 0, {";B[];W[]"}},
      {"tt is a point on a larger board", "(;SZ[21];B[tt])", 0, {";B[tt]"}},
      {"repeated identifier", "(;AB[aa][bb];W[cc])", 0, {"AB[aa]AB[bb];W[cc]"}},
      {"a capital letter in a move rejects the game",
       "(;;B[pd];W [dp];BLACK[pp];w[ dd ];B[tt];W[Ab])",
       0,
       {}},
      {"moves in every form read alike",
       "(;;B[pd];W [dp];BLACK[pp];w[ dd ];B[tt])",
       0,
       {";B[pd];W[dp];B[pp];W[dd];B[]"}},
      {"mixed-case long identifiers",
       "(;AddBlack[aa]PLAYERblack[x];bLaCk[cc])",
       0,
       {"AB[aa];B[cc]"}},
      {"variations in file order", "(;GM[1];B[pd](;W[dp])(;W[dd]))", 0, {";B[pd](;W[dp])(;W[dd])"}},
      {"nested variations",
       "(;;B[aa](;W[bb](;B[cc])(;B[dd]))(;W[ee];B[ff]))",
       8,
       {";B[aa](;W[bb](;B[cc])(;B[dd]))(;W[ee];B[ff])"}},
      {"variation right after the root", "(;GM[1](;B[aa])(;B[bb]))", 0, {"(;B[aa])(;B[bb])"}},
      {"whitespace between tokens",
       " ( ; GM [1] \n ; B [pd] ( ; W[dp] ) ( ;W[dd] ) ) ",
       0,
       {";B[pd](;W[dp])(;W[dd])"}},
      {"comments, names, labels",
       "(;;C[one]C[two]N[node]LB[aa:A]TR[bb]B[aa])",
       0,
       {";B[aa]C[one\r\ntwo\r\nLB[aa:A]\r\nTR[bb]]N[node]"}},
      {"comments ignored", "(;C[root];C[x]B[aa])", IgnoreComments, {";B[aa]"}},
      {"escaped bracket", "(;;C[a\\]b]B[aa])", 0, {";B[aa]C[a]b]"}},
      {"escaped backslash before bracket", "(;;C[a\\\\]b]B[aa])", 0, {";B[aa]C[a\\]b]"}},
      {"node setup", "(;;AW[bb]AE[cc]B[aa])", 0, {";B[aa]AW[bb]AE[cc]"}},
      {"root then one empty node", "(;GM[1];)", 0, {""}},
      {"trailing empty variation ignored", "(;;B[aa](;))", 0, {";B[aa]"}},
      // Regression: a dropped empty variation was still used as the place for the next one.
      {"empty variation before another",
       "(;;B[aa](;)(;W[bb])(;W[cc]))",
       0,
       {";B[aa](;W[bb])(;W[cc])"}},
      {"two games", "(;;B[aa])(;;W[bb])", 0, {";B[aa]", ";W[bb]"}},
      {"broken game then a good one", "(;;B[zzz])(;;W[bb])", 0, {";W[bb]"}},
      {"empty node without the option", "(;;C[c];B[aa])", 0, {}},
      {"empty node as pass", "(;;C[c];B[aa])", EmptyNodeAsPass, {";W[]C[c];B[aa]"}},
      {"root node only", "(;GM[1]SZ[19])", 0, {}},
      // A set-up node that only variations follow is dropped: each variation takes its set-up.
      {"set-up before variations",
       "(;;AB[cc]AW[dc](;B[dd];W[cd])(;B[cd]AE[ee]))",
       0,
       {"(;B[dd]AB[cc]AW[dc];W[cd])(;B[cd]AB[cc]AW[dc]AE[ee])"}},
      {"root set-up kept without the game information",
       "(;PB[x]AB[cc];B[dd])",
       IgnoreGameInfo | RootSetupKept,
       {"AB[cc];B[dd]"}},
      {"move in the root", "(;B[aa];W[bb])", 0, {}},
      {"move in the root ignored", "(;B[aa];W[bb])", IgnoreGameInfo, {";W[bb]"}},
      {"two moves in a node", "(;;B[aa]W[bb])", 0, {}},
      {"bad point", "(;;B[A1])", 0, {}},
      {"value without identifier after a node boundary", "(;;[aa])", 0, {}},
      {"text before a token", "(;;B[aa]x;W[bb])", 0, {}},
      // A file cut inside its last game keeps what was read before the end.
      {"unterminated value", "(;;B[aa];C[never", 0, {";B[aa]"}},
      {"unterminated value after a move", "(;;B[aa];W[bb]C[nev", 0, {";B[aa];W[bb]"}},
      {"unterminated game keeps its variations",
       "(;;B[aa](;W[bb];B[cc])(;W[dd];B[ee]",
       0,
       {";B[aa](;W[bb];B[cc])(;W[dd];B[ee])"}},
      {"not go", "(;GM[2];B[aa])", 0, {}},
      {"not go ignored", "(;GM[2];B[aa])", IgnoreGameInfo, {";B[aa]"}},
      {"no games at all", "just text ( ; but no", 0, {}},
      {"escaped parenthesis is no token", "\\(;;B[aa]) (;;B[bb])", 0, {";B[bb]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = ReadSgf(c.sgf, c.options);
    // The reader returns true even when it drops every game, as in "no games at all".
    EXPECT_TRUE(r->ok);
    EXPECT_EQ(r->Trees(), c.trees);
  }
}

TEST(SgfReader, GameInformationFromTheRoot) {
  const auto r = ReadSgf(
      "(;GM[1]FF[4]CA[shiftjis_charset]SZ[13]HA[2]KM[6,5]PB[  Black   Player ]PW[W]BR[3d]"
      "GC[first]C[second]DT[1995]SO[Book]EV[ev]EV[event]RE[B+R]XX[what]AB[aa]AW[bb];B[cc])");
  ASSERT_EQ(r->Trees(), std::vector<std::string>{"AB[aa]AW[bb];B[cc]"});
  const TGame& g = r->Game();
  EXPECT_EQ(g.BoardSize, 13);
  EXPECT_EQ(g.Handicap, 2);
  // Komi is kept in hundredths, and the comma in KM[6,5] is read as a decimal point, so the value
  // becomes 650.
  EXPECT_EQ(g.Komi, 650);
  // The Windows-style name shiftjis_charset sets Charset to 128, the same value that
  // SHIFTJIS_CHARSET gives further below, so the name is matched without regard to case.
  EXPECT_EQ(g.Charset, 128);
  EXPECT_EQ(g.Flags, kGameFromSgf);
  EXPECT_EQ(g.NumberOfMoves, 1);
  // Leading and trailing spaces are dropped and each inner run of spaces becomes one, so "  Black
  // Player " reads as "Black Player".
  EXPECT_EQ(g.Info.BlackPlayer->GetText(0), "Black Player");
  // GC and the root's C are merged into the game comment, joined by CRLF.
  EXPECT_EQ(g.Info.GameComment->GetText(0), "first\r\nsecond");
  // Of the two EV values, the later one is kept.
  EXPECT_EQ(g.Info.Event->GetText(0), "event");
  EXPECT_EQ(g.Info.Sources.front().Name->GetText(0), "Book");
  EXPECT_EQ(g.Info.DateString->GetText(0), "1995");
  // A date that gives only a year counts as 1 January of that year.
  EXPECT_DOUBLE_EQ(g.Date, static_cast<double>(DaysFromCivil({1995, 1, 1})));
  // The unknown property is logged once, together with its value.
  EXPECT_EQ(r->log, std::vector<std::string>{"Unknown Tag: XX[what]"});
  EXPECT_EQ(r->first.Kind, skGameRoot);
  EXPECT_EQ(r->first.FirstChild->Kind, skPathNode);
  // The first path node shares its root's Data pointer rather than holding data of its own.
  EXPECT_EQ(r->first.FirstChild->Data, r->first.Data);
}

TEST(SgfReader, NumbersAndDefaults) {
  struct Case {
    const char* props;
    int size, handicap, komi;
  };
  // A number that cannot be read leaves the default of 19 lines, no handicap and no komi. Komi is
  // scaled by 100 with rounding half to even, so 37.5 becomes 38 and -7.5 becomes -750.
  const Case cases[] = {
      {"", 19, 0, 0},
      {"SZ[x]HA[y]KM[z]", 19, 0, 0},
      {"HA[300]", 19, 44, 0},    // 300 mod 256 = 44 (a board of 275 lines is rejected: below)
      {"KM[0.125]", 19, 0, 12},  // 12.5 rounds to even
      {"KM[0.375]", 19, 0, 38},
      {"KM[-7.5]", 19, 0, -750},
      {"SZ[9]KM[5]", 9, 0, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.props);
    // The properties go into the root node, which is followed by a single move so that the game is
    // kept.
    const auto r = ReadSgf(std::string("(;") + c.props + ";B[aa])");
    ASSERT_EQ(r->Trees().size(), 1u);
    EXPECT_EQ(r->Game().BoardSize, c.size);
    EXPECT_EQ(r->Game().Handicap, c.handicap);
    EXPECT_EQ(r->Game().Komi, c.komi);
  }
}

// A board is square, of 1 to 31 lines: any other size rejects the game with the reason.
TEST(SgfReader, BoardSizesNoBoardCanHaveRejectTheGame) {
  struct Case {
    const char* size;
    int read;  // 0: rejected
    const char* reason;
  };
  // Text that is not a number keeps the default size without any report, but "9:x" is still read
  // as a board that is not square.
  const Case cases[] = {
      {"19:13", 0, "a board that is not square"},
      {"13:19", 0, "a board that is not square"},
      {"9:x", 0, "a board that is not square"},
      {"13:13", 13, ""},
      {"-5", 0, "a board size no board can have"},
      {"0", 0, "a board size no board can have"},
      {"32", 0, "a board size no board can have"},
      {"275", 0, "a board size no board can have"},
      {"1", 1, ""},
      {"31", 31, ""},
      {"x", 19, ""},  // no number: the default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string sgf = std::string("(;SZ[") + c.size + "];B[aa])";
    auto r = std::make_unique<Read>();
    TSgfReport report;
    // No log callback is given here, only a report. The call returns true even when its only game
    // is rejected, and the report names game 1 and the byte 0 where its '(' stands.
    EXPECT_TRUE(LoadGamesFromBytes(&r->first, reinterpret_cast<const std::uint8_t*>(sgf.data()),
                                   sgf.size(), 0, {}, &report));
    if (c.read == 0) {
      EXPECT_EQ(r->first.Data, nullptr);
      EXPECT_EQ(report.Lines(),
                std::vector<std::string>{std::string("game 1 (byte 0) rejected: ") + c.reason});
    } else {
      ASSERT_NE(r->first.Data, nullptr);
      EXPECT_EQ(r->Game().BoardSize, c.read);
      EXPECT_TRUE(report.Lines().empty());
    }
  }
}

TEST(SgfReader, NotGoIsLogged) {
  const auto r = ReadSgf("(;GM[3];B[aa])");
  // Any GM value other than 1 gives this fixed log line and drops the game.
  EXPECT_EQ(r->log, std::vector<std::string>{"The game recorded in file not Go game"});
  EXPECT_EQ(r->first.Data, nullptr);
}

TEST(SgfReader, DeepNestingFailsThatGameOnly) {
  std::string deep = "(;";
  // Builds 100,001 nested levels, far past the 10,000 the report below names. The outer game is
  // closed by the ")" at 241, and a good game follows it.
  for (int i = 0; i < 100000; ++i) deep += "(;B[aa]";
  for (int i = 0; i < 100000; ++i) deep += ")";
  deep += ")(;;W[bb])";
  const auto r = ReadSgf(deep);
  EXPECT_EQ(r->Trees(), std::vector<std::string>{";W[bb]"});
}

TEST(SgfReader, BrokenGameWithManyVariationsStaysLinear) {
  // Each inner variation of a broken game is tried as a game of its own; without remembering
  // matches the scan would re-walk the rest of the file for every one of them.
  std::string text = "(;";
  // Each round opens a variation "(;B[aa]" that is never closed, then adds a closed group
  // "(;W[bb];B[cc])".
  for (int i = 0; i < 20000; ++i) text += "(;B[aa](;W[bb];B[cc])";
  text += "x;";  // text outside a value breaks the outer game before the end of the file
  const auto r = ReadSgf(text, IgnoreGameInfo);
  // A count of 20,000 shows that every closed inner group was read as a game of its own.
  // IgnoreGameInfo lets a game whose root holds a move be kept, as in the "move in the root
  // ignored" case.
  EXPECT_EQ(r->Trees().size(), 20000u);
}

// Every game the reader drops or changes is reported with its reason.
TEST(SgfReader, DroppedAndCutGamesAreReported) {
  struct Case {
    const char* name;
    std::string sgf;
    std::vector<std::string> lines;
  };
  std::string deep = "(;";
  // 10,001 levels, one past the limit stated in the expected report line.
  for (int i = 0; i < 10001; ++i) deep += "(;B[aa]";
  for (int i = 0; i < 10001; ++i) deep += ")";
  deep += ")";
  // Offsets count from 0: "(;;B[aa])" is 9 bytes long, so the second game begins at byte 9.
  const std::vector<Case> cases = {
      {"good games", "(;;B[aa])(;;W[bb])", {}},
      {"move outside the board",
       "(;SZ[19];B[zz])(;;B[aa])",
       {"game 1 (byte 0) rejected: a move outside the board"}},
      {"setup outside a small board",
       "(;SZ[9]AB[jj];B[aa])",
       {"game 1 (byte 0) rejected: a stone placed outside the board"}},
      {"empty node", "(;;;B[aa])", {"game 1 (byte 0) rejected: a node without a move"}},
      {"text outside a value",
       "(;;B[aa])(;;B[cc]x;W[bb])(;;W[bb])",
       {"game 2 (byte 9) rejected: unreadable text at byte 18"}},
      {"nesting too deep", deep, {"game 1 (byte 0) rejected: variations nested deeper than 10000"}},
      {"cut file",
       "(;;B[aa])(;;B[bb];W[c",
       {"game 2 (byte 9): the file ends inside the game; the moves before the end are kept"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSequence first;
    TSgfReport report;
    EXPECT_TRUE(LoadGamesFromBytes(&first, reinterpret_cast<const std::uint8_t*>(c.sgf.data()),
                                   c.sgf.size(), 0, {}, &report));
    // The trees are freed at once, because only the report lines are checked.
    ClearRoot(&first);
    EXPECT_EQ(report.Lines(), c.lines);
  }
}

// Many files put the first move in the root node: with RootMoveAsFirst it opens the game in a
// node of its own, and the report says so.
TEST(SgfReader, MoveInTheRootBecomesTheFirstMove) {
  struct Case {
    const char* name;
    std::string sgf;
    int options;
    std::vector<std::string> trees;
    std::vector<std::string> lines;
  };
  // The note for the moved root move; every case that keeps its game expects exactly this one
  // line.
  const std::string moved =
      "game 1 (byte 0): a move in the root node read as the game's first move";
  const std::vector<Case> cases = {
      {"game information kept", "(;PB[A]B[pd];W[dp])", 0, {";B[pd];W[dp]"}, {moved}},
      {"without game information", "(;B[pd];W[dp])", IgnoreGameInfo, {";B[pd];W[dp]"}, {moved}},
      {"variations after the root",
       "(;W[pd](;B[dp])(;B[dd]))",
       0,
       {";W[pd](;B[dp])(;B[dd])"},
       {moved}},
      {"root node only", "(;GM[1]B[pd])", 0, {";B[pd]"}, {moved}},
      {"root setup stays before the move",
       "(;AB[aa]W[pd];B[dp])",
       0,
       {"AB[aa];W[pd];B[dp]"},
       {moved}},
      {"two moves in the root",
       "(;B[pd]W[dp];B[dd])",
       0,
       {},
       {"game 1 (byte 0) rejected: two moves in one node"}},
      {"root move outside the board",
       "(;SZ[9]B[pd];W[aa])",
       0,
       {},
       {"game 1 (byte 0) rejected: a move outside the board"}},
      {"root without a move only",
       "(;GM[1])",
       0,
       {},
       {"game 1 (byte 0) rejected: the game has no moves"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = std::make_unique<Read>();
    TSgfReport report;
    EXPECT_TRUE(LoadGamesFromBytes(&r->first, reinterpret_cast<const std::uint8_t*>(c.sgf.data()),
                                   c.sgf.size(), c.options | RootMoveAsFirst, {}, &report));
    EXPECT_EQ(r->Trees(), c.trees);
    EXPECT_EQ(report.Lines(), c.lines);
  }
  // The moved move counts among the game's moves.
  const auto r = ReadSgf("(;PB[A]B[pd];W[dp])", RootMoveAsFirst);
  // Counts both moves, the one moved out of the root among them, while PB is still read from the
  // root.
  EXPECT_EQ(r->Game().NumberOfMoves, 2);
  EXPECT_EQ(r->Game().Info.BlackPlayer->GetText(0), "A");
}

// A compressed point list names a rectangle by two opposite corners: it stands for every point
// of it, in set-up stones and in marks.
TEST(SgfReader, CompressedPointListsStandForTheirPoints) {
  struct Case {
    const char* name;
    std::string sgf;
    std::vector<std::string> trees;
  };
  // A rectangle is expanded from its lower corner to its upper one, with the first letter changing
  // fastest: "cc:dd" gives cc, dc, cd, dd. "ed:dc" is put in order to the range dc..ed. Marks are
  // kept as comment text. "aa:A" is a label, not a rectangle. A corner that is not a point, or a
  // rectangle off the board, rejects the game.
  const std::vector<Case> cases = {
      {"root set-up", "(;AW[cc:dd]AB[aa];B[ee])", {"AW[cc]AW[dc]AW[cd]AW[dd]AB[aa];B[ee]"}},
      {"node set-up, corners in any order",
       "(;;AB[ed:dc]B[aa])",
       {";B[aa]AB[dc]AB[ec]AB[dd]AB[ed]"}},
      {"a rectangle of one point", "(;;AE[cc:cc]B[aa])", {";B[aa]AE[cc]"}},
      {"lists and points mixed", "(;;AB[aa][cc:cd]B[ee])", {";B[ee]AB[aa]AB[cc]AB[cd]"}},
      {"triangle marks", "(;;TR[aa:ba]B[cc])", {";B[cc]C[TR[aa]\r\nTR[ba]]"}},
      {"a label keeps its text", "(;;LB[aa:A]B[cc])", {";B[cc]C[LB[aa:A]]"}},
      {"a corner that is no point", "(;;AB[aa:b]B[cc])", {}},
      {"a rectangle off a small board", "(;SZ[9];AB[hh:jj]B[aa])", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = ReadSgf(c.sgf);
    EXPECT_EQ(r->Trees(), c.trees);
  }
}

// A file in UTF-16 holds no game the reader can find: the report says why.
TEST(SgfReader, Utf16FileSaysWhyNoGameWasRead) {
  // The lengths are given explicitly because these strings hold NUL bytes; the little-endian text
  // starts with a byte order mark and the big-endian text has none.
  const std::string utf16le("\xFF\xFE(\0;\0;\0B\0[\0p\0d\0]\0)\0", 20);
  const std::string utf16be("\0(\0;\0;\0B\0[\0p\0d\0]\0)", 18);
  for (const std::string& sgf : {utf16le, utf16be}) {
    TSequence first;
    TSgfReport report;
    EXPECT_TRUE(LoadGamesFromBytes(&first, reinterpret_cast<const std::uint8_t*>(sgf.data()),
                                   sgf.size(), 0, {}, &report));
    EXPECT_EQ(first.Data, nullptr);
    EXPECT_EQ(report.Lines(),
              std::vector<std::string>{"no game could be read: the file is UTF-16 text; save it "
                                       "as UTF-8 or another 8-bit character set"});
  }
  // Plain text without games says nothing.
  TSgfReport plain;
  TSequence none;
  const std::string text = "no games here";
  // The return value is not checked; only the report's silence matters here.
  LoadGamesFromBytes(&none, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), 0, {},
                     &plain);
  EXPECT_TRUE(plain.Lines().empty());
}

TEST(SgfReader, LongRootCommentIsCutAtACharacterBoundary) {
  // "é" is two bytes in UTF-8: byte 65,535 is the second byte of one of them.
  std::string comment;
  while (comment.size() < 70000) comment += "\xC3\xA9";
  TSequence first;
  TSgfReport report;
  const std::string sgf = "(;CA[UTF-8]GC[" + comment + "];B[aa])";
  ASSERT_TRUE(LoadGamesFromBytes(&first, reinterpret_cast<const std::uint8_t*>(sgf.data()),
                                 sgf.size(), 0, {}, &report));
  ASSERT_NE(first.Data, nullptr);
  const std::string kept = first.Data->Game()->Info.GameComment->GetText(0);
  ClearRoot(&first);
  // 65,534 is the longest even prefix that stays below the cut at byte 65,535, so the kept text
  // ends on a whole character (32,767 of them).
  EXPECT_EQ(kept.size(), 65534u);
  EXPECT_EQ(kept, comment.substr(0, kept.size()));
  ASSERT_EQ(report.Changed.size(), 1u);
  EXPECT_NE(report.Changed[0].Reason.find("root comment of 70000 bytes cut"), std::string::npos);
}

TEST(SgfReader, CharsetNamesKnownToIcuAreHonoured) {
  struct Case {
    const char* charset;
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {"UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"UTF-8", "bad \xFF byte", "bad \xEF\xBF\xBD byte"},
      {"Shift_JIS", "\x8A\xBF", "\xE6\xBC\xA2"},  // U+6F22
      {"EUC-KR", "\xB0\xA1", "\xEA\xB0\x80"},     // U+AC00
      {"GB2312", "\xD6\xD0", "\xE4\xB8\xAD"},     // U+4E2D
      {"GBK", "\xD6\xD0", "\xE4\xB8\xAD"},
      {"GB18030", "\x81\x30\x81\x30", "\xC2\x80"},  // U+0080, four bytes
      {"Big5", "\xA4\xA4", "\xE4\xB8\xAD"},
      {"ISO-8859-1", "caf\xE9", "caf\xC3\xA9"},
      {"Shift_JIS", "\x8A", "\xEF\xBF\xBD"},  // a lead byte alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + c.bytes);
    const auto r = ReadSgf(std::string("(;CA[") + c.charset + "]PB[" + c.bytes + "];C[" + c.bytes +
                           "]N[" + c.bytes + "]B[aa])");
    ASSERT_EQ(r->Trees().size(), 1u);
    // Once a charset name is converted, the game's Charset becomes 0 and every text is UTF-8: the
    // player name, the node comment (C) and the node name (N) alike.
    EXPECT_EQ(r->Game().Charset, 0);
    EXPECT_EQ(r->Game().Info.BlackPlayer->GetText(0), c.utf8);
    EXPECT_EQ(r->first.FirstChild->Comment, c.utf8);
    EXPECT_EQ(r->first.FirstChild->NodeName, c.utf8);
  }
  // Sets that do not keep ASCII (EBCDIC, UTF-16) cannot be an SGF file's: the bytes stay.
  for (const char* charset : {"37", "IBM037", "UTF-16"}) {
    const auto e = ReadSgf(std::string("(;CA[") + charset + "]PB[2abc];B[aa])");
    EXPECT_EQ(e->Game().Info.BlackPlayer->GetText(0), "2abc") << charset;
  }
  // The Windows names keep the bytes and the charset.
  const auto w = ReadSgf("(;CA[SHIFTJIS_CHARSET]PB[\x8A\xBF];B[aa])");
  // The Windows charset name keeps the raw bytes and sets Charset to 128.
  EXPECT_EQ(w->Game().Charset, 128);
  EXPECT_EQ(w->Game().Info.BlackPlayer->GetText(0), "\x8A\xBF");
}

std::string HomeFile(const std::string& name) {
  // The tests need KESSARO_HOME to be set, since the result of getenv is used without a check.
  return (std::filesystem::path(std::getenv("KESSARO_HOME")) / name).string();
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SgfFiles, ReadsTheFileAndLogs) {
  const std::string path = HomeFile("games.sgf");
  // ZZ is an unknown property, which the log must report.
  std::ofstream(path, std::ios::binary) << "(;GM[1]ZZ[z];B[pd];W[dp])";
  const std::string logPath = HomeFile("reader.log");
  std::filesystem::remove(logPath);
  TSequence first;
  {
    TLoger log(logPath);
    EXPECT_TRUE(LoadGamesFromFile(&first, path, 0, &log));
    // After the earlier successful load, a failed load leaves first without any game.
    EXPECT_FALSE(LoadGamesFromFile(&first, HomeFile("missing.sgf"), 0, &log));
    EXPECT_EQ(first.Data, nullptr);
    std::ofstream(HomeFile("short.sgf"), std::ios::binary) << "(;)";
    // A file holding only "(;" and ")" makes the load return false.
    EXPECT_FALSE(LoadGamesFromFile(&first, HomeFile("short.sgf"), 0, &log));
    EXPECT_TRUE(LoadGamesFromFile(&first, path, 0, &log));
  }
  // The tree shows only the last load at 483.
  EXPECT_EQ(TreeText(&first), ";B[pd];W[dp]");
  ClearRoot(&first);
  const std::string text = Slurp(logPath);
  EXPECT_NE(text.find("Loading file: " + path + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Unknown Tag: ZZ[z]\n"), std::string::npos);
  EXPECT_NE(text.find("Loading file: " + HomeFile("missing.sgf") + "\nFile couldn't be opened\n"),
            std::string::npos);
  // The log opens with a time-stamp line that starts with '['.
  EXPECT_EQ(text.front(), '[');  // the time-stamp line
}

// Another program cuts the file to 100 bytes between its open and its read (the fault hook
// runs before the map or the read). Both readers run in a forked child, which must survive
// with the five whole games of the part read and a note that the file became shorter.
TEST(SgfFiles, AFileCutWhileItIsReadGivesThePartRead) {
  const std::string path = HomeFile("cut.sgf");
  std::string games;
  // Each game is 20 bytes, so 10,000 of them make the 200,000 bytes the note names; the first 100
  // bytes hold exactly five whole games.
  for (int i = 0; i < 10000; ++i) games += "(;GM[1];B[pd];W[dp])";
  const std::vector<std::pair<const char*, std::function<bool(TSgfReport&, std::size_t&)>>>
      readers = {{"tree",
                  [&](TSgfReport& report, std::size_t& count) {
                    TSequence first;
                    const bool ok = LoadGamesFromFile(&first, path, 0, nullptr, &report);
                    for (const TSequence* g = &first; g != nullptr && g->Data; g = g->NextSibling)
                      ++count;
                    ClearRoot(&first);
                    return ok;
                  }},
                 {"stream", [&](TSgfReport& report, std::size_t& count) {
                    return ReadGamesFromFile(
                        path, 0, [&](TSequence&, std::size_t, std::size_t) { ++count; }, nullptr,
                        &report);
                  }}};
  for (const auto& [name, read] : readers) {
    SCOPED_TRACE(name);
    // The file is written again for each reader, because the previous run cut it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << games;
    // Forking keeps a crash of the reader inside the child, where the parent can see it through
    // waitpid.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool cut = false;
      SetFaultHook([&](TFileOp op) {
        // The hook cuts the file only once, at the first map or read, whichever comes first.
        if ((op == TFileOp::foMap || op == TFileOp::foRead) && !cut) {
          cut = true;
          std::filesystem::resize_file(path, 100);
        }
        return 0;
      });
      TSgfReport report;
      std::size_t count = 0;
      const bool ok = read(report, count);
      const bool noted = report.FileNote.find(
                             "became shorter while it was read: 100 of 200000 "
                             "bytes were read") != std::string::npos;
      if (!ok || count != 5 || !noted)
        std::fprintf(stderr, "ok %d, %zu games, note \"%s\"\n", ok, count, report.FileNote.c_str());
      std::fflush(stderr);
      // _exit ends the child without running destructors or atexit handlers, and the exit code
      // carries the result to the parent.
      _exit(ok && count == 5 && noted ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Death by a signal is told apart from a child whose checks failed.
    if (WIFSIGNALED(status)) {
      ADD_FAILURE() << "the reader died of signal " << WTERMSIG(status) << " ("
                    << strsignal(WTERMSIG(status)) << ")";
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
  }
}

// An unknown property of any size logs one short line: its value is cut.
TEST(SgfFiles, AHugeUnknownPropertyLogsAShortLine) {
  const auto r =
      ReadSgf("(;ZZ[" + std::string(10 << 20, 'v') + "];" + std::string(5000, 'Q') + "[q]B[pd])");
  ASSERT_EQ(r->log.size(), 2u);
  for (const std::string& line : r->log) EXPECT_LE(line.size(), 600u);
  EXPECT_EQ(r->log[0].rfind("Unknown Tag: ZZ[vvvv", 0), 0u) << r->log[0].substr(0, 40);
  EXPECT_NE(r->log[0].find("(10485760 bytes)]"), std::string::npos);
}

TEST(SgfFiles, WrittenLineReadsBack) {
  const auto r = ReadSgf("(;GM[1]PB[Kitani]KM[5.5];B[pd];W[dp](;B[pp])(;B[dd]))");
  ASSERT_EQ(r->Trees().size(), 1u);
  TSequence* last = r->first.FirstChild;
  while (last->FirstChild) last = last->FirstChild;  // main line to B[pp]
  const std::string path = HomeFile("line.sgf");
  // Saving from a node writes the line from the root down to it, with the game information, so
  // reading it back gives three moves, PB and a komi of 550.
  ASSERT_TRUE(SaveSequenceToFile(last, path, 0, WriteGameInfo));
  TSequence again;
  ASSERT_TRUE(LoadGamesFromFile(&again, path, 0, nullptr));
  EXPECT_EQ(TreeText(&again), ";B[pd];W[dp];B[pp]");
  EXPECT_EQ(again.Data->Game()->Info.BlackPlayer->GetText(0), "Kitani");
  EXPECT_EQ(again.Data->Game()->Komi, 550);
  ClearRoot(&again);

  const std::string go = HomeFile("line.go");
  ASSERT_TRUE(SaveSequenceToFile(last, go, 0, WriteGameInfo));
  // Saving under a ".go" name succeeds, yet the text read back from that path is empty.
  EXPECT_EQ(Slurp(go), "");
  EXPECT_FALSE(SaveSequenceToFile(nullptr, path, 0, 0));
  // A failed write reports failure and leaves the earlier file whole.
  EXPECT_FALSE(SaveSequenceToFile(last, HomeFile("no/such/folder/x.sgf"), 0, 0));
  // The earlier line.sgf still holds the saved line after the failed write.
  EXPECT_NE(Slurp(path).find(";B[pp]"), std::string::npos);
}

}  // namespace
}  // namespace kessaro

namespace kessaro {
namespace {

// Read game by game, each game comes with its number among the file's games (a rejected one
// counted, as the report counts it) and the byte of its '('; the trees are those of a whole
// read.
TEST(SgfReader, GameByGameGivesNumbersOffsetsAndTheSameTrees) {
  // The second game has GM[2] and is rejected, so the sink sees numbers 1 and 3. The third '('
  // stands at byte 34: 20 bytes of the first game and its newline, then 14 bytes of the second.
  const std::string text = "(;GM[1]PB[A];B[dd])\n(;GM[2];B[aa])(;GM[1]PB[C];B[pd];W[dp])";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  struct Seen {
    std::size_t number, offset;
    std::string black;
    std::uint16_t moves;
  };
  std::vector<Seen> seen;
  TSgfReport report;
  ASSERT_TRUE(ReadGamesFromBytes(
      bytes, text.size(), 0, {},
      [&](TSequence& root, std::size_t number, std::size_t offset) {
        const TGame* g = root.Data->Game();
        seen.push_back({number, offset, g->Info.BlackPlayer->GetText(0), g->NumberOfMoves});
      },
      &report));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].number, 1u);
  EXPECT_EQ(seen[0].offset, 0u);
  EXPECT_EQ(seen[0].black, "A");
  EXPECT_EQ(seen[1].number, 3u);
  EXPECT_EQ(seen[1].offset, text.find("(;GM[1]PB[C]"));
  EXPECT_EQ(seen[1].moves, 2);
  ASSERT_EQ(report.Rejected.size(), 1u);
  // The rejected game is listed in the report under its own number, 2.
  EXPECT_EQ(report.Rejected[0].Game, 2u);
}

// One text for what a read gave: each game's number, offset, move count and tree, then the
// report's lines.
std::string ReadDigest(const std::function<bool(const TSgfGameSink&, TSgfReport&)>& read) {
  std::string out;
  TSgfReport report;
  const bool ok = read(
      [&](TSequence& root, std::size_t number, std::size_t offset) {
        out += std::to_string(number) + " @" + std::to_string(offset) + " " +
               std::to_string(root.Data->Game()->NumberOfMoves) + " " + TreeText(&root) + "\n";
      },
      report);
  // The digest ends with the reader's result and then every report line, so a difference in either
  // one shows up in the comparison.
  out += ok ? "ok\n" : "failed\n";
  for (const std::string& line : report.Lines()) out += line + "\n";
  return out;
}

// A file is read in blocks; wherever their edges fall (inside a value, after an escape,
// between '(' and ';', in a broken game, in a game larger than a block, in a game the end
// cuts), the games, their numbers and offsets and the report are those of the bytes read
// whole. Tiny blocks put every byte at an edge; seeded variants scatter tokens through it.
TEST(SgfFiles, BlockEdgesChangeNothing) {
  const std::string base =
      "(;GM[1]PB[A\\]B]C[a \\\\]b];B[pd];W[dp](;B[pp])(;B[dd]))\n"
      "(   \n ;B[aa];W[bb])junk ( not a game ) \\(;B[cc])"
      "(;B[aa](;W[bb])x(;B[cc];W[dd]))(;GM[2];B[aa])(;B[ab];;W[ba])"
      "(;B[aa];ZZ[" +
      std::string(300, 'v') + "];W[bb])(;C[\\(];B[ee](;W[ff]";
  const std::string path = HomeFile("blocks.sgf");
  constexpr int kOptions = RootMoveAsFirst | EmptyNodeAsPass;  // most games give a tree
  std::vector<std::string> texts = {base};
  // A fixed seed makes the same 40 variants on every run.
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 40; ++i) {
    std::string t = base;
    for (int k = 0; k < 4; ++k) t.insert(next() % t.size(), 1, "()[];\\ B"[next() % 8]);
    texts.push_back(t);
  }
  // Returns the block size in force before the call, which is restored at 689.
  const std::size_t kept = SetSgfReadBlock(1 << 20);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    // The reference digest reads the bytes from memory with a 1 MiB block, larger than any text
    // here.
    SetSgfReadBlock(1 << 20);
    const std::string whole = ReadDigest([&](const TSgfGameSink& sink, TSgfReport& report) {
      return ReadGamesFromBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                kOptions, {}, sink, &report);
    });
    for (const std::size_t block : {1, 2, 3, 5, 8, 13, 64, 1000}) {
      // The variants are read only with blocks of 1, 2, 3, 5 and 1,000 bytes; the base text is
      // read with every size.
      if (i > 0 && block > 5 && block < 1000) continue;  // the variants: a few sizes
      SetSgfReadBlock(block);
      EXPECT_EQ(ReadDigest([&](const TSgfGameSink& sink, TSgfReport& report) {
                  return ReadGamesFromFile(path, kOptions, sink, nullptr, &report);
                }),
                whole)
          << "text " << i << ", blocks of " << block;
    }
  }
  // The whole-tree reader reads files the same way.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << base;
  const auto bytes = ReadSgf(base, kOptions);
  // Blocks of 3 bytes put many edges inside the base text for the whole-tree reader as well.
  SetSgfReadBlock(3);
  TSequence first;
  EXPECT_TRUE(LoadGamesFromFile(&first, path, kOptions, nullptr));
  std::vector<std::string> trees;
  for (const TSequence* r = &first; r && r->Data; r = r->NextSibling) trees.push_back(TreeText(r));
  ClearRoot(&first);
  EXPECT_EQ(trees, bytes->Trees());
  SetSgfReadBlock(kept);
}

}  // namespace
}  // namespace kessaro
