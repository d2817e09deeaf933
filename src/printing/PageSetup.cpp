/*
 * Implements the page setup dialog's logic apart from its widgets. TPageSetup keeps an edited copy
 * of the print options and moves the shown diagram type's settings between that copy and the
 * host's controls. LoadControls writes the settings into the widgets and recomputes which controls
 * are enabled. StoreControls reads them back, checking each value, and runs before the type
 * changes and on Ok, so edits stay with the type they were made for. Lengths pass through
 * TSpinEditMeasure, which keeps inches; every step that touches controls does nothing without a
 * host.
 */
#include "printing/PageSetup.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kessaro {

namespace {

using C = TPageSetupControl;

constexpr double kCmPerInch = 2.54;
constexpr int kLengthDecimals = 2;

// Indexed by TPageSetupControl, so the order must match the enum exactly; the array size is fixed
// to the control count.
constexpr const char* kControlNames[kPageSetupControlCount] = {"rgDiaType",
                                                               "cbThickBorders",
                                                               "cbShowLetters",
                                                               "cbShowGameInfo",
                                                               "cbDiaCaptur",
                                                               "cbDiaHeader",
                                                               "cbPrintGameOnNewPage",
                                                               "cbCompactGameInfo",
                                                               "cbShowLevel",
                                                               "cbShowNumberingOnFirstDia",
                                                               "cbShowDiaNumbering",
                                                               "fcbNumbers",
                                                               "btnFont",
                                                               "seLeft",
                                                               "seRight",
                                                               "seTop",
                                                               "seBottom",
                                                               "seFrom",
                                                               "seTo",
                                                               "rgDiaNumbering",
                                                               "seDiaNumber",
                                                               "edDiaMoves",
                                                               "seDiaSize",
                                                               "seDiaSpaceX",
                                                               "seDiaSpaceY",
                                                               "GameInfoFields",
                                                               "btnPrinterSetup"};

// The check boxes, in the order of the settings' booleans.
constexpr C kCheckBoxes[] = {C::cbThickBorders,    C::cbShowLetters, C::cbShowGameInfo,
                             C::cbDiaCaptur,       C::cbDiaHeader,   C::cbPrintGameOnNewPage,
                             C::cbCompactGameInfo, C::cbShowLevel,   C::cbShowNumberingOnFirstDia,
                             C::cbShowDiaNumbering};
// Keeps the check boxes and the settings' boolean members paired one to one by index.
static_assert(std::size(kCheckBoxes) == std::size(kDiagramSwitches));

struct TLengthField {
  C Control;
  double TDiagramSettings::*Value;
};
// Pairs each length control with the settings member it edits, so loading and storing share one
// table.
constexpr TLengthField kLengths[] = {
    {C::seLeft, &TDiagramSettings::MarginLeft},     {C::seRight, &TDiagramSettings::MarginRight},
    {C::seTop, &TDiagramSettings::MarginTop},       {C::seBottom, &TDiagramSettings::MarginBottom},
    {C::seDiaSize, &TDiagramSettings::DiagramSize}, {C::seDiaSpaceX, &TDiagramSettings::SpaceX},
    {C::seDiaSpaceY, &TDiagramSettings::SpaceY}};

std::size_t Index(C control) {
  return static_cast<std::size_t>(control);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// At most `bytes` bytes of UTF-8 text, not ending inside a character.
std::string CutUtf8(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  // Steps back over continuation bytes (10xxxxxx). For example, cutting "aé" (61 C3 A9) at 2 finds
  // that text[2]=A9 is a continuation byte and keeps only "a".
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

TMeasurementSystem MeasurementSystemOf(const std::string& setting) {
  return setting == "1" ? msUS : msMetric;
}

// ---------------------------------------------------------------------------------------------
// TSpinEditMeasure

TSpinEditMeasure::TSpinEditMeasure(TMeasurementSystem system, int decimals, double minInches,
                                   double maxInches, char decimalSeparator)
    : system_(system),
      decimals_(decimals),
      min_(minInches),
      max_(maxInches),
      separator_(decimalSeparator) {}

double TSpinEditMeasure::Clamp(double inches) const {
  // Equal bounds mean the field has no range, so the value passes through unchanged.
  return min_ == max_ ? inches : std::clamp(inches, min_, max_);
}

std::string TSpinEditMeasure::Format(double inches) const {
  // In metric, 1 inch becomes 2.54 and formats as "2.54" before the separator swap and the unit
  // word.
  const double shown = system_ == msMetric ? Clamp(inches) * kCmPerInch : Clamp(inches);
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, shown, std::chars_format::fixed, decimals_);
  // If to_chars cannot fit the number, "0" is shown.
  std::string text = error == std::errc() ? std::string(buffer, end) : std::string("0");
  std::replace(text.begin(), text.end(), '.', separator_);
  return text + " " + Strings().Output(system_ == msMetric ? outCm : outInch);
}

double TSpinEditMeasure::Read(const std::string& text) const {
  std::string kept = text;
  // With ',' as the separator, "2,5 cm" becomes "2,5   ", trims to "2,5", turns into "2.5", and
  // reads as 2.5 cm, about 0.984 inch.
  for (char& c : kept)
    if (!IsDigit(c) && c != separator_) c = ' ';
  const std::size_t first = kept.find_first_not_of(' ');
  if (first == std::string::npos) return min_;
  // A text with inner blanks, such as "1 2", stops parsing at the blank and so falls to the
  // minimum below.
  kept = kept.substr(first, kept.find_last_not_of(' ') - first + 1);
  std::replace(kept.begin(), kept.end(), separator_, '.');
  double value = 0;
  const char* end = kept.data() + kept.size();
  const auto [stop, error] = std::from_chars(kept.data(), end, value, std::chars_format::fixed);
  if (error != std::errc() || stop != end || !std::isfinite(value)) return min_;
  return Clamp(system_ == msMetric ? value / kCmPerInch : value);
}

// ---------------------------------------------------------------------------------------------
// TPageSetup

const char* PageSetupControlName(TPageSetupControl control) {
  return kControlNames[Index(control)];
}

TPageSetup::TPageSetup(TMeasurementSystem system, char decimalSeparator)
    : length_(system, kLengthDecimals, 0.0, kMaxPrintLength, decimalSeparator) {
  GameInfoFields.DefaultOrder = DefaultGameInfoOrder();
  GameInfoFields.SetOrder(DefaultGameInfoOrder());
}

void TPageSetup::SetOptions(const TPrintOptions& options) {
  // The shown controls are not stored first: the new options replace any unsaved edits.
  options_ = options;
  if (host_ != nullptr) host_->SetValue(C::rgDiaType, options_.DiagramType);
  LoadControls();
  GameInfoFields.DefaultOrder = DefaultGameInfoOrder();
  GameInfoFields.SetOrder(options_.GameInfoOrder.empty() ? DefaultGameInfoOrder()
                                                         : options_.GameInfoOrder);
  if (host_ != nullptr) host_->GameInfoFieldsChanged();
}

void TPageSetup::DiaTypeClick(int item) {
  if (item < 0 || item >= kDiagramTypeCount) return;
  // The game type is chosen by the games lists that print with it, never here.
  if (item == dtGame) {
    item = dtVariationsTree;
    // Moves the radio group back to the tree item so the widget agrees with the type actually
    // shown.
    if (host_ != nullptr) host_->SetValue(C::rgDiaType, item);
  }
  // Stores into the old type's settings before switching. Current() follows DiagramType, so after
  // the switch LoadControls shows the new type's settings.
  StoreControls();
  options_.DiagramType = static_cast<TDiagramType>(item);
  LoadControls();
}

void TPageSetup::DiaHeaderClick() {
  ApplyEnabling();
}

void TPageSetup::ShowGameInfoClick() {
  ApplyEnabling();
}

void TPageSetup::FontClick() {
  if (host_ == nullptr) return;
  // Cancel leaves the font unchanged; a chosen font goes straight into the shown type's settings
  // rather than through StoreControls.
  if (const std::optional<TLogFont> font = host_->ChooseFont(options_.Current().GameInfoFont))
    options_.Current().GameInfoFont = *font;
}

void TPageSetup::PrinterSetupClick() {
  if (host_ != nullptr) host_->PrinterSetup();
}

void TPageSetup::Ok() {
  StoreControls();
  options_.GameInfoOrder = GameInfoFields.GetOrder();
}

// Which controls apply to the shown type; the header's options also need the header, and the
// compact game information needs the game information.
void TPageSetup::ApplyEnabling() {
  if (host_ == nullptr) return;
  const int t = options_.DiagramType;
  const bool header = host_->Checked(C::cbDiaHeader);
  const bool gameInfo = host_->Checked(C::cbShowGameInfo);
  for (C c :
       {C::seDiaNumber, C::edDiaMoves, C::rgDiaNumbering, C::seTo, C::cbDiaHeader, C::cbDiaCaptur})
    host_->SetEnabled(c, t != dtPosition);
  for (C c : {C::seFrom, C::btnFont, C::GameInfoFields, C::cbShowGameInfo, C::cbPrintGameOnNewPage})
    host_->SetEnabled(c, t == dtGame);
  host_->SetEnabled(C::cbCompactGameInfo, t == dtGame && gameInfo);
  host_->SetEnabled(C::cbShowLevel, header && t == dtVariationsTree);
  host_->SetEnabled(C::cbShowNumberingOnFirstDia, header && t == dtVariationsTree);
  host_->SetEnabled(C::cbShowDiaNumbering, header && t != dtPosition);
}

void TPageSetup::StoreControls() {
  if (host_ == nullptr) return;
  TDiagramSettings& s = options_.Current();
  // kDiagramSwitches[i] is a member pointer into the settings, so each check box writes its own
  // boolean.
  for (std::size_t i = 0; i < std::size(kCheckBoxes); ++i)
    s.*kDiagramSwitches[i] = host_->Checked(kCheckBoxes[i]);
  // The face is cut to one byte fewer than kFaceNameBytes without splitting a UTF-8 character.
  s.NumbersFont = CutUtf8(host_->Text(C::fcbNumbers), kFaceNameBytes - 1);
  for (const TLengthField& f : kLengths) {
    const std::string text = host_->Text(f.Control);
    if (text == shownLengths_[Index(f.Control)]) continue;  // untouched: keeps its exact value
    const double value = length_.Read(text);
    // Zero, which an empty or unreadable entry reads as, leaves the old length in place.
    if (value > 0) s.*f.Value = value;
  }
  // From starts at 1 while To may be 0; both are capped at the highest move number.
  s.FromMove = std::clamp(host_->Value(C::seFrom), 1, kMaxMoveNumber);
  s.ToMove = std::clamp(host_->Value(C::seTo), 0, kMaxMoveNumber);
  // A value outside dnEachFromOne..dnGlobal keeps the stored numbering.
  if (const int n = host_->Value(C::rgDiaNumbering); n >= dnEachFromOne && n <= dnGlobal)
    s.Numbering = static_cast<TDiagramNumbering>(n);
  const int maxDiagrams = host_->Value(C::seDiaNumber);
  // Out-of-range counts are replaced rather than clamped: a count of 0 gives kMaxDiagrams, not 1.
  s.MaxDiagrams = maxDiagrams < 1 || maxDiagrams > kMaxDiagrams ? kMaxDiagrams : maxDiagrams;
  s.MovesPerDiagram = ParseMoves(host_->Text(C::edDiaMoves));
}

void TPageSetup::LoadControls() {
  if (host_ == nullptr) return;
  const TDiagramSettings& s = options_.Current();
  for (std::size_t i = 0; i < std::size(kCheckBoxes); ++i)
    host_->SetChecked(kCheckBoxes[i], s.*kDiagramSwitches[i]);
  host_->SetText(C::fcbNumbers, s.NumbersFont);
  for (const TLengthField& f : kLengths) {
    // The exact shown text is remembered so StoreControls can spot an untouched field. A margin of
    // 0.394 inch shows "1.00" cm, and if left unchanged it stays 0.394 rather than being re-read
    // as 1/2.54 from the rounded text.
    shownLengths_[Index(f.Control)] = length_.Format(s.*f.Value);
    host_->SetText(f.Control, shownLengths_[Index(f.Control)]);
  }
  host_->SetValue(C::seFrom, s.FromMove);
  host_->SetValue(C::seTo, s.ToMove);
  host_->SetValue(C::rgDiaNumbering, s.Numbering);
  host_->SetValue(C::seDiaNumber, s.MaxDiagrams);
  host_->SetText(C::edDiaMoves, FormatMoves(s.MovesPerDiagram));
  // Enabling is recomputed last, from the check boxes just set.
  ApplyEnabling();
}

bool TPageSetup::AcceptsMovesKey(char32_t key) {
  return key == U'\b' || key == U' ' || key == U',' || key == U';' || (key >= U'0' && key <= U'9');
}

std::vector<std::int32_t> TPageSetup::ParseMoves(const std::string& text) {
  std::string joined;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    // Blanks and tabs are dropped and commas become semicolons, so "10, 20;30" joins to
    // "10;20;30".
    joined += c == ',' ? ';' : c;
  }
  std::vector<std::int32_t> moves;
  std::size_t start = 0;
  // Because start may equal the size, a trailing ';' yields one empty last piece. The cap counts
  // pieces, invalid ones included.
  for (std::size_t piece = 0; piece < kMovesPerDiagramEntries && start <= joined.size(); ++piece) {
    std::size_t end = joined.find(';', start);
    if (end == std::string::npos) end = joined.size();
    const char* first = joined.data() + start;
    const char* last = joined.data() + end;
    std::int32_t value = 0;
    // Digits only; a number past the highest move number would make the stored list unreadable.
    if (first != last && std::all_of(first, last, IsDigit)) {
      const auto [stop, error] = std::from_chars(first, last, value);
      // "10;;x;0;20" gives [10, 20]: the empty, non-digit and zero pieces are skipped but still
      // count toward the cap.
      if (error == std::errc() && stop == last && value > 0 && value <= kMaxMoveNumber)
        moves.push_back(value);
    }
    start = end + 1;
  }
  return moves;
}

std::string TPageSetup::FormatMoves(const std::vector<std::int32_t>& moves) {
  std::string text;
  for (std::int32_t m : moves) {
    // Non-positive entries are dropped, so [5, 0, 12] shows as "5; 12", which ParseMoves reads
    // back as [5, 12].
    if (m <= 0) continue;
    if (!text.empty()) text += "; ";
    text += std::to_string(m);
  }
  return text;
}

// Built once, on first use, as a static list. A radio group's text holds its caption, then "|",
// then its items separated by CRLF.
const std::vector<TDesignText>& TPageSetup::DesignTexts() {
  static const std::vector<TDesignText> texts = {
      {frmPageSetup, "Page Setup"},
      {btnOK, "OK"},
      {btnCancel, "Cancel"},
      {rgDiaType, "Diagram Type|Game (Variation)\r\nVariations Tree\r\nPosition"},
      {cbThickBorders, "Thick borders"},
      {cbShowLetters, "Show letters on board"},
      {cbShowGameInfo, "Show Game Info"},
      {cbDiaCaptur, "Show captured moves"},
      {cbDiaHeader, "Show diagram header"},
      {cbPrintGameOnNewPage, "Start print next game from new page"},
      {cbCompactGameInfo, "Show Compact Game Info"},
      {cbShowLevel, "Additional info"},
      {cbShowNumberingOnFirstDia, "Show move numbers for the 1st dia"},
      {cbShowDiaNumbering, "Show dia numbers"},
      {lbFontName, "Font of numbers:"},
      {btnFont, "Font..."},
      {btnPrinterSetup, "Printer Setup..."},
      {gbPageMargins, "Page Margins"},
      {lbLeft, "Left:"},
      {lbRight, "Right:"},
      {lbTop, "Top:"},
      {lbBottom, "Bottom:"},
      {gbVarOptions, "Moves"},
      {lbFromMoveNumber, "From move number: "},
      {lbToMoveNumber, "To move number:"},
      {rgDiaNumbering, "Diagrams Numbering|Each dia from #1\r\nNum - 100\r\nGlobal"},
      {lbNumberOfDiagrams, "Max number of diagrams: "},
      {lbMovesPerDiagrams, "Moves per diagram:"},
      {lbDiaSize, "Diagrams Size (for board 19x19)"},
      {lbSpaceX, "Space between diagrams (X axis)"},
      {lbSpaceY, "Space between diagrams (Y axis)"},
      {gbPrintGame, "Game Info"},
  };
  return texts;
}

}  // namespace kessaro
