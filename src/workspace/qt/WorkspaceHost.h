#pragma once
// The workspace's screen: the window factory over board window views, the desktop's
// rectangles and message boxes (the panes' views are in PaneViews.h). Only the
// questions of the bases while they load (AskOkCancel, AskYesNo) may come from the loading
// thread; they are answered on the UI thread, which waits for them. Every other call must come
// from the UI thread.
#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "workspace/wspMain.h"

class QProgressDialog;

namespace kessaro {

class TBoardWindow;
class TImportVarsView;
class TLoadGameListProgressView;

// One window of the workspace's list over its view; the view goes with it.
class TQtWorkspaceWindow : public QObject, public TWorkspaceWindow {
 public:
  TQtWorkspaceWindow(TWindowKind kind, TBoardWindow* view, TSubNety* net = nullptr);
  ~TQtWorkspaceWindow() override;

  TWindowKind Kind() const override { return kind_; }
  TBoardForm* Form() override;
  std::string Caption() const override;
  TScreenRect Frame() const override;
  void SetFrame(const TScreenRect& frame) override;
  void Show() override;
  void Activate() override;
  void RequestClose() override;
  TSubNety* Net() const override { return net_; }
  bool PositionSetting() const override;
  TBoardWindow& View() { return *view_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TWindowKind kind_;
  TBoardWindow* view_;
  TSubNety* net_;
};

class TQtWorkspaceHost : public TWorkspaceHost {
 public:
  // `panel` is the control panel's window, whose frame the settings keep.
  TQtWorkspaceHost(TGraphics& graphics, QWidget* panel);
  ~TQtWorkspaceHost() override;

  // Board windows paint with these appearances (the workspace's window appearance).
  void SetProperties(TBoardProperties* properties) { properties_ = properties; }
  // Called with each board window's view as it is made (the control panel attaches it).
  std::function<void(QWidget* view)> OnWindowMade;

  std::unique_ptr<TWorkspaceWindow> CreateNetWindow(TSubNety* net,
                                                    TPositionBase* positionBase) override;
  std::unique_ptr<TWorkspaceWindow> CreateGameWindow() override;
  std::unique_ptr<TWorkspaceWindow> CreateDrillWindow(TSubNety& net, TPositionBase* positionBase,
                                                      std::unique_ptr<TReviewLog> log,
                                                      const TDrillOptions& options,
                                                      std::uint64_t seed) override;
  std::unique_ptr<TWorkspaceWindow> CreateSubBaseListWindow(
      TSubBase& subBase, const std::vector<TBaseSorting*>& indexes,
      const TListOptions& options) override;
  std::unique_ptr<TWorkspaceWindow> CreatePositionGamesWindow(const TBaseHolder& holder,
                                                              const std::vector<TMoveWord>& stones,
                                                              const TListOptions& options,
                                                              TOpenTurnedGame open) override;
  void DisposeWindow(std::unique_ptr<TWorkspaceWindow> window) override;

  TScreenRect DesktopRect() const override;
  TScreenRect WorkArea() const override;
  TPanelPlace PanelPlace() const override;
  void SetPanelPlace(const TPanelPlace& place) override;
  void ActivateControlPanel() override;

  void ShowMessage(const std::string& text) override;
  bool AskOkCancel(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  void ProcessMessages() override;
  int Random(int n) override;
  bool ShowGamesProgress(int total, int count) override;
  void HideGamesProgress() override;
  bool GamesProgressVisible() const override;

  std::optional<std::string> AskImportFile(const std::string& folder) override;
  TImportVarsProgress* ImportProgress() override;
  TImportVarsView& ImportVarsView() { return *importVars_; }

  TFirstRunChoice AskFirstRun(const std::string& text) override;
  std::optional<std::string> AskFolder(const std::string& caption,
                                       const std::string& start) override;
  void ShowBuildProgress(std::uint64_t done, std::uint64_t total, std::uint64_t games) override;

 private:
  TGraphics& graphics_;
  QWidget* panel_;
  // The import's progress window, made with the host so that its texts join the tables.
  std::unique_ptr<TImportVarsView> importVars_;
  std::unique_ptr<TLoadGameListProgressView> gamesProgress_;  // made when first needed
  TBoardProperties* properties_ = nullptr;
  std::unique_ptr<QProgressDialog> buildProgress_;
  std::minstd_rand random_{std::random_device{}()};
};

// The net window: the board window's view over the net window logic on `net`, with the user's
// own moves kept in `positionBase`.
std::unique_ptr<TWorkspaceWindow> MakeNetWindow(TGraphics& graphics, TBoardProperties* properties,
                                                TSubNety* net, TPositionBase* positionBase);

}  // namespace kessaro
