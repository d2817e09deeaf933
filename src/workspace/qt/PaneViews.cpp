#include "workspace/qt/PaneViews.h"

#include <QVBoxLayout>

#include "workspace/PaneLogics.h"
#include "workspace/qt/CandidatesView.h"
#include "workspace/qt/GameCommentView.h"
#include "workspace/qt/JosekiCommentView.h"
#include "workspace/qt/StatsCommentView.h"
#include "workspace/qt/SubNetyInformationView.h"

namespace kessaro {

void PlacePaneViews(TPaneLogics& logics, QWidget* area) {
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(2, 2, 2, 2);
  QWidget* const views[] = {
      new TNetyCommentView(logics.NetyComment), new TGameCommentView(logics.GameComment, area),
      new TSubNetyInformationView(logics.SubNetyInfo, area),
      new TJosekiCommentView(logics.JosekiComment), new TCandidatesView(logics.Candidates, area)};
  static_assert(std::size(views) == kPaneSlotCount);
  // Hidden until the workspace shows its pane.
  for (QWidget* view : views) view->hide();
  // The candidates table shows above the statistics and the comments, so that the comments
  // keep the bottom of the area.
  layout->addWidget(views[static_cast<std::size_t>(TPaneSlot::psCandidates)], 1);
  layout->addWidget(MakeJosekiSplitter(logics.NetyComment, views[0], views[3], area), 1);
  layout->addWidget(views[1], 1);
  layout->addWidget(views[2], 1);
}

}  // namespace kessaro
