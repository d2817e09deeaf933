#pragma once
// The drill window's view: the board window over the drill logic with a summary pane at its
// right: cards due today, reviewed today, the retention of the last 30 days and the positions
// answered wrong most often (a click on one opens it in a net window).
#include <QWidget>
#include <cstdint>
#include <memory>

#include "workspace/Drill.h"

class QLabel;
class QListWidget;

namespace kessaro {

class TBoardProperties;
class TBoardWindow;
class TDrillForm;
class TWorkspaceWindow;

class TDrillSummaryView : public QWidget {
 public:
  static constexpr int kWidth = 190;
  explicit TDrillSummaryView(QWidget* parent = nullptr);
  // Shows the form's log summary; a click on a missed position asks the form to open it.
  void Show(TDrillForm& form);
  QListWidget& MostMissed() { return *missed_; }

 private:
  QLabel* verdict_ = nullptr;
  QLabel* due_ = nullptr;
  QLabel* reviewed_ = nullptr;
  QLabel* retention_ = nullptr;
  QLabel* missedTitle_ = nullptr;
  QListWidget* missed_ = nullptr;
  TDrillForm* form_ = nullptr;
};

// The drill window: a board window over a TDrillForm with the summary pane.
TBoardWindow* MakeDrillView(TGraphics& graphics, TBoardProperties* properties, TSubNety& net,
                            TPositionBase* positionBase, std::unique_ptr<TReviewLog> log,
                            const TDrillOptions& options, std::uint64_t seed);
TDrillSummaryView* SummaryOf(TBoardWindow& view);

std::unique_ptr<TWorkspaceWindow> MakeDrillWindow(TGraphics& graphics, TBoardProperties* properties,
                                                  TSubNety& net, TPositionBase* positionBase,
                                                  std::unique_ptr<TReviewLog> log,
                                                  const TDrillOptions& options, std::uint64_t seed);

}  // namespace kessaro
