/*
 * Keeps the candidates pane in step with the net window shown. Show rebuilds the table from the
 * node and remembers the window, PointerAt and HoverRow link table rows and board points both
 * ways, and PlayRow plays a row's move. The game lists are reopened only when the net or base
 * changes, since opening reads every game's date. The categories switch is loaded from and saved
 * under the settings key.
 */
#include "workspace/CandidatesPane.h"

#include "bases/GameBase.h"
#include "platform/Registry.h"
#include "workspace/NetyForm.h"

namespace kessaro {

namespace {
constexpr const char* kSettingsKey = "Candidates Table";
constexpr const char* kShowCategories = "Show Categories";
}  // namespace

void TCandidatesPane::SetVisible(bool visible) {
  visible_ = visible;
  if (host_ != nullptr) host_->ShowPane(visible);
}

void TCandidatesPane::Show(const TPaneContent& content) {
  // Content without a node, or from a window that is not a net window, empties the table and
  // forgets the window, so the other methods do nothing until the next net node.
  form_ = content.Node != nullptr ? dynamic_cast<TNetyForm*>(content.Window) : nullptr;
  if (form_ == nullptr) {
    table_ = TCandidatesTable{};
    if (host_ != nullptr) host_->TableChanged();
    return;
  }
  // The game lists and years are read again only for another net or game base.
  TGameBase* base = content.GameBase;
  const std::uint32_t identity = base != nullptr ? base->Identity() : 0;
  if (base == nullptr) {
    games_.Close();
    gamesNet_ = nullptr;
  } else if (content.Net != gamesNet_ || identity != gamesIdentity_ || games_.Base() != base) {
    games_.Open(content.Net, base);
    gamesNet_ = content.Net;
    gamesIdentity_ = identity;
  }
  table_ = MakeCandidatesTable(*form_, &games_);
  // A new table starts with no marked row.
  highlighted_ = -1;
  if (host_ != nullptr) host_->TableChanged();
}

void TCandidatesPane::PointerAt(const TBoardForm& window, TBoardPoint display) {
  // Only pointer moves over the window shown count. The first row whose point, mapped to display
  // coordinates, equals the pointer's point is marked, or -1 when none does, and the host hears
  // only of a change.
  if (form_ == nullptr || &window != form_) return;
  int row = -1;
  for (std::size_t i = 0; i < table_.Rows.size() && row < 0; ++i)
    if (form_->Board().CallerToDisplay(table_.Rows[i].Point) == display) row = static_cast<int>(i);
  if (row == highlighted_) return;
  highlighted_ = row;
  if (host_ != nullptr) host_->HighlightRow(row);
}

void TCandidatesPane::HoverRow(int row) {
  if (form_ == nullptr) return;
  // Rows out of range, such as -1, stop the blinking.
  const bool on = row >= 0 && static_cast<std::size_t>(row) < table_.Rows.size();
  form_->HighlightPoint(
      on ? std::optional<TBoardPoint>(table_.Rows[static_cast<std::size_t>(row)].Point)
         : std::nullopt);
}

bool TCandidatesPane::PlayRow(std::size_t row) {
  if (form_ == nullptr || row >= table_.Rows.size()) return false;
  // Only a result of 1, the candidate's child becoming current, counts as played.
  return form_->PlayMove(table_.Rows[row].Point) == 1;
}

void TCandidatesPane::SetCategoriesShown(bool shown) {
  if (shown == categoriesShown_) return;
  categoriesShown_ = shown;
  if (host_ != nullptr) host_->TableChanged();
}

void TCandidatesPane::LoadPaneSettings(TRegistryKey& key) {
  if (auto sub = OpenKeyForRead(key, kSettingsKey))
    categoriesShown_ = ReadBool(*sub, kShowCategories, true);
}

void TCandidatesPane::SavePaneSettings(TRegistryKey& key) const {
  if (auto sub = OpenKeyForWrite(key, kSettingsKey))
    WriteBool(*sub, kShowCategories, categoriesShown_);
}

}  // namespace kessaro
