#include "workspace/qt/PaneViews.h"

#include <QVBoxLayout>

#include "workspace/PaneLogics.h"
#include "workspace/qt/GameCommentView.h"
#include "workspace/qt/JosekiCommentView.h"
#include "workspace/qt/StatsCommentView.h"
#include "workspace/qt/SubNetyInformationView.h"

namespace kessaro {

void PlacePaneViews(TPaneLogics& logics, QWidget* area) {
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(2, 2, 2, 2);
  QWidget* const views[] = {new TNetyCommentView(logics.NetyComment),
                            new TGameCommentView(logics.GameComment, area),
                            new TSubNetyInformationView(logics.SubNetyInfo, area),
                            new TJosekiCommentView(logics.JosekiComment)};
  static_assert(std::size(views) == kPaneSlotCount);
  // Hidden until the workspace shows its pane.
  for (QWidget* view : views) view->hide();
  layout->addWidget(MakeJosekiSplitter(logics.NetyComment, views[0], views[3], area), 1);
  layout->addWidget(views[1], 1);
  layout->addWidget(views[2], 1);
}

}  // namespace kessaro
