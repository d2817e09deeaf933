#pragma once
// The statistics comment of a net: for the node shown, how the games that played its move
// ended, by category of player, and the same summed over every move order that reaches its
// position, with the strongest player of each side and the node's comment text.
//
// Three logics nest: TStatsComment is one table of counts, TSequenceStatsComment a titled box
// of two tables (the move's own record and the position's summed one), TNetyComment two such
// boxes ("Current Move" shown, "Next Move" kept hidden) above the comment memo. Each keeps its
// display switches in its own settings subkey. Views attach as hosts and are told when to
// show the rebuilt content; every rule (rows, cells, switches, sizes) lives here.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bases/Statistic.h"
#include "workspace/Pane.h"

namespace kessaro {

class TRegistryKey;
struct TSequence;

// The text of one cell: `type` 0 "percent% (count)", 1 "percent%", 2 the count alone, any
// other type nothing.
std::string FormatStatCell(std::int32_t type, double percent, std::uint32_t count);
// The format text of a type, as stored beside it.
std::string StatFormatString(std::int32_t type);

constexpr int kStatColumnWidth = 70;
// The width a column gets when its stored width is 0.
constexpr int kStatStoredColumnDefault = 73;
constexpr int kStatMaxColumns = 5;
// The list's height with four and with seven rows, and the room for a horizontal scroll bar.
constexpr int kStatShortListHeight = 82;
constexpr int kStatLongListHeight = 125;
constexpr int kStatScrollBarRoom = 16;

class TStatsCommentHost {
 public:
  virtual ~TStatsCommentHost() = default;
  // The title, the player lines, the columns or the cells changed.
  virtual void StatsChanged() = 0;
};

class TStatsComment {
 public:
  void SetHost(TStatsCommentHost* host) { host_ = host; }

  void SetStats(const StatRecord& record);
  void SetMoverIsBlack(bool on);
  void SetTitle(const std::string& text);
  void SetFormatStringType(std::int32_t type);
  void SetShortNames(bool on);
  void SetShortCaptions(bool on);
  void SetRelativeValues(bool on);
  void SetShowStrongestPlayer(bool on);
  // Rebuilds the content when dirty and tells the host.
  void Update();

  void LoadSettings(TRegistryKey& key, const std::string& name);
  void SaveSettings(TRegistryKey& key, const std::string& name) const;

  // The list's height for a list `listWidth` pixels wide whose header and rows need `rows`
  // pixels in the screen's font (the designed height holds them in a small font only): with
  // room for a scroll bar when the columns and their grid lines are wider. `shownWidths`, the
  // sum of the columns' widths on screen when they differ from ColumnWidths, else -1.
  int ListHeight(int listWidth, int rows = 0, int shownWidths = -1) const;
  // A column resized by the user: kept for the settings.
  void SetColumnWidth(std::size_t column, int width);

  StatRecord Stats;
  bool ShortNames = true;
  bool ShortCaptions = true;
  bool MoverIsBlack = false;
  bool RelativeValues = false;
  std::string Title;
  std::string FormatString = StatFormatString(0);
  bool ShowStrongestPlayer = true;
  std::int32_t FormatStringType = 0;
  bool Dirty = true;

  // The content as the last Update built it. Texts are in the interface code page (rank texts
  // and figures are ASCII). An empty player line is a hidden label.
  std::string NameText;
  std::string BlackPlayerText, WhitePlayerText;
  std::vector<std::string> Columns;  // captions; the first is the row names' column
  std::vector<int> ColumnWidths;
  std::vector<std::vector<std::string>> Rows;  // the row name, then one text per column

 private:
  void MarkDirty() { Dirty = true; }
  void Rebuild();

  TStatsCommentHost* host_ = nullptr;
};

// Whether a node carries a net node's statistics (its own and the summed record).
bool HasNetStats(const TSequence* node);

class TSequenceStatsCommentHost {
 public:
  virtual ~TSequenceStatsCommentHost() = default;
  // The box was shown or hidden, or its tables were.
  virtual void BoxChanged() = 0;
};

class TSequenceStatsComment {
 public:
  TSequenceStatsComment();

  void SetHost(TSequenceStatsCommentHost* host) { host_ = host; }
  void SetNode(const TSequence* node);
  void SetShowMoveStats(bool on);
  void SetShowPosStats(bool on);
  // The two switches that depend on inequality exclude each other: after either is set, the
  // position's switch wins.
  void SetShowMoveStatsIfNotEqual(bool on);
  void SetShowPosStatsIfNotEqual(bool on);
  void SetVisible(bool on);
  // Rebuilds when dirty: which tables show, their records and the mover's colour.
  void Update();

  void LoadSettings(TRegistryKey& key, const std::string& name);
  void SaveSettings(TRegistryKey& key, const std::string& name) const;

  const TSequence* Node() const { return node_; }
  bool ShowMoveStats = true;
  bool ShowPosStats = false;
  bool ShowPosStatsIfNotEqual = true;
  bool ShowMoveStatsIfNotEqual = false;
  bool Visible = true;
  bool Dirty = true;

  std::string Caption;
  TStatsComment MoveStats, PosStats;
  // What the last Update decided.
  bool BoxShown = false;
  bool MoveShown = false;
  bool PosShown = false;

 private:
  void ExcludeEachOther();

  TSequenceStatsCommentHost* host_ = nullptr;
  const TSequence* node_ = nullptr;
};

class TNetyCommentHost : public TPaneHost {
 public:
  // LongComment changed.
  virtual void CommentChanged() = 0;
};

// The heights of the statistics and the joseki comment side by side in the control panel;
// 0 is a pane the user closed, -1 one never set (the view's default).
struct TJosekiSplit {
  std::int32_t Statistics = -1;
  std::int32_t Comment = -1;
  friend bool operator==(const TJosekiSplit&, const TJosekiSplit&) = default;
};

class TNetyComment : public TNetyCommentPane {
 public:
  TNetyComment();

  void SetHost(TNetyCommentHost* host) { host_ = host; }
  void SetVisible(bool visible) override;
  bool Visible() const override { return visible_; }
  // The current node (null clears the pane); nothing when it is shown already.
  void SetNode(TSequence* node) override;
  // The node of the hidden "Next Move" box.
  void SetNextNode(TSequence* node);
  TSequence* Node() const { return node_; }

  void LoadSettings(TRegistryKey& key, const std::string& name) override;
  void SaveSettings(TRegistryKey& key, const std::string& name) const override;

  TSequenceStatsComment CurSequenceStatsComment, NextSequenceStatsComment;
  std::string LongComment;  // bytes as the node holds them
  int MemoHeight = 30;
  TJosekiSplit JosekiSplit;

 private:
  TNetyCommentHost* host_ = nullptr;
  TSequence* node_ = nullptr;
  TSequence* nextNode_ = nullptr;
  bool visible_ = false;
};

}  // namespace kessaro
