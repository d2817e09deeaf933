#pragma once
// The canvas over QPainter: images are RGB32 QImages, raster copies and the inverting pen use
// the raster composition modes, pictures load through QImage (BMP, PNG, JPEG, ...).
#include <memory>
#include <string>

#include "display/Canvas.h"

class QImage;
class QPainter;

namespace kessaro {

// Device pixels per pixel of the screens the program runs on: the ratio rounded up, 1 to 4.
int ScreenPixelRatio();

// The name of the picture of twice the resolution that stands for `path`: "black.bmp" gives
// "black@2x.bmp" in the same folder.
std::string DoubleSizePicture(const std::string& path);

class TQtGraphics : public TGraphics {
 public:
  // Images of `pixelRatio` device pixels per pixel; pictures load at that resolution when a
  // picture of twice the resolution is beside them.
  explicit TQtGraphics(int pixelRatio = ScreenPixelRatio());
  std::unique_ptr<TImage> CreateImage(int width, int height) override;
  std::unique_ptr<TImage> LoadPicture(const std::string& path) override;
};

// A canvas drawing through a painter the caller owns (a widget's paint event, a printer).
std::unique_ptr<TCanvas> MakePainterCanvas(QPainter& painter);
// The same for a printer, a PDF file or a picture: one-pixel lines are drawn as lines and
// spans rather than pixel by pixel, so that a page holds a few shapes per line.
std::unique_ptr<TCanvas> MakePrintCanvas(QPainter& painter);

// The QImage behind an image of TQtGraphics, nullptr for other images. Pending drawing is
// already in it.
const QImage* QtImageOf(const TImage& image);

}  // namespace kessaro
