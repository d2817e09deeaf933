/*
 * Lets the printing functions run on a workspace board window. Each overload wraps the window in a
 * TBoardPrintWindow on the stack and passes it, as a TPrintWindow, to the printing function of the
 * same name. Printing therefore navigates the window itself through its Back, Forward and
 * PlayMove.
 */
#include "workspace/BoardPrintWindow.h"

#include "printing/PrintDiagrams.h"

namespace kessaro {

void ComputePageLayout(TPrintOptions& options, TBoardForm& window, TPrintTarget& target) {
  TBoardPrintWindow adapted(window);
  ComputePageLayout(options, static_cast<TPrintWindow&>(adapted), target);
}

std::pair<std::string, int> GameInfoText(TBoardForm& window, const TGameInfoElementOrder& order) {
  TBoardPrintWindow adapted(window);
  return GameInfoText(static_cast<TPrintWindow&>(adapted), order);
}

bool PrintDiagrams(TPrintOptions& options, TBoardForm& window, TBoardProperties& properties,
                   int& pageY, TJobPhase phase, TPrintTarget& target, TPrintRecord* record) {
  TBoardPrintWindow adapted(window);
  return PrintDiagrams(options, static_cast<TPrintWindow&>(adapted), properties, pageY, phase,
                       target, record);
}

}  // namespace kessaro
