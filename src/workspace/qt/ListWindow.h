#pragma once
// A games list window in the workspace's window list: the games list view with the list
// options of sub base lists, its events routed to the workspace.
#include <QObject>
#include <QWidget>
#include <memory>
#include <vector>

#include "workspace/wspMain.h"

namespace kessaro {

class TPositionGamesView;
class TSubBaseListView;

// A workspace window over a top-level list view, which it owns: frame, showing, activation
// and closing go to the view, and the view's close asks the workspace first.
class TQtViewWindow : public QObject, public TWorkspaceWindow {
 public:
  explicit TQtViewWindow(QWidget* view);
  ~TQtViewWindow() override;

  TBoardForm* Form() override { return nullptr; }
  std::string Caption() const override;
  TScreenRect Frame() const override;
  void SetFrame(const TScreenRect& frame) override;
  void Show() override;
  void Activate() override;
  void RequestClose() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* widget_;
};

class TQtListWindow : public TQtViewWindow {
 public:
  explicit TQtListWindow(TSubBaseListView* view);

  TWindowKind Kind() const override { return TWindowKind::wkSubBaseList; }
  void StoreListOptions(TListOptions& options) const override;
  void SetListEvents(const TListWindowEvents& events) override;
  void ForEachSelectedGame(const std::function<void(const TGame& game)>& each) override;
  void ForFocusedGame(const std::function<void(const TGame& game)>& each) override;
  TSubBaseListView& View() { return *view_; }

 private:
  TSubBaseListView* view_;
};

// The window of the games at a position, another game list window of the workspace: it
// follows the net window the workspace names, and opens a game through the workspace.
class TQtPositionGamesWindow : public TQtViewWindow {
 public:
  explicit TQtPositionGamesWindow(TPositionGamesView* view);

  TWindowKind Kind() const override { return TWindowKind::wkGameList; }
  void StoreListOptions(TListOptions& options) const override;
  void SetListEvents(const TListWindowEvents& events) override;
  void PositionShown(const std::vector<TMoveWord>& stones) override;
  TPositionGamesView& View() { return *view_; }

 private:
  TPositionGamesView* view_;
};

// The window of the games at the position `stones`, sized from the options.
std::unique_ptr<TQtPositionGamesWindow> MakePositionGamesWindow(
    const TBaseHolder& holder, const std::vector<TMoveWord>& stones, const TListOptions& options,
    TWorkspaceHost::TOpenTurnedGame open);

// A games list window on the sub base: columns, widths, page size and size from the options,
// the first page searched, then the index box filled.
std::unique_ptr<TQtListWindow> MakeSubBaseListWindow(TSubBase& subBase,
                                                     const std::vector<TBaseSorting*>& indexes,
                                                     const TListOptions& options);

}  // namespace kessaro
