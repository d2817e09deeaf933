#pragma once
// The information panes on screen: one view over each pane logic, laid out in the control
// panel's panes area, where the workspace shows the panes the pane table chooses. Each view is
// the host of its logic and carries the pane's component name, by which a language file finds
// it.

#include <QWidget>

namespace kessaro {

struct TPaneLogics;

// Makes the views over `logics` in `area`, which they fill in the order of the pane places;
// the statistics and the joseki comment, shown together on the joseki net, share a splitter.
// The logics must outlive the views.
void PlacePaneViews(TPaneLogics& logics, QWidget* area);

}  // namespace kessaro
