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
  if (host_ != nullptr) host_->TableChanged();
}

bool TCandidatesPane::PlayRow(std::size_t row) {
  if (form_ == nullptr || row >= table_.Rows.size()) return false;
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
