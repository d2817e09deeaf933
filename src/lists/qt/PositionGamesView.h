#pragma once
// The window of the games at a position on screen: the index box, the pin button, the games
// list view with the move and corners of each game, the total and "Open Game". It owns its
// logic and shows what the logic holds after every change; the workspace sets the hooks.
#include <QWidget>
#include <functional>

#include "lists/PositionGamesList.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace kessaro {

class TLangListView;

class TPositionGamesView : public QWidget, public TPositionGamesHost {
 public:
  TPositionGamesView(const TBaseHolder& holder, QWidget* parent = nullptr);

  TPositionGamesWindow& Logic() { return logic_; }
  TLangListView& ListView() { return *view_; }
  int SelectedRow() const;

  // Hooks the workspace sets.
  std::function<void(const TGame& game, int moveNumber, const TBoardTurn& turn)> OnOpenGame;
  std::function<void()> OnListActivated;

  void ListChanged() override;
  void RowsAdded() override;
  void OpenGame(const TGame& game, int moveNumber, const TBoardTurn& turn) override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  TPositionGamesWindow logic_;
  TLangListView* view_ = nullptr;
  QComboBox* index_ = nullptr;
  QToolButton* pin_ = nullptr;
  QLabel* total_ = nullptr;
  QPushButton* openGame_ = nullptr;
  bool filling_ = false;  // while the view sets its own boxes, their signals are ignored
};

}  // namespace kessaro
