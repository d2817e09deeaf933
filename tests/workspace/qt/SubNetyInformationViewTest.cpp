/*
 * Tests the sub-net information pane's view. Each test turns a summary into lines with
 * SubNetInformationLines, stores them on the pane logic and calls LinesChanged so the view
 * rebuilds its list "lvInfo", then reads the cells back by row and key. The first test checks the
 * English captions and values and saves a screenshot. The second loads a language file and applies
 * it to all windows before showing, then resets the language at the end so later tests in the
 * process see the default texts.
 */
#include "workspace/qt/SubNetyInformationView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "lists/qt/LangListBox.h"
#include "lists/qt/LangListView.h"
#include "platform/CodePage.h"
#include "platform/qt/QtText.h"
#include "strings/qt/QtLanguage.h"
#include "support/qt/Screenshot.h"

namespace kessaro {
namespace {

TSubNetSummary Summary() {
  TSubNetSummary s;
  // The explicit length of 11 keeps the NUL and the bytes after it inside the string; the first
  // test expects the name cell to read "Joseki", so the shown name stops at the NUL.
  s.NetName = std::string("Joseki\0junk", 11);
  s.OriginalVariations = 48213;
  // The two dates are built from calendar fields through EncodeDateTime, so the summary holds them
  // in the same encoding as the other summary fields.
  s.BaseModified = EncodeDateTime({{2024, 3, 9}, 0, 0, 0, 0});
  s.TotalVariations = 48213;
  s.TotalGames = 41877;
  s.TotalMoves = 611204;
  s.TreeModified = EncodeDateTime({{2024, 3, 10}, 0, 0, 0, 0});
  return s;
}

// The view shows what the logic's lines hold; a sub-net is only needed to compute them.
void Show(TSubNetyInformation& pane, TSubNetyInformationView& view, const TSubNetSummary& s) {
  // The view never reads the summary itself: the pane's Lines are its only input, and LinesChanged
  // must follow every change to them.
  pane.Lines = SubNetInformationLines(s);
  view.LinesChanged();
}

QString Cell(TSubNetyInformationView& view, int row, std::uint32_t key) {
  const TLangListItem* cell = view.findChild<TLangListView*>("lvInfo")->Row(row)->Find(key);
  // Key 0 is the caption and key 1 the value in these tests; a row without such an item gives an
  // empty string, and the text is decoded with the cell's own language.
  return cell != nullptr ? DataText(cell->Language, cell->Text) : QString();
}

TEST(SubNetyInformationViewTest, ShowsCaptionsAndValues) {
  TSubNetyInformation pane;
  TSubNetyInformationView view(pane);
  Show(pane, view, Summary());
  EXPECT_EQ(view.findChild<QLabel*>("lbDatabaseInfo")->text(), "Database  Info");
  auto* list = view.findChild<TLangListView*>("lvInfo");
  // The list holds exactly nine rows for this summary.
  ASSERT_EQ(list->RowCount(), 9);
  EXPECT_EQ(Cell(view, 0, 0), "Name");
  EXPECT_EQ(Cell(view, 0, 1), "Joseki");
  // Row 1 has no caption, so Cell returns an empty string whether the item is empty or absent.
  EXPECT_EQ(Cell(view, 1, 0), "");
  // Row 5 is TotalMoves over TotalVariations: 611204 / 48213 ≈ 12.68, shown with six decimals.
  EXPECT_EQ(Cell(view, 5, 1), QString::number(611204.0 / 48213.0, 'f', 6));
  view.resize(360, 260);
  view.show();
  QApplication::processEvents();
  test::SaveScreenshot(view, "subnet-information.png");
}

// Captions and "Unknown" are interface texts in the interface's code page, the name a data text.
TEST(SubNetyInformationViewTest, LanguageFileRelabelsThePane) {
  TSubNetyInformation pane;
  TSubNetyInformationView view(pane);
  // The text is converted from UTF-8 into the Russian code page first, because interface texts are
  // held in that code page; [Label] renames the label and [Output] the list's captions and
  // "Unknown".
  Strings().LoadLanguageText(FromUtf8(kRussian,
                                      "[Language]\r\n\"ID\" = \"1049\"\r\n"
                                      "[Label]\r\n\"Database Info\" = \"О базе\"\r\n"
                                      "[Output]\r\n\"Name\" = \"Имя\"\r\n"
                                      "\"Unknown\" = \"Неизвестно\"\r\n"));
  // Applying the language after loading relabels the already built view; Show then rebuilds the
  // lines with the translated captions.
  ApplyLanguageToAllWindows();
  TSubNetSummary s = Summary();
  s.NetName = "Fuseki";
  // With zero variations row 5 cannot divide, so it shows the translated "Unknown" instead of a
  // number.
  s.TotalVariations = 0;
  Show(pane, view, s);
  EXPECT_EQ(view.findChild<QLabel*>("lbDatabaseInfo")->text(), "О базе");
  EXPECT_EQ(Cell(view, 0, 0), "Имя");
  EXPECT_EQ(Cell(view, 0, 1), "Fuseki");
  EXPECT_EQ(Cell(view, 5, 1), "Неизвестно");
  EXPECT_EQ(Cell(view, 2, 0), "Original variations");  // not in the file
  // An empty language text restores the built-in captions, which later tests in the same process
  // depend on.
  Strings().LoadLanguageText("");
  ApplyLanguageToAllWindows();
}

}  // namespace
}  // namespace kessaro
