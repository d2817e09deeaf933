/*
 * A Qt page-setup dialog that is only the face of a TPageSetup. The constructor creates every
 * widget and files it under its TPageSetupControl slot. The logic then reads and writes controls
 * by slot through SetValue, Text, Checked and the other accessors, and is told of clicks through
 * the connected handlers. The logic reaches the view only between SetHost(this) at the end of
 * construction and SetHost(nullptr) in the destructor. EditPageSetup drives the whole cycle: it
 * builds the logic with the locale's units, loads the options, shows the dialog modally and copies
 * the options back only on OK.
 */
#include "printing/qt/PageSetupView.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "lists/qt/GameInfoFieldsView.h"
#include "strings/qt/QtLanguage.h"

namespace kessaro {

namespace {

using C = TPageSetupControl;

// A length field: its text is the logic's; the arrows step by a tenth of the shown unit.
class TMeasureSpinBox : public QAbstractSpinBox {
 public:
  // Keeps a reference to the logic's length field, so the TPageSetup must outlive the box, as it
  // does in EditPageSetup.
  TMeasureSpinBox(const TSpinEditMeasure& field, QWidget* parent)
      : QAbstractSpinBox(parent), field_(field) {}
  void SetShownText(const QString& text) { lineEdit()->setText(text); }
  // Each step adds a tenth of the shown unit, in inches. Metric: 1/2.54/10 ≈ 0.039 in, that is 1
  // mm. Imperial: 0.1 in. The field reads and writes the text, so the unit and the separator stay
  // the logic's. No range is enforced here.
  void stepBy(int steps) override {
    const double unit = field_.System() == msMetric ? 1 / 2.54 : 1.0;
    const double inches = field_.Read(InterfaceBytes(text())) + steps * unit / 10;
    SetShownText(InterfaceText(field_.Format(inches)));
  }

 protected:
  // Both arrows stay enabled at all times; limits, if any, are the field's.
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

 private:
  const TSpinEditMeasure& field_;
};

QSpinBox* SpinEdit(int low, int high, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(low, high);
  return spin;
}

}  // namespace

TMeasurementSystem LocaleMeasurementSystem() {
  // Only the US imperial system maps to "1"; metric and UK imperial map to "0".
  return MeasurementSystemOf(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? "1"
                                                                                        : "0");
}

char LocaleDecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  // A separator that is not a single ASCII character falls back to '.'.
  return point.size() == 1 && point[0].unicode() < 0x80 ? static_cast<char>(point[0].unicode())
                                                        : '.';
}

bool EditPageSetup(TPrintOptions& options, QWidget* parent, QPrinter* printer) {
  TPageSetup logic(LocaleMeasurementSystem(), LocaleDecimalSeparator());
  TPageSetupView view(logic, printer, parent);
  // The view has made itself the logic's host in its constructor, so it already is when SetOptions
  // runs. On Cancel, `options` stays untouched.
  logic.SetOptions(options);
  view.GameInfoFieldsChanged();
  if (view.exec() != QDialog::Accepted) return false;
  options = logic.GetOptions();
  return true;
}

