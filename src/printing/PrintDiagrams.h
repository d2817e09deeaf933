#pragma once
// Diagram printing: the page layout for a board window and a print target, the game
// information block, and the printout of a board window as game diagrams, variation-tree
// diagrams or one position. The same routine prints to paper, to PDF and to the preview's
// page pictures, and can describe what it printed as data (for `kessaro-tool print --json`).
#include <string>
#include <utility>
#include <vector>

#include "display/BoardProperties.h"
#include "printing/PrintOptions.h"
#include "printing/PrintTarget.h"

namespace kessaro {

class TBoardForm;

// The part a printout plays in a job of several games.
enum TJobPhase : std::uint8_t {
  jpSingle,   // a job of its own
  jpFirst,    // the first game of a job
  jpFurther,  // a further game
  jpLast,     // the last game: ends the job
};

// What was printed, for readers that rebuild the printout: per diagram its page, header, first
// number and number offset, its cells and its captured-move notes.
struct TPrintedCell {
  int X = 0, Y = 0;  // board point, 1-based, in the window's display orientation
  int Colour = 0;    // 0 none, 1 black, 2 white
  int Number = 0;    // the number shown, 0 none
  int Mark = 0;      // the mark kind shown (1..63), 0 none
};
struct TPrintedNote {
  int Colour = 0;     // colour of the move noted
  int Number = 0;     // the number shown on its stone
  bool Pass = false;  // a tenuki or a move outside the region
  int OnColour = 0;   // the stone it was played on
  int OnNumber = 0;   // its number, or 0 when it shows a mark
  int OnMark = 0;     // its mark kind
};
struct TPrintedDiagram {
  int Page = 0;  // 0-based
  TRect Rect;
  std::string Header;
  int Counter = 0;  // the diagram number shown with "#"
  int FirstNumber = 0;
  int NumberOffset = 0;
  int FirstMove = 0, LastMove = 0;  // move numbers in the window's line
  std::vector<TPrintedCell> Cells;  // every cell that shows a stone
  std::vector<TPrintedNote> Notes;
};
struct TPrintRecord {
  std::vector<TPrintedDiagram> Diagrams;
  std::string GameInfo;
  int Pages = 0;  // pages the printout used (a game continuing a page counts that page)
};

// Fills the computed layout fields of `options` for `window`'s board region and `target`
// (shrinking the diagram size of the current type until a diagram fits the page).
void ComputePageLayout(TPrintOptions& options, const TBoardForm& window, TPrintTarget& target);

// The game information block of the window's game in `order` ("Name: text" lines joined by
// CR LF) and the game's language. The window is left at its move number.
std::pair<std::string, int> GameInfoText(TBoardForm& window, const TGameInfoElementOrder& order);

// Prints `window` as `options.DiagramType` says, starting at page position `pageY` (updated to
// where a next game may start). The window is left at its node and move number. `record`, when
// given, receives what was printed.
bool PrintDiagrams(TPrintOptions& options, TBoardForm& window, TBoardProperties& properties,
                   int& pageY, TJobPhase phase, TPrintTarget& target,
                   TPrintRecord* record = nullptr);

}  // namespace kessaro
