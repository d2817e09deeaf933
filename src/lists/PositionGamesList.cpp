/*
 * Drives the window of games at a position. PositionShown, ChooseIndex and SetPinned feed Refresh,
 * which asks GamesReachingPosition for the first kPageRows rows. ShowMore asks for the next page,
 * starting from the count already held, and starts again when the answer's status or total
 * differs. Rows whose record did not load get the unreadable marker in their first column.
 * OpenGame reads the game again from the game base and turns it with TurnToPosition so its corner
 * matches shown_. Each change reaches the host through ListChanged or RowsAdded.
 */
#include "lists/PositionGamesList.h"

#include <algorithm>

#include "bases/BaseHolder.h"
#include "bases/GameBase.h"
#include "board/SymmetryFunctions.h"
#include "platform/CodePage.h"
#include "records/GameFunc.h"
#include "strings/StringsHolder.h"

namespace kessaro {
namespace {

// Whether `b` is `a` under one of the board's symmetries, with or without its colours swapped.
bool SamePositionTurned(const std::vector<TMoveWord>& a, const std::vector<TMoveWord>& b) {
  // Two empty positions count as different, so an empty board always refreshes. `b` is sorted
  // once. For each of the 16 pairs of symmetry code and colour swap, `a` is transformed on a 19 x
  // 19 board, its colour bit flipped when swapped, and sorted, so the order of stones does not
  // matter.
  if (a.size() != b.size() || a.empty()) return false;
  std::vector<TMoveWord> want = b;
  std::sort(want.begin(), want.end());
  for (bool swapped : {false, true})
    for (int code = 0; code < 8; ++code) {
      std::vector<TMoveWord> turned;
      for (TMoveWord m : a) {
        int x = MoveX(m), y = MoveY(m);
        TransformXY(x, y, static_cast<TSymmetry>(code), 19, 19);
        turned.push_back(MakeMove(x, y, ((m & kWhiteBit) != 0) != swapped));
      }
      std::sort(turned.begin(), turned.end());
      if (turned == want) return true;
    }
  return false;
}

// A game whose record could not be read shows the marker in its first column, never a blank
// row.
void MarkUnreadable(std::vector<TPositionGameRow>& rows, std::size_t from) {
  for (std::size_t i = from; i < rows.size(); ++i) {
    if (rows[i].Loaded) continue;
    // Every column is reset to empty text first, so the row holds kPositionGameColumnCount fields,
    // as RowTexts and Headers expect.
    rows[i].Fields.assign(kPositionGameColumnCount, TLangText{});
    rows[i].Fields[0] = TLangText{kEnglish, Strings().Output(outRecordUnreadable)};
  }
}

}  // namespace

TPositionGamesWindow::TPositionGamesWindow(TPositionGamesHost& host, const TBaseHolder& holder)
    : host_(host), holder_(holder) {}

bool TPositionGamesWindow::PositionShown(const std::vector<TMoveWord>& shown) {
  // A pinned window leaves shown_ as it was, so later opens still turn games to the pinned
  // position.
  if (pinned_) return false;
  const bool same = SamePositionTurned(shown_, shown);
  // shown_ takes the new stones even when the position matches: the rows stay, but OpenGame turns
  // games to the newest orientation and colours.
  shown_ = shown;
  if (!same) Refresh();
  return true;
}

void TPositionGamesWindow::SetPinned(bool pinned) {
  pinned_ = pinned;
  host_.ListChanged();
}

std::vector<std::string> TPositionGamesWindow::IndexItems() const {
  std::vector<std::string> items;
  for (const TBaseSorting* s : SortIndexesOf(holder_, holder_.GameBaseSubBase()))
    items.push_back(s->Name());
  return items;
}

int TPositionGamesWindow::IndexItem() const {
  const std::vector<TBaseSorting*> indexes = SortIndexesOf(holder_, holder_.GameBaseSubBase());
  const TBaseSorting* index = result_.Index;
  // Before any result names an index, the choice is made again as an empty name would make it,
  // preferring an index whose first key is the date.
  if (index == nullptr) index = ChooseSortIndex(indexes, indexName_, GI_Date).Index;
  for (std::size_t i = 0; i < indexes.size(); ++i)
    if (indexes[i] == index) return static_cast<int>(i);
  // -1 tells the view that no listed index is selected.
  return -1;
}

void TPositionGamesWindow::ChooseIndex(int item) {
  const std::vector<std::string> items = IndexItems();
  if (item < 0 || item >= static_cast<int>(items.size())) return;
  indexName_ = items[static_cast<std::size_t>(item)];
  Refresh();
}

std::vector<std::string> TPositionGamesWindow::Headers() const {
  std::vector<std::string> headers{Strings().Output(outNumber), Strings().Output(outMove),
                                   Strings().Output(outCorners)};
  for (TGameInfoElement e : kPositionGameColumns) {
    const std::string& name = Strings().GameInfoFieldName(e);
    // A field with no name in the strings table falls back to the element's own name.
    headers.push_back(name.empty() ? ElementName(e) : name);
  }
  return headers;
}

std::vector<std::string> TPositionGamesWindow::RowTexts(std::size_t i) const {
  const TPositionGameRow& row = result_.Rows[i];
  std::vector<std::string> cells{std::to_string(row.Number), std::to_string(row.Entry.MoveNumber),
                                 std::to_string(row.Corners)};
  for (const TLangText& field : row.Fields) cells.push_back(ToUtf8(field.Language, field.Text));
  return cells;
}

std::string TPositionGamesWindow::TotalText() const {
  return Strings().Output(outTotal) + " " + std::to_string(result_.Total) + " " +
         Strings().Output(outGamesFound) + ".";
}

void TPositionGamesWindow::Refresh() {
  // Clearing first leaves Total at 0 for an empty position, so MoreRows is false and TotalText
  // reads zero.
  result_ = {};
  // The empty board is no position of a corner: no game is listed for it.
  if (!shown_.empty())
    result_ = GamesReachingPosition(holder_, {shown_, indexName_, {}, kPageRows});
  MarkUnreadable(result_.Rows, 0);
  host_.ListChanged();
}

bool TPositionGamesWindow::ShowMore() {
  if (!MoreRows()) return false;
  // First is the count of rows already held, so the call counts and sorts every game but reads
  // only the next page. For example, with 100 rows held it returns rows 101 to 200.
  TPositionGamesList next =
      GamesReachingPosition(holder_, {shown_, indexName_, {}, kPageRows, result_.Rows.size()});
  // The lists changed under the window (another database): start again.
  if (next.Status != result_.Status || next.Total != result_.Total) {
    Refresh();
    return true;
  }
  const std::size_t from = result_.Rows.size();
  for (TPositionGameRow& row : next.Rows) result_.Rows.push_back(std::move(row));
  // Only the appended rows are marked; the earlier ones already were.
  MarkUnreadable(result_.Rows, from);
  result_.Damaged = result_.Damaged || next.Damaged;
  host_.RowsAdded();
  return true;
}

bool TPositionGamesWindow::OpenGame(std::size_t i) {
  TGameBase* base = holder_.GameBase();
  if (i >= result_.Rows.size() || base == nullptr) return false;
  const TPositionGameRow& row = result_.Rows[i];
  TGame game;
  InitGame(game);
  // When LoadGame fails, && skips TakeErrors, so the call after it clears any errors left behind
  // in either case.
  const bool read = base->LoadGame(row.Entry.Game, game) && base->TakeErrors() == 0;
  base->TakeErrors();
  if (read) {
    // A game the lists name but whose moves no longer fit opens unturned at its move.
    const TBoardTurn turn = TurnToPosition(game, row.Entry.MoveNumber, shown_,
                                           std::min(result_.RegionWidth, result_.RegionHeight))
                                .value_or(TBoardTurn{});
    // The smaller side of the game lists' region is the corner square the turn must match.
    host_.OpenGame(game, row.Entry.MoveNumber, turn);
  }
  // The game is freed whether or not it was read, after the host has used it.
  FreeGame(game);
  return read;
}

}  // namespace kessaro
