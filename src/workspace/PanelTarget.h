#pragma once
// The workspace as the control panel sees it: the panel's state questions and commands
// answered by TMainWorkSpace, its windows and its bases. Net windows add their net's fields to
// the snapshot (the moves colouring and whether the net allows colour inversion).
#include "workspace/Main.h"

namespace kessaro {

class TMainWorkSpace;

class TWorkspacePanelTarget : public TControlPanelTarget {
 public:
  explicit TWorkspacePanelTarget(TMainWorkSpace& workspace) : workspace_(workspace) {}

  TPanelSnapshot Snapshot() override;
  TBoardForm* ActiveBoard() override;
  std::vector<TBoardForm*> BoardWindows() override;
  TBoardProperties& ClipboardProperties() override;

  void OpenJoseki() override;
  void ImportJoseki() override;
  void SaveBase() override;
  void SetSoundOn(bool on) override;
  void DuplicateBoard() override;
  void CreateTestBoard(bool testBoard) override;
  void SwitchWindow() override;
  void CloseActiveWindow() override;
  void CloseAllWindows() override;
  void ShowNode(TBoardForm& form) override;
  void SetMovesColouring(bool on) override;
  // The program opens no game list window yet: there is no list to lock or copy.
  void SetGameListLocked(bool) override {}
  std::string SelectedGamesText() override { return {}; }
  std::vector<TWindowItem> WindowList() override;
  void ActivateWindow(const void* window) override;

 private:
  TMainWorkSpace& workspace_;
};

}  // namespace kessaro
