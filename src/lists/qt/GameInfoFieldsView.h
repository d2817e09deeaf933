#pragma once
// The view of the frame that chooses and orders the game information fields.
//
// TGameCommentOptionsView edits a TGameCommentOptionsFrame that its container owns: the
// container calls SetOrder on the frame, then Refresh on the view, and reads GetOrder when the
// dialog is accepted.

#include <QWidget>

#include "lists/GameInfoFields.h"

class QListWidget;
class QPushButton;

namespace kessaro {

class TGameCommentOptionsView : public QWidget {
  Q_OBJECT
 public:
  explicit TGameCommentOptionsView(TGameCommentOptionsFrame& logic, QWidget* parent = nullptr);
  // Shows the frame's two lists, their selections and which moves apply.
  void Refresh();

 private:
  // Takes both lists' selections, runs the move, shows the result and focuses a list.
  void Run(void (TGameCommentOptionsFrame::*operation)(), QListWidget* focus);

  TGameCommentOptionsFrame& logic_;
  QListWidget *src_, *dst_;
  QPushButton *right_, *allRight_, *left_, *allLeft_;
};

}  // namespace kessaro
