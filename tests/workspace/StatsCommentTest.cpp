// The statistics comment driven through recording hosts: which tables a node shows, the cells
// by colour and format, relative values, the strongest players, and the settings.
#include "workspace/StatsComment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bases/NetNodeData.h"
#include "platform/Registry.h"

namespace kessaro {
namespace {

struct TRecordingStats : TStatsCommentHost {
  void StatsChanged() override { ++changes; }
  int changes = 0;
};

struct TRecordingBox : TSequenceStatsCommentHost {
  void BoxChanged() override { ++changes; }
  int changes = 0;
};

struct TRecordingPane : TNetyCommentHost {
  void ShowPane(bool on) override { shown = on; }
  void CommentChanged() override { ++comments; }
  bool shown = false;
  int comments = 0;
};

StatTriple T(std::uint32_t mover, std::uint32_t opponent, std::uint32_t unknown) {
  return {mover, opponent, unknown};
}

// A net node whose data the test owns.
struct TNetNode {
  explicit TNetNode(std::uint8_t flags = sfBlack, std::int32_t kind = skNetNode) {
    node.Kind = kind;
    node.Flags = flags;
    node.Data = &data;
  }
  ~TNetNode() { node.Data = nullptr; }
  TNetNodeData data;
  TSequence node;
};

// A record with Pro 3/1/0, Pro/SemiPro 1/0/0, Strong Ama 0/2/1, Ama Dan 1/1/0 and nothing in
// Kyu and Unknown; the mover's strongest player 1 pro dan, the opponent's 5 dan.
StatRecord Sample() {
  StatRecord r;
  r.Triples[scPro] = T(3, 1, 0);
  r.Triples[scProSemiPro] = T(1, 0, 0);
  r.Triples[scStrongAma] = T(0, 2, 1);
  r.Triples[scAmaDan] = T(1, 1, 0);
  r.Strongest = {119 | 0x80, 123};
  return r;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(StatsComment, ShortTableOfAMoveByBlack) {
  TStatsComment table;
  TRecordingStats host;
  table.SetHost(&host);
  table.SetTitle("Statistic for move");
  table.SetStats(Sample());
  table.SetMoverIsBlack(true);
  table.Update();
  EXPECT_EQ(host.changes, 1);
  table.Update();
  EXPECT_EQ(host.changes, 1) << "nothing to rebuild";
  EXPECT_EQ(table.NameText, "Statistic for move");
  EXPECT_EQ(table.BlackPlayerText, "Strongest black player - 1 pro dan");
  EXPECT_EQ(table.WhitePlayerText, "Strongest white player - 5 dan");
  EXPECT_EQ(table.Columns,
            (std::vector<std::string>{"", "Black wins", "White wins", "Total games"}));
  EXPECT_EQ(table.ColumnWidths, (std::vector<int>{70, 70, 70, 70}));
  EXPECT_EQ(table.Rows, (Rows{{"Pro/SemiPro", "80.0% (4)", "20.0% (1)", "5"},
                              {"Strong Ama", "0.0% (0)", "66.7% (2)", "3"},
                              {"Other", "50.0% (1)", "50.0% (1)", "2"},
                              {"Total", "50.0% (5)", "40.0% (4)", "10"}}));
}

// The long table has a row per category and the "Unknown" column; an empty category shows 0.0%
// everywhere. A white move shows the mover's wins under "White wins" and its strongest player
// as White's; shown with colours inverted, the same move is Black's.
TEST(StatsComment, LongTableColoursAndTheEmptyCategory) {
  struct Case {
    std::uint8_t flags;
    const char* proBlack;
    const char* proWhite;
    const char* blackPlayer;
  } const cases[] = {
      {0, "25.0% (1)", "75.0% (3)", "Strongest black player - 5 dan"},
      {sfInverted, "75.0% (3)", "25.0% (1)", "Strongest black player - 1 pro dan"},
      {sfBlack, "75.0% (3)", "25.0% (1)", "Strongest black player - 1 pro dan"},
      {sfBlack | sfInverted, "25.0% (1)", "75.0% (3)", "Strongest black player - 5 dan"},
  };
  for (const Case& c : cases) {
    TNetNode n(c.flags);
    n.data.Stats = n.data.SumStats = Sample();
    TSequenceStatsComment box;
    box.MoveStats.SetShortNames(false);
    box.MoveStats.SetShortCaptions(false);
    box.SetNode(&n.node);
    box.Update();
    const TStatsComment& t = box.MoveStats;
    ASSERT_EQ(t.Rows.size(), 7u);
    EXPECT_EQ(t.Columns.size(), 5u);
    EXPECT_EQ(t.Columns[3], "Unknown");
    EXPECT_EQ(t.Rows[0], (std::vector<std::string>{"Pro", c.proBlack, c.proWhite, "0.0% (0)", "4"}))
        << int{c.flags};
    EXPECT_EQ(t.BlackPlayerText, c.blackPlayer) << int{c.flags};
    EXPECT_EQ(t.Rows[4],
              (std::vector<std::string>{"Kyu", "0.0% (0)", "0.0% (0)", "0.0% (0)", "0"}));
    EXPECT_EQ(t.Rows[5][0], "Unknown");
    EXPECT_EQ(t.Rows[6][0], "Total");
    EXPECT_EQ(t.Rows[2][3], "33.3% (1)");
  }
}

// Relative values take the wins over decided games only, so Black and White add up to 100%;
// the unknown results stay a share of all games.
TEST(StatsComment, RelativeValuesAddUpToAHundred) {
  TStatsComment table;
  StatRecord r;
  r.Triples[scStrongAma] = T(1, 2, 5);
  r.Triples[scKyu] = T(0, 0, 3);  // no game decided: the denominator is 1
  table.SetStats(r);
  table.SetShortNames(false);
  table.SetShortCaptions(false);
  table.SetRelativeValues(true);
  table.Update();
  EXPECT_EQ(table.Rows[2],
            (std::vector<std::string>{"Strong Ama", "66.7% (2)", "33.3% (1)", "62.5% (5)", "8"}));
  EXPECT_EQ(table.Rows[4],
            (std::vector<std::string>{"Kyu", "0.0% (0)", "0.0% (0)", "100.0% (3)", "3"}));
  EXPECT_EQ(std::atof(table.Rows[2][1].c_str()) + std::atof(table.Rows[2][2].c_str()), 100.0);
}

TEST(StatsComment, FormatStringTypes) {
  struct Case {
    std::int32_t type;
    const char* format;
    const char* cell;
  } const cases[] = {
      {0, "%3.1f%% (%d)", "80.0% (4)"},
      {1, "%3.1f%%", "80.0%"},
      {2, "%1:d", "4"},
      {3, "", ""},
      {-1, "", ""},
  };
  for (const Case& c : cases) {
    TStatsComment table;
    table.SetStats(Sample());
    table.SetMoverIsBlack(true);
    table.SetFormatStringType(c.type);
    table.Update();
    EXPECT_EQ(table.FormatString, c.format) << c.type;
    EXPECT_EQ(table.Rows[0][1], c.cell) << c.type;
    EXPECT_EQ(table.Rows[0].back(), "5") << "the total is always a number";
  }
  EXPECT_EQ(FormatStatCell(0, 100.0, 4000000000u), "100.0% (4000000000)");
}

// Stored widths: a 0 gives 73 pixels, missing entries count as 0; the five switches and the
// type come back as saved, and the widths are written as 20 bytes.
TEST(StatsComment, SettingsAndStoredWidths) {
  TMemoryRegistry registry;
  {
    auto key = OpenKeyForWrite(registry, "T");
    const std::uint8_t widths[8] = {90, 0, 0, 0, 0, 0, 0, 0};
    WriteBinary(*key, "Width", widths, sizeof widths);
    WriteBool(*key, "Show Short Stats Names", false);
    WriteBool(*key, "Relative Values", true);
    WriteInteger(*key, "Format String Type", 2);
  }
  TStatsComment table;
  TRecordingStats host;
  table.SetHost(&host);
  table.LoadSettings(registry, "T");
  EXPECT_GE(host.changes, 1);
  EXPECT_FALSE(table.ShortNames);
  EXPECT_TRUE(table.ShortCaptions);
  EXPECT_TRUE(table.RelativeValues);
  EXPECT_TRUE(table.ShowStrongestPlayer);
  EXPECT_EQ(table.FormatString, "%1:d");
  EXPECT_EQ(table.ColumnWidths, (std::vector<int>{90, 73, 73, 73}));
  EXPECT_EQ(table.Rows.size(), 7u);
  EXPECT_EQ(table.ListHeight(400), kStatLongListHeight);
  EXPECT_EQ(table.ListHeight(90 + 3 * 73 + 3 - 1), kStatLongListHeight + kStatScrollBarRoom);
  EXPECT_EQ(table.ListHeight(400, 160), 160) << "rows in a larger font";

  table.SetColumnWidth(2, 120);
  table.SetShowStrongestPlayer(false);
  TMemoryRegistry saved;
  table.SaveSettings(saved, "T");
  auto key = OpenKeyForRead(saved, "T");
  ASSERT_EQ(BinarySize(*key, "Width"), 20u);
  std::uint8_t bytes[20];
  ReadBinary(*key, "Width", bytes, 0xFF, sizeof bytes);
  EXPECT_EQ(bytes[0], 90);
  EXPECT_EQ(bytes[8], 120);
  EXPECT_EQ(bytes[16], 0) << "no fifth column";
  TStatsComment back;
  back.LoadSettings(saved, "T");
  EXPECT_FALSE(back.ShowStrongestPlayer);
  EXPECT_TRUE(back.BlackPlayerText.empty());
  EXPECT_EQ(back.FormatStringType, 2);
  EXPECT_EQ(back.ColumnWidths, (std::vector<int>{90, 73, 120, 73}));
}

// Which tables a node shows: with the default switches only the move's when its own and
// summed records are equal, both when they differ; the inequality switches exclude each other.
TEST(SequenceStatsComment, TablesByEqualityAndSwitches) {
  TNetNode equal, differ;
  equal.data.Stats = equal.data.SumStats = Sample();
  differ.data.Stats = Sample();
  differ.data.SumStats = Sample();
  differ.data.SumStats.Triples[scKyu] = T(0, 0, 1);
  TSequenceStatsComment box;
  TRecordingBox host;
  box.SetHost(&host);
  const auto shown = [&](const TSequence* node) {
    box.SetNode(node);
    box.Update();
    return std::string(box.BoxShown ? "box" : "-") + (box.MoveShown ? " move" : "") +
           (box.PosShown ? " pos" : "");
  };
  EXPECT_EQ(shown(&equal.node), "box move");
  EXPECT_EQ(shown(&differ.node), "box move pos");
  EXPECT_EQ(box.PosStats.Rows[1].back(), "3");
  EXPECT_EQ(box.PosStats.Rows[2].back(), "3") << "the summed record";
  EXPECT_EQ(box.MoveStats.Rows[2].back(), "2");
  EXPECT_EQ(host.changes, 2);

  // Setting either inequality switch clears the move's while the position's is on.
  box.SetShowMoveStatsIfNotEqual(true);
  EXPECT_FALSE(box.ShowMoveStatsIfNotEqual);
  box.SetShowPosStatsIfNotEqual(false);
  box.SetShowMoveStatsIfNotEqual(true);
  EXPECT_TRUE(box.ShowMoveStatsIfNotEqual);
  box.SetShowMoveStats(false);
  EXPECT_EQ(shown(&equal.node), "-") << "no table, no box";
  EXPECT_EQ(shown(&differ.node), "box move");
  box.SetShowPosStats(true);
  EXPECT_EQ(shown(&equal.node), "box pos");

  // Only net nodes carry statistics; a hidden box stays hidden.
  TSequence user;
  user.Kind = skUserMove;
  EXPECT_EQ(shown(&user), "-");
  EXPECT_EQ(shown(nullptr), "-");
  TNetNode carried(sfBlack, skNetGameNode);
  EXPECT_EQ(shown(&carried.node), "box pos");
  box.SetVisible(false);
  EXPECT_EQ(shown(&equal.node), "-");
}

// The root's record counts every game from Black's side, the side to move first.
TEST(SequenceStatsComment, RootShowsAllGamesFromBlacksSide) {
  TNetRootData data;
  data.Stats.Triples[scPro] = T(3, 1, 0);
  TSequence root;
  root.Kind = skNetRoot;
  root.Data = &data;
  TSequenceStatsComment box;
  box.SetNode(&root);
  box.Update();
  EXPECT_TRUE(box.MoveShown);
  EXPECT_FALSE(box.PosShown) << "one move order only";
  EXPECT_EQ(box.MoveStats.Rows[0],
            (std::vector<std::string>{"Pro/SemiPro", "75.0% (3)", "25.0% (1)", "4"}));
  root.Flags = sfInverted;
  box.SetNode(&root);
  box.Update();
  EXPECT_EQ(box.MoveStats.Rows[0][1], "25.0% (1)");
  root.Data = nullptr;
}

TEST(NetyComment, NodeCommentAndSettings) {
  TNetyComment pane;
  TRecordingPane host;
  pane.SetHost(&host);
  pane.SetVisible(true);
  EXPECT_TRUE(host.shown);
  EXPECT_EQ(pane.CurSequenceStatsComment.Caption, "Current Move");
  EXPECT_EQ(pane.NextSequenceStatsComment.Caption, "Next Move");
  EXPECT_EQ(pane.CurSequenceStatsComment.MoveStats.Title, "Statistic for move");
  EXPECT_EQ(pane.CurSequenceStatsComment.PosStats.Title, "Statistic for position");

  TNetNode n;
  n.node.Comment = "line one\r\nline two";
  n.data.Stats = n.data.SumStats = Sample();
  pane.Show({&n.node, nullptr, nullptr});
  EXPECT_EQ(pane.LongComment, "line one\r\nline two");
  EXPECT_TRUE(pane.CurSequenceStatsComment.BoxShown);
  EXPECT_EQ(host.comments, 1);
  pane.SetNode(&n.node);
  EXPECT_EQ(host.comments, 1) << "the node shown already";
  pane.Show({});
  EXPECT_TRUE(pane.LongComment.empty());
  EXPECT_FALSE(pane.CurSequenceStatsComment.BoxShown);

  // Settings under "Nety Comment": the boxes' switches in their subkeys, the memo height as the
  // default value (30 when 0 or less), the heights beside the joseki comment.
  TMemoryRegistry registry;
  pane.CurSequenceStatsComment.SetShowPosStats(true);
  pane.CurSequenceStatsComment.MoveStats.SetFormatStringType(1);
  pane.MemoHeight = 55;
  pane.JosekiSplit = {0, 200};
  pane.SavePaneSettings(registry);
  auto key = OpenKeyForRead(registry, "Nety Comment\\Current Move\\Statistic for move");
  EXPECT_EQ(ReadInteger(*key, "Format String Type", 9), 1u);
  TNetyComment back;
  back.LoadPaneSettings(registry);
  EXPECT_TRUE(back.CurSequenceStatsComment.ShowPosStats);
  EXPECT_EQ(back.CurSequenceStatsComment.MoveStats.FormatStringType, 1);
  EXPECT_EQ(back.MemoHeight, 55);
  EXPECT_EQ(back.JosekiSplit, (TJosekiSplit{0, 200})) << "a closed pane stays closed";
  WriteInteger(*OpenKeyForWrite(registry, "Nety Comment"), "", 0);
  back.LoadPaneSettings(registry);
  EXPECT_EQ(back.MemoHeight, 30);
  TNetyComment fresh;
  fresh.LoadPaneSettings(*std::make_unique<TMemoryRegistry>());
  EXPECT_EQ(fresh.JosekiSplit, TJosekiSplit{}) << "never set";
}

}  // namespace
}  // namespace kessaro
