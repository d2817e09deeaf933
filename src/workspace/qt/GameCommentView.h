#pragma once
// The game comment pane on screen (the game's information fields over the node's comment, a
// splitter between them).
//
// For a container: construct TGameCommentView over the pane's logic (the workspace drives it:
// SetVisible, SetNode, LoadSettings and SaveSettings); the view makes itself the logic's host until
// it is destroyed, so the logic must outlive it, and shows or hides itself with the pane. The
// comment's height is the logic's MemoHeight: the view applies it whenever the splitter is resized
// and writes it back when the user drags the splitter, so that SaveSettings stores what the user
// left. The comment is shown read-only.

#include <QWidget>

#include "lists/qt/GameInfoFieldsView.h"
#include "workspace/GameComment.h"

class QPlainTextEdit;
class QSplitter;

namespace kessaro {

class TLangListView;

class TGameCommentView : public QWidget, public TGameCommentHost {
  Q_OBJECT
 public:
  explicit TGameCommentView(TGameComment& logic, QWidget* parent = nullptr);
  ~TGameCommentView() override;

  void LinesChanged() override;
  void CommentChanged() override;
  void ShowPane(bool shown) override { setVisible(shown); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyMemoHeight();

  TGameComment& logic_;
  QSplitter* splitter_;
  TLangListView* list_;
  QPlainTextEdit* memo_;
};

}  // namespace kessaro
