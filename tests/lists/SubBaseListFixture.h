#pragma once
// A sub base's games with names and small sort indexes, for the games list tests.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bases/BaseSorting.h"
#include "bases/SubBase.h"
#include "platform/CodePage.h"
#include "records/GameFunc.h"
#include "support/ByteFixtures.h"

namespace kessaro::test {

// Game n is played by "Player n" (Black) and loads with its moves; with `names`, game n is
// played by the pair of names n - 1 (modulo their count), each in its language.
class TNamedGames : public TGameSource {
 public:
  struct TNames {
    std::string black, white;  // UTF-8
    TLanguage language = kEnglish;
    std::string result{};
  };
  explicit TNamedGames(std::uint32_t count, std::vector<TNames> names = {})
      : count_(count), names_(std::move(names)) {}
  std::uint32_t GameCount() const override { return count_; }
  std::uint32_t Identity() const override { return 0x5151; }
  bool LoadGame(std::uint32_t number, TGame& game) override {
    game.BoardSize = 19;
    game.Flags |= kGameHasMoves;
    if (names_.empty()) {
      game.Info.BlackPlayer->SetText(kEnglish, "Player " + std::to_string(number));
      return true;
    }
    const TNames& n = names_[(number - 1) % names_.size()];
    game.Info.BlackPlayer->SetText(n.language, FromUtf8(n.language, n.black));
    game.Info.WhitePlayer->SetText(n.language, FromUtf8(n.language, n.white));
    if (!n.result.empty()) game.Info.Result->SetText(kEnglish, n.result);
    game.NumberOfMoves = static_cast<std::uint16_t>(100 + number % 150);
    return true;
  }

 private:
  std::uint32_t count_;
  std::vector<TNames> names_;
};

struct TEntry {
  std::uint32_t game;
  std::string text;  // UTF-8
  TLanguage language = kEnglish;
};

// A read-only index over the entries, which must come in key order.
inline std::unique_ptr<TBaseSorting> MakeIndex(const std::string& name,
                                               std::vector<TGameInfoElement> keys,
                                               const std::vector<TEntry>& entries) {
  const std::string path = TempPath(name);
  {
    TBaseSorting index;
    index.SetReadOnly(false);
    EXPECT_TRUE(index.Open(path));
    index.SetKeyElements(keys);
    for (const TEntry& e : entries)
      index.AddEntry(e.game,
                     TBaseSorting::FormatKey(keys[0], FromUtf8(e.language, e.text), e.language));
    index.Close();
    EXPECT_EQ(index.TakeErrors(), 0u);
  }
  auto index = std::make_unique<TBaseSorting>();
  index->SetReadOnly(true);
  EXPECT_TRUE(index->Open(path));
  index->SetName(name);
  return index;
}

}  // namespace kessaro::test
