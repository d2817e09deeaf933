/*
 * Builds the drill window: a board window whose form is a TDrillForm, with a fixed-width tab
 * widget beside the board holding a summary page and a settings page. MakeDrillView moves the
 * board widget out of the window's vertical layout into a row with the pages, then sets the form's
 * OnDrillChanged so that every drill change refreshes the summary and rebinds the settings. The
 * summary list sends opened positions back through the form's OnOpenPosition. The settings page
 * rebuilds a whole TDrillSettings on each edit and hands it to ChangeSettings. SummaryOf and
 * SettingsOf find the pages again by their object names.
 */
#include "workspace/qt/DrillView.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>

#include "bases/Statistic.h"
#include "display/qt/BoardWidget.h"
#include "platform/qt/QtText.h"
#include "strings/StringsHolder.h"
#include "workspace/DrillForm.h"
#include "workspace/qt/BoardWindow.h"
#include "workspace/qt/WorkspaceHost.h"

namespace kessaro {

namespace {

// The text of an output string from the strings holder, converted from UTF-8.
QString Out(TOutputID id) {
  return Utf8Text(Strings().Output(id));
}

}  // namespace

TDrillSummaryView::TDrillSummaryView(QWidget* parent) : QWidget(parent) {
  setObjectName("DrillSummary");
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
  // Each pair holds the address of a label member and its object name; the label is created and
  // stored through that address.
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
  // The raw moves kept in Qt::UserRole are read back here; nothing happens before Show binds a
  // form or while the form has no OnOpenPosition.
  connect(missed_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    if (form_ != nullptr && form_->OnOpenPosition)
      form_->OnOpenPosition(item->data(Qt::UserRole).toString().toStdString());
  });
  // A signal-to-signal connection, so a single click opens the position just as double-click or
  // Enter do.
  connect(missed_, &QListWidget::itemClicked, missed_, &QListWidget::itemActivated);
}

void TDrillSummaryView::Show(TDrillForm& form) {
  form_ = &form;
  verdict_->setText(Utf8Text(form.StatusText()));
  const TLogSummary s = form.Summary();
  due_->setText(Out(outDrillDueToday) + QStringLiteral(": %1").arg(s.DueToday));
  reviewed_->setText(Out(outDrillReviewedToday) + QStringLiteral(": %1").arg(s.ReviewedToday));
  // A negative RetentionPerMille means there is no value yet and shows "-". Otherwise it is
  // rounded to whole percent: 874 gives (874+5)/10 = 87 and 875 gives 88, followed by Answered30
  // in brackets.
  retention_->setText(
      Out(outDrillRetention) + QStringLiteral(": ") +
      (s.RetentionPerMille < 0
           ? QStringLiteral("-")
           : QStringLiteral("%1 % (%2)").arg((s.RetentionPerMille + 5) / 10).arg(s.Answered30)));
  // Rebuilt on every Show. Each item reads as "3x  " plus the moves; an empty line shows the
  // empty-corner text but keeps the empty moves string as its data.
  missed_->clear();
  for (const TMissedCard& m : s.MostMissed) {
    auto* item =
        new QListWidgetItem(QStringLiteral("%1x  ").arg(m.Wrong) +
                                (m.Moves.empty() ? Out(outDrillEmptyCorner) : Utf8Text(m.Moves)),
                            missed_);
    item->setData(Qt::UserRole, Utf8Text(m.Moves));
  }
}

