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
#include "lists/PositionGamesList.h"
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

// What the window of the games at a position asks of its view.
struct RecordingHost : TPositionGamesHost {
  struct Opened {
    std::string black;
    int move;
    TBoardTurn turn;
    TGame game;
  };
  explicit RecordingHost() = default;
  ~RecordingHost() override {
    for (Opened& o : opened) FreeGame(o.game);
  }
  void ListChanged() override { ++changes; }
  void OpenGame(const TGame& game, int moveNumber, const TBoardTurn& turn) override {
    const TLangText black = ElementText(game, GI_BlackPlayer);
    Opened o{ToUtf8(black.Language, black.Text), moveNumber, turn, {}};
    InitGame(o.game);
    CopyGame(game, o.game);
    opened.push_back(std::move(o));
  }
  int changes = 0;
  std::vector<Opened> opened;
};

std::map<std::string, int> MovesByBlack(const TPositionGamesWindow& list) {
  std::map<std::string, int> moves;
  for (std::size_t i = 0; i < list.RowCount(); ++i) {
    const std::vector<std::string> cells = list.RowTexts(i);
    moves[cells[3]] = std::stoi(cells[1]);
  }
  return moves;
}

TEST_F(PositionTurn, WindowFollowsOrPinsAndOpensEachGameTurnedAsTheNetWindowShows) {
  RecordingHost host;
  TPositionGamesWindow list(host, holder_);
  // The net window shows the corner turned to the lower right with the colours swapped.
  const std::vector<TMoveWord> shown{Sgf("pp", true), Sgf("nq", false), Sgf("qn", true)};
  ASSERT_TRUE(list.PositionShown(shown));
  EXPECT_EQ(list.Headers()[1], "Move");
  EXPECT_EQ(list.Headers()[2], "Corners");
  EXPECT_EQ(list.TotalText(), "Total 3 games found.");
  EXPECT_EQ(MovesByBlack(list),
            (std::map<std::string, int>{{"Order One", 3}, {"Order Two", 3}, {"Swapped", 4}}));
  EXPECT_EQ(list.RowTexts(0)[3], "Swapped");  // by date, the oldest first
  for (std::size_t i = 0; i < list.RowCount(); ++i) EXPECT_EQ(list.RowTexts(i)[2], "1");

  std::map<std::pair<int, int>, bool> want;
  for (TMoveWord m : shown) want[{MoveX(m), MoveY(m)}] = (m & kWhiteBit) != 0;
  for (std::size_t i = 0; i < list.RowCount(); ++i) ASSERT_TRUE(list.OpenGame(i));
  ASSERT_EQ(host.opened.size(), 3u);
  for (const RecordingHost::Opened& o : host.opened) {
    SCOPED_TRACE(o.black);
    EXPECT_EQ(o.move, o.black == "Swapped" ? 4 : 3);
    EXPECT_EQ(Diagram(Opened(o.game, o.move, o.turn), 12, 12), Diagram(want, 12, 12));
  }
  // White played the shape in the swapped game as the net window shows it; Black in the others.
  for (const RecordingHost::Opened& o : host.opened)
    EXPECT_EQ(o.turn.Inverted, o.black != "Swapped") << o.black;

  // The net window turned back and its colours swapped again: the same rows, each game now
  // opened as the corner is shown.
  const int changes = host.changes;
  const std::vector<TMoveWord> asPlayed{Sgf("dd", false), Sgf("fc", true), Sgf("cf", false)};
  ASSERT_TRUE(list.PositionShown(asPlayed));
  EXPECT_EQ(host.changes, changes);
  EXPECT_EQ(list.RowCount(), 3u);
  std::map<std::pair<int, int>, bool> wantPlayed;
  for (TMoveWord m : asPlayed) wantPlayed[{MoveX(m), MoveY(m)}] = (m & kWhiteBit) != 0;
  for (std::size_t i = 0; i < list.RowCount(); ++i) {
    ASSERT_TRUE(list.OpenGame(i));
    const RecordingHost::Opened& o = host.opened.back();
    EXPECT_EQ(Diagram(Opened(o.game, o.move, o.turn), 0, 0), Diagram(wantPlayed, 0, 0)) << o.black;
  }
  list.PositionShown(shown);

  // Pinned, the list keeps its games while the net window walks on.
  const std::vector<TMoveWord> firstTwo{Sgf("dd", false), Sgf("fc", true)};
  list.SetPinned(true);
  EXPECT_FALSE(list.PositionShown(firstTwo));
  EXPECT_EQ(list.Position(), shown);
  EXPECT_EQ(list.RowCount(), 3u);
  // Unpinned, it follows: only the first order and the swapped game reach the first two stones.
  list.SetPinned(false);
  EXPECT_TRUE(list.PositionShown(firstTwo));
  EXPECT_EQ(MovesByBlack(list), (std::map<std::string, int>{{"Order One", 2}, {"Swapped", 3}}));
  // The empty board lists nothing.
  EXPECT_TRUE(list.PositionShown({}));
  EXPECT_EQ(list.RowCount(), 0u);
  EXPECT_EQ(list.TotalText(), "Total 0 games found.");
}

