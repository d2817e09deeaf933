#pragma once
// The board window's logic: one Go board (the board control) walking one move tree. It keeps
// the control's point values in step with the current node (the stones of the moves from the
// root, the last-move mark, captured stones and the node's modifiers: set-up stones, candidate
// letters and marks), navigates, handles clicks, keys and the wheel, runs the auto show and
// fills the status panels. It talks to the screen only through TBoardFormHost, so it runs
// hidden (with the null canvas and TNullBoardFormHost) for the joseki import, printing and the
// tool. The net and game windows derive from it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "display/Board.h"
#include "records/BoardFormTypes.h"
#include "workspace/Commands.h"

namespace kessaro {

// The interface texts a board window shows, named like their interface string identifiers.
enum class TBoardText : std::uint8_t {
  outDead,
  outB,
  outW,
  outSpaceTenuki,
  outEndOfVar,
  outNoTenuki,
};
// The built-in (English) text of each.
std::string DefaultBoardText(TBoardText id);
// The text of each in the interface language in force.
std::string InterfaceBoardText(TBoardText id);
using TBoardTextSource = std::function<std::string(TBoardText)>;

// Status bar panels, left to right.
enum TStatusPanel : std::uint8_t {
  spCord,      // "x : y" of the pointer
  spAlfaCord,  // "A1" of the pointer
  spNumber,    // move number
  spCaptured,  // "Dead B:n, W:n"
  spPass,      // tenuki state
  spRest,
  kStatusPanelCount,
};
// Widths of the panels; the last takes the rest.
constexpr int kStatusPanelWidths[kStatusPanelCount - 1] = {45, 30, 35, 110, 100};
constexpr int kStatusBarHeight = 19;

// What a click on the board does in an editable window.
enum class TEditMode : std::uint8_t {
  emPlay,           // plays the move
  emRemoveStone,    // takes a set-up stone away
  emAddBlack,       // sets up black stones
  emAddWhite,       // sets up white stones
  emAddBlackWhite,  // sets up black and white stones by turns, black first
  emAddWhiteBlack,  // the same, white first
};

struct TClientSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TClientSize&, const TClientSize&) = default;
};

// What the board window needs of its view.
class TBoardFormHost {
 public:
  virtual ~TBoardFormHost() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetPanelText(TStatusPanel panel, const std::string& text) = 0;
  // The board's front image changed: show it again.
  virtual void Repaint() = 0;
  // Calls `tick` every `intervalMs` on the UI thread until the returned timer is destroyed.
  virtual std::unique_ptr<TTimer> StartTimer(unsigned intervalMs, std::function<void()> tick) = 0;
  // The client area: the board and the status bar.
  virtual TClientSize ClientSize() const = 0;
  virtual void SetClientSize(TClientSize size) = 0;
  virtual void RequestClose() = 0;
  // The stone click of the board appearance.
  virtual void PlayClick() = 0;
};

// The host of a window that is never shown: it keeps the client size and ignores the rest.
class TNullBoardFormHost : public TBoardFormHost {
 public:
  void SetCaption(const std::string&) override {}
  void SetPanelText(TStatusPanel, const std::string&) override {}
  void Repaint() override {}
  std::unique_ptr<TTimer> StartTimer(unsigned, std::function<void()>) override { return nullptr; }
  TClientSize ClientSize() const override { return size_; }
  void SetClientSize(TClientSize size) override { size_ = size; }
  void RequestClose() override {}
  void PlayClick() override {}

 private:
  TClientSize size_{400, 400 + kStatusBarHeight};
};

// The colour of a node's move and the colour to play after it.
inline bool NodeIsBlack(const TSequence* node) {
  return (node->Flags & sfBlack) != 0;
}
inline bool BlackToPlay(const TSequence* node) {
  return NodeIsBlack(node) == ((node->Flags & sfAlternate) != 0);
}

// "A" + column, skipping "I", then the row: "A1", "J19".
std::string AlphaCoordinate(int column, int row);

// A board window answers the commands of its board: navigation, rotations and mirrors, the
// letters, read only, the lock, the auto show; net windows add their own (TNetyForm).
class TBoardForm : public TCommandTarget {
 public:
  using TNodeHook = std::function<void(TBoardForm& sender, TSequence* node)>;
  using TNotifyHook = std::function<void(TBoardForm& sender)>;
  using TPointHook = std::function<void(TBoardForm& sender, TBoardPoint display)>;

