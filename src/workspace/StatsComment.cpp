/*
 * Builds the statistics tables shown beside a net's moves and keeps their display settings in the
 * registry. TStatsComment turns one StatRecord into title, player and table texts: each setter
 * stores a value and marks the table dirty, and Update rebuilds once and then tells the host.
 * TSequenceStatsComment holds two such tables, one for the node's own record and one for its
 * summed record, and decides from the node and the show flags which of them appear. TNetyComment
 * pairs a box for the current node with one for the next, and keeps the comment text and the pane
 * heights.
 */
#include "workspace/StatsComment.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "bases/NetNodeData.h"
#include "platform/Registry.h"
#include "records/GameFunc.h"
#include "strings/StringsHolder.h"

namespace kessaro {

// Types outside 0..2 give an empty string.
std::string StatFormatString(std::int32_t type) {
  switch (type) {
    case 0:
      return "%3.1f%% (%d)";
    case 1:
      return "%3.1f%%";
    case 2:
      return "%1:d";
    default:
      return {};
  }
}

// Uses the same types as StatFormatString, so any other type gives an empty cell. For example,
// type 0 with 5.0 and 4 gives "5.0% (4)".
std::string FormatStatCell(std::int32_t type, double percent, std::uint32_t count) {
  char buffer[64];
  switch (type) {
    case 0:
      std::snprintf(buffer, sizeof buffer, "%3.1f%% (%" PRIu32 ")", percent, count);
      return buffer;
    case 1:
      std::snprintf(buffer, sizeof buffer, "%3.1f%%", percent);
      return buffer;
    case 2:
      return std::to_string(count);
    default:
      return {};
  }
}

// ---------------------------------------------------------------------------------------------
// One table

namespace {

// Adds the triples of the listed categories through AddTriple, starting from a default StatTriple.
StatTriple Sum(const StatRecord& r, std::initializer_list<int> categories) {
  StatTriple t;
  for (int c : categories) AddTriple(r.Triples[static_cast<std::size_t>(c)], t);
  return t;
}

std::uint32_t ReadWidth(const std::uint8_t* bytes) {
  // Reads little-endian, byte 0 lowest. Byte 3 is widened to unsigned before its shift so that it
  // can fill the top bits.
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace

void TStatsComment::SetStats(const StatRecord& record) {
  Stats = record;
  MarkDirty();
}

void TStatsComment::SetMoverIsBlack(bool on) {
  MoverIsBlack = on;
  MarkDirty();
}

void TStatsComment::SetTitle(const std::string& text) {
  Title = text;
  MarkDirty();
}

void TStatsComment::SetFormatStringType(std::int32_t type) {
  FormatStringType = type;
  FormatString = StatFormatString(type);
  MarkDirty();
}

void TStatsComment::SetShortNames(bool on) {
  ShortNames = on;
  MarkDirty();
}

void TStatsComment::SetShortCaptions(bool on) {
  ShortCaptions = on;
  MarkDirty();
}

void TStatsComment::SetRelativeValues(bool on) {
  RelativeValues = on;
  MarkDirty();
}

void TStatsComment::SetShowStrongestPlayer(bool on) {
  ShowStrongestPlayer = on;
  MarkDirty();
}

void TStatsComment::Update() {
  // Because setters only mark the table dirty, several changes cost one rebuild and one
  // StatsChanged.
  if (!Dirty) return;
  Dirty = false;
  Rebuild();
  if (host_ != nullptr) host_->StatsChanged();
}

void TStatsComment::Rebuild() {
  const TStringsHolder& strings = Strings();
  NameText = Title;
  BlackPlayerText.clear();
  WhitePlayerText.clear();
  if (ShowStrongestPlayer) {
    // Byte 0 is the mover's strongest player, byte 1 the opponent's.
    const std::uint8_t black = Stats.Strongest[MoverIsBlack ? 0 : 1];
    const std::uint8_t white = Stats.Strongest[MoverIsBlack ? 1 : 0];
    BlackPlayerText = strings.Output(outStrongestBlackPlayer) + BaseRankText(black);
    WhitePlayerText = strings.Output(outStrongestWhitePlayer) + BaseRankText(white);
  }

  // Short captions drop the unknown column, leaving four columns instead of five. The widths are
  // reset to kStatColumnWidth whenever the column count changes.
  const std::size_t columns = ShortCaptions ? 4 : 5;
  if (ColumnWidths.size() != columns) ColumnWidths.assign(columns, kStatColumnWidth);
  Columns = {std::string(), strings.Output(outBlackWins), strings.Output(outWhiteWins)};
  if (!ShortCaptions) Columns.push_back(strings.Output(outUnknown));
  Columns.push_back(strings.Output(outTotalGames));

  struct Line {
    TOutputID name;
    StatTriple triple;
  };
  std::vector<Line> lines;
  // The total always spans all six categories, including in the short list, whose three lines
  // group them.
  const StatTriple total = Sum(Stats, {0, 1, 2, 3, 4, 5});
  if (ShortNames) {
    lines = {{outProSemiPro, Sum(Stats, {scPro, scProSemiPro})},
             {outStrongAma, Stats.Triples[scStrongAma]},
             {outOther, Sum(Stats, {scAmaDan, scKyu, scUnknown})},
             {outTotal, total}};
  } else {
    const TOutputID names[kStatCategories] = {outPro,    outProSemiPro, outStrongAma,
                                              outAmaDan, outKyu,        outUnknown};
    for (std::size_t c = 0; c < kStatCategories; ++c) lines.push_back({names[c], Stats.Triples[c]});
    lines.push_back({outTotal, total});
  }

  Rows.clear();
  for (const Line& line : lines) {
    const StatTriple& t = line.triple;
    const std::uint64_t games = std::uint64_t{t.MoverWins} + t.OpponentWins + t.Unknown;
    // Relative values divide by decided games only, so Black and White add up to 100%; d is kept
    // at least 1 so that it never divides by zero. With 6 mover wins, 2 opponent wins and 2
    // unknown, relative gives 75.0% and 25.0%, otherwise 60.0% and 20.0%.
    std::uint64_t d = RelativeValues ? std::uint64_t{t.MoverWins} + t.OpponentWins : games;
    if (d == 0) d = 1;
    const auto cell = [&](std::uint32_t count, std::uint64_t over) {
      return FormatStatCell(FormatStringType,
                            100.0 * static_cast<double>(count) / static_cast<double>(over), count);
    };
    // Triples count by mover while the columns are by colour, so MoverIsBlack decides which count
    // goes under Black.
    const std::uint32_t black = MoverIsBlack ? t.MoverWins : t.OpponentWins;
    const std::uint32_t white = MoverIsBlack ? t.OpponentWins : t.MoverWins;
    std::vector<std::string> row = {strings.Output(line.name), cell(black, d), cell(white, d)};
    // The unknown results are always a share of all games.
    if (!ShortCaptions) row.push_back(cell(t.Unknown, games == 0 ? d : games));
    row.push_back(std::to_string(games));
    Rows.push_back(std::move(row));
  }
}

int TStatsComment::ListHeight(int listWidth, int rows, int shownWidths) const {
  // The height is the base height for short or long names, or the row count if that is larger.
  // wanted adds one unit per gap between columns to the widths, which are either the given total
  // or the stored widths; if that exceeds listWidth, kStatScrollBarRoom is added.
  int height = std::max(ShortNames ? kStatShortListHeight : kStatLongListHeight, rows);
  int wanted = static_cast<int>(ColumnWidths.size()) - 1;
  if (shownWidths >= 0) {
    wanted += shownWidths;
  } else {
    for (int w : ColumnWidths) wanted += w;
  }
  if (wanted > listWidth) height += kStatScrollBarRoom;
  return height;
}

void TStatsComment::SetColumnWidth(std::size_t column, int width) {
  if (column < ColumnWidths.size()) ColumnWidths[column] = width;
}

void TStatsComment::LoadSettings(TRegistryKey& key, const std::string& name) {
  auto sub = OpenKeyForRead(key, name);
  if (!sub) return;
  ShowStrongestPlayer = ReadBool(*sub, "Show Strongest Player", true);
  ShortCaptions = ReadBool(*sub, "Show Short Stats Captions", true);
  ShortNames = ReadBool(*sub, "Show Short Stats Names", true);
  RelativeValues = ReadBool(*sub, "Relative Values", false);
  SetFormatStringType(static_cast<std::int32_t>(ReadInteger(*sub, "Format String Type", 0)));
  // SetFormatStringType has marked the table dirty, so Update rebuilds here. That fixes the column
  // count for which the widths below are read.
  Update();
  std::uint8_t bytes[4 * kStatMaxColumns];
  ReadBinary(*sub, "Width", bytes, 0, sizeof bytes);
  for (std::size_t i = 0; i < ColumnWidths.size(); ++i) {
    // Four bytes per column, in column order, as SaveSettings writes them.
    const std::uint32_t width = ReadWidth(bytes + 4 * i);
    // A width past any screen is as unusable as none.
    ColumnWidths[i] =
        width == 0 || width > 0x7FFF ? kStatStoredColumnDefault : static_cast<int>(width);
  }
  if (host_ != nullptr) host_->StatsChanged();
}

void TStatsComment::SaveSettings(TRegistryKey& key, const std::string& name) const {
  auto sub = OpenKeyForWrite(key, name);
  if (!sub) return;
  WriteBool(*sub, "Show Strongest Player", ShowStrongestPlayer);
  WriteBool(*sub, "Show Short Stats Captions", ShortCaptions);
  WriteBool(*sub, "Show Short Stats Names", ShortNames);
  WriteBool(*sub, "Relative Values", RelativeValues);
  WriteInteger(*sub, "Format String Type", static_cast<std::uint32_t>(FormatStringType));
  // Always writes kStatMaxColumns slots with unused ones left zero, and LoadSettings reads a zero
  // back as kStatStoredColumnDefault.
  std::uint8_t bytes[4 * kStatMaxColumns] = {};
  for (std::size_t i = 0; i < ColumnWidths.size() && i < kStatMaxColumns; ++i) {
    const auto w = static_cast<std::uint32_t>(ColumnWidths[i]);
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<std::uint8_t>(w >> (8 * b));
  }
  WriteBinary(*sub, "Width", bytes, sizeof bytes);
}

// ---------------------------------------------------------------------------------------------
// A box of two tables

bool HasNetStats(const TSequence* node) {
  // Only the three net kinds with attached data have a record the box can read.
  return node != nullptr &&
         (node->Kind == skNetRoot || node->Kind == skNetNode || node->Kind == skNetGameNode) &&
         node->Data != nullptr;
}

TSequenceStatsComment::TSequenceStatsComment() {
  MoveStats.SetTitle(Strings().Output(outStatisticForMove));
  PosStats.SetTitle(Strings().Output(outStatisticForPosition));
}

void TSequenceStatsComment::SetNode(const TSequence* node) {
  node_ = node;
  Dirty = true;
}

void TSequenceStatsComment::SetShowMoveStats(bool on) {
  ShowMoveStats = on;
  Dirty = true;
}

void TSequenceStatsComment::SetShowPosStats(bool on) {
  ShowPosStats = on;
  Dirty = true;
}

void TSequenceStatsComment::ExcludeEachOther() {
  // The position flag wins: when both are on, only ShowPosStatsIfNotEqual stays set.
  if (ShowPosStatsIfNotEqual) ShowMoveStatsIfNotEqual = false;
}

void TSequenceStatsComment::SetShowMoveStatsIfNotEqual(bool on) {
  ShowMoveStatsIfNotEqual = on;
  ExcludeEachOther();
  Dirty = true;
}

void TSequenceStatsComment::SetShowPosStatsIfNotEqual(bool on) {
  ShowPosStatsIfNotEqual = on;
  ExcludeEachOther();
  Dirty = true;
}

void TSequenceStatsComment::SetVisible(bool on) {
  Visible = on;
  Dirty = true;
}

void TSequenceStatsComment::Update() {
  if (!Dirty) return;
  Dirty = false;
  MoveShown = PosShown = false;
  // A node without net data hides the box and leaves both tables as they were.
  BoxShown = Visible && HasNetStats(node_);
  if (BoxShown) {
    // Kind 7 derives from kind 5: both carry the move's own and the summed record. The root's
    // position is reached in one way only, its record counts every game from Black's side.
    const bool root = node_->Kind == skNetRoot;
    // The root has a single record, used as both the own and the summed record; the other net
    // kinds are read as TNetNodeData.
    const StatRecord& own = root ? static_cast<const TNetRootData&>(*node_->Data).Stats
                                 : static_cast<const TNetNodeData&>(*node_->Data).Stats;
    const StatRecord& summed = root ? own : static_cast<const TNetNodeData&>(*node_->Data).SumStats;
    MoveShown = ShowMoveStats;
    PosShown = ShowPosStats;
    // When the two records differ, the if-not-equal flag turns one table on in addition to those
    // the plain show flags chose.
    if ((ShowMoveStatsIfNotEqual || ShowPosStatsIfNotEqual) && !SameStatRecords(own, summed)) {
      if (ShowMoveStatsIfNotEqual)
        MoveShown = true;
      else
        PosShown = true;
    }
    // The root counts from Black's side. Otherwise sfBlack gives the mover's colour and sfInverted
    // flips it, so a black node that is inverted has a white mover.
    const bool black = root || (node_->Flags & sfBlack) != 0;
    const bool moverIsBlack = black != ((node_->Flags & sfInverted) != 0);
    MoveStats.SetStats(own);
    PosStats.SetStats(summed);
    MoveStats.SetMoverIsBlack(moverIsBlack);
    PosStats.SetMoverIsBlack(moverIsBlack);
    MoveStats.Update();
    PosStats.Update();
    // The box is shown only when at least one of its tables is.
    BoxShown = MoveShown || PosShown;
  }
  if (host_ != nullptr) host_->BoxChanged();
}

void TSequenceStatsComment::LoadSettings(TRegistryKey& key, const std::string& name) {
  auto sub = OpenKeyForRead(key, name);
  if (!sub) return;
  MoveStats.LoadSettings(*sub, "Statistic for move");
  PosStats.LoadSettings(*sub, "Statistic for position");
  SetShowMoveStats(ReadBool(*sub, "Show Move Stats", true));
  SetShowPosStats(ReadBool(*sub, "Show Pos Stats", false));
  SetShowMoveStatsIfNotEqual(ReadBool(*sub, "Show Move Stats If Not Equal", false));
  SetShowPosStatsIfNotEqual(ReadBool(*sub, "Show Pos Stats If Not Equal", true));
  SetVisible(ReadBool(*sub, "Visible", true));
  // The setters above only mark the box dirty, so this single Update rebuilds it once.
  Update();
}

void TSequenceStatsComment::SaveSettings(TRegistryKey& key, const std::string& name) const {
  auto sub = OpenKeyForWrite(key, name);
  if (!sub) return;
  MoveStats.SaveSettings(*sub, "Statistic for move");
  PosStats.SaveSettings(*sub, "Statistic for position");
  WriteBool(*sub, "Show Move Stats", ShowMoveStats);
  WriteBool(*sub, "Show Pos Stats", ShowPosStats);
  WriteBool(*sub, "Show Move Stats If Not Equal", ShowMoveStatsIfNotEqual);
  WriteBool(*sub, "Show Pos Stats If Not Equal", ShowPosStatsIfNotEqual);
  WriteBool(*sub, "Visible", Visible);
}

// ---------------------------------------------------------------------------------------------
// The pane

TNetyComment::TNetyComment() {
  CurSequenceStatsComment.Caption = Strings().Output(outCurrentMove);
  NextSequenceStatsComment.Caption = Strings().Output(outNextMove);
}

void TNetyComment::SetVisible(bool visible) {
  visible_ = visible;
  if (host_ != nullptr) host_->ShowPane(visible);
}

void TNetyComment::SetNode(TSequence* node) {
  // Setting the same node again returns early, without rebuilding the comment or the statistics
  // and without telling the host.
  if (node == node_) return;
  node_ = node;
  LongComment = node != nullptr ? node->Comment : std::string();
  CurSequenceStatsComment.SetNode(node);
  CurSequenceStatsComment.Update();
  if (host_ != nullptr) host_->CommentChanged();
}

void TNetyComment::SetNextNode(TSequence* node) {
  nextNode_ = node;
  NextSequenceStatsComment.SetNode(node);
  NextSequenceStatsComment.Update();
}

void TNetyComment::LoadSettings(TRegistryKey& key, const std::string& name) {
  auto sub = OpenKeyForRead(key, name);
  if (!sub) return;
  CurSequenceStatsComment.LoadSettings(*sub, "Current Move");
  NextSequenceStatsComment.LoadSettings(*sub, "Next Move");
  // The unnamed value holds the memo height. A stored value of zero or less, including one that
  // reads as negative in int32, gives 30.
  const auto height =
      static_cast<std::int32_t>(ReadInteger(*sub, "", static_cast<std::uint32_t>(MemoHeight)));
  MemoHeight = height <= 0 ? 30 : height;
  const auto split = [&](const char* value) {
    // A missing value reads as all bits set, which is -1 as int32 and means no stored split.
    const auto h = static_cast<std::int32_t>(ReadInteger(*sub, value, 0xFFFFFFFFu));
    return h < 0 ? -1 : h;
  };
  JosekiSplit = {split("Joseki Statistics Height"), split("Joseki Comment Height")};
  if (host_ != nullptr) host_->CommentChanged();
}

void TNetyComment::SaveSettings(TRegistryKey& key, const std::string& name) const {
  auto sub = OpenKeyForWrite(key, name);
  if (!sub) return;
  CurSequenceStatsComment.SaveSettings(*sub, "Current Move");
  NextSequenceStatsComment.SaveSettings(*sub, "Next Move");
  WriteInteger(*sub, "", static_cast<std::uint32_t>(MemoHeight));
  // A split is written only when both of its heights are set.
  if (JosekiSplit.Statistics >= 0 && JosekiSplit.Comment >= 0) {
    WriteInteger(*sub, "Joseki Statistics Height",
                 static_cast<std::uint32_t>(JosekiSplit.Statistics));
    WriteInteger(*sub, "Joseki Comment Height", static_cast<std::uint32_t>(JosekiSplit.Comment));
  }
}

}  // namespace kessaro
