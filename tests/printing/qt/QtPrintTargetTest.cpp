// The print targets of the front end: a game printed into a PDF file has the pages the
// printout counted and embeds every font it uses (a Japanese name in a face that has the
// script), the preview's pictures hold the same pages, and wrapped text breaks where the
// game information block expects.
#include "printing/qt/QtPrintTarget.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <sys/resource.h>

#include "display/BoardProperties.h"
#include "display/NullGraphics.h"
#include "display/qt/QtCanvas.h"
#include "printing/PrintDiagrams.h"
#include "support/ByteFixtures.h"
#include "workspace/GameForm.h"

namespace kessaro {
namespace {

constexpr int kJapanese = 1041;

// A game of `count` moves (at most 190) without captures, its players named in Japanese
// (UTF-8).
std::string JapaneseGame(int count) {
  std::string s = "(;GM[1]FF[4]CA[UTF-8]SZ[19]PB[藤沢秀行]PW[林海峰]EV[名人戦]";
  for (int i = 0; i < count; ++i) {
    const int k = i / 2, column = (k / 19) * 4 + (i % 2) * 2, row = k % 19;
    s += std::string(i % 2 ? ";W[" : ";B[") + char('a' + column) + char('a' + row) + "]";
  }
  return s + ")";
}

struct Printed {
  TPrintRecord record;
  bool ok = false;
};

// The game cut into diagrams of 20 moves, as many as it takes: several pages.
Printed PrintGame(TPrintTarget& target, int moves = 180) {
  TNullBoardFormHost host;
  TNullGraphics nullGraphics;
  TGameForm window(host, nullGraphics);
  EXPECT_TRUE(window.LoadText(JapaneseGame(moves)));
  window.Initialize();
  TPrintOptions options = DefaultPrintOptions();
  options.DiagramType = dtGame;
  options.Current().MovesPerDiagram = {20};
  options.Current().MaxDiagrams = 10000;
  TQtGraphics graphics(1);
  TBoardProperties appearance(graphics);
  SetPrintAppearance(appearance);
  Printed p;
  ComputePageLayout(options, window, target);
  int pageY = 0;
  p.ok = PrintDiagrams(options, window, appearance, pageY, jpSingle, target, &p.record);
  return p;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Count(const std::string& text, const std::regex& pattern) {
  return static_cast<int>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), {}));
}

TEST(PdfTarget, AGamePrintsItsPagesWithEveryFontEmbeddedAndJapaneseNamesInAFaceThatHasThem) {
  const std::string file = test::TempPath("printout") + ".pdf";
  TPdfTarget target(QString::fromStdString(file));
  const Printed p = PrintGame(target);
  ASSERT_TRUE(p.ok);
  ASSERT_TRUE(target.Finish());
  EXPECT_EQ(p.record.Diagrams.size(), 9u);
  EXPECT_GT(p.record.Pages, 1);
  EXPECT_EQ(target.PageCount(), p.record.Pages);

  const std::string pdf = ReadAll(file);
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_EQ(Count(pdf, std::regex(R"(/Type\s*/Page\b)")), p.record.Pages);
  // Every font descriptor carries its font program.
  const int fonts = Count(pdf, std::regex(R"(/Type\s*/FontDescriptor)"));
  EXPECT_GE(fonts, 2) << "the numbers' and the information block's faces at least";
  EXPECT_EQ(Count(pdf, std::regex(R"(/FontFile[23]?\s)")), fonts);

  // The names are drawn in a face that has Japanese, and that face is in the file.
  const QString family = PageFont({-40, 400, false, "Courier New", kJapanese}).family();
  if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese))
    GTEST_SKIP() << "no installed font has Japanese";
  std::string base = family.toStdString();
  std::erase(base, ' ');
  EXPECT_GE(Count(pdf, std::regex(R"(/BaseFont\s*/([A-Z]{6}\+)?)" + base + R"(\b)")), 1) << base;
}

TEST(PdfTarget, AFileThatCannotBeWrittenFailsTheJob) {
  TPdfTarget target(QString::fromStdString(test::TempPath("printout") + "/no/folder/x.pdf"));
  EXPECT_FALSE(PrintGame(target, 30).ok);
  EXPECT_FALSE(target.Finish());
}

// A disk that fills while the document is written (a file size limit stands in for it): the
// export fails and the earlier file at the path stays whole; a job that fails keeps it too.
TEST(PdfTarget, AFullDiskOrAFailedJobKeepsTheEarlierFileWhole) {
  const std::string path = test::TempPath("earlier.pdf");
  const std::string earlier = "%PDF-1.4 the user's earlier export";
  std::ofstream(path, std::ios::binary) << earlier;

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool finished = true;
  {
    TPdfTarget target(QString::fromStdString(path));
    PrintGame(target, 120);
    finished = target.Finish();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(finished);
  EXPECT_EQ(ReadAll(path), earlier);

  {
    TPdfTarget target(QString::fromStdString(path));
    ASSERT_TRUE(target.BeginJob());
    target.AbortJob();
    EXPECT_FALSE(target.Finish());
  }
  EXPECT_EQ(ReadAll(path), earlier);

  TPdfTarget whole(QString::fromStdString(path));
  EXPECT_TRUE(PrintGame(whole, 30).ok);
  EXPECT_TRUE(whole.Finish());
  EXPECT_EQ(ReadAll(path).rfind("%PDF", 0), 0u);
  EXPECT_NE(ReadAll(path), earlier);
}

TEST(PictureTarget, ThePreviewPagesAreThePrintoutsPagesOfThePageSize) {
  TPictureTarget target(4960, 7016, 600, 600);
  const Printed p = PrintGame(target);
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(static_cast<int>(target.Pages().size()), p.record.Pages);
  for (const auto& page : target.Pages()) EXPECT_EQ(page->boundingRect(), QRect(0, 0, 4960, 7016));
  // The first page played back small shows black stones and lines on white paper.
  QImage image(496, 702, QImage::Format_RGB32);
  image.fill(Qt::red);
  {
    QPainter painter(&image);
    painter.scale(0.1, 0.1);
    target.Pages().front()->play(&painter);
  }
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 64;
  EXPECT_GT(dark, 500);
}

TEST(QtPrintTarget, WrappedTextBreaksAtBlanksAndAtLineBreaks) {
  TPictureTarget target(4960, 7016, 600, 600);
  ASSERT_TRUE(target.BeginJob());
  const TPageFont font{-100, 400, false, "Courier New", 0};
  const TTextSize one = target.MeasureWrapped("Black: Go Seigen", font, 4000);
  const TTextSize two = target.MeasureWrapped("Black: Go Seigen\r\nWhite: Kitani", font, 4000);
  const TTextSize narrow = target.MeasureWrapped("Black: Go Seigen", font, one.Width / 2);
  EXPECT_GT(one.Height, 90);
  EXPECT_LT(one.Height, 200);
  EXPECT_EQ(two.Height, 2 * one.Height);
  EXPECT_GE(narrow.Height, 2 * one.Height);
  EXPECT_LE(narrow.Width, one.Width / 2);
  // A positive height is the whole cell: its characters are smaller than those of the same
  // negative height.
  const TTextSize cell = target.MeasureWrapped("Black", {100, 400, false, "", 0}, 4000);
  EXPECT_LE(cell.Height, 100 + 2);
  target.EndJob();
}

}  // namespace
}  // namespace kessaro
