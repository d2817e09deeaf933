#pragma once
// The logic of the window of the games at a position: the games of the game base that reached
// the position a net window shows (any move order, orientation and colours, from the game
// lists file, as `kessaro-tool games --at` reads them), in the order of a sort index of the
// game base (by date unless another is chosen), each with the move at which it reached the
// position and how many of its corners did. It follows the net window's node, or keeps its
// position while pinned. A game opens at that move, turned so that its corner looks as the
// position was shown. The view implements TPositionGamesHost and holds no rule.
#include <string>
#include <vector>

#include "board/PointTypes.h"
#include "lists/GamesQuery.h"
#include "records/GameTypes.h"

namespace kessaro {

class TBaseHolder;

class TPositionGamesHost {
 public:
  virtual ~TPositionGamesHost() = default;
  // The rows, the total, the index or the pin changed: show them again.
  virtual void ListChanged() = 0;
  // Rows were read beyond those shown (the next page): show them too.
  virtual void RowsAdded() { ListChanged(); }
  // A game to open on a game board after `moveNumber` moves, turned by `turn`.
  virtual void OpenGame(const TGame& game, int moveNumber, const TBoardTurn& turn) = 0;
};

class TPositionGamesWindow {
 public:
  TPositionGamesWindow(TPositionGamesHost& host, const TBaseHolder& holder);

  // The net window shows a new position: its stones as shown (board points of a 19 x 19
  // board, colour in bit 15). Ignored while pinned; true when the list took it. The same
  // position turned or with its colours swapped keeps the rows and changes only how the games
  // open.
  bool PositionShown(const std::vector<TMoveWord>& shown);
  const std::vector<TMoveWord>& Position() const { return shown_; }
  bool Pinned() const { return pinned_; }
  // Pinned, the list keeps its position; unpinned, it takes the next one shown.
  void SetPinned(bool pinned);

  // The sort indexes of the game base by name, and the one the list is in (-1: none).
  std::vector<std::string> IndexItems() const;
  int IndexItem() const;
  void ChooseIndex(int item);

  // The column titles: "Number", "Move", "Corners", then the game information of each row.
  std::vector<std::string> Headers() const;
  std::size_t RowCount() const { return result_.Rows.size(); }
  const TPositionGameRow& Row(std::size_t i) const { return result_.Rows[i]; }
  // The row's cells as UTF-8, in the order of the headers.
  std::vector<std::string> RowTexts(std::size_t i) const;
  // "Total N games found." (none while no position is shown or the lists cannot be read).
  std::string TotalText() const;
  const TPositionGamesList& Result() const { return result_; }

  // The rows are read a page at a time: the first page when a position is shown, the next
  // when the user reaches the end of the list (the total is known at once).
  static constexpr std::size_t kPageRows = 100;
  bool MoreRows() const { return result_.Rows.size() < result_.Total; }
  // Reads the next page of rows; false when every row is read.
  bool ShowMore();

  // A double click or "Open Game" on a row: the game opened at the move where it reached the
  // position, turned to look as the position is shown. False when the game cannot be read.
  bool OpenGame(std::size_t row);

 private:
  void Refresh();

  TPositionGamesHost& host_;
  const TBaseHolder& holder_;
  std::vector<TMoveWord> shown_;
  std::string indexName_;  // empty: by date
  bool pinned_ = false;
  TPositionGamesList result_;
};

}  // namespace kessaro
