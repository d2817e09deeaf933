// The page setup dialog on screen: its named controls and texts, a click on the diagram type,
// the moves edit's keys, OK and Cancel through EditPageSetup, and a screenshot of each
// diagram type in a metric and a U.S. locale.
#include "printing/qt/PageSetupView.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <cmath>

#include "support/qt/Modal.h"
#include "support/qt/Screenshot.h"

namespace kessaro {
namespace {

using C = TPageSetupControl;

// The locale of one test; the one before is restored.
struct TLocaleScope {
  // The member `saved` is default-constructed before this body runs, so it holds the default
  // locale as it was before `setDefault` replaces it. The destructor then puts that locale back.
  explicit TLocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
  ~TLocaleScope() { QLocale::setDefault(saved); }
  QLocale saved;
};

// The dialog over options of one type, with the font and printer dialogs answered by the test.
struct TShownDialog : TPageSetupView {
  // The dialog starts from `DefaultPrintOptions` with only the diagram type changed, so each test
  // sees the default settings of that type.
  explicit TShownDialog(TDiagramType type, TPageSetup& logic) : TPageSetupView(logic, nullptr) {
    TPrintOptions o = DefaultPrintOptions();
    o.DiagramType = type;
    logic.SetOptions(o);
  }
  // With these overrides no real font or printer dialog opens. `PrinterSetups` counts the calls,
  // so a test can check that the button reached `PrinterSetup`.
  std::optional<TLogFont> ChooseFont(const TLogFont&) override { return std::nullopt; }
  void PrinterSetup() override { ++PrinterSetups; }
  int PrinterSetups = 0;
};

// The index counts the radio buttons in the order `findChildren` returns them under the group's
// widget. An index past the last one gives nullptr rather than an out-of-range access.
QRadioButton* Radio(TPageSetupView& view, C group, int item) {
  const QList<QRadioButton*> items = view.Widget(group)->findChildren<QRadioButton*>();
  return item < items.size() ? items[item] : nullptr;
}

// Every index from 0 to `kPageSetupControlCount - 1` must name some widget in the dialog. The
// checks then cover the texts and the checked items the game type shows by default.
TEST(PageSetupDialog, ControlsCarryTheirNamesAndTexts) {
  TPageSetup logic;
  TShownDialog view(dtGame, logic);
  for (int i = 0; i < kPageSetupControlCount; ++i) {
    const char* name = PageSetupControlName(static_cast<C>(i));
    EXPECT_NE(view.findChild<QWidget*>(name), nullptr) << name;
  }
  EXPECT_EQ(view.windowTitle(), "Page Setup");
  EXPECT_EQ(view.findChild<QCheckBox*>("cbPrintGameOnNewPage")->text(),
            "Start print next game from new page");
  EXPECT_EQ(Radio(view, C::rgDiaType, 0)->text(), "Game (Variation)");
  EXPECT_EQ(Radio(view, C::rgDiaNumbering, 1)->text(), "Num - 100");
  EXPECT_EQ(qobject_cast<QGroupBox*>(view.Widget(C::rgDiaNumbering))->title(),
            "Diagrams Numbering");
  EXPECT_TRUE(Radio(view, C::rgDiaType, 0)->isChecked());
  EXPECT_TRUE(Radio(view, C::rgDiaNumbering, 1)->isChecked());
  EXPECT_EQ(view.findChild<QLineEdit*>("edDiaMoves")->text(), "50; 50; 100");
  view.findChild<QPushButton*>("btnPrinterSetup")->click();
  EXPECT_EQ(view.PrinterSetups, 1);
}

TEST(PageSetupDialog, ClickingTheGameTypeShowsTheVariationsTree) {
  TPageSetup logic;
  TShownDialog view(dtPosition, logic);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  EXPECT_FALSE(view.Widget(C::edDiaMoves)->isEnabled()) << "a position has no moves";
  // Diagram type values are used as item indices here, so the buttons must be in the same order as
  // the enum.
  QRadioButton* game = Radio(view, C::rgDiaType, dtGame);
  // The click lands 8 pixels in from the left edge at half the height, inside the button.
  // Afterwards the variations tree's button is the checked one, not the game's.
  QTest::mouseClick(game, Qt::LeftButton, {}, QPoint(8, game->height() / 2));
  EXPECT_TRUE(Radio(view, C::rgDiaType, dtVariationsTree)->isChecked());
  EXPECT_FALSE(game->isChecked());
  EXPECT_TRUE(view.Widget(C::edDiaMoves)->isEnabled());
  // The edit and `seTo` now show the variations tree's settings rather than the game's "50; 50;
  // 100".
  EXPECT_EQ(view.findChild<QLineEdit*>("edDiaMoves")->text(), "10; 50");
  EXPECT_EQ(view.findChild<QSpinBox*>("seTo")->value(), 20);
  EXPECT_FALSE(view.Widget(C::btnFont)->isEnabled()) << "the game information is the game's";
  // Unticking the header greys the options of the header.
  QTest::mouseClick(view.Widget(C::cbDiaHeader), Qt::LeftButton, {}, QPoint(8, 8));
  EXPECT_FALSE(view.Widget(C::cbShowLevel)->isEnabled());
}

TEST(PageSetupDialog, MovesEditDropsOtherCharacters) {
  TPageSetup logic;
  TShownDialog view(dtGame, logic);
  auto* moves = view.findChild<QLineEdit*>("edDiaMoves");
  moves->clear();
  // Only digits, commas, blanks and semicolons survive. The 'a', '.', 'x' and '-' are dropped, so
  // "30a, 4.0;x6-0" becomes "30, 40;60".
  QTest::keyClicks(moves, "30a, 4.0;x6-0");
  EXPECT_EQ(moves->text(), "30, 40;60");
  // Backspace removes the last '0' and leaves "30, 40;6". Left then moves the cursor before the
  // '6', and Delete removes it.
  QTest::keyClick(moves, Qt::Key_Backspace);
  QTest::keyClick(moves, Qt::Key_Left);
  QTest::keyClick(moves, Qt::Key_Delete);
  EXPECT_EQ(moves->text(), "30, 40;") << "editing keys pass";
}

TEST(PageSetupDialog, OkWritesTheEditsBackAndCancelKeepsTheOptions) {
  // The German locale gives a comma as decimal separator and centimetres, hence "2,54 cm" and the
  // typed "3,5".
  TLocaleScope metric(QLocale(QLocale::German, QLocale::Germany));
  // Cancel runs first, then OK. Each pass edits a fresh copy of the default options, so the two
  // runs do not affect each other.
  for (const char* button : {"btnCancel", "btnOK"}) {
    TPrintOptions options = DefaultPrintOptions();
    // The callback runs once the next `TPageSetupView` is shown modally by `EditPageSetup`. It
    // edits the dialog and then closes it with the button for this pass.
    test::OnNextModal<TPageSetupView>([button](TPageSetupView* view) {
      auto* moves = view->findChild<QLineEdit*>("edDiaMoves");
      moves->clear();
      QTest::keyClicks(moves, "30, 40; 0;60");
      auto* left = view->findChild<QAbstractSpinBox*>("seLeft");
      EXPECT_EQ(left->text(), "2,54 cm");
      left->selectAll();
      QTest::keyClicks(left, "3,5");
      QTest::keyClick(left, Qt::Key_Up);  // a tenth of a centimetre
      EXPECT_EQ(left->text(), "3,60 cm");
      view->findChild<QCheckBox*>("cbThickBorders")->click();
      view->findChild<QPushButton*>(button)->click();
    });
    const bool ok = EditPageSetup(options, nullptr);
    EXPECT_EQ(ok, std::string(button) == "btnOK");
    const TDiagramSettings& s = options.Settings[dtGame];
    if (!ok) {
      // A cancelled dialog must leave every option equal to the defaults, even though the callback
      // edited the dialog.
      EXPECT_EQ(options, DefaultPrintOptions());
      continue;
    }
    // The zero typed in "30, 40; 0;60" is not stored, so three counts remain.
    EXPECT_EQ(s.MovesPerDiagram, (std::vector<std::int32_t>{30, 40, 60}));
    // The margin is stored in inches. The 3,5 cm typed plus the 0,1 cm step from Key_Up gives 3.6
    // cm, which is 3.6 / 2.54 inches.
    EXPECT_DOUBLE_EQ(s.MarginLeft, 3.6 / 2.54);
    EXPECT_FALSE(s.ThickBorders);
    // A margin the dialog did not touch keeps its default value.
    EXPECT_EQ(s.MarginRight, DefaultPrintOptions().Settings[dtGame].MarginRight);
  }
}

TEST(PageSetupDialog, FontDialogGivesTheGameInfoFontRecord) {
  TPageSetup logic;
  TPageSetupView view(logic, nullptr);
  logic.SetOptions(DefaultPrintOptions());
  QString family;  // one with a bold style, so that the dialog keeps the weight
  for (const QString& f : QFontDatabase::families())
    if (family.isEmpty() && QFontDatabase::styles(f).contains("Bold")) family = f;
  ASSERT_FALSE(family.isEmpty());
  test::OnNextModal<QFontDialog>([&family](QFontDialog* dialog) {
    QFont font(family);
    font.setPointSize(12);
    font.setWeight(QFont::Bold);
    font.setUnderline(true);
    dialog->setCurrentFont(font);
    dialog->accept();
  });
  view.findChild<QPushButton*>("btnFont")->click();
  // The record is read from the logic's options only after `Ok`.
  logic.Ok();
  const TLogFont& f = logic.GetOptions().Settings[dtGame].GameInfoFont;
  EXPECT_EQ(f.Face(), family.toStdString());
  const double dpi = view.screen()->logicalDotsPerInchY();
  // At 96 dpi, for example, 12 points is 12 * 96 / 72 = 16 pixels, stored as -16.
  EXPECT_EQ(f.Height, -std::lround(12 * dpi / 72)) << "a character height in screen pixels";
  EXPECT_EQ(f.Weight, 700);
  EXPECT_EQ(f.Underline, 1);
  EXPECT_EQ(f.Italic, 0);
  // `OutPrecision` is not set by the font dialog, so it must keep the value of the default record.
  EXPECT_EQ(f.OutPrecision, 4) << "the rest of the record is kept";
}

TEST(PageSetupDialog, Screenshots) {
  const struct {
    QLocale locale;
    const char* name;
    const char* margin;
  } locales[] = {{QLocale(QLocale::German, QLocale::Germany), "metric", "2,54 cm"},
                 {QLocale(QLocale::English, QLocale::UnitedStates), "us", "1.00 inch"}};
  for (const auto& l : locales) {
    TLocaleScope scope(l.locale);
    for (int t = 0; t < kDiagramTypeCount; ++t) {
      // The measurement system and decimal separator are read only after `TLocaleScope` has set
      // the locale, so each pass builds its logic for that locale.
      TPageSetup logic(LocaleMeasurementSystem(), LocaleDecimalSeparator());
      TShownDialog view(static_cast<TDiagramType>(t), logic);
      view.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
      if (t != dtVariationsTree) {  // the tree's left margin is 1.5 cm
        EXPECT_EQ(view.findChild<QAbstractSpinBox*>("seLeft")->text(), l.margin) << l.name;
      }
      const std::string file =
          std::string("page-setup-") + l.name + "-type" + std::to_string(t) + ".png";
      test::SaveScreenshot(view, file.c_str());
    }
  }
}

}  // namespace
}  // namespace kessaro
