#pragma once
// The three small dialogs of the control panel over their logic: the auto show delay, the move
// number to go to, and the about box. The views copy values between their widgets and the
// logic and hold no rule.
#include <QDialog>

#include "workspace/SmallDialogs.h"

class QDoubleSpinBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace kessaro {

class TAutoShowDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TAutoShowDialog(int intervalMs, QWidget* parent = nullptr);
  const TAutoShowChoice& Choice() const { return choice_; }
  QSlider* Slider() { return slider_; }
  QDoubleSpinBox* SpinEdit() { return spin_; }

 private:
  void Show();

  TAutoShowChoice choice_;
  QSlider* slider_;
  QDoubleSpinBox* spin_;
  bool showing_ = false;
};

class TGoToMoveNumberDialog : public QDialog {
  Q_OBJECT
 public:
  TGoToMoveNumberDialog(int maximum, int value, QWidget* parent = nullptr);
  const TMoveNumberChoice& Choice() const { return choice_; }
  QSlider* Slider() { return slider_; }
  QSpinBox* SpinEdit() { return spin_; }

 private:
  void TextEdited(const QString& text);

  TMoveNumberChoice choice_;
  QSlider* slider_;
  QSpinBox* spin_;
  bool showing_ = false;
};

class TAboutDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutDialog(QWidget* parent = nullptr);
};

}  // namespace kessaro
