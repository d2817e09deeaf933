/*
 * Builds three small dialogs. The auto-show delay and go-to-move dialogs each pair a slider with a
 * spin box over a choice object that holds the value: each widget's signal passes the user's input
 * to the choice, then the other widget is set from it, with showing_ or a signal blocker around
 * those programmatic updates so they are not taken as input. The about dialog shows a drawn
 * picture with the program's name, edition and version. Each constructor calls ApplyLanguage last,
 * once the named labels and buttons exist.
 */
#include "workspace/qt/SmallDialogs.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "strings/qt/QtLanguage.h"

namespace kessaro {

namespace {

// The object name lets the interface strings find the label, as with the buttons below.
QLabel* NamedLabel(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

// "OK" and "Cancel" (or only "OK") named for the interface strings; OK is the default button,
// so Enter in a field closes with OK.
QDialogButtonBox* Buttons(QDialog* dialog, bool cancel) {
  auto* box = new QDialogButtonBox(dialog);
  QPushButton* ok = box->addButton(QDialog::tr("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  if (cancel)
    box->addButton(QDialog::tr("Cancel"), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

// Both chooser dialogs use this slider and its object name; position 0 is the left end.
QSlider* ChooseSlider(int maximum, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName("MoveChooseSlider");
  slider->setRange(0, maximum);
  slider->setMinimumWidth(240);
  return slider;
}

// The program's picture: a corner of a board with a black and a white stone.
QPixmap ProgramPicture() {
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(226, 184, 102));
  p.setPen(QPen(QColor(154, 107, 34), 2));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 4, 4);
  p.setPen(QPen(QColor(120, 80, 20), 1.2));
  // Four lines each way, 12 pixels apart at 14, 26, 38 and 50, stopping 4 pixels inside the
  // rounded border.
  for (int i = 1; i <= 4; ++i) {
    p.drawLine(QPointF(2 + i * 12, 6), QPointF(2 + i * 12, 58));
    p.drawLine(QPointF(6, 2 + i * 12), QPointF(58, 2 + i * 12));
  }
  p.setPen(QPen(Qt::black, 1));
  // Each gradient's focal point sits up and left of the stone it fills, which places the lighter
  // spot off-centre.
  QRadialGradient blackStone(QPointF(23, 23), 12, QPointF(20, 20));
  blackStone.setColorAt(0, QColor(110, 115, 125));
  blackStone.setColorAt(1, QColor(10, 10, 12));
  p.setBrush(blackStone);
  p.drawEllipse(QPointF(26, 26), 10, 10);
  QRadialGradient whiteStone(QPointF(35, 35), 12, QPointF(35, 35));
  whiteStone.setColorAt(0, Qt::white);
  whiteStone.setColorAt(1, QColor(200, 203, 210));
  p.setBrush(whiteStone);
  p.setPen(QPen(QColor(60, 60, 66), 1));
  p.drawEllipse(QPointF(38, 38), 10, 10);
  return pixmap;
}

}  // namespace

// choice_ starts from intervalMs; the slider and spin box only show what it holds.
TAutoShowDialog::TAutoShowDialog(int intervalMs, QWidget* parent)
    : QDialog(parent), choice_(intervalMs) {
  setObjectName("frmAutoShow");
  setWindowTitle(tr("Time delay for auto show"));
  slider_ = ChooseSlider(TAutoShowChoice::kSliderMax, this);
  // One page step moves 100 slider positions.
  slider_->setPageStep(100);
  spin_ = new QDoubleSpinBox(this);
  spin_->setObjectName("MoveChooseSpinEdit");
  spin_->setDecimals(2);
  spin_->setRange(0, TAutoShowChoice::kSecondsMax);
  spin_->setSingleStep(0.1);

  auto* layout = new QGridLayout(this);
  layout->addWidget(NamedLabel("lbSelectTimeDelayForAutoShow",
                               tr("Please select time delay for auto show:"), this),
                    0, 0, 1, 3);
  layout->addWidget(NamedLabel("FromNumberLabel", "0", this), 1, 0);
  layout->addWidget(slider_, 1, 1);
  layout->addWidget(NamedLabel("lb20Sec", tr("20 sec."), this), 1, 2);
  auto* row = new QHBoxLayout;
  row->addWidget(NamedLabel("lbTimeDelayForAutoShow", tr("Time delay for auto show:"), this));
  row->addWidget(spin_);
  row->addWidget(NamedLabel("lbSec", tr("sec."), this));
  row->addStretch();
  layout->addLayout(row, 2, 0, 1, 3);
  layout->addWidget(Buttons(this, true), 3, 0, 1, 3);

  // The slider's position goes to the choice, and Show then sets both widgets from it under
  // showing_.
  connect(slider_, &QSlider::valueChanged, this, [this](int position) {
    if (showing_) return;
    choice_.SliderMoved(position);
    Show();
  });
  connect(spin_, &QDoubleSpinBox::textChanged, this, [this] {
    if (showing_) return;
    // The logic reads a plain number; the field writes it in the user's locale.
    const QString clean = spin_->cleanText();
    bool ok = false;
    const double seconds = spin_->locale().toDouble(clean, &ok);
    // Passes an empty string for an empty field, the parsed number written with six decimals and a
    // '.' separator when the locale parses it (German "1,5" gives "1.500000"), and the literal "x"
    // otherwise.
    choice_.SecondsEdited(clean.isEmpty() ? std::string()
                          : ok            ? QString::number(seconds, 'f', 6).toStdString()
                                          : "x");
    // Only the slider follows typing, so the field keeps the user's text; the blocker stops the
    // slider's own handler from sending its position back to the choice.
    const QSignalBlocker block(slider_);
    slider_->setValue(choice_.Slider());
  });
  // Fills both widgets from the interval before the texts are applied.
  Show();
  ApplyLanguage(this, true);
}

void TAutoShowDialog::Show() {
  // Both setValue calls emit signals; with showing_ set the two handlers ignore them.
  showing_ = true;
  slider_->setValue(choice_.Slider());
  spin_->setValue(choice_.Seconds());
  showing_ = false;
}

TGoToMoveNumberDialog::TGoToMoveNumberDialog(int maximum, int value, QWidget* parent)
    : QDialog(parent), choice_(maximum, value) {
  setObjectName("frmGoToMoveNumber");
  setWindowTitle(tr("Go to move number"));
  slider_ = ChooseSlider(choice_.Maximum(), this);
  // Set before any handler is connected, so this first value is not sent back to the choice.
  slider_->setValue(choice_.Value());
  spin_ = new QSpinBox(this);
  spin_->setObjectName("MoveChooseSpinEdit");
  // The field takes any number; the logic refuses what is beyond the last move.
  spin_->setRange(0, 999999);
  spin_->setValue(choice_.Value());

  auto* layout = new QGridLayout(this);
  layout->addWidget(NamedLabel("lbSelectMoveNumber", tr("Select move number to go to:"), this), 0,
                    0, 1, 3);
  layout->addWidget(NamedLabel("FromNumberLabel", "0", this), 1, 0);
  layout->addWidget(slider_, 1, 1);
  layout->addWidget(NamedLabel("ToNumberLabel", QString::number(choice_.Maximum()), this), 1, 2);
  auto* row = new QHBoxLayout;
  row->addWidget(NamedLabel("lbGoToMoveNumber", tr("Go to move number:"), this));
  row->addWidget(spin_);
  row->addStretch();
  layout->addLayout(row, 2, 0, 1, 3);
  layout->addWidget(Buttons(this, true), 3, 0, 1, 3);

  connect(slider_, &QSlider::valueChanged, this, [this](int position) {
    if (showing_) return;
    choice_.SliderMoved(position);
    // The field shows the value SliderMoved has just stored, which the handler of typing then
    // ignores.
    showing_ = true;
    spin_->setValue(choice_.Value());
    showing_ = false;
  });
  // The spin box's inner line edit reports raw typing, before QSpinBox validates it, so the choice
  // sees exactly what was typed.
  connect(spin_->findChild<QLineEdit*>(), &QLineEdit::textEdited, this,
          &TGoToMoveNumberDialog::TextEdited);
  ApplyLanguage(this, true);
}

void TGoToMoveNumberDialog::TextEdited(const QString& text) {
  if (showing_) return;
  QLineEdit* edit = spin_->findChild<QLineEdit*>();
  int caret = edit->cursorPosition();
  // The choice returns the text to show and may adjust caret; the field is rewritten only when
  // that text differs, and the caret is put back afterwards.
  const QString shown = QString::fromStdString(choice_.TextEdited(text.toStdString(), caret));
  showing_ = true;
  if (shown != text) {
    edit->setText(shown);
    edit->setCursorPosition(caret);
  }
  // The slider follows the choice's value, not the typed text.
  slider_->setValue(choice_.Value());
  showing_ = false;
}

TAboutDialog::TAboutDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("frmAbout");
  setWindowTitle(InterfaceText(AboutCaption()));
  auto* picture = new QLabel(this);
  picture->setPixmap(ProgramPicture());
  auto* name = NamedLabel("ProgNameLabel", kProgramName, this);
  QFont big = name->font();
  // The name is drawn 1.8 times and the edition 1.2 times the label's default point size.
  big.setPointSizeF(big.pointSizeF() * 1.8);
  big.setBold(true);
  name->setFont(big);
  auto* edition = NamedLabel("ProgSpecLabel", kProgramEdition, this);
  QFont mid = edition->font();
  mid.setPointSizeF(mid.pointSizeF() * 1.2);
  edition->setFont(mid);
  auto* version = NamedLabel("VerLabel", InterfaceText(AboutVersion()), this);

  auto* text = new QVBoxLayout;
  text->addWidget(name);
  text->addWidget(edition);
  text->addSpacing(8);
  text->addWidget(version);
  text->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(picture, 0, Qt::AlignTop);
  top->addSpacing(12);
  top->addLayout(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Buttons(this, false));
  ApplyLanguage(this, true);
}

}  // namespace kessaro
