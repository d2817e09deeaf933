#pragma once
// The drill window's view: the board window over the drill logic with a summary pane at its
// right: cards due today, reviewed today, the retention of the last 30 days and the positions
// answered wrong most often (a click on one opens it in a net window).
#include <QWidget>
#include <cstdint>
#include <memory>

#include "workspace/Drill.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;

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

// The drill's settings: the band, the share, the games, the positions drilled, the depth,
// swapped colours and the desired retention. Every change goes to the form at once and is used
// from the next question.
class TDrillSettingsView : public QWidget {
 public:
  explicit TDrillSettingsView(QWidget* parent = nullptr);
  // Shows the form's settings and sends it every change.
  void Bind(TDrillForm& form);
  QComboBox& Band() { return *band_; }
  QSpinBox& Share() { return *share_; }
  QSpinBox& MinGames() { return *games_; }
  QComboBox& Source() { return *source_; }
  QSpinBox& Depth() { return *depth_; }
  QCheckBox& SwapColours() { return *swap_; }
  QSpinBox& Retention() { return *retention_; }

 private:
  void Changed();

  QComboBox* band_ = nullptr;
  QSpinBox* share_ = nullptr;
  QSpinBox* games_ = nullptr;
  QComboBox* source_ = nullptr;
  QSpinBox* depth_ = nullptr;
  QCheckBox* swap_ = nullptr;
  QSpinBox* retention_ = nullptr;
  TDrillForm* form_ = nullptr;
  bool filling_ = false;
};

// The drill window: a board window over a TDrillForm with the summary and the settings on
// two pages beside the board.
TBoardWindow* MakeDrillView(TGraphics& graphics, TBoardProperties* properties, TSubNety& net,
                            TPositionBase* positionBase, std::unique_ptr<TReviewLog> log,
                            const TDrillOptions& options, std::uint64_t seed);
TDrillSummaryView* SummaryOf(TBoardWindow& view);
TDrillSettingsView* SettingsOf(TBoardWindow& view);

std::unique_ptr<TWorkspaceWindow> MakeDrillWindow(TGraphics& graphics, TBoardProperties* properties,
                                                  TSubNety& net, TPositionBase* positionBase,
                                                  std::unique_ptr<TReviewLog> log,
                                                  const TDrillOptions& options, std::uint64_t seed);

}  // namespace kessaro
