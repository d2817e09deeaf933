// The page setup logic over a host of plain values: controls to settings and back, the
// diagram type switch, the enabling rules, the moves text, the length fields in both
// measurement systems, the font and the game information fields.
#include "printing/PageSetup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kessaro {
namespace {

using C = TPageSetupControl;

// Centimetres to inches, the unit the settings store lengths in: Cm(2.54) is 1.0, and a 2 cm
// margin is about 0.787 inches, shown as "0.79 inch".
constexpr double Cm(double cm) {
  return cm / 2.54;
}

// The dialog's widgets as values; a setter the logic calls is never a user's change.
class TRecordingHost : public TPageSetupHost {
 public:
  void SetEnabled(C c, bool enabled) override { Enabled[c] = enabled; }
  void SetChecked(C c, bool checked) override { Checks[c] = checked; }
  // A control the logic never set reads as unchecked; Value and Text likewise give 0 and the empty
  // string for a control with no entry.
  bool Checked(C c) const override { return Checks.count(c) != 0 && Checks.at(c); }
  void SetValue(C c, int value) override { Values[c] = value; }
  int Value(C c) const override { return Values.count(c) != 0 ? Values.at(c) : 0; }
  void SetText(C c, const std::string& text) override { Texts[c] = text; }
  std::string Text(C c) const override { return Texts.count(c) != 0 ? Texts.at(c) : ""; }
  // Counts each refill of the game information fields; setting the options once is expected to
  // cause exactly one.
  void GameInfoFieldsChanged() override { ++OrderShown; }
  // Records the face the font dialog opens with and answers with Font, which stays empty unless a
  // test sets it, so a click with Font unset acts as a cancelled dialog.
  std::optional<TLogFont> ChooseFont(const TLogFont& initial) override {
    FontAskedWith = initial.Face();
    return Font;
  }
  void PrinterSetup() override { ++PrinterSetups; }

  // The enabled controls among `controls`, as "1" and "0".
  std::string EnabledOf(std::initializer_list<C> controls) const {
    // Controls never set count as disabled, so the result has one character per listed control, in
    // the listed order.
    std::string s;
    for (C c : controls) s += Enabled.count(c) != 0 && Enabled.at(c) ? '1' : '0';
    return s;
  }

