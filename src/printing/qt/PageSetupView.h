#pragma once
// The page setup dialog on screen: the widgets of TPageSetup, named after its components.
// The view only copies values between the widgets and the logic; the logic decides.
//
// EditPageSetup is the way in for the workspace's "Page Setup..." action and the preview's
// button: it edits a copy of the options and writes them back on OK only.

#include <QDialog>
#include <array>
#include <optional>

#include "printing/PageSetup.h"

class QButtonGroup;
class QPrinter;

namespace kessaro {

class TGameCommentOptionsView;

// The measurement system and decimal separator of the user's locale (QLocale's default).
TMeasurementSystem LocaleMeasurementSystem();
char LocaleDecimalSeparator();

// The dialog over `options`; true (and the options replaced) on OK. The printer set-up button
// works on `printer`, or on a printer of the dialog's own when there is none.
bool EditPageSetup(TPrintOptions& options, QWidget* parent, QPrinter* printer = nullptr);

class TPageSetupView : public QDialog, public TPageSetupHost {
  Q_OBJECT
 public:
  // The logic must outlive the view; the view is its host until destroyed.
  TPageSetupView(TPageSetup& logic, QPrinter* printer, QWidget* parent = nullptr);
  ~TPageSetupView() override;

  QWidget* Widget(TPageSetupControl control) const {
    return controls_[static_cast<std::size_t>(control)];
  }

  void SetEnabled(TPageSetupControl control, bool enabled) override;
  void SetChecked(TPageSetupControl control, bool checked) override;
  bool Checked(TPageSetupControl control) const override;
  void SetValue(TPageSetupControl control, int value) override;
  int Value(TPageSetupControl control) const override;
  void SetText(TPageSetupControl control, const std::string& text) override;
  std::string Text(TPageSetupControl control) const override;
  void GameInfoFieldsChanged() override;
  std::optional<TLogFont> ChooseFont(const TLogFont& initial) override;
  void PrinterSetup() override;

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildLayout();
  QButtonGroup* RadioGroup(TPageSetupControl control, TControlID id, bool vertical);
  void Add(TPageSetupControl control, QWidget* widget);

  TPageSetup& logic_;
  QPrinter* printer_;
  std::array<QWidget*, kPageSetupControlCount> controls_{};
  QButtonGroup *diaType_ = nullptr, *numbering_ = nullptr;
  TGameCommentOptionsView* fields_ = nullptr;
};

}  // namespace kessaro
