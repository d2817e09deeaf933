#pragma once
// The game window: a board window over one game or a free test position. In an editable game
// window a click on an empty point plays a new move, a new variation of the tree; on a test
// board such moves are test moves, dropped when the user steps into another child of the same
// parent.
#include <string>

#include "workspace/BoardForm.h"

namespace kessaro {

class TGameForm : public TBoardForm {
 public:
  using TBoardForm::TBoardForm;

  // The root becomes a game root (with an empty game record when it has none), the window
  // installs its own edit click and pruning, and is an editable test board until its creator
  // says otherwise.
  void Initialize() override;
  // The line from the root to the current node as SGF with the game information and comments.
  bool SaveToFile(const std::string& fileName) override;

  // Reads the first game of an SGF file into the root (before Initialize); false when the file
  // holds no readable game.
  bool LoadFile(const std::string& fileName);
  // The same for the game-th game of the file, from 1; false when the file has fewer.
  bool LoadFile(const std::string& fileName, int game);
  // The same from SGF text in memory.
  bool LoadText(const std::string& sgf);

  void GameEditClick(TBoardPoint point);
  void PruneTestMoves(TSequence* node);

  bool TestBoard = false;

 protected:
  // From Initialize on: clicks of the editable window play new moves, steps prune test moves.
  void EditClick(TBoardPoint point) override {
    if (initialized_) GameEditClick(point);
  }
  void BeforeStep(TSequence* child) override {
    if (initialized_) PruneTestMoves(child);
  }

 private:
  bool TakeFirstGame();
  // Moves the game-th game of the file read (from 1) into the root; false when there is none.
  bool ChooseGame(int game);
  // A game record that knows neither the board's size nor its number of moves (the empty
  // record of a test or game board made from another window) takes them from the window: the
  // board's size, and the moves of the tree's main line, kept up as moves are added or pruned.
  void DescribeBoardInRecord();

  bool initialized_ = false;
  bool recordCountsMoves_ = false;  // the record's number of moves is the main line's
};

}  // namespace kessaro