  // What the logic last set for each control; tests also write here directly to stand for a user's
  // edit before calling a click handler or Ok.
  std::map<C, bool> Enabled, Checks;
  std::map<C, int> Values;
  std::map<C, std::string> Texts;
  int OrderShown = 0;
  std::optional<TLogFont> Font;
  std::string FontAskedWith;
  int PrinterSetups = 0;
};

struct Dialog {
  // The host is handed over before the options, so SetOptions already fills the host's maps. host
  // is declared before logic, so it is built first and outlives the pointer logic keeps.
  explicit Dialog(TPrintOptions options = DefaultPrintOptions(),
                  TMeasurementSystem system = msMetric)
      : logic(system) {
    logic.SetHost(&host);
    logic.SetOptions(options);
  }
  // The options after OK.
  TPrintOptions Ok() {
    // Ok reads the host's controls back into the options of the shown type; GetOptions then
    // returns them.
    logic.Ok();
    return logic.GetOptions();
  }
  TRecordingHost host;
  TPageSetup logic;
};

TPrintOptions OfType(TDiagramType type) {
  TPrintOptions o = DefaultPrintOptions();
  o.DiagramType = type;
  return o;
}

TEST(PageSetup, ShowsTheSettingsOfTheTypeAndOkWithoutEditsChangesNothing) {
  // Every type under both systems: without edits the shown values must read back to exactly the
  // stored ones, lengths included.
  for (TMeasurementSystem system : {msMetric, msUS}) {
    for (int t = 0; t < kDiagramTypeCount; ++t) {
      const TPrintOptions o = OfType(static_cast<TDiagramType>(t));
      Dialog d(o, system);
      EXPECT_EQ(d.host.Values[C::rgDiaType], t);
      EXPECT_EQ(d.Ok(), o) << "type " << t << ", system " << int(system);
    }
  }
  Dialog d(OfType(dtVariationsTree));
  // The tree's defaults as shown: the moves list joined with "; ", lengths with two decimals and
  // their unit.
  EXPECT_EQ(d.host.Texts[C::edDiaMoves], "10; 50");
  EXPECT_EQ(d.host.Values[C::seTo], 20);
  EXPECT_EQ(d.host.Values[C::seDiaNumber], 100);
  EXPECT_EQ(d.host.Values[C::rgDiaNumbering], dnMinus100);
  EXPECT_EQ(d.host.Texts[C::fcbNumbers], "Arial Black");
  EXPECT_EQ(d.host.Texts[C::seLeft], "1.50 cm");
  EXPECT_EQ(d.host.Texts[C::seDiaSize], "3.90 cm");
  EXPECT_TRUE(d.host.Checks[C::cbShowLevel]);
  EXPECT_FALSE(d.host.Checks[C::cbShowGameInfo]);
}

TEST(PageSetup, ChoosingTheGameTypeShowsAndEditsTheVariationsTree) {
  Dialog d(OfType(dtPosition));
  // Written as a user would before the switch, so the result shows the position's edits are stored
  // when the type changes.
  d.host.Checks[C::cbThickBorders] = false;  // an edit of the position's settings
  // Clicking the dtGame item selects the variations tree and shows its settings; the stored game
  // settings stay at their defaults.
  d.logic.DiaTypeClick(dtGame);
  EXPECT_EQ(d.host.Values[C::rgDiaType], dtVariationsTree);
  EXPECT_EQ(d.host.Texts[C::edDiaMoves], "10; 50") << "the tree's settings are shown";
  d.host.Texts[C::edDiaMoves] = "7";
  const TPrintOptions o = d.Ok();
  EXPECT_EQ(o.DiagramType, dtVariationsTree);
  EXPECT_EQ(o.Settings[dtVariationsTree].MovesPerDiagram, std::vector<std::int32_t>{7});
  EXPECT_FALSE(o.Settings[dtPosition].ThickBorders) << "stored when the type changed";
  EXPECT_EQ(o.Settings[dtGame], DefaultPrintOptions().Settings[dtGame]);
}

TEST(PageSetup, SwitchingTypesKeepsEachTypesEdits) {
  Dialog d(OfType(dtVariationsTree));
  // 7 typed for the tree; the position then shows its own value, 1, and switching back brings the
  // 7 back.
  d.host.Values[C::seDiaNumber] = 7;
  d.logic.DiaTypeClick(dtPosition);
  EXPECT_EQ(d.host.Values[C::seDiaNumber], 1);
  d.logic.DiaTypeClick(dtVariationsTree);
  EXPECT_EQ(d.host.Values[C::seDiaNumber], 7);
  // An index past the items is ignored, leaving the tree as the chosen type.
  d.logic.DiaTypeClick(5);  // no such item
  EXPECT_EQ(d.Ok().DiagramType, dtVariationsTree);
}

TEST(PageSetup, EnablingFollowsTheTypeTheHeaderAndTheGameInfo) {
  // This order is the order of the characters in each case's enabled string.
  const std::initializer_list<C> controls = {C::seDiaNumber,
                                             C::edDiaMoves,
                                             C::rgDiaNumbering,
                                             C::seTo,
                                             C::cbDiaHeader,
                                             C::cbDiaCaptur,
                                             C::seFrom,
                                             C::btnFont,
                                             C::GameInfoFields,
                                             C::cbShowGameInfo,
                                             C::cbPrintGameOnNewPage,
                                             C::cbCompactGameInfo,
                                             C::cbShowLevel,
                                             C::cbShowNumberingOnFirstDia,
                                             C::cbShowDiaNumbering};
  // Reading the cases: for dtGame turning the header off changes only the last character
  // (cbShowDiaNumbering), turning the game information off only the twelfth (cbCompactGameInfo); a
  // position disables all fifteen.
  struct Case {
    TDiagramType type;
    bool header, gameInfo;
    const char* enabled;
  } const cases[] = {
      {dtGame, true, true, "111111111111001"},
      {dtGame, false, true, "111111111111000"},
      {dtGame, true, false, "111111111110001"},
      {dtVariationsTree, true, false, "111111000000111"},
      {dtVariationsTree, false, false, "111111000000000"},
      {dtPosition, true, true, "000000000000000"},
  };
  for (const Case& c : cases) {
    TPrintOptions o = OfType(c.type);
    o.Current().ShowHeader = c.header;
    o.Current().ShowGameInfo = c.gameInfo;
    Dialog d(o);
    EXPECT_EQ(d.host.EnabledOf(controls), c.enabled)
        << "type " << int(c.type) << " header " << c.header << " info " << c.gameInfo;
  }
  // Clicking the header and the game information boxes applies their rules.
  Dialog d(OfType(dtGame));
  // Set first because the handlers read the box's state from the host rather than taking it as an
  // argument.
  d.host.Checks[C::cbDiaHeader] = false;
  d.logic.DiaHeaderClick();
  EXPECT_FALSE(d.host.Enabled[C::cbShowDiaNumbering]);
  d.host.Checks[C::cbShowGameInfo] = false;
  d.logic.ShowGameInfoClick();
  EXPECT_FALSE(d.host.Enabled[C::cbCompactGameInfo]);
  d.host.Checks[C::cbShowGameInfo] = true;
  d.logic.ShowGameInfoClick();
  EXPECT_TRUE(d.host.Enabled[C::cbCompactGameInfo]);
}

TEST(PageSetup, MovesTextKeepsThePositiveWholeNumbers) {
  // "1;2;...;102;" holds 102 numbers; the parser keeps as many as kMovesPerDiagramEntries, and the
  // last one kept is 101.
  const std::string many = [] {
    std::string s;
    for (int i = 1; i <= 102; ++i) s += std::to_string(i) + ";";
    return s;
  }();
  // Pieces split at commas and semicolons and spaces inside a piece are dropped, so " 5 0 " reads
  // as 50; signed, decimal and hex pieces give nothing, as do 0 and values above 100000,
  // 99999999999 included. In the last case 101 separators make 102 pieces and empty ones count
  // toward the cap.
  struct Case {
    std::string text;
    std::vector<std::int32_t> moves;
    const char* shown;
  } const cases[] = {
      {"30, 40; abc 0;60", {30, 40, 60}, "30; 40; 60"},
      {"", {}, ""},
      {" 5 0 ,,;1", {50, 1}, "50; 1"},
      {"+5;-3;2.5;0x10", {}, ""},
      {"100000;100001;99999999999", {100000}, "100000"},
      {";;;;;;;;;;" + std::string(91, ';') + "8", {}, ""},  // the 102nd piece is not taken
  };
  // Each text goes through Ok and back through SetOptions, so the field then shows only the kept
  // numbers, joined with "; ".
  for (const Case& c : cases) {
    Dialog d;
    d.host.Texts[C::edDiaMoves] = c.text;
    const TPrintOptions o = d.Ok();
    EXPECT_EQ(o.Settings[dtGame].MovesPerDiagram, c.moves) << c.text;
    d.logic.SetOptions(o);
    EXPECT_EQ(d.host.Texts[C::edDiaMoves], c.shown) << c.text;
  }
  const std::vector<std::int32_t> parsed = TPageSetup::ParseMoves(many);
  ASSERT_EQ(parsed.size(), kMovesPerDiagramEntries);
  EXPECT_EQ(parsed.back(), 101);
}

TEST(PageSetup, MovesEditTakesOnlyItsKeys) {
  // Only ASCII digits, space, the two separators and backspace pass; a non-ASCII digit is refused
  // along with letters, signs, the point and control characters.
  for (char32_t key : {U'0', U'9', U' ', U',', U';', U'\b'})
    EXPECT_TRUE(TPageSetup::AcceptsMovesKey(key)) << int(key);
  for (char32_t key : {U'a', U'-', U'.', U'+', U'\r', U'\x16', U'\u0663'})
    EXPECT_FALSE(TPageSetup::AcceptsMovesKey(key)) << int(key);
}

TEST(PageSetup, SpinEditsAreKeptWithinTheRecordsRanges) {
  struct Case {
    int maxDiagrams, from, to;
    std::int32_t storedMax, storedFrom, storedTo;
  } const cases[] = {
      {0, 1, 0, 10000, 1, 0},
      {20000, 100000, 100000, 10000, 100000, 100000},
      {-5, 0, -3, 10000, 1, 0},
      {1, 7, 9, 1, 7, 9},
      {10000, 200000, 200000, 10000, 100000, 100000},
  };
  for (const Case& c : cases) {
    Dialog d;
    d.host.Values[C::seDiaNumber] = c.maxDiagrams;
    d.host.Values[C::seFrom] = c.from;
    d.host.Values[C::seTo] = c.to;
    const TDiagramSettings s = d.Ok().Settings[dtGame];
    EXPECT_EQ(s.MaxDiagrams, c.storedMax) << c.maxDiagrams;
    EXPECT_EQ(s.FromMove, c.storedFrom) << c.from;
    EXPECT_EQ(s.ToMove, c.storedTo) << c.to;
  }
}

TEST(SpinEditMeasure, ShowsAndReadsByTheMeasurementSystem) {
  // Only the text "1" selects US units; "0", "2" and an empty text all give metric.
  EXPECT_EQ(MeasurementSystemOf("0"), msMetric);
  EXPECT_EQ(MeasurementSystemOf("1"), msUS);
  EXPECT_EQ(MeasurementSystemOf("2"), msMetric);
  EXPECT_EQ(MeasurementSystemOf(""), msMetric);

  // As these cases use them, the arguments are the system, the decimals, a lower and an upper
  // bound in inches, and an optional decimal separator.
  const TSpinEditMeasure cm(msMetric, 2, 0, 100), inch(msUS, 2, 0, 100),
      comma(msMetric, 1, 0, 100, ',');
  const TSpinEditMeasure open(msMetric, 2, 0, 0);  // no range
  // Format takes inches and holds them to the bounds first: -1 shows as 0.00 cm and 1000 as 100
  // inches, 254.00 cm; 2.677 inches shows as 2.68 inch; one decimal rounds 2.54 cm to "2,5". With
  // both bounds 0 nothing is held, so -1 shows as -2.54 cm.
  struct Shown {
    const TSpinEditMeasure& field;
    double inches;
    const char* text;
  } const shown[] = {
      {cm, 1.0, "2.54 cm"},  {inch, Cm(6.8), "2.68 inch"}, {comma, 1.0, "2,5 cm"},
      {cm, -1.0, "0.00 cm"}, {cm, 1000.0, "254.00 cm"},    {open, -1.0, "-2.54 cm"},
  };
  for (const Shown& s : shown) EXPECT_EQ(s.field.Format(s.inches), s.text) << s.inches;

  // Read trims spaces, lets the unit touch the number and takes "-2" as 2 cm. Text it cannot read
  // (two points, two numbers, letters, nothing) gives 0, 9999 cm is held to 100 inches, and a
  // comma field refuses the point.
  struct Read {
    const TSpinEditMeasure& field;
    const char* text;
    double inches;
  } const read[] = {
      {cm, "3 cm", Cm(3)},     {cm, "  2.5cm ", Cm(2.5)},
      {cm, "abc", 0.0},        {cm, "1.2.3 cm", 0.0},
      {cm, "1 2 cm", 0.0},     {cm, "-2", Cm(2)},
      {cm, "", 0.0},           {cm, "9999", 100.0},
      {inch, "1.5 inch", 1.5}, {comma, "2,5 cm", Cm(2.5)},
      {comma, "2.5 cm", 0.0},
  };
  for (const Read& r : read) EXPECT_DOUBLE_EQ(r.field.Read(r.text), r.inches) << r.text;
}

TEST(PageSetup, LengthFieldsTakeOnlyPositiveReadableValues) {
  // US units: the default 2 cm right margin shows as 0.79 inch.
  Dialog d(DefaultPrintOptions(), msUS);
  EXPECT_EQ(d.host.Texts[C::seRight], "0.79 inch");
  d.host.Texts[C::seLeft] = "1.25 inch";
  d.host.Texts[C::seTop] = "abc";  // unreadable: the minimum, 0
  // 0 is not positive, so like the unreadable top margin it leaves the stored 2 cm in place; "0.5"
  // with no unit is taken in the field's unit, inches here.
  d.host.Texts[C::seBottom] = "0 inch";
  d.host.Texts[C::seDiaSpaceX] = "0.5";
  const TDiagramSettings s = d.Ok().Settings[dtGame];
  EXPECT_EQ(s.MarginLeft, 1.25);
  EXPECT_EQ(s.MarginRight, Cm(2)) << "untouched: not rounded to what it showed";
  EXPECT_EQ(s.MarginTop, Cm(2));
  EXPECT_EQ(s.MarginBottom, Cm(2));
  EXPECT_EQ(s.SpaceX, 0.5);
}

TEST(PageSetup, FontNumbersFaceAndGameInfoFields) {
  TPrintOptions o = OfType(dtGame);
  o.GameInfoOrder = {GI_Date, GI_Black};
  Dialog d(o);
  // Setting the options filled the game information fields once; Dst holds the shown fields in
  // their order.
  EXPECT_EQ(d.host.OrderShown, 1);
  ASSERT_EQ(d.logic.GameInfoFields.Dst.size(), 2u);
  EXPECT_EQ(d.logic.GameInfoFields.Dst[0].Element, GI_Date);

  // Font is still empty, so the dialog is cancelled; it opened on the default game information
  // face.
  d.logic.FontClick();  // cancelled
  EXPECT_EQ(d.host.FontAskedWith, "Courier New");
  TLogFont chosen;
  chosen.Height = -20;
  SetFaceName(chosen, "DejaVu Sans Mono");
  d.host.Font = chosen;
  d.logic.FontClick();
  d.logic.PrinterSetupClick();
  EXPECT_EQ(d.host.PrinterSetups, 1);
  // A face longer than the record holds is cut before a character, not inside one.
  d.host.Texts[C::fcbNumbers] = std::string(30, 'x') + "\xC3\xA9";
  // Selecting GI_Black, the second shown field, and moving it left takes it out of the shown
  // order.
  d.logic.GameInfoFields.Dst[1].Selected = true;
  d.logic.GameInfoFields.MoveLeft();

  TPrintOptions edited = d.Ok();
  EXPECT_EQ(edited.Settings[dtGame].GameInfoFont, chosen);
  EXPECT_EQ(edited.Settings[dtGame].NumbersFont, std::string(30, 'x'));
  EXPECT_EQ(edited.GameInfoOrder, TGameInfoElementOrder{GI_Date});
  // No field shown gives the default order; the default order survives the frame whole.
  d.logic.GameInfoFields.MoveAllLeft();
  EXPECT_EQ(d.Ok().GameInfoOrder, DefaultGameInfoOrder());
  Dialog fresh;
  EXPECT_EQ(fresh.Ok().GameInfoOrder, DefaultGameInfoOrder());
}

}  // namespace
}  // namespace kessaro
