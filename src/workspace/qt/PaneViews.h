#pragma once
// The information panes on screen: one view over each pane logic, laid out in the control
// panel's panes area, where the workspace shows at most one of them at a time. Each view is the
// host of its logic and carries the pane's component name, by which a language file finds it.

#include <QWidget>

#include "workspace/Pane.h"

namespace kessaro {

struct TPaneLogics;

// The view of a pane that shows nothing (the statistics comment of other nets): an empty widget
// that only shows or hides itself with its pane.
class TEmptyPaneView : public QWidget, public TPaneHost {
 public:
  TEmptyPaneView(TEmptyNetyComment& logic, QWidget* parent);
  ~TEmptyPaneView() override;
  void ShowPane(bool shown) override { setVisible(shown); }

 private:
  TEmptyNetyComment& logic_;
};

// Makes the views over `logics` in `area`, which they fill in the order of the pane places.
// The logics must outlive the views.
void PlacePaneViews(TPaneLogics& logics, QWidget* area);

}  // namespace kessaro
