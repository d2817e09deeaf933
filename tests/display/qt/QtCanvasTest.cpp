/*
 * Checks the Qt drawing layer through its portable image interface. Images come from a
 * TQtGraphics, are drawn with pen, brush and copy modes, and are read back as RGB by reaching the
 * underlying QImage through QtImageOf. The tests cover raster copy modes, shapes whose right and
 * bottom ends are left out, inverted drawing that undoes itself, pixel round trips and empty
 * images. Through TBoardProperties they also check how stone pictures are chosen and scaled at a
 * device pixel ratio of 1 or 2.
 */
#include "display/qt/QtCanvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "display/BoardProperties.h"

namespace kessaro {
namespace {

// Masks off the alpha byte, so expected values are plain 0xRRGGBB.
QRgb Pixel(const TImage& image, int x, int y) {
  return QtImageOf(image)->pixel(x, y) & 0xFFFFFF;
}

// Pen and brush share the colour, so the border and the inside match, and the exclusive right and
// bottom edges end exactly at the image's width and height.
void Fill(TImage& image, TColor color) {
  image.SetBrush(color, bsSolid);
  image.SetPen(color, 1, pmCopy);
  image.Rectangle({0, 0, image.Width(), image.Height()});
}

// Each column gets one copy mode over destination F0 0F 33 and source 3C 3C 0F. SrcAnd gives
// F0&3C=30, 0F&3C=0C and 33&0F=03. SrcPaint ORs them to FC 3F 3F. NotSrcCopy inverts the source to
// C3 C3 F0.
TEST(QtCanvas, RasterCopiesCombineBitwise) {
  TQtGraphics graphics;
  auto dest = graphics.CreateImage(4, 1);
  auto source = graphics.CreateImage(1, 1);
  Fill(*dest, MakeColor(0xF0, 0x0F, 0x33));
  Fill(*source, MakeColor(0x3C, 0x3C, 0x0F));
  dest->CopyRect({0, 0}, *source, {0, 0, 1, 1}, cmSrcCopy);
  dest->CopyRect({1, 0}, *source, {0, 0, 1, 1}, cmSrcAnd);
  dest->CopyRect({2, 0}, *source, {0, 0, 1, 1}, cmSrcPaint);
  dest->CopyRect({3, 0}, *source, {0, 0, 1, 1}, cmNotSrcCopy);
  EXPECT_EQ(Pixel(*dest, 0, 0), 0x3C3C0Fu);
  EXPECT_EQ(Pixel(*dest, 1, 0), 0x300C03u);
  EXPECT_EQ(Pixel(*dest, 2, 0), 0xFC3F3Fu);
  EXPECT_EQ(Pixel(*dest, 3, 0), 0xC3C3F0u);
}

// A line leaves out its end point in any direction, so (3,14) to (3,7) paints row 8 but not row 7.
// Rectangle {4,8,9,12} puts its pen border on columns 4 to 8 and rows 8 to 11 and fills the inside
// with the brush.
TEST(QtCanvas, ShapesKeepRightAndBottomExclusive) {
  TQtGraphics graphics;
  auto image = graphics.CreateImage(20, 20);
  Fill(*image, kColorWhite);
  image->SetPen(kColorBlack, 1, pmCopy);
  image->Line({2, 5}, {10, 5});
  EXPECT_EQ(Pixel(*image, 2, 5), 0u);
  EXPECT_EQ(Pixel(*image, 9, 5), 0u);
  EXPECT_EQ(Pixel(*image, 10, 5), 0xFFFFFFu) << "the last pixel is not painted";
  image->Line({3, 14}, {3, 7});
  EXPECT_EQ(Pixel(*image, 3, 8), 0u);
  EXPECT_EQ(Pixel(*image, 3, 7), 0xFFFFFFu);
  image->Line({12, 0}, {16, 4});
  EXPECT_EQ(Pixel(*image, 15, 3), 0u);
  EXPECT_EQ(Pixel(*image, 16, 4), 0xFFFFFFu);
  image->SetBrush(MakeColor(255, 0, 0), bsSolid);
  image->Rectangle({4, 8, 9, 12});
  EXPECT_EQ(Pixel(*image, 4, 8), 0u);
  EXPECT_EQ(Pixel(*image, 8, 11), 0u);
  EXPECT_EQ(Pixel(*image, 6, 10), 0xFF0000u);
  EXPECT_EQ(Pixel(*image, 9, 11), 0xFFFFFFu);
  EXPECT_EQ(Pixel(*image, 8, 12), 0xFFFFFFu);
  image->Ellipse({12, 12, 19, 19});
  EXPECT_EQ(Pixel(*image, 15, 15), 0xFF0000u);
  EXPECT_EQ(Pixel(*image, 19, 15), 0xFFFFFFu);
  EXPECT_EQ(Pixel(*image, 15, 19), 0xFFFFFFu);
}

// A pmNot pen three pixels wide with a clear brush inverts what it crosses, so drawing the same
// shapes again restores every pixel. The dotted focus rectangle works the same way.
TEST(QtCanvas, InvertingPenAndFocusRectangleUndoThemselves) {
  TQtGraphics graphics;
  auto image = graphics.CreateImage(30, 30);
  Fill(*image, MakeColor(10, 200, 90));
  const TPixels before = image->GetPixels();
  image->SetPen(kColorBlack, 3, pmNot);
  image->SetBrush(kColorBlack, bsClear);
  image->Rectangle({5, 5, 20, 20});
  image->Line({0, 0}, {29, 29});
  EXPECT_NE(image->GetPixels().Data, before.Data);
  image->Rectangle({5, 5, 20, 20});
  image->Line({0, 0}, {29, 29});
  EXPECT_EQ(image->GetPixels().Data, before.Data);

  image->DrawFocusRect({3, 4, 25, 17});
  EXPECT_NE(Pixel(*image, 3, 4), Pixel(*image, 4, 4)) << "dotted";
  EXPECT_NE(image->GetPixels().Data, before.Data);
  image->DrawFocusRect({3, 4, 25, 17});
  EXPECT_EQ(image->GetPixels().Data, before.Data);
}

// Channel 0 of TPixels lands in the red byte, so 255 reads back as 0xFF0000; SetPixels also
// resizes the 0 x 0 image to 3 x 2.
TEST(QtCanvas, PicturesAndPixels) {
  TQtGraphics graphics;
  EXPECT_EQ(graphics.LoadPicture("/nonexistent/picture.bmp"), nullptr);
  TPixels p(3, 2);
  p.At(2, 1)[0] = 255;
  auto image = graphics.CreateImage(0, 0);
  image->SetPixels(p);
  EXPECT_EQ(image->Width(), 3);
  EXPECT_EQ(Pixel(*image, 2, 1), 0xFF0000u);
  EXPECT_EQ(image->GetPixels().Data, p.Data);
  image->SetSize(0, 0);
  image->Line({0, 0}, {5, 5});  // an empty image ignores drawing
  EXPECT_EQ(image->Width(), 0);
}

// On a screen of double density the stones are made from the pictures of twice the resolution
// beside the named ones, at the screen's resolution; at ratio 1, and where no such picture
// exists, from the named ones. Lines stay whole pixels wide.
TEST(QtCanvas, AtPixelRatioTwoStonesComeFromTheDoubleSizePictures) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Each picture is one flat colour, so a single centre pixel tells which file a stone came from.
  const auto picture = [&](const char* name, int side, QRgb colour) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(dir.filePath(name), "BMP"));
    return dir.filePath(name).toStdString();
  };
  const std::string black = picture("black.bmp", 20, qRgb(90, 0, 0));
  picture("black@2x.bmp", 40, qRgb(0, 0, 200));
  const std::string white = picture("white.bmp", 20, qRgb(250, 240, 0));  // no @2x beside it
  const struct {
    int ratio;
    QRgb black, white;
  } cases[] = {{1, qRgb(90, 0, 0), qRgb(250, 240, 0)}, {2, qRgb(0, 0, 200), qRgb(250, 240, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE("ratio " + std::to_string(c.ratio));
    TQtGraphics graphics(c.ratio);
    TBoardProperties props(graphics);
    props.BlackStone.SetFileName(black);
    props.BlackStone.SetUseBitmap(true);
    props.WhiteStone.SetFileName(white);
    props.WhiteStone.SetUseBitmap(true);
    props.Update();
    EXPECT_EQ(props.BlackStone.LoadedSize(), 20) << "the same stone, in more device pixels";
    auto board = graphics.CreateImage(60, 30);
    Fill(*board, MakeColor(128, 128, 128));
    props.BlackStone.Draw({0, 0, 30, 30}, *board);
    props.WhiteStone.Draw({30, 0, 60, 30}, *board);
    const QImage& device = *QtImageOf(*board);
    // The board is 60 x 30 logical units and ratio times that in device pixels, so logical point
    // 15,15 is read at device 30,30 at ratio 2.
    ASSERT_EQ(device.width(), 60 * c.ratio);
    EXPECT_EQ(device.pixel(15 * c.ratio, 15 * c.ratio), c.black);
    EXPECT_EQ(device.pixel(45 * c.ratio, 15 * c.ratio), c.white);
    // A one-pixel grid line covers a whole pixel at any ratio, up to its end point.
    board->SetPen(kColorBlack, 1, pmCopy);
    // At ratio 2 the line fills device columns 0 to 19 on rows 58 and 59; column 20 is the end
    // point and stays grey.
    board->Line({0, 29}, {10, 29});
    for (int x = 0; x < 10 * c.ratio; ++x)
      for (int y = 29 * c.ratio; y < 30 * c.ratio; ++y)
        ASSERT_EQ(device.pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
    EXPECT_NE(device.pixel(10 * c.ratio, 29 * c.ratio) & 0xFFFFFF, 0u);
  }
  EXPECT_EQ(DoubleSizePicture("/a/b/goboard.bmp"), "/a/b/goboard@2x.bmp");
}

}  // namespace
}  // namespace kessaro
