#pragma once
// The information panes as the workspace drives them: each pane is a Qt-free logic that
// implements one of the interfaces below, and a view that implements the logic's host (showing
// and hiding itself among them). The pane table (wspMain.h) chooses the panes shown from the
// kind of the active window's node and where it is shown (on the joseki net the statistics,
// the joseki comment and the candidates table together).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "records/GameTypes.h"

namespace kessaro {

class TBoardForm;
class TGameBase;
class TPositionBase;
class TRegistryKey;
struct TSequence;
class TSubNety;

// What a pane is given to show: the node, the window's logic and the net of a net window.
struct TPaneContent {
  TSequence* Node = nullptr;
  TBoardForm* Window = nullptr;
  TSubNety* Net = nullptr;
  // The game base of the joseki net's games, on the joseki net only (may be null).
  TGameBase* GameBase = nullptr;
};

class TPane {
 public:
  virtual ~TPane() = default;
  virtual void SetVisible(bool visible) = 0;
  virtual bool Visible() const = 0;
  // Shows what it takes of `content`; an empty content (no node) empties the pane.
  virtual void Show(const TPaneContent& content) = 0;

  // What a pane keeps beyond its content; the workspace calls these on every pane, so a pane
  // that keeps nothing overrides none of them. Its own settings under the program's key: read
  // at start, written at exit.
  virtual void LoadPaneSettings(TRegistryKey& /*key*/) {}
  virtual void SavePaneSettings(TRegistryKey& /*key*/) const {}
  // Its data in the position base: read when the base opens, written before the base is saved
  // or replaced.
  virtual void LoadSources(TPositionBase* /*base*/) {}
  virtual void SaveSources(TPositionBase* /*base*/) {}
};

// What every pane's view does for its logic besides showing the logic's content.
class TPaneHost {
 public:
  virtual ~TPaneHost() = default;
  // The workspace showed or hid the pane.
  virtual void ShowPane(bool /*shown*/) {}
};

class TJosekiCommentPane : public TPane {
 public:
  // The node's annotations and comments, editable as the window's comments are.
  void Show(const TPaneContent& content) final;
  virtual void SetEditable(bool editable) = 0;
  // The node whose annotations and comments are shown; null empties the pane.
  virtual void SetNode(TSequence* node) = 0;
  virtual TSequence* Node() const = 0;
  // Writes the pane's pending edit into its node; false (edit kept in the pane) when it does
  // not fit the node's comment set.
  virtual bool Flush() = 0;
  // The node's comments changed elsewhere: show them again (a pending edit is flushed first).
  virtual void Reload() = 0;
  // The comment sources of the position base's letter base.
  void LoadSources(TPositionBase* base) override = 0;
  void SaveSources(TPositionBase* base) override = 0;
};

class TGameCommentPane : public TPane {
 public:
  void Show(const TPaneContent& content) final { SetNode(content.Node); }
  void LoadPaneSettings(TRegistryKey& key) final { LoadSettings(key, "Game Comment"); }
  void SavePaneSettings(TRegistryKey& key) const final { SaveSettings(key, "Game Comment"); }
  // The game information and comment of the node; null empties the pane.
  virtual void SetNode(TSequence* node) = 0;
  // The information fields it lists, in order (the options dialog edits them).
  virtual const TGameInfoElementOrder& InfoOrder() const = 0;
  virtual void SetInfoOrder(const TGameInfoElementOrder& order) = 0;
  // The settings in subkey `name` of `key`.
  virtual void LoadSettings(TRegistryKey& key, const std::string& name) = 0;
  virtual void SaveSettings(TRegistryKey& key, const std::string& name) const = 0;
};

// The statistics comment of a net: the current node's move and position statistics.
class TNetyCommentPane : public TPane {
 public:
  void Show(const TPaneContent& content) final { SetNode(content.Node); }
  void LoadPaneSettings(TRegistryKey& key) final { LoadSettings(key, "Nety Comment"); }
  void SavePaneSettings(TRegistryKey& key) const final { SaveSettings(key, "Nety Comment"); }
  virtual void SetNode(TSequence* node) = 0;
  virtual void LoadSettings(TRegistryKey& key, const std::string& name) = 0;
  virtual void SaveSettings(TRegistryKey& key, const std::string& name) const = 0;
};

class TSubNetyInfoPane : public TPane {
 public:
  // The net of the window whose root is shown.
  void Show(const TPaneContent& content) final {
    SetNet(content.Node != nullptr ? content.Net : nullptr);
  }
  virtual void SetNet(const TSubNety* net) = 0;
};

// The panes' places, in the order of TWorkspacePanes::All.
enum class TPaneSlot : std::uint8_t {
  psNetyComment,
  psGameComment,
  psSubNetyInfo,
  psJosekiComment,
  psCandidates
};
constexpr std::size_t kPaneSlotCount = 5;

// The panes the workspace drives; it does not own them. A missing pane is null.
struct TWorkspacePanes {
  TNetyCommentPane* NetyComment = nullptr;
  TGameCommentPane* GameComment = nullptr;
  TSubNetyInfoPane* SubNetyInfo = nullptr;
  TJosekiCommentPane* JosekiComment = nullptr;
  TPane* Candidates = nullptr;
  // Indexed by TPaneSlot.
  std::array<TPane*, kPaneSlotCount> All() const {
    return {NetyComment, GameComment, SubNetyInfo, JosekiComment, Candidates};
  }
};

}  // namespace kessaro
