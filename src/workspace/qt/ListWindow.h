#pragma once
// A games list window in the workspace's window list: the games list view with the list
// options of sub base lists, its events routed to the workspace.
#include <QObject>
#include <memory>
#include <vector>

#include "workspace/wspMain.h"

namespace kessaro {

class TPositionGamesView;
class TSubBaseListView;

class TQtListWindow : public QObject, public TWorkspaceWindow {
 public:
  explicit TQtListWindow(TSubBaseListView* view);
  ~TQtListWindow() override;

  TWindowKind Kind() const override { return TWindowKind::wkSubBaseList; }
  TBoardForm* Form() override { return nullptr; }
  std::string Caption() const override;
  TScreenRect Frame() const override;
  void SetFrame(const TScreenRect& frame) override;
  void Show() override;
  void Activate() override;
  void RequestClose() override;
  void StoreListOptions(TListOptions& options) const override;
  void SetListEvents(const TListWindowEvents& events) override;
  TSubBaseListView& View() { return *view_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TSubBaseListView* view_;
};

// The window of the games at a position, another game list window of the workspace: it
// follows the net window the workspace names, and opens a game through the workspace.
class TQtPositionGamesWindow : public QObject, public TWorkspaceWindow {
 public:
  explicit TQtPositionGamesWindow(TPositionGamesView* view);
  ~TQtPositionGamesWindow() override;

  TWindowKind Kind() const override { return TWindowKind::wkGameList; }
  TBoardForm* Form() override { return nullptr; }
  std::string Caption() const override;
  TScreenRect Frame() const override;
  void SetFrame(const TScreenRect& frame) override;
  void Show() override;
  void Activate() override;
  void RequestClose() override;
  void StoreListOptions(TListOptions& options) const override;
  void SetListEvents(const TListWindowEvents& events) override;
  void PositionShown(const std::vector<TMoveWord>& stones) override;
  TPositionGamesView& View() { return *view_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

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
