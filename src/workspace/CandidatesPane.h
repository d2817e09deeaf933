#pragma once
// The candidates pane: the candidates table of the active net window's node (CandidatesTable.h),
// made again at every step. A row clicked plays its candidate in the window. Whether the games
// by player category are shown is kept in the settings ("Candidates Table", "Show
// Categories").
#include <cstddef>
#include <cstdint>

#include "workspace/CandidatesTable.h"
#include "workspace/Pane.h"

namespace kessaro {

class TCandidatesHost : public TPaneHost {
 public:
  // The table or the categories switch changed: show them again.
  virtual void TableChanged() = 0;
  // The pointer rests on the letter of row `row` on the board (-1: on none): mark the row.
  virtual void HighlightRow(int /*row*/) {}
};

class TCandidatesPane : public TPane {
 public:
  void SetHost(TCandidatesHost* host) { host_ = host; }
  void SetVisible(bool visible) override;
  bool Visible() const override { return visible_; }
  // A net window's node: its table, with the years when the content names the game base.
  void Show(const TPaneContent& content) override;
  void LoadPaneSettings(TRegistryKey& key) override;
  void SavePaneSettings(TRegistryKey& key) const override;

  const TCandidatesTable& Table() const { return table_; }
  // Plays the candidate of row `row` in the window shown; false when there is none.
  bool PlayRow(std::size_t row);
  // The pointer moved over the board of the window shown, to a display point: the row of the
  // letter there is marked. The pointer over row `row` of the table (-1: off the table): that
  // candidate's letter blinks on the board.
  void PointerAt(const TBoardForm& window, TBoardPoint display);
  void HoverRow(int row);
  int HighlightedRow() const { return highlighted_; }
  bool CategoriesShown() const { return categoriesShown_; }
  void SetCategoriesShown(bool shown);

 private:
  TCandidatesHost* host_ = nullptr;
  TNetyForm* form_ = nullptr;
  TCandidateGames games_;
  const TSubNety* gamesNet_ = nullptr;  // what games_ was opened for
  std::uint32_t gamesIdentity_ = 0;
  TCandidatesTable table_;
  bool visible_ = false;
  int highlighted_ = -1;
  bool categoriesShown_ = true;
};

}  // namespace kessaro