  // The host must outlive the window; graphics too (the board's images come from it).
  TBoardForm(TBoardFormHost& host, TGraphics& graphics);
  virtual ~TBoardForm();
  TBoardForm(const TBoardForm&) = delete;
  TBoardForm& operator=(const TBoardForm&) = delete;

  // Navigation; each ends with UpdateStatus.
  void Forward(int count);
  // Steps forward along the line of `node`, a node of another window's copy of this tree:
  // at each step into the child with the same move, colour and kind. Stops where the line
  // leaves this tree.
  void FollowLine(const TSequence* node);
  void Back(int count);
  void NextNode();
  void PriorNode();
  // 1 the child at point became current, 0 tenuki toggled (or the move was made but its
  // modifiers were refused), -1 failed.
  int PlayMove(TBoardPoint point);
  // One of the navigation actions (actBegin ... actEnd), as its key does it.
  void Navigate(TAction action);
  void KeyLetter(char key);
  void BoardClick(TBoardPoint point);
  void WheelScroll(int delta);

  // Display.
  void ApplySymmetryCode(int code);
  void InvertColours();
  void SetSymmetricLetters(bool on);
  void SetInversionAllowed(bool on);
  void ShowMoveNumber(int n);
  void Refresh();
  void FitWindow();
  void SizeBoard(int pointSize, int margin);
  // The size the window takes for a requested client size: whole points plus the status bar.
  TClientSize CanResize(TClientSize requested) const;
  // The view reports the client area's new size; the board gets the part above the status bar.
  void ClientResized(TClientSize size);
  // Pointer over a point: (x, y) from the top-left visible point.
  void ShowCoordinates(int x, int y);
  void Activate();
  void SetCaption(const std::string& caption);

  // Editing and state.
  void LeaveWindow();
  void CommitNode();
  void SetAutoShow(bool on);
  void SetAutoShowInterval(unsigned ms);
  bool AutoShowActive() const { return autoShowTimer_ != nullptr; }
  unsigned AutoShowInterval() const { return autoShowInterval_; }
  // One tick of the auto show timer (the timer calls it; tests call it directly).
  void AutoShowTick();
  void UpdateStatus();
  bool ShowModifiers(bool show, bool all);

  // Commands.
  void AnswerStates(TActionAnswers& answers) const override;
  bool Execute(TAction action, TCommandUi& ui) override;
  // The state of an item of the window's own context menu (Invert, Rotate, Symmetry): the
  // window inverts whenever inversion is allowed, while the panel offers it on net windows.
  TActionState ContextMenuState(TAction action) const;
  // The actions of the context menu (Rotate and Symmetry open their menus of the table).
  static const std::vector<TAction>& ContextMenuActions();

  // Virtual operations.
  virtual void ShadowChanged() {}
  virtual void Initialize();
  virtual void ClearModifiers();
  virtual bool SaveToFile(const std::string&) { return false; }
  virtual void EnterNode(TSequence*) {}
  virtual void SaveNode(TSequence*) {}

  TBoard& Board() { return board_; }
  const TBoard& Board() const { return board_; }
  TSequence& Root() { return root_; }
  const TSequence& Root() const { return root_; }
  TSequence* Current() const { return current_; }
  int MoveNumber() const { return moveNumber_; }
  int LastError() const { return lastError_; }
  bool Inverted() const { return inverted_; }
  // The stones as the board shows them, after its symmetry and colour inversion: board points
  // (column in the low byte, row in the high byte), White's with kWhiteBit.
  std::vector<TMoveWord> ShownStones() const;
  bool InversionAllowed() const { return inversionAllowed_; }
  bool SymmetricLetters() const { return symmetricLetters_; }
  bool TenukiAllowed() const { return tenukiAllowed_; }
  bool Editable() const { return editable_; }
  // Read Only off: moves and comments can be edited. The node is shown again (the panes
  // follow) and the board redrawn.
  void SetEditable(bool on);
  TEditMode EditMode() const { return editMode_; }
  // Ignored while the window is not editable; switches shading off.
  void SetEditMode(TEditMode mode);
  bool Locked() const { return locked_; }
  void SetLocked(bool on) { locked_ = on; }
  bool ShowLetters() const { return board_.ShowLetters; }
  void SetShowLetters(bool on);
  int AutoShowPhase() const { return autoShowPhase_; }
  const std::string& Caption() const { return caption_; }
  const std::string& FileName() const { return fileName_; }

  int ExtraWidth = 0;
  int ExtraHeight = kStatusBarHeight;
  bool CommentsEditable = false;
  bool AutoShowPaused = false;
  bool ShadowAllowed = false;
  std::uint32_t LastMoveMark = 68;

