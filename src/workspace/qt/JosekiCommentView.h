#pragma once
// The joseki comment pane on screen: the annotation frame above the comment list, its context
// menu, and the host that asks the questions and runs the comment editor.
//
// For a container: construct the view over the pane's logic (which the workspace drives:
// SetVisible, SetNode, SetEditable, Flush, LoadSources, SaveSources) and place it; the view makes
// itself the logic's host until it is destroyed (so the logic must outlive it), shows whatever the
// logic reports and shows or hides itself with the pane. Every label comes from the interface
// strings; the widgets carry the component names, so a language file loaded later relabels the
// pane with the rest of its window.

#include <QWidget>

#include "workspace/JosekiComment.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;

namespace kessaro {

class TLangListBox;

class TAnnotationView : public QWidget {
  Q_OBJECT
 public:
  TAnnotationView(TAnnotation& logic, QWidget* parent = nullptr);
  // Shows the logic's controls state.
  void Refresh();
  int HeightFor(int width) const;

 signals:
  // A label or list changed its size (a language file relabelled it): the frame laid itself
  // out again and may want another height.
  void Relaid();

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();
  // The user changed one control: the logic gets its state with that one control changed.
  void Report(const TAnnotationControls& now);
  TAnnotationMetrics Metrics() const;

  TAnnotation& logic_;
  QLabel *lbPosition_, *lbMove_;
  QComboBox *cmbPosition_, *cmbMove_;
  QCheckBox *cbShicho_, *cbTenuki_;
};

class TJosekiCommentView : public QWidget, public TJosekiCommentHost {
  Q_OBJECT
 public:
  explicit TJosekiCommentView(TJosekiComment& logic, QWidget* parent = nullptr);
  ~TJosekiCommentView() override;

  TLangListBox* List() { return list_; }

  bool ConfirmDelete(const std::string& question) override;
  bool RunCommentEditor(TEditComment& editor) override;
  void ShowMessage(const std::string& text) override;
  void Changed() override;
  void ShowPane(bool shown) override { setVisible(shown); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();
  void Popup(const QPoint& at);

  TJosekiComment& logic_;
  QWidget* mainPanel_;
  TAnnotationView* annotation_;
  TLangListBox* list_;
  QMenu* menu_;
};

}  // namespace kessaro