TDrillSettingsView::TDrillSettingsView(QWidget* parent) : QWidget(parent) {
  setObjectName("DrillSettings");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  auto* form = new QFormLayout;
  // Labels above their fields: the pane is narrow.
  form->setRowWrapPolicy(QFormLayout::WrapAllRows);
  form->setVerticalSpacing(2);
  layout->addLayout(form);
  // Makes a spin box limited to the [min, max] pair of a range array, and sends every value change
  // to Changed.
  auto spin = [this](const char* name, const int(&range)[2]) {
    auto* box = new QSpinBox(this);
    box->setObjectName(name);
    box->setRange(range[0], range[1]);
    connect(box, &QSpinBox::valueChanged, this, [this] { Changed(); });
    return box;
  };
  band_ = new QComboBox(this);
  band_->setObjectName("cbBand");
  // Items are added in the order of DrillBands(), so a combo index is an index into that vector.
  // Changed relies on this, and Bind maps back through DrillBandIndex.
  for (const TBandChoice& b : DrillBands()) {
    switch (b.Band) {
      case TDrillBand::Pro:
        band_->addItem(Out(outDrillBandPro));
        break;
      case TDrillBand::Strong:
        band_->addItem(Out(outDrillBandStrong));
        break;
      case TDrillBand::All:
        band_->addItem(Out(outDrillBandAll));
        break;
      case TDrillBand::Category:
        band_->addItem(Utf8Text(kStatCategoryNames[b.Category]));
        break;
    }
  }
  connect(band_, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
  form->addRow(Out(outDrillBand), band_);
  share_ = spin("seShare", kDrillShareRange);
  form->addRow(Out(outDrillShare), share_);
  games_ = spin("seMinGames", kDrillMinGamesRange);
  form->addRow(Out(outDrillMinGames), games_);
  source_ = new QComboBox(this);
  source_->setObjectName("cbSource");
  // In the order of TDrillSource.
  for (const TOutputID id :
       {outDrillSourceBranch, outDrillSourceMostPlayed, outDrillSourceAnnotated})
    source_->addItem(Out(id));
  connect(source_, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
  form->addRow(Out(outDrillSource), source_);
  depth_ = spin("seDepth", kDrillDepthRange);
  form->addRow(Out(outDrillDepth), depth_);
  retention_ = spin("seRetention", kDrillRetentionRange);
  form->addRow(Out(outDrillRetentionSetting), retention_);
  swap_ = new QCheckBox(Out(outDrillSwapColours), this);
  swap_->setObjectName("cbSwapColours");
  connect(swap_, &QCheckBox::toggled, this, [this] { Changed(); });
  form->addRow(swap_);
  auto* note = new QLabel(Out(outDrillSettingsNext), this);
  note->setWordWrap(true);
  layout->addWidget(note);
  layout->addStretch(1);
}

void TDrillSettingsView::Bind(TDrillForm& form) {
  form_ = &form;
  const TDrillSettings& s = form.Settings();
  // While the widgets are being set, their change signals reach Changed; filling_ stops those
  // half-filled settings from being sent back to the form.
  filling_ = true;
  band_->setCurrentIndex(DrillBandIndex(s.Band));
  share_->setValue(s.SharePercent);
  games_->setValue(s.MinGames);
  source_->setCurrentIndex(static_cast<int>(s.Source));
  depth_->setValue(s.Depth);
  swap_->setChecked(s.SwapColours);
  retention_->setValue(s.RetentionPercent);
  filling_ = false;
}

void TDrillSettingsView::Changed() {
  if (filling_ || form_ == nullptr) return;
  // Built from a default TDrillSettings: only the fields set below come from the widgets.
  TDrillSettings s;
  const std::vector<TBandChoice> bands = DrillBands();
  const int band = band_->currentIndex();
  // An index of -1 (no current item) or one past the bands leaves the default band.
  if (band >= 0 && band < static_cast<int>(bands.size())) s.Band = bands[band];
  s.SharePercent = share_->value();
  s.MinGames = games_->value();
  // An index of -1 is clamped to the first source.
  s.Source = static_cast<TDrillSource>(std::max(source_->currentIndex(), 0));
  s.Depth = depth_->value();
  s.SwapColours = swap_->isChecked();
  s.RetentionPercent = retention_->value();
  form_->ChangeSettings(s);
}

TBoardWindow* MakeDrillView(TGraphics& graphics, TBoardProperties* properties, TSubNety& net,
                            TPositionBase* positionBase, std::unique_ptr<TReviewLog> log,
                            const TDrillOptions& options, std::uint64_t seed) {
  // The move-only log sits behind a shared_ptr so that the factory lambda stays copyable. The log
  // is moved out on the lambda's first call.
  auto held = std::make_shared<std::unique_ptr<TReviewLog>>(std::move(log));
  auto* view = new TBoardWindow(
      graphics,
      [&net, positionBase, held, options, seed](TBoardFormHost& host, TGraphics& g) {
        return std::make_unique<TDrillForm>(host, g, net, positionBase, std::move(*held), options,
                                            seed);
      },
      properties);
  // The pages go right of the board; the board keeps whole points in the rest.
  auto* pages = new QTabWidget(view);
  pages->setObjectName("DrillPages");
  pages->setFixedWidth(TDrillSummaryView::kWidth);
  pages->setDocumentMode(true);
  auto* pane = new TDrillSummaryView(pages);
  auto* settings = new TDrillSettingsView(pages);
  pages->addTab(pane, Out(outDrillSummaryTab));
  pages->addTab(settings, Out(outDrillSettingsTab));
  // Requires the board window's layout to be a QVBoxLayout holding the board widget; the cast is
  // not checked.
  auto* outer = static_cast<QVBoxLayout*>(view->layout());
  outer->removeWidget(&view->BoardWidget());
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addWidget(&view->BoardWidget(), 1);
  row->addWidget(pages);
  // The row is inserted first in the outer layout with stretch 1, so the board and pages take the
  // spare height.
  outer->insertLayout(0, row, 1);
  auto& form = static_cast<TDrillForm&>(view->Form());
  // The form is told the pages' width, and the window is widened by the same kWidth (190) below.
  form.ExtraWidth = TDrillSummaryView::kWidth;
  // pane and settings are children of the view through the tab widget, so these raw pointers live
  // as long as the window.
  form.OnDrillChanged = [pane, settings](TDrillForm& f) {
    pane->Show(f);
    settings->Bind(f);
  };
  view->resize(view->width() + TDrillSummaryView::kWidth, view->height());
  return view;
}

// Looks the page up by the object name set in its constructor; returns null for a board window
// that is not a drill view.
TDrillSummaryView* SummaryOf(TBoardWindow& view) {
  return view.findChild<TDrillSummaryView*>("DrillSummary");
}

TDrillSettingsView* SettingsOf(TBoardWindow& view) {
  return view.findChild<TDrillSettingsView*>("DrillSettings");
}

std::unique_ptr<TWorkspaceWindow> MakeDrillWindow(TGraphics& graphics, TBoardProperties* properties,
                                                  TSubNety& net, TPositionBase* positionBase,
                                                  std::unique_ptr<TReviewLog> log,
                                                  const TDrillOptions& options,
                                                  std::uint64_t seed) {
  TBoardWindow* view =
      MakeDrillView(graphics, properties, net, positionBase, std::move(log), options, seed);
  // The workspace keeps the drill view as a window of kind wkDrill tied to net.
  return std::make_unique<TQtWorkspaceWindow>(TWindowKind::wkDrill, view, &net);
}

}  // namespace kessaro