TPageSetupView::TPageSetupView(TPageSetup& logic, QPrinter* printer, QWidget* parent)
    : QDialog(parent), logic_(logic), printer_(printer) {
  Strings().RegisterDesignTexts(TPageSetup::DesignTexts());
  setObjectName("frmPageSetup");
  setWindowTitle(CaptionText(frmPageSetup));

  // Takes the ten check boxes in consecutive enum order from cbThickBorders, each found by its
  // control name.
  for (int i = 0; i < 10; ++i) {
    const auto c = static_cast<C>(static_cast<int>(C::cbThickBorders) + i);
    Add(c, Control<QCheckBox>(*FindControlID(PageSetupControlName(c)), this));
  }
  connect(static_cast<QCheckBox*>(Widget(C::cbDiaHeader)), &QCheckBox::clicked, this,
          [this] { logic_.DiaHeaderClick(); });
  connect(static_cast<QCheckBox*>(Widget(C::cbShowGameInfo)), &QCheckBox::clicked, this,
          [this] { logic_.ShowGameInfoClick(); });
  auto* fonts = new QFontComboBox(this);
  fonts->setFontFilters(QFontComboBox::ScalableFonts);
  Add(C::fcbNumbers, fonts);
  for (C c :
       {C::seLeft, C::seRight, C::seTop, C::seBottom, C::seDiaSize, C::seDiaSpaceX, C::seDiaSpaceY})
    Add(c, new TMeasureSpinBox(logic_.LengthField(), this));
  Add(C::seFrom, SpinEdit(1, kMaxMoveNumber, this));
  // The end move may be 0, while the start move and the diagram count start at 1.
  Add(C::seTo, SpinEdit(0, kMaxMoveNumber, this));
  Add(C::seDiaNumber, SpinEdit(1, kMaxDiagrams, this));
  auto* moves = new QLineEdit(this);
  moves->installEventFilter(this);
  Add(C::edDiaMoves, moves);
  Add(C::btnFont, Control<QPushButton>(btnFont, this));
  connect(static_cast<QPushButton*>(Widget(C::btnFont)), &QPushButton::clicked, this,
          [this] { logic_.FontClick(); });
  Add(C::btnPrinterSetup, Control<QPushButton>(btnPrinterSetup, this));
  connect(static_cast<QPushButton*>(Widget(C::btnPrinterSetup)), &QPushButton::clicked, this,
          [this] { logic_.PrinterSetupClick(); });
  fields_ = new TGameCommentOptionsView(logic_.GameInfoFields, this);
  Add(C::GameInfoFields, fields_);
  // The type group runs across and the numbering group down. Only type clicks reach the logic; the
  // numbering is read through Value.
  diaType_ = RadioGroup(C::rgDiaType, rgDiaType, false);
  connect(diaType_, &QButtonGroup::idClicked, this, [this](int id) { logic_.DiaTypeClick(id); });
  numbering_ = RadioGroup(C::rgDiaNumbering, rgDiaNumbering, true);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = Control<QPushButton>(btnOK, this);
  ok->setDefault(true);
  buttons->addButton(ok, QDialogButtonBox::AcceptRole);
  buttons->addButton(Control<QPushButton>(btnCancel, this), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BuildLayout(), 1);
  layout->addWidget(buttons);
  ApplyLanguage(this, true);
  // Set last, so that logic calls find every control created.
  logic_.SetHost(this);
}

TPageSetupView::~TPageSetupView() {
  // Cleared so that the logic cannot call into a destroyed view.
  logic_.SetHost(nullptr);
}

void TPageSetupView::Add(C control, QWidget* widget) {
  widget->setObjectName(PageSetupControlName(control));
  // Widget(control) later looks the widget up by the same enum index.
  controls_[static_cast<std::size_t>(control)] = widget;
}

// The caption holds the group title before '|' and one button per line after it. Buttons get ids
// 0, 1, … in line order, the ids SetValue and Value use. Without a '|' the whole caption is the
// title and the group has no buttons.
QButtonGroup* TPageSetupView::RadioGroup(C control, TControlID id, bool vertical) {
  auto* box = new QGroupBox(this);
  MarkRadioGroup(box);
  Add(control, box);
  const std::string text = Strings().Caption(id);
  const std::size_t bar = text.find('|');
  box->setTitle(InterfaceText(text.substr(0, bar)));
  auto* group = new QButtonGroup(box);
  QBoxLayout* layout = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(box))
                                : static_cast<QBoxLayout*>(new QHBoxLayout(box));
  int item = 0;
  for (const std::string& line :
       SplitLines(bar == std::string::npos ? std::string() : text.substr(bar + 1))) {
    auto* button = new QRadioButton(InterfaceText(line), box);
    group->addButton(button, item++);
    layout->addWidget(button);
  }
  if (!vertical) layout->addStretch();
  return group;
}

