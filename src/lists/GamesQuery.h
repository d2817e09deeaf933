#pragma once
// The lists of games a user home answers, as values for the games list window and the tool:
// the games of a sub base in the order of one of its sort indexes (or of the sub base), all
// or only those whose index key starts with a search text, read a page at a time; and the
// games that reached a corner position, from the joseki net's game lists, in the order of a
// sort index of the game base.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bases/BaseSorting.h"
#include "bases/GameBase.h"
#include "bases/GameLists.h"
#include "bases/GamesList.h"
#include "board/PointTypes.h"
#include "records/GameTypes.h"
#include "strings/StringSet.h"

namespace kessaro {

class TBaseHolder;
class TSubBase;
class TSubNety;

// The sort indexes the holder keeps for a sub base, in the holder's order.
std::vector<TBaseSorting*> SortIndexesOf(const TBaseHolder& holder, const TSubBase* subBase);

// The index a list is shown in: the one named; without a name the first whose first key
// element is `preferred` (none when GI_Empty), else the first. UnknownName when the name
// matches no index.
struct TIndexChoice {
  TBaseSorting* Index = nullptr;
  bool UnknownName = false;
};
TIndexChoice ChooseSortIndex(const std::vector<TBaseSorting*>& indexes, const std::string& name,
                             TGameInfoElement preferred = GI_Empty);

// The entry ranges of an index whose keys start with the text (UTF-8): a plain ASCII text in
// each language of the language table, any other in English; overlapping ranges merged. With
// a `to` text, the ranges from the first key starting with `from` to the last key starting with
// `to`; a text no key starts with stands for its nearest existing key inwards, unless those
// neighbours cross. An empty `from` gives the whole index.
std::vector<TSortRange> SearchRanges(TBaseSorting& index, const std::string& utf8,
                                     const std::string& toUtf8 = {});

// ---------------------------------------------------------------------------------------------
// The games list of a sub base

// The sub base a games list shows and its indexes: the game base's sub base, or the joseki
// sub-net's when asked for (`joseki`) or when the home has no game base. Null when neither.
struct TGamesListSource {
  TSubBase* SubBase = nullptr;
  std::vector<TBaseSorting*> Indexes;
};
TGamesListSource GamesListSource(const TBaseHolder& holder, bool joseki);

// One row: the game's place in the list (1-based), its identifier, whether its record loaded
// (a variation has none), and one cell per column of the list, absent where the game has no
// text for it.
struct TGamesListRow {
  std::size_t Number = 0;
  std::uint32_t Id = 0;
  bool Loaded = false;
  bool Unreadable = false;  // it has a record, but the record could not be read
  std::vector<std::optional<TLangListItem>> Cells;
};

class TGamesListQuery {
 public:
  // The games of `subBase` in the order of `index` (null: the sub base's own order), only
  // those whose key starts with `find` when given (ignored without an index), at most
  // `maxCount` of them (0: all).
  TGamesListQuery(TSubBase& subBase, TBaseSorting* index,
                  const std::optional<std::string>& find = std::nullopt, std::size_t maxCount = 0);

  std::size_t Count() const { return ids_.size(); }
  // The games the list would hold without `maxCount`.
  std::size_t Total() const { return total_; }
  std::uint32_t IdAt(std::size_t i) const { return ids_[i]; }
  const TGameInfoElementOrder& Columns() const { return columns_; }

  // The rows from `first` on, `count` of them at most; records are read when first shown,
  // without their moves.
  std::vector<TGamesListRow> Page(std::size_t first, std::size_t count);
  // The `count` rows before `end` at most (paging backwards).
  std::vector<TGamesListRow> PageBefore(std::size_t end, std::size_t count);

 private:
  TSubBase& subBase_;
  TGameInfoElementOrder columns_;
  std::vector<std::uint32_t> ids_;
  std::size_t total_ = 0;
  std::vector<TLangListItems> rows_;  // the rows read, in the order they were first shown
  // The row in rows_; before the first read, for a variation or a failed read, < 0.
  std::vector<int> rowOf_;
};

// ---------------------------------------------------------------------------------------------
// The games that reached a position

// The game lists file of a joseki net: the net's file with the game lists' extension.
std::string GameListsFileOf(const std::string& netFile);

// The game information a row of position games holds, in this order.
constexpr TGameInfoElement kPositionGameColumns[] = {
    GI_BlackPlayer, GI_BlackRank, GI_WhitePlayer, GI_WhiteRank, GI_Date, GI_Event, GI_Result};
constexpr std::size_t kPositionGameColumnCount = std::size(kPositionGameColumns);

struct TPositionGameRow {
  std::size_t Number = 0;  // 1-based place in the list
  TGameListEntry Entry;
  int Corners = 0;                // how many corners reached it
  bool Loaded = false;            // the game record was read
  std::vector<TLangText> Fields;  // kPositionGameColumns
  TGameOrigin Origin;
};

struct TPositionGamesRequest {
  std::vector<TMoveWord> Moves;  // board points of a 19 x 19 board, colour in bit 15
  std::string IndexName;         // empty: the first index by date, else the first
  std::optional<std::string> Find;
  std::size_t Limit = 0;  // rows read: 0 for all
  std::size_t First = 0;  // rows before it are counted and sorted but not read (a next page)
};

enum class TPositionGamesStatus {
  Ok,
  NoGameBase,       // no joseki net with a game base and its sub base
  ListsUnreadable,  // the game lists file does not open (Error: why, when it is not damage)
  ListsMismatch,    // it belongs to another net or game base
  UnknownIndex,
  FindNeedsIndex,
  BadMoves,  // the moves make no position (Error says why)
};

struct TPositionGamesList {
  TPositionGamesStatus Status = TPositionGamesStatus::Ok;
  std::string ListsFile;
  std::string Error;
  int RegionWidth = 0, RegionHeight = 0;  // the corner region of the game lists
  TBaseSorting* Index = nullptr;
  std::vector<std::uint32_t> Records;  // net records reaching the position
  std::size_t Total = 0;               // games listed, before the limit
  std::size_t Corners = 0;             // corners of those games that reached it
  bool Damaged = false;                // a list or a game record could not be read whole
  bool ListsDamaged = false;           // the game lists file fails a check (Damaged is set too)
  std::vector<TPositionGameRow> Rows;
};

// How a game board is turned so that a game's corner after `moveNumber` moves looks as a
// position shown on another board does: the symmetry code the board applies (0 to 7) and
// whether the colours are swapped. `shown` are the stones as that board shows them (board
// points of a 19 x 19 board, colour in bit 15); they must lie in one corner. The corner
// rectangle holding them, grown to a corner square of `cornerSize` points (the game lists'
// region: a game that reached the position in two corners holds other stones beside it in
// the one that got there later), must hold the same stones on the turned game board. Moves
// alternate from Black; the game needs its moves. None when no turn fits.
struct TBoardTurn {
  int Symmetry = 0;
  bool Inverted = false;
  friend bool operator==(const TBoardTurn&, const TBoardTurn&) = default;
};
std::optional<TBoardTurn> TurnToPosition(const TGame& game, int moveNumber,
                                         const std::vector<TMoveWord>& shown, int cornerSize = 0);

// The games of the holder's game base that reached the position, in the order of the chosen
// index (games the index does not hold last, by number), with a search text only those in
// its ranges.
TPositionGamesList GamesReachingPosition(const TBaseHolder& holder,
                                         const TPositionGamesRequest& request);

}  // namespace kessaro
