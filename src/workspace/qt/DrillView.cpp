#include "workspace/qt/DrillView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>

#include "display/qt/BoardWidget.h"
#include "platform/qt/QtText.h"
#include "strings/StringsHolder.h"
#include "workspace/DrillForm.h"
#include "workspace/qt/BoardWindow.h"
#include "workspace/qt/WorkspaceHost.h"

namespace kessaro {

namespace {

QString Out(TOutputID id) {
  return Utf8Text(Strings().Output(id));
}

}  // namespace

TDrillSummaryView::TDrillSummaryView(QWidget* parent) : QWidget(parent) {
  setObjectName("DrillSummary");
  setFixedWidth(kWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  auto* title = new QLabel(Utf8Text(Strings().Caption(frmDrillSummary)), this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  // The verdict in full: the status bar's last panel cuts long lists of good answers off.
  verdict_ = new QLabel(this);
  verdict_->setObjectName("VerdictLabel");
  verdict_->setWordWrap(true);
  // Room for a few good answers: a wrapping label gets no more height from the layout.
  verdict_->setMinimumHeight(4 * verdict_->fontMetrics().lineSpacing());
  verdict_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(verdict_);
  for (auto [label, name] : {std::pair{&due_, "DueTodayLabel"},
                             {&reviewed_, "ReviewedTodayLabel"},
                             {&retention_, "RetentionLabel"}}) {
    *label = new QLabel(this);
    (*label)->setObjectName(name);
    (*label)->setWordWrap(true);
    layout->addWidget(*label);
  }
  missedTitle_ = new QLabel(Out(outDrillMostMissed), this);
  missedTitle_->setWordWrap(true);
  layout->addWidget(missedTitle_);
  missed_ = new QListWidget(this);
  missed_->setObjectName("MostMissedList");
  layout->addWidget(missed_, 1);
  connect(missed_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    if (form_ != nullptr && form_->OnOpenPosition)
      form_->OnOpenPosition(item->data(Qt::UserRole).toString().toStdString());
  });
  connect(missed_, &QListWidget::itemClicked, missed_, &QListWidget::itemActivated);
}

void TDrillSummaryView::Show(TDrillForm& form) {
  form_ = &form;
  verdict_->setText(Utf8Text(form.StatusText()));
  const TLogSummary s = form.Summary();
  due_->setText(Out(outDrillDueToday) + QStringLiteral(": %1").arg(s.DueToday));
  reviewed_->setText(Out(outDrillReviewedToday) + QStringLiteral(": %1").arg(s.ReviewedToday));
  retention_->setText(
      Out(outDrillRetention) + QStringLiteral(": ") +
      (s.RetentionPerMille < 0
           ? QStringLiteral("-")
           : QStringLiteral("%1 % (%2)").arg((s.RetentionPerMille + 5) / 10).arg(s.Answered30)));
  missed_->clear();
  for (const TMissedCard& m : s.MostMissed) {
    auto* item =
        new QListWidgetItem(QStringLiteral("%1x  ").arg(m.Wrong) +
                                (m.Moves.empty() ? Out(outDrillEmptyCorner) : Utf8Text(m.Moves)),
                            missed_);
    item->setData(Qt::UserRole, Utf8Text(m.Moves));
  }
}

TBoardWindow* MakeDrillView(TGraphics& graphics, TBoardProperties* properties, TSubNety& net,
                            TPositionBase* positionBase, std::unique_ptr<TReviewLog> log,
                            const TDrillOptions& options, std::uint64_t seed) {
  auto held = std::make_shared<std::unique_ptr<TReviewLog>>(std::move(log));
  auto* view = new TBoardWindow(
      graphics,
      [&net, positionBase, held, options, seed](TBoardFormHost& host, TGraphics& g) {
        return std::make_unique<TDrillForm>(host, g, net, positionBase, std::move(*held), options,
                                            seed);
      },
      properties);
  // The pane goes right of the board; the board keeps whole points in the rest.
  auto* pane = new TDrillSummaryView(view);
  auto* outer = static_cast<QVBoxLayout*>(view->layout());
  outer->removeWidget(&view->BoardWidget());
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addWidget(&view->BoardWidget(), 1);
  row->addWidget(pane);
  outer->insertLayout(0, row, 1);
  auto& form = static_cast<TDrillForm&>(view->Form());
  form.ExtraWidth = TDrillSummaryView::kWidth;
  form.OnDrillChanged = [pane](TDrillForm& f) { pane->Show(f); };
  view->resize(view->width() + TDrillSummaryView::kWidth, view->height());
  return view;
}

TDrillSummaryView* SummaryOf(TBoardWindow& view) {
  return view.findChild<TDrillSummaryView*>("DrillSummary");
}

std::unique_ptr<TWorkspaceWindow> MakeDrillWindow(TGraphics& graphics, TBoardProperties* properties,
                                                  TSubNety& net, TPositionBase* positionBase,
                                                  std::unique_ptr<TReviewLog> log,
                                                  const TDrillOptions& options,
                                                  std::uint64_t seed) {
  TBoardWindow* view =
      MakeDrillView(graphics, properties, net, positionBase, std::move(log), options, seed);
  return std::make_unique<TQtWorkspaceWindow>(TWindowKind::wkDrill, view, &net);
}

}  // namespace kessaro
