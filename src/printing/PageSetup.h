#pragma once
// The page setup dialog: edits a copy of the print options, one diagram type at a time. The
// radio group of the diagram type switches which type's settings the controls show; the
// controls are stored back into the settings of the type they showed when the type changes and
// on OK. The game type cannot be chosen here (it serves the games printed from the games lists,
// which choose it themselves): choosing it moves to the variations tree.
//
// The logic reads and writes the controls through TPageSetupHost, which the view implements
// over its widgets (and tests over plain values). Lengths are entered in centimetres or inches
// by the user's measurement system (TSpinEditMeasure).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "lists/GameInfoFields.h"
#include "printing/PrintOptions.h"
#include "strings/StringsHolder.h"

namespace kessaro {

enum TMeasurementSystem : std::uint8_t { msMetric, msUS };

// The system of the locale's measurement setting: "1" U.S., anything else metric.
TMeasurementSystem MeasurementSystemOf(const std::string& setting);

// A length entry field: the value is kept in inches and shown in the measurement system's
// unit as "<number> <unit word>", with a fixed number of decimals and the locale's decimal
// separator.
class TSpinEditMeasure {
 public:
  TSpinEditMeasure(TMeasurementSystem system, int decimals, double minInches, double maxInches,
                   char decimalSeparator = '.');
  // The value clamped to the field's range (when it has one), in the field's unit.
  std::string Format(double inches) const;
  // Every character but the digits and the decimal separator counts as a blank; what is left,
  // trimmed, is the number in the field's unit. An unreadable text gives the minimum; a value
  // beyond the range is clamped.
  double Read(const std::string& text) const;
  TMeasurementSystem System() const { return system_; }

 private:
  double Clamp(double inches) const;

  TMeasurementSystem system_;
  int decimals_;
  double min_, max_;
  char separator_;
};

// The components of the dialog the logic sets or reads. The ten check boxes are in the order
// of the settings' booleans.
enum class TPageSetupControl : int {
  rgDiaType,
  cbThickBorders,
  cbShowLetters,
  cbShowGameInfo,
  cbDiaCaptur,
  cbDiaHeader,
  cbPrintGameOnNewPage,
  cbCompactGameInfo,
  cbShowLevel,
  cbShowNumberingOnFirstDia,
  cbShowDiaNumbering,
  fcbNumbers,
  btnFont,
  seLeft,
  seRight,
  seTop,
  seBottom,
  seFrom,
  seTo,
  rgDiaNumbering,
  seDiaNumber,
  edDiaMoves,
  seDiaSize,
  seDiaSpaceX,
  seDiaSpaceY,
  GameInfoFields,
  btnPrinterSetup,
};
constexpr int kPageSetupControlCount = static_cast<int>(TPageSetupControl::btnPrinterSetup) + 1;
// The component name: the widget's object name.
const char* PageSetupControlName(TPageSetupControl control);

// What the logic asks of the dialog's widgets. Every call comes from the UI thread. Texts are
// UTF-8; the moves edit and the length fields hold plain ASCII.
class TPageSetupHost {
 public:
  virtual ~TPageSetupHost() = default;
  virtual void SetEnabled(TPageSetupControl control, bool enabled) = 0;
  // Check boxes.
  virtual void SetChecked(TPageSetupControl control, bool checked) = 0;
  virtual bool Checked(TPageSetupControl control) const = 0;
  // Spin edits, and the chosen item of a radio group. Setting one is never taken for a user's
  // change.
  virtual void SetValue(TPageSetupControl control, int value) = 0;
  virtual int Value(TPageSetupControl control) const = 0;
  // Length fields, the moves edit and the face of the numbers' font.
  virtual void SetText(TPageSetupControl control, const std::string& text) = 0;
  virtual std::string Text(TPageSetupControl control) const = 0;
  // The game information fields frame holds a new order: show it again.
  virtual void GameInfoFieldsChanged() = 0;
  // The platform's font dialog at `initial`; the chosen font, or none on Cancel.
  virtual std::optional<TLogFont> ChooseFont(const TLogFont& initial) = 0;
  virtual void PrinterSetup() = 0;
};

class TPageSetup {
 public:
  explicit TPageSetup(TMeasurementSystem system = msMetric, char decimalSeparator = '.');
  void SetHost(TPageSetupHost* host) { host_ = host; }

  // Copies the options, shows their diagram type and its settings, and gives the fields frame
  // the order of the game information.
  void SetOptions(const TPrintOptions& options);
  // The edited copy, as the last stored controls left it (Ok stores the shown ones).
  const TPrintOptions& GetOptions() const { return options_; }

  // The user chose an item of the diagram type's radio group.
  void DiaTypeClick(int item);
  void DiaHeaderClick();
  void ShowGameInfoClick();
  void FontClick();
  void PrinterSetupClick();
  // OK: the shown controls into the settings of the shown type, and the fields' order.
  void Ok();

  // Whether the moves edit takes a typed character: digits, blank, ",", ";" and backspace.
  static bool AcceptsMovesKey(char32_t key);
  // The moves per diagram of a text: blanks removed, "," taken as ";", at most 101 pieces,
  // each taken when it is a whole number from 1 to the highest move number.
  static std::vector<std::int32_t> ParseMoves(const std::string& text);
  // The moves joined by "; ".
  static std::string FormatMoves(const std::vector<std::int32_t>& moves);

  const TSpinEditMeasure& LengthField() const { return length_; }
  // The fields frame; the view shows it and the user edits it directly.
  TGameCommentOptionsFrame GameInfoFields;

  static const std::vector<TDesignText>& DesignTexts();

 private:
  void ApplyEnabling();
  void StoreControls();
  void LoadControls();

  TPageSetupHost* host_ = nullptr;
  TPrintOptions options_ = DefaultPrintOptions();
  TSpinEditMeasure length_;
  // What each length field showed when loaded: an untouched field keeps its exact value
  // instead of the rounded one it shows.
  std::array<std::string, kPageSetupControlCount> shownLengths_{};
};

}  // namespace kessaro
