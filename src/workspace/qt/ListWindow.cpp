/*
 * Adapts top-level Qt list views to the workspace's window interface. TQtViewWindow owns the view
 * widget and forwards frame, show, activation and close requests to it. Through an event filter it
 * lets OnClosing veto a close. TQtListWindow and TQtPositionGamesWindow store sizes and column
 * widths into list options, route list events to the view's callbacks and pass games or positions
 * to the view's logic. The Make functions create and size the view, set up its logic and wrap it
 * in its window.
 */
#include "workspace/qt/ListWindow.h"

#include <QCloseEvent>

#include "lists/qt/PositionGamesView.h"
#include "lists/qt/SubBaseListView.h"

namespace kessaro {

TQtViewWindow::TQtViewWindow(QWidget* view) : widget_(view) {
  // The filter catches the view's close events, so OnClosing can veto them.
  widget_->installEventFilter(this);
}

TQtViewWindow::~TQtViewWindow() {
  // The window owns the view, so deleting the window deletes the widget.
  delete widget_;
}

std::string TQtViewWindow::Caption() const {
  return widget_->windowTitle().toStdString();
}

TScreenRect TQtViewWindow::Frame() const {
  const QRect r = widget_->geometry();
  // Right and bottom come from left plus width and top plus height: a geometry at (10, 20) sized
  // 300 by 200 gives right 310 and bottom 220.
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void TQtViewWindow::SetFrame(const TScreenRect& frame) {
  widget_->setGeometry(frame.Left, frame.Top, frame.Width(), frame.Height());
}

void TQtViewWindow::Show() {
  // Showing also brings the view forward and gives it focus.
  widget_->show();
  widget_->raise();
  widget_->activateWindow();
}

void TQtViewWindow::Activate() {
  widget_->raise();
  widget_->activateWindow();
}

void TQtViewWindow::RequestClose() {
  // close() sends a close event, so the filter consults OnClosing first.
  widget_->close();
}

bool TQtViewWindow::eventFilter(QObject* watched, QEvent* event) {
  // A close is stopped only when OnClosing is set and returns false. Ignoring the event and
  // returning true keeps the view open.
  if (watched == widget_ && event->type() == QEvent::Close && OnClosing) {
    if (!OnClosing(*this)) {
      event->ignore();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

TQtListWindow::TQtListWindow(TSubBaseListView* view) : TQtViewWindow(view), view_(view) {}

void TQtListWindow::StoreListOptions(TListOptions& options) const {
  // The current option widths are passed in as well; only as many widths as both vectors hold are
  // copied back.
  const std::vector<std::uint32_t> widths = view_->ColumnWidths(
      std::vector<std::uint32_t>(options.ColumnWidths.begin(), options.ColumnWidths.end()));
  for (std::size_t i = 0; i < options.ColumnWidths.size() && i < widths.size(); ++i)
    options.ColumnWidths[i] = widths[i];
  options.Width = static_cast<std::uint32_t>(view_->width());
  options.Height = static_cast<std::uint32_t>(view_->height());
}

void TQtListWindow::ForFocusedGame(const std::function<void(const TGame& game)>& each) {
  // The focused game is the selected row, passed as a one-row list. With no selection (-1),
  // nothing is called.
  if (const int row = view_->SelectedRow(); row >= 0) view_->Logic().ForEachGame({row}, each);
}

void TQtListWindow::SetListEvents(const TListWindowEvents& events) {
  view_->OnProgress = events.Progress;
  view_->OnLoadingEnds = events.LoadingEnds;
  view_->OnOpenGame = events.OpenGame;
  view_->OnListActivated = events.Activated;
}

void TQtListWindow::ForEachSelectedGame(const std::function<void(const TGame& game)>& each) {
  view_->Logic().ForEachGame(view_->SelectedRows(), each);
}

std::unique_ptr<TQtListWindow> MakeSubBaseListWindow(TSubBase& subBase,
                                                     const std::vector<TBaseSorting*>& indexes,
                                                     const TListOptions& options) {
  auto* view = new TSubBaseListView;
  view->resize(static_cast<int>(options.Width), static_cast<int>(options.Height));
  TSubBaseList& list = view->Logic();
  list.SetSubBase(&subBase);
  // An empty column order falls back to the default order.
  view->SetColumns(
      options.Order.empty() ? TListOptions::Defaults().Order : options.Order,
      std::vector<std::uint32_t>(options.ColumnWidths.begin(), options.ColumnWidths.end()));
  list.SetPageSize(static_cast<int>(options.MaxCount));
  // The first page is searched before the indexes are set.
  list.Search();
  list.SetIndexes(indexes);
  list.SetAutoClose(false);
  return std::make_unique<TQtListWindow>(view);
}

// ---------------------------------------------------------------------------------------------

TQtPositionGamesWindow::TQtPositionGamesWindow(TPositionGamesView* view)
    : TQtViewWindow(view), view_(view) {}

void TQtPositionGamesWindow::StoreListOptions(TListOptions& options) const {
  // Only the window size is stored; this list keeps no column widths.
  options.Width = static_cast<std::uint32_t>(view_->width());
  options.Height = static_cast<std::uint32_t>(view_->height());
}

void TQtPositionGamesWindow::SetListEvents(const TListWindowEvents& events) {
  view_->OnListActivated = events.Activated;
}

void TQtPositionGamesWindow::PositionShown(const std::vector<TMoveWord>& stones) {
  view_->Logic().PositionShown(stones);
}

std::unique_ptr<TQtPositionGamesWindow> MakePositionGamesWindow(
    const TBaseHolder& holder, const std::vector<TMoveWord>& stones, const TListOptions& options,
    TWorkspaceHost::TOpenTurnedGame open) {
  auto* view = new TPositionGamesView(holder);
  view->resize(static_cast<int>(options.Width), static_cast<int>(options.Height));
  // OnOpenGame is set before PositionShown first fills the list.
  view->OnOpenGame = std::move(open);
  view->Logic().PositionShown(stones);
  return std::make_unique<TQtPositionGamesWindow>(view);
}

}  // namespace kessaro