// Fetches the widgets by slot, so it must run after every Add. Seven check boxes go in the left
// column and the three game-info ones in the game box.
QWidget* TPageSetupView::BuildLayout() {
  auto* body = new QWidget(this);
  auto row = [](QGridLayout* grid, int r, QWidget* label, QWidget* field) {
    grid->addWidget(label, r, 0);
    grid->addWidget(field, r, 1);
  };
  auto* margins = Control<QGroupBox>(gbPageMargins, this);
  auto* marginGrid = new QGridLayout(margins);
  marginGrid->addWidget(Control<QLabel>(lbLeft, this), 0, 0);
  marginGrid->addWidget(Widget(C::seLeft), 0, 1);
  marginGrid->addWidget(Control<QLabel>(lbRight, this), 0, 2);
  marginGrid->addWidget(Widget(C::seRight), 0, 3);
  marginGrid->addWidget(Control<QLabel>(lbTop, this), 1, 0);
  marginGrid->addWidget(Widget(C::seTop), 1, 1);
  marginGrid->addWidget(Control<QLabel>(lbBottom, this), 1, 2);
  marginGrid->addWidget(Widget(C::seBottom), 1, 3);

  auto* sizes = new QGridLayout;
  row(sizes, 0, Control<QLabel>(lbDiaSize, this), Widget(C::seDiaSize));
  row(sizes, 1, Control<QLabel>(lbSpaceX, this), Widget(C::seDiaSpaceX));
  row(sizes, 2, Control<QLabel>(lbSpaceY, this), Widget(C::seDiaSpaceY));
  row(sizes, 3, Control<QLabel>(lbFontName, this), Widget(C::fcbNumbers));
  auto* left = new QVBoxLayout;
  left->addWidget(margins);
  left->addLayout(sizes);
  for (C c : {C::cbThickBorders, C::cbShowLetters, C::cbDiaCaptur, C::cbDiaHeader,
              C::cbShowDiaNumbering, C::cbShowLevel, C::cbShowNumberingOnFirstDia})
    left->addWidget(Widget(c));
  left->addStretch();

  auto* range = Control<QGroupBox>(gbVarOptions, this);
  auto* rangeGrid = new QGridLayout(range);
  row(rangeGrid, 0, Control<QLabel>(lbFromMoveNumber, this), Widget(C::seFrom));
  row(rangeGrid, 1, Control<QLabel>(lbToMoveNumber, this), Widget(C::seTo));
  row(rangeGrid, 2, Control<QLabel>(lbNumberOfDiagrams, this), Widget(C::seDiaNumber));
  // The moves text may be long: it has a row of its own.
  rangeGrid->addWidget(Control<QLabel>(lbMovesPerDiagrams, this), 3, 0, 1, 2);
  rangeGrid->addWidget(Widget(C::edDiaMoves), 4, 0, 1, 2);
  rangeGrid->addWidget(Widget(C::rgDiaNumbering), 5, 0, 1, 2);
  rangeGrid->setRowStretch(6, 1);

  auto* info = Control<QGroupBox>(gbPrintGame, this);
  auto* infoGrid = new QGridLayout(info);
  infoGrid->addWidget(Widget(C::cbShowGameInfo), 0, 0);
  infoGrid->addWidget(Widget(C::cbCompactGameInfo), 0, 1);
  infoGrid->addWidget(Widget(C::cbPrintGameOnNewPage), 1, 0);
  infoGrid->addWidget(Widget(C::btnFont), 1, 1, Qt::AlignLeft);
  infoGrid->addWidget(fields_, 2, 0, 1, 2);

  auto* top = new QHBoxLayout;
  top->addWidget(Widget(C::rgDiaType), 1);
  top->addWidget(Widget(C::btnPrinterSetup), 0, Qt::AlignBottom);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 1);
  columns->addWidget(range, 1);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addLayout(columns);
  layout->addWidget(info, 1);
  return body;
}

void TPageSetupView::SetEnabled(C control, bool enabled) {
  Widget(control)->setEnabled(enabled);
}

void TPageSetupView::SetChecked(C control, bool checked) {
  // A slot that is not a check box is ignored here and reads as unchecked in Checked.
  if (auto* box = qobject_cast<QCheckBox*>(Widget(control))) box->setChecked(checked);
}

bool TPageSetupView::Checked(C control) const {
  auto* box = qobject_cast<QCheckBox*>(Widget(control));
  return box != nullptr && box->isChecked();
}