  // Observers (the workspace): activation, the node shown, a comment written.
  TNotifyHook OnActivateHook;
  TNodeHook OnNodeChanged;
  TNodeHook OnCommentChanged;
  // The display point under the pointer as it moves over the board.
  TPointHook OnPointerMoved;
  // Makes the point (caller coordinates) blink, as a letter pointed at elsewhere is shown;
  // none stops it. A new node shown ends it too.
  void HighlightPoint(std::optional<TBoardPoint> caller);
  // The interface texts: those of the interface language in force unless a test gives others.
  TBoardTextSource Texts = InterfaceBoardText;

 protected:
  TBoardFormHost& Host() { return host_; }
  // A click of an editable window that plays no move (in remove mode, every click).
  virtual void EditClick(TBoardPoint) {}
  // A click that neither plays a move nor takes the last one back; true when handled.
  virtual bool UnknownClick(TBoardPoint) { return false; }
  // Called before the window steps into `child`.
  virtual void BeforeStep(TSequence* /*child*/) {}
  // Net windows answer the stone actions and allow tenuki and colouring; the go to move
  // number dialog counts their moves differently.
  virtual bool IsNetWindow() const { return false; }
  // The flags alone, for a window setting itself up or walking its own edit modes.
  void SetEditableFlag(bool on) { editable_ = on; }
  void SetEditModeValue(TEditMode mode) { editMode_ = mode; }
  // Whether the auto show may free nodes it has shown (net windows grow their tree lazily
  // again); game and test boards hold the user's variations and never lose them.
  virtual bool AutoShowMayRelease() const { return false; }
  std::string Text(TBoardText id) const { return Texts ? Texts(id) : InterfaceBoardText(id); }
  void SetFileName(const std::string& name) { fileName_ = name; }
  // The board value of a stone of that colour (exchanged while inverted).
  std::uint32_t BoardColour(bool black) const;
  // Whether a stone of that colour could be played at point after the current node; when not,
  // LastError holds the board's reason.
  bool CanPlay(TBoardPoint point, bool black);
  // Called before a node is freed by a derived window.
  void ForgetNode(const TSequence* node);

 private:
  std::optional<TBoardPoint> highlighted_;  // caller coordinates
  enum TModifierPart : std::uint8_t { mpLabels = 1, mpStones = 2, mpAll = 3 };
  bool ShowParts(TSequence* node, bool show, int parts);
  bool PlaceStone(bool place);
  // Toggles the last-move mark of the current node (none while it shows one tenuki).
  void ToggleMark() { PlaceStone(false); }
  void PrepareLastMove(const TSequence* node);
  bool StepInto(TSequence* child);
  void StepBackOnce();
  void ForwardSteps(int count, bool toBranch);
  void BackSteps(int count, bool toBranch);
  void TenukiToggle(int parts);
  void ChangeTenuki(int newState, int parts);
  static void SetTenukiState(TSequence* node, int state);
  TSequence* FindChild(TSequence* node, TBoardPoint point, bool black) const;
  TSequence* ChooseForwardChild(TSequence* node) const;
  void UpdatePassPanel();
  void RefreshAfterKey(int oldNumber);
  void GoToMoveNumber(TCommandUi& ui);
  void ToggleAutoShow(TCommandUi& ui);
  std::uint32_t ShownValue(std::uint32_t value) const;
  bool AutoShowFinished(const TSequence* node) const;
  void AutoShowNextLine();
  void ReleaseForAutoShow(TSequence* node);

  TBoardFormHost& host_;
  TBoard board_;
  TSequence root_;
  TSequence* current_ = &root_;
  int moveNumber_ = 0;
  int lastError_ = 0;
  bool inversionAllowed_ = true;
  bool inverted_ = false;
  bool symmetricLetters_ = false;
  bool tenukiAllowed_ = false;
  bool editable_ = false;
  TEditMode editMode_ = TEditMode::emPlay;
  bool locked_ = false;
  int wheelRest_ = 0;
  std::string caption_;
  std::string fileName_;
  std::unique_ptr<TTimer> autoShowTimer_;
  unsigned autoShowInterval_ = 500;
  int autoShowPhase_ = 0;
  // Nodes whose children the auto show treats as gone on windows that keep their nodes.
  std::unordered_set<const TSequence*> autoShowDone_;
  // Set-up stones shown of a node whose list failed part way: only those are hidden again.
  std::unordered_map<const TSequence*, std::size_t> partialStones_;
};

}  // namespace kessaro