TEST_F(PositionTurn, WindowListsTheSameGamesInAnyIndex) {
  RecordingHost host;
  TPositionGamesWindow list(host, holder_);
  list.PositionShown({Sgf("dd", false), Sgf("fc", true), Sgf("cf", false)});
  const std::vector<std::string> items = list.IndexItems();
  ASSERT_GE(items.size(), 2u);
  EXPECT_NE(items[static_cast<std::size_t>(list.IndexItem())].find("Date"), std::string::npos)
      << items[static_cast<std::size_t>(list.IndexItem())];
  const std::map<std::string, int> byDate = MovesByBlack(list);
  for (int item = 0; item < static_cast<int>(items.size()); ++item) {
    SCOPED_TRACE(items[static_cast<std::size_t>(item)]);
    list.ChooseIndex(item);
    EXPECT_EQ(list.IndexItem(), item);
    EXPECT_EQ(MovesByBlack(list), byDate);
  }
}

// On a real collection: at the empty corner's most played move the window lists what the
// tool's query lists, whichever corner and colour the net window shows the move in.
TEST(PositionGamesReal, WindowListsWhatTheQueryLists) {
  const std::string sample = "/usr/share/goban";
  if (!fs::is_directory(sample)) GTEST_SKIP() << "no sample collection in " << sample;
  std::vector<std::string> missing;
  std::vector<std::string> files = CollectInputFiles({sample}, missing);
  if (files.size() > 150) files.resize(150);
  const std::string home = test::TempPath("position-games-real");
  fs::remove_all(home);
  TBuildSummary summary;
  ASSERT_TRUE(BuildDatabase(files, home, {}, summary)) << summary.Error;
  TBaseHolder holder;
  holder.SetReadOnly(true);
  holder.ApplyStartDirs(DefaultHolderDirs(home));
  // The most played first move of the upper-left corner.
  TMoveWord best = 0;
  std::size_t most = 0;
  for (const char* p : {"cc", "cd", "dc", "dd", "ce", "ec", "de", "ed", "cf", "fc"}) {
    const std::size_t n = GamesReachingPosition(holder, {{Sgf(p, false)}, "", {}, 0}).Total;
    if (n > most) most = n, best = Sgf(p, false);
  }
  ASSERT_GT(most, 10u);
  const TPositionGamesList query = GamesReachingPosition(holder, {{best}, "", {}, 0});
  EXPECT_GT(query.Total, TPositionGamesWindow::kPageRows) << "enough games for several pages";
  // The same move in the lower-right corner, mirrored on the diagonal and played by White.
  const TMoveWord turned = MakeMove(18 - MoveY(best), 18 - MoveX(best), true);
  for (TMoveWord shown : {best, turned}) {
    RecordingHost host;
    TPositionGamesWindow list(host, holder);
    list.PositionShown({shown});
    // The rows come a page at a time, in the query's order; the total is known at once.
    ASSERT_EQ(list.Result().Total, query.Total);
    EXPECT_EQ(list.RowCount(), std::min(query.Total, TPositionGamesWindow::kPageRows));
    while (list.ShowMore()) {
    }
    EXPECT_FALSE(list.MoreRows());
    ASSERT_EQ(list.RowCount(), query.Rows.size());
    for (std::size_t i = 0; i < query.Rows.size(); ++i) {
      EXPECT_EQ(list.Row(i).Number, i + 1);
      EXPECT_EQ(list.Row(i).Entry, query.Rows[i].Entry) << i;
      EXPECT_EQ(list.RowTexts(i)[1], std::to_string(query.Rows[i].Entry.MoveNumber));
    }
    // The first game opens with the move in the corner and the colour the window shows.
    ASSERT_TRUE(list.OpenGame(0));
    const RecordingHost::Opened& o = host.opened.at(0);
    std::map<std::pair<int, int>, bool> stones;
    for (int j = 1; j <= o.move; ++j) {
      int sx = o.game.Moves[static_cast<std::size_t>(j)].Point & 0xFF;
      int sy = o.game.Moves[static_cast<std::size_t>(j)].Point >> 8;
      TransformXY(sx, sy, static_cast<TSymmetry>(o.turn.Symmetry), 19, 19);
      stones[{sx, sy}] = (j % 2 == 0) != o.turn.Inverted;
    }
    const auto at = stones.find({MoveX(shown), MoveY(shown)});
    ASSERT_NE(at, stones.end());
    EXPECT_EQ(at->second, (shown & kWhiteBit) != 0);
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

  // The shape in two corners at move 6, beside a third stone in the upper left: the turn to
  // the lower right, where the corner square holds the shape alone.
  InitGame(game);
  game.Flags |= kGameHasMoves;
  const char* moves[] = {"dd", "cf", "fd", "dp", "pp", "qn"};
  game.NumberOfMoves = 6;
  game.Moves.resize(7);
  for (int j = 1; j <= 6; ++j) {
    const TMoveWord m = Sgf(moves[j - 1], false);
    game.Moves[static_cast<std::size_t>(j)].Point = static_cast<std::uint16_t>(m);
  }
  const std::vector<TMoveWord> shape{Sgf("dd", false), Sgf("cf", true)};
  EXPECT_EQ(TurnToPosition(game, 6, shape, 10),
            (TBoardTurn{static_cast<int>(kSymMirrorX | kSymMirrorY), false}));
  EXPECT_EQ(TurnToPosition(game, 6, shape), (TBoardTurn{0, false}));  // the rectangle alone
  FreeGame(game);
}

}  // namespace
}  // namespace kessaro
