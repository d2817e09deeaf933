#pragma once
// The net window's logic: a board window that walks a sub-net. Its tree grows lazily: the
// children of a node are read from the net when the user steps into it, and the subtrees of
// the siblings left behind are released. At every node the candidate moves are merged by
// symmetry, turned into one canonical orientation, ranked by the sort order, lettered and
// coloured; stones that another move order played last are marked and can be clicked to
// switch to that order; the user's own moves come from the position base after the net's
// letters and go back into it when changed.
//
// Construction, for the workspace's factory and for hidden windows (the joseki import, the
// tool's walk, printing): give the host and the graphics (the null ones for a hidden window),
// the sub-net (not owned; rewound by the creator) and the position base (not owned, may be
// null: then the user's moves are neither loaded nor saved), then call Initialize. Both must
// outlive the window. Several windows may share one sub-net and one position base.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/SymmetryFunctions.h"
#include "workspace/BoardForm.h"
#include "workspace/NetyLetters.h"

namespace kessaro {

class TSubNety;
class TPositionBase;

// One letter or mark of a node's list, as the tool and the tests read it.
struct TNetyLetter {
  std::string Text;       // empty for a transposition mark
  TBoardPoint Point = 0;  // in the tree's coordinates (the window's default orientation)
  int Rank = -1;          // -1 for user letters and marks
  int ColourIndex = 0;
  bool UserMove = false;
  bool Transposition = false;
  const TSequence* Child = nullptr;  // the candidate it plays; null for a mark
};

class TNetyForm : public TBoardForm {
 public:
  TNetyForm(TBoardFormHost& host, TGraphics& graphics);
  TNetyForm(TBoardFormHost& host, TGraphics& graphics, TSubNety* net, TPositionBase* positionBase);
  ~TNetyForm() override;

  void ShadowChanged() override;
  void Initialize() override;
  void ClearModifiers() override;
  bool SaveToFile(const std::string& fileName) override;
  void EnterNode(TSequence* node) override;
  void SaveNode(TSequence* node) override;
  // Adds inversion (when the net allows it), the moves colouring and the games at the
  // position (when the workspace offers them).
  void AnswerStates(TActionAnswers& answers) const override;
  // The position base is open read-only: the window stays read-only too.
  bool BaseReadOnly() const;
  bool Execute(TAction action, TCommandUi& ui) override;
  // "Games at This Position": set by the workspace when a game base can answer it.
  std::function<void(TNetyForm& sender)> OnGamesAtPosition;
  // "Drill from Here": set by the workspace; drills the current node and below.
  std::function<void(TNetyForm& sender)> OnDrillFromHere;

  void SetMovesColouring(bool on);
  bool MovesColouring() const { return movesColouring_; }
  void SetPositionSetting(bool on);
  bool PositionSetting() const { return positionSetting_; }

  void ExpandNode(TSequence* child);
  void MergeChildren(TSequence* node);
  void AssignLetters(TSequence* node);
  void MarkTranspositions(TSequence* node);
  bool TranspositionClick(TBoardPoint point);
  void LabelUserMoves(TSequence* node);
  void NetEditClick(TBoardPoint point);
  // Reads the user's moves after the current node again from the position base (another
  // window, such as the joseki import, wrote there) and shows their letters.
  void ReloadUserMoves();

  // The letters and marks of a node's list for the colour to play (Setup) or, with
  // `alternate`, for the node's own colour (SetupAlt), in list order.
  static std::vector<TNetyLetter> Letters(const TSequence* node, bool alternate = false);
  // The source mask of the user's moves of this net: 2 for a sub base over the variations
  // base, plus 1 over the game base or the user game base.
  std::uint8_t SourceMask() const;

  TSubNety* Net = nullptr;
  TPositionBase* PositionBase = nullptr;
  TNetySortOrder SortOrder = DefaultSortOrder();
  bool IncludeGameNodes = true;
  // Position-setting mode: the stones set (0 empty, 1 black, 2 white) and the shaded points
  // (255), region width x region height, column by column within a row.
  TMatrix SetupStones;
  TMatrix ShadedPoints;
  std::uint8_t SettingSymmetry = 0;

 protected:
  bool AutoShowMayRelease() const override { return true; }
  bool IsNetWindow() const override { return true; }
  void EditClick(TBoardPoint point) override { NetEditClick(point); }
  // Both grow the tree, from Initialize on.
  void BeforeStep(TSequence* child) override;
  bool UnknownClick(TBoardPoint point) override;

 private:
  bool LettersFor(const TSequence* node) const;
  // The orientation of node's children frame: the composed codes of the net nodes from the
  // first net ancestor down.
  TSymmetry PathOrientation(const TSequence* node) const;
  void Relabel(TSequence* node);
  void ReleaseChildren(TSequence* node, bool keepGameMoves);
  TSequence* UserChild(TSequence* parent, TBoardPoint point, bool black) const;
  void LoadUserComment(TSequence* child, std::uint32_t number);
  std::uint32_t StoreComment(const TSequence* node, std::uint32_t number);
  bool CellIndex(TBoardPoint point, std::size_t& index) const;

  bool initialized_ = false;
  bool movesColouring_ = true;
  bool positionSetting_ = false;
  // The root's contents while position-setting mode replaces them.
  std::unique_ptr<TSequence> savedRoot_;
  int savedMoveNumber_ = 0;
  std::uint8_t savedSymmetry_ = 0;
};

}  // namespace kessaro
