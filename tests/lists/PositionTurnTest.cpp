// The games that reached a position, on a hand-made collection (two move orders and a game
// mirrored with its colours swapped), and the turn that opens each at its move looking as the
// position is shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "bases/BaseHolder.h"
#include "bases/DatabaseBuilder.h"
#include "board/SymmetryFunctions.h"
#include "lists/GamesQuery.h"
#include "platform/CodePage.h"
#include "records/GameFunc.h"
#include "support/ByteFixtures.h"

namespace kessaro {
namespace {

namespace fs = std::filesystem;

TMoveWord Sgf(const char* point, bool white) {
  return MakeMove(point[0] - 'a', point[1] - 'a', white);
}

// The 7 x 7 corner of a 19 x 19 board at (x0, y0) as rows of ".", "X" (Black), "O" (White).
std::string Diagram(const std::map<std::pair<int, int>, bool>& whiteAt, int x0, int y0) {
  std::string out;
  for (int y = y0; y < y0 + 7; ++y) {
    for (int x = x0; x < x0 + 7; ++x) {
      const auto it = whiteAt.find({x, y});
      out += it == whiteAt.end() ? '.' : (it->second ? 'O' : 'X');
    }
    out += '\n';
  }
  return out;
}

class PositionTurn : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string input = test::TempPath("position-turn.sgf");
    std::ofstream(input, std::ios::binary)
        << "(;GM[1]SZ[19]PB[Order One]DT[1990-01-01];B[dd];W[fc];B[cf])"
           "(;GM[1]SZ[19]PB[Order Two]DT[1980-01-01];B[cf];W[fc];B[dd])"
           // White plays the shape in the upper right, mirrored, after a move elsewhere.
           "(;GM[1]SZ[19]PB[Swapped]DT[1970-01-01];B[dp];W[pd];B[nc];W[qf];B[pp])";
    home_ = test::TempPath("position-turn-home");
    fs::remove_all(home_);
    std::vector<std::string> missing;
    TBuildOptions options;
    options.MinGames = 1;
    TBuildSummary summary;
    ASSERT_TRUE(BuildDatabase(CollectInputFiles({input}, missing), home_, options, summary))
        << summary.Error;
  }
  void SetUp() override {
    holder_.SetReadOnly(true);
    holder_.ApplyStartDirs(DefaultHolderDirs(home_));
    ASSERT_NE(holder_.GameBase(), nullptr);
  }
  // The game's stones after `move` moves, turned and coloured as the board opens it.
  std::map<std::pair<int, int>, bool> Opened(const TGame& game, int move, TBoardTurn turn) {
    std::map<std::pair<int, int>, bool> stones;
    for (int j = 1; j <= move; ++j) {
      int x = game.Moves[static_cast<std::size_t>(j)].Point & 0xFF;
      int y = game.Moves[static_cast<std::size_t>(j)].Point >> 8;
      TransformXY(x, y, static_cast<TSymmetry>(turn.Symmetry), 19, 19);
      stones[{x, y}] = (j % 2 == 0) != turn.Inverted;
    }
    return stones;
  }
  static std::string home_;
  TBaseHolder holder_;
};
std::string PositionTurn::home_;

TEST_F(PositionTurn, ThreeGamesEachOpenedAtItsMoveTurnedAsShown) {
  struct Case {
    const char* what;
    std::vector<TMoveWord> shown;
    int x0, y0;
  } cases[] = {
      {"as played in the upper left", {Sgf("dd", false), Sgf("fc", true), Sgf("cf", false)}, 0, 0},
      // The net window shows the corner turned to the lower right with the colours swapped.
      {"turned and swapped", {Sgf("pp", true), Sgf("nq", false), Sgf("qn", true)}, 12, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TPositionGamesList found = GamesReachingPosition(holder_, {c.shown, "", {}, 0});
    ASSERT_EQ(found.Status, TPositionGamesStatus::Ok);
    ASSERT_EQ(found.Rows.size(), 3u);
    std::map<std::string, int> moveOf;
    // The shown stones as a diagram of their corner.
    std::map<std::pair<int, int>, bool> want;
    for (TMoveWord m : c.shown) want[{MoveX(m), MoveY(m)}] = (m & kWhiteBit) != 0;
    for (const TPositionGameRow& row : found.Rows) {
      const std::string black = ToUtf8(row.Fields[0].Language, row.Fields[0].Text);
      moveOf[black] = row.Entry.MoveNumber;
      TGame game;
      InitGame(game);
      ASSERT_TRUE(holder_.GameBase()->LoadGame(row.Entry.Game, game));
      const std::optional<TBoardTurn> turn = TurnToPosition(game, row.Entry.MoveNumber, c.shown);
      ASSERT_TRUE(turn.has_value()) << black;
      std::map<std::pair<int, int>, bool> opened = Opened(game, row.Entry.MoveNumber, *turn);
      EXPECT_EQ(Diagram(opened, c.x0, c.y0), Diagram(want, c.x0, c.y0)) << black;
      FreeGame(game);
    }
    EXPECT_EQ(moveOf,
              (std::map<std::string, int>{{"Order One", 3}, {"Order Two", 3}, {"Swapped", 4}}));
    // By date, the oldest first.
    EXPECT_EQ(ToUtf8(kEnglish, found.Rows[0].Fields[0].Text), "Swapped");
  }
}

TEST(TurnToPosition, NoTurnFitsAnotherShape) {
  TGame game;
  InitGame(game);
  game.Flags |= kGameHasMoves;
  game.NumberOfMoves = 2;
  game.Moves.resize(3);
  game.Moves[1].Point = static_cast<std::uint16_t>(3 | (3 << 8));  // B dd
  game.Moves[2].Point = static_cast<std::uint16_t>(2 | (5 << 8));  // W cf
  EXPECT_EQ(TurnToPosition(game, 2, {Sgf("dd", false), Sgf("cf", true)}), (TBoardTurn{0, false}));
  EXPECT_FALSE(TurnToPosition(game, 2, {Sgf("dd", false), Sgf("fc", false)}));
  EXPECT_FALSE(TurnToPosition(game, 1, {Sgf("dd", false), Sgf("cf", true)}));  // too early
  EXPECT_FALSE(TurnToPosition(game, 3, {Sgf("dd", false)}));                   // beyond its moves
  EXPECT_FALSE(TurnToPosition(game, 2, {Sgf("dd", false), Sgf("pp", true)}));  // two corners
  FreeGame(game);
}

}  // namespace
}  // namespace kessaro
