#include "workspace/qt/PaneViews.h"

#include <QVBoxLayout>

#include "workspace/PaneLogics.h"
#include "workspace/qt/CandidatesView.h"
#include "workspace/qt/GameCommentView.h"
#include "workspace/qt/JosekiCommentView.h"
#include "workspace/qt/SubNetyInformationView.h"

namespace kessaro {

TEmptyPaneView::TEmptyPaneView(TEmptyNetyComment& logic, QWidget* parent)
    : QWidget(parent), logic_(logic) {
  setObjectName("NetyComment");
  logic_.SetHost(this);
}

TEmptyPaneView::~TEmptyPaneView() {
  logic_.SetHost(nullptr);
}

void PlacePaneViews(TPaneLogics& logics, QWidget* area) {
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(2, 2, 2, 2);
  QWidget* const views[] = {new TEmptyPaneView(logics.NetyComment, area),
                            new TGameCommentView(logics.GameComment, area),
                            new TSubNetyInformationView(logics.SubNetyInfo, area),
                            new TJosekiCommentView(logics.JosekiComment, area),
                            new TCandidatesView(logics.Candidates, area)};
  static_assert(std::size(views) == kPaneSlotCount);
  // The candidates table shows beside another pane: above it, so that the comments keep the
  // bottom of the area.
  const QWidget* const candidates = views[static_cast<std::size_t>(TPaneSlot::psCandidates)];
  for (const bool first : {true, false})
    for (QWidget* view : views) {
      if ((view == candidates) != first) continue;
      // Hidden until the workspace shows its pane.
      view->hide();
      layout->addWidget(view, 1);
    }
}

}  // namespace kessaro
