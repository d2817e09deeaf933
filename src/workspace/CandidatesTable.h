#pragma once
// The candidates table of a net window: one row for every candidate of the current node, in
// letter order, with the letter's colour, the move as the board shows it, its games (own and
// summed over transpositions), the share each side won, the games by player category, the
// strongest player of each side, the years it was played in and the user's annotation; above
// it a legend of the letter colours and the sort order. The pane and the tool's walk --stats
// both show this table, so it is computed here only.
//
// The years come from the game lists of the joseki net: the distinct games that reached the
// candidate's position (by any move order, as the games list of a position shows them), each
// counted once in the year of its game base date. A game without a date counts as unknown.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bases/GameLists.h"
#include "bases/Statistic.h"
#include "board/PointTypes.h"
#include "display/Board.h"
#include "strings/StringsHolder.h"
#include "workspace/NetyLetters.h"

namespace kessaro {

class TGameBase;
class TNetyForm;
class TSubNety;
struct TSequence;

// The year marked in the years of a candidate when its games reach it.
constexpr int kMarkedYear = 2016;

// Games of a position by year.
struct TCandidateYears {
  std::vector<std::pair<int, std::uint32_t>> PerYear;  // ascending years with their games
  std::uint32_t Unknown = 0;                           // games without a date
  std::uint32_t FromMarkedYear = 0;                    // games in kMarkedYear or later
  int First() const { return PerYear.empty() ? 0 : PerYear.front().first; }
  int Last() const { return PerYear.empty() ? 0 : PerYear.back().first; }
  std::uint32_t Games() const;
  // The games reach the marked year (the last year played is that year or later).
  bool ReachesMark() const { return Last() >= kMarkedYear; }
};

// The games behind the joseki net and the year of each: the net's game lists and the game
// base's dates, read once (every game's year is kept, two bytes a game), so that each table
// after the first costs only the lists of its positions.
class TCandidateGames {
 public:
  // Opens the game lists file of `net` and reads the years of `base`; false (and Active()
  // false) when either is missing or they do not belong together.
  bool Open(const TSubNety* net, TGameBase* base);
  // The same with the lists file named; `netIdentity` is the identity the lists must carry.
  bool Open(const std::string& listsFile, std::uint32_t netIdentity, TGameBase* base);
  void Close();
  bool Active() const { return active_; }
  // The base this was opened over (null when closed).
  const TGameBase* Base() const { return base_; }

  // The games of the position the moves (19 x 19 board points, colour in bit 15) reach, by
  // year. False when the moves make no position or a list could not be read whole.
  bool YearsAt(const std::vector<TMoveWord>& moves, TCandidateYears& years);
  std::uint16_t YearOf(std::uint32_t game) const { return game < years_.size() ? years_[game] : 0; }

 private:
  TGameLists lists_;
  TGameBase* base_ = nullptr;
  std::vector<std::uint16_t> years_;  // by game number; 0 unknown
  std::vector<std::uint32_t> seen_;   // by game number: the last call that counted it
  std::uint32_t call_ = 0;
  std::vector<std::uint32_t> counts_;  // scratch, by year - kFirstYear
  bool active_ = false;
};

struct TCandidateRow {
  std::string Letter;  // empty past the letter scheme
  int ColourIndex = kLetterPlain;
  bool UserMove = false;
  TBoardPoint Point = 0;  // in the tree's coordinates: what a click plays
  std::string Move;       // "D16", as the board shows it
  bool Black = true;      // the colour the board shows the move in
  bool HasStats = false;  // a net move (a user move has no statistics)
  StatRecord Own, Summed;
  std::uint64_t Games = 0, SummedGames = 0;
  std::uint64_t MoverWins = 0, OpponentWins = 0, UnknownResults = 0;
  std::array<std::uint64_t, kStatCategories> ByCategory{};  // own games
  std::string StrongestMover, StrongestOpponent;            // "9p", "6d", "3k"; empty: none
  bool YearsKnown = false;
  TCandidateYears Years;
  std::uint8_t MoveAnnotation = 0, PositionAnnotation = 0;
  const TSequence* Child = nullptr;

  // Per mille of the own games, 0 without games.
  int MoverShare() const;
  int OpponentShare() const;
};

// One entry of the colour legend: a letter colour index and what it means.
struct TLegendItem {
  int ColourIndex = 0;
  std::string Text;
};

struct TCandidatesTable {
  std::vector<TCandidateRow> Rows;
  std::vector<TLegendItem> Legend;
  std::string SortOrder;  // "Sorted by strongest player, then score"
  bool YearsKnown = false;
  int FirstYear = 0, LastYear = 0;  // over every row's dated games; 0 when none
  bool MarkShown = false;           // some row's games reach kMarkedYear
};

// The table of the window's current node. `games` may be null or inactive: the years are
// then left out (YearsKnown false).
TCandidatesTable MakeCandidatesTable(const TNetyForm& form, TCandidateGames* games,
                                     const TStringsHolder& strings = Strings());

// "D16": the column letter (skipping I) and the row counted from the bottom of a 19 x 19 board.
std::string GoCoordinate(TBoardPoint display);
// A base-rank code as "9p", "6d", "3k", "NR"; empty for none.
std::string ShortBaseRank(std::uint8_t code);
// The sort order in words: "Sorted by strongest player, then score".
std::string SortOrderText(const TNetySortOrder& order, const TStringsHolder& strings = Strings());
// Per mille as "52.5%".
std::string PerMilleText(int perMille);

// The table as text lines, as the tool prints it: the legend, the sort order, a header and one
// line per row with its years.
std::vector<std::string> CandidatesTableLines(const TCandidatesTable& table,
                                              const TStringsHolder& strings = Strings());

}  // namespace kessaro
