#pragma once
// The statistics comment on screen: a table view per TStatsComment, a group box of two of
// them per TSequenceStatsComment, and the pane (the "Current Move" box over the read-only
// comment memo) per TNetyComment.
//
// For a container: construct TNetyCommentView over the pane's logic (the workspace drives it:
// SetVisible, SetNode, LoadSettings, SaveSettings); each view makes itself its logic's host
// until it is destroyed, so the logics must outlive the views.

#include <QGroupBox>
#include <QWidget>

#include "workspace/StatsComment.h"

class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTableWidget;

namespace kessaro {

class TStatsCommentView : public QWidget, public TStatsCommentHost {
  Q_OBJECT
 public:
  TStatsCommentView(TStatsComment& logic, const char* name, QWidget* parent = nullptr);
  ~TStatsCommentView() override;
  void StatsChanged() override;
  QTableWidget* List() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitListHeight();

  TStatsComment& logic_;
  QLabel* name_;
  QLabel* black_;
  QLabel* white_;
  QTableWidget* list_;
  bool filling_ = false;
};

class TSequenceStatsCommentView : public QGroupBox, public TSequenceStatsCommentHost {
  Q_OBJECT
 public:
  TSequenceStatsCommentView(TSequenceStatsComment& logic, const char* name,
                            QWidget* parent = nullptr);
  ~TSequenceStatsCommentView() override;
  void BoxChanged() override;

 private:
  TSequenceStatsComment& logic_;
  TStatsCommentView* move_;
  TStatsCommentView* pos_;
};

class TNetyCommentView : public QWidget, public TNetyCommentHost {
  Q_OBJECT
 public:
  explicit TNetyCommentView(TNetyComment& logic, QWidget* parent = nullptr);
  ~TNetyCommentView() override;
  void ShowPane(bool shown) override { setVisible(shown); }
  void CommentChanged() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyMemoHeight();

  TNetyComment& logic_;
  QSplitter* splitter_;
  QPlainTextEdit* memo_;
};

// The statistics and the joseki comment side by side in the control panel: a splitter in
// which the user closes either by dragging its handle to the edge; the heights are kept in
// `logic`'s settings and restored when the splitter first has its size.
QWidget* MakeJosekiSplitter(TNetyComment& logic, QWidget* statistics, QWidget* comment,
                            QWidget* parent);

}  // namespace kessaro