void TPageSetupView::SetValue(C control, int value) {
  // QSpinBox clamps the value to its range.
  if (auto* spin = qobject_cast<QSpinBox*>(Widget(control))) spin->setValue(value);
  QButtonGroup* group = control == C::rgDiaType        ? diaType_
                        : control == C::rgDiaNumbering ? numbering_
                                                       : nullptr;
  if (group != nullptr)
    if (QAbstractButton* button = group->button(value)) button->setChecked(true);
}

int TPageSetupView::Value(C control) const {
  if (auto* spin = qobject_cast<QSpinBox*>(Widget(control))) return spin->value();
  // checkedId gives -1 while no button is checked.
  if (control == C::rgDiaType) return diaType_->checkedId();
  if (control == C::rgDiaNumbering) return numbering_->checkedId();
  return 0;
}

void TPageSetupView::SetText(C control, const std::string& text) {
  QWidget* widget = Widget(control);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setText(QString::fromStdString(text));
  // The face is kept as stored even when no such font is installed.
  if (auto* fonts = qobject_cast<QFontComboBox*>(widget))
    fonts->setEditText(QString::fromStdString(text));
  // TMeasureSpinBox has no Q_OBJECT, so qobject_cast cannot tell it from QAbstractSpinBox and
  // dynamic_cast is used.
  if (auto* measure = dynamic_cast<TMeasureSpinBox*>(widget))
    measure->SetShownText(InterfaceText(text));
}

std::string TPageSetupView::Text(C control) const {
  QWidget* widget = Widget(control);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
  if (auto* fonts = qobject_cast<QFontComboBox*>(widget)) return fonts->currentText().toStdString();
  if (auto* measure = dynamic_cast<TMeasureSpinBox*>(widget))
    return InterfaceBytes(measure->text());
  return {};
}

void TPageSetupView::GameInfoFieldsChanged() {
  fields_->Refresh();
}

std::optional<TLogFont> TPageSetupView::ChooseFont(const TLogFont& initial) {
  // Heights are screen pixels of the logical font record; the dialog works in points.
  const double dpi = screen() != nullptr ? screen()->logicalDotsPerInchY() : 96.0;
  QFont font(QString::fromStdString(initial.Face()));
  font.setPointSizeF(std::max(1, std::abs(initial.Height)) * 72.0 / dpi);
  // The weight is clamped to QFont's 100–900 range.
  font.setWeight(static_cast<QFont::Weight>(std::clamp(initial.Weight, 100, 900)));
  font.setItalic(initial.Italic != 0);
  font.setUnderline(initial.Underline != 0);
  font.setStrikeOut(initial.StrikeOut != 0);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font, this);
  if (!ok) return std::nullopt;
  TLogFont result = initial;
  SetFaceName(result, chosen.family().toStdString());
  const double points =
      chosen.pointSizeF() > 0 ? chosen.pointSizeF() : chosen.pixelSize() * 72.0 / dpi;
  result.Height = -static_cast<std::int32_t>(std::lround(points * dpi / 72.0));
  result.Width = 0;
  result.Weight = chosen.weight();
  result.Italic = chosen.italic() ? 1 : 0;
  result.Underline = chosen.underline() ? 1 : 0;
  result.StrikeOut = chosen.strikeOut() ? 1 : 0;
  return result;
}

void TPageSetupView::PrinterSetup() {
  QPrinter own;
  // Without a printer, a local QPrinter is used and its settings are dropped when the method
  // returns.
  QPageSetupDialog dialog(printer_ != nullptr ? printer_ : &own, this);
  dialog.exec();
}

void TPageSetupView::accept() {
  // Commits numbers typed but not yet interpreted, so Ok reads what the user sees. The length
  // fields are read as text and need no commit.
  for (C c : {C::seFrom, C::seTo, C::seDiaNumber})
    static_cast<QSpinBox*>(Widget(c))->interpretText();
  logic_.Ok();
  QDialog::accept();
}

bool TPageSetupView::eventFilter(QObject* watched, QEvent* event) {
  // Typed characters the moves edit does not take are dropped; keys without a character
  // (arrows, Delete, Return, shortcuts) pass.
  if (watched == Widget(C::edDiaMoves) && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Only printable characters the logic refuses are swallowed.
    if (!text.isEmpty() && text[0].isPrint() && !TPageSetup::AcceptsMovesKey(text[0].unicode()))
      return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace kessaro
