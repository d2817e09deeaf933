#include "display/qt/QtCanvas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include "platform/qt/QtText.h"

namespace kessaro {

namespace {

QColor ToQColor(TColor c) {
  return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

QPainter::CompositionMode CopyComposition(TCopyMode mode) {
  switch (mode) {
    case cmSrcAnd:
      return QPainter::RasterOp_SourceAndDestination;
    case cmSrcPaint:
      return QPainter::RasterOp_SourceOrDestination;
    case cmNotSrcCopy:
      return QPainter::RasterOp_NotSource;
    default:
      return QPainter::CompositionMode_Source;
  }
}

// Fonts by the painters' description. A logical font's height is the cell height (ascent
// plus descent), and its width the average character width; QFont wants a pixel size and a
// stretch, so both are measured once.
const QFont& FontFor(const TFontSpec& fontSpec) {
  using Key = std::tuple<int, int, int, std::string>;
  static std::map<Key, QFont> cache;
  const Key key{fontSpec.Height, fontSpec.Width, fontSpec.Weight, fontSpec.Face};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  QFont font(QString::fromStdString(fontSpec.Face));
  font.setStyleHint(QFont::TypeWriter);
  font.setWeight(static_cast<QFont::Weight>(std::clamp(fontSpec.Weight, 1, 1000)));
  const int height = std::max(fontSpec.Height, 1);
  font.setPixelSize(height);
  QFontMetrics metrics(font);
  const int cell = metrics.ascent() + metrics.descent();
  if (cell > 0 && cell != height)
    font.setPixelSize(std::max(1, (height * height + cell / 2) / cell));
  if (fontSpec.Width > 0) {
    const int natural = QFontMetrics(font).averageCharWidth();
    if (natural > 0)
      font.setStretch(std::clamp((fontSpec.Width * 100 + natural / 2) / natural, 1, 4000));
  }
  return cache.emplace(key, font).first->second;
}

class TQtImage;

// Device pixels per pixel of the painter's device: images and screens with a ratio above 1
// get pixels as filled squares, since a point would paint a single device pixel.
int DeviceRatio(const QPainter& p) {
  return p.device() != nullptr
             ? std::max(1, static_cast<int>(std::lround(p.device()->devicePixelRatio())))
             : 1;
}

void DrawDots(QPainter& p, const QPolygon& dots, const QColor& color) {
  if (DeviceRatio(p) == 1) {
    p.setPen(QPen(color, 0));
    p.drawPoints(dots);
    return;
  }
  for (const QPoint& dot : dots) p.fillRect(QRect(dot, QSize(1, 1)), color);
}

// The pixels of a one-pixel line from `from` up to, not including, `to` (Bresenham). Qt's
// own aliased lines leave out the end with the larger coordinate instead.
void AddLinePixels(QPolygon& dots, TPoint from, TPoint to) {
  const int dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
  const int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
  int err = dx + dy;
  int x = from.x, y = from.y;
  while (x != to.x || y != to.y) {
    dots << QPoint(x, y);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// Drawing operations over whatever painter the subclass makes active.
template <class Base>
class TQtCanvasImpl : public Base {
 public:
  void SetPen(TColor color, int width, TPenMode mode) override {
    penColor_ = color;
    penWidth_ = std::max(width, 1);
    penMode_ = mode;
  }
  void SetBrush(TColor color, TBrushStyle style) override {
    brushColor_ = color;
    brushStyle_ = style;
  }

  void Line(TPoint from, TPoint to) override {
    QPainter* p = Begin(true, false);
    if (!p) return;
    if (from == to) return;
    if (penWidth_ <= 1 && Vector() && penMode_ == pmCopy) {
      VectorSegment(*p, from, to);
      return;
    }
    if (penWidth_ <= 1) {
      if (DeviceRatio(*p) > 1 && (from.x == to.x || from.y == to.y)) {
        // A grid line: one rectangle up to, not including, the end point.
        const QRect span = QRect(QPoint(std::min(from.x, to.x), std::min(from.y, to.y)),
                                 QPoint(std::max(from.x, to.x), std::max(from.y, to.y)));
        p->fillRect(span.adjusted(from.x > to.x ? 1 : 0, from.y > to.y ? 1 : 0,
                                  from.x < to.x ? -1 : 0, from.y < to.y ? -1 : 0),
                    ToQColor(penColor_));
        return;
      }
      QPolygon dots;
      AddLinePixels(dots, from, to);
      DrawDots(*p, dots, ToQColor(penColor_));
    } else {
      p->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
    }
  }

  void Ellipse(const TRect& r) override {
    if (r.IsEmpty()) return;
    QPainter* p = Begin(true, true);
    if (!p) return;
    p->drawEllipse(OutlineRect(*p, r));
  }

  void Rectangle(const TRect& r) override {
    if (r.IsEmpty()) return;
    if (brushStyle_ == bsSolid && penMode_ == pmCopy && penColor_ == brushColor_) {
      QPainter* p = Begin(false, false);
      if (!p) return;
      p->setCompositionMode(QPainter::CompositionMode_Source);
      p->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ToQColor(brushColor_));
      return;
    }
    QPainter* p = Begin(true, true);
    if (!p) return;
    p->drawRect(OutlineRect(*p, r));
  }

  void Polyline(const std::vector<TPoint>& points) override {
    if (points.size() < 2) return;
    QPainter* p = Begin(true, false);
    if (!p) return;
    if (penWidth_ <= 1 && Vector() && penMode_ == pmCopy) {
      for (std::size_t i = 1; i < points.size(); ++i)
        if (!(points[i - 1] == points[i])) VectorSegment(*p, points[i - 1], points[i]);
      return;
    }
    if (penWidth_ <= 1) {
      // Each segment leaves out its end, which the next one starts with: every pixel is
      // painted once, as an inverting pen needs.
      QPolygon dots;
      for (std::size_t i = 1; i < points.size(); ++i) AddLinePixels(dots, points[i - 1], points[i]);
      DrawDots(*p, dots, ToQColor(penColor_));
      return;
    }
    QPolygon polygon;
    for (const TPoint& pt : points) polygon << QPoint(pt.x, pt.y);
    p->drawPolyline(polygon);
  }

  void SetPixel(int x, int y, TColor color) override {
    QPainter* p = Begin(false, false);
    if (!p) return;
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(QRect(x, y, 1, 1), ToQColor(color));
  }

  void DrawFocusRect(const TRect& r) override {
    if (r.IsEmpty()) return;
    QPainter* p = Begin(false, false);
    if (!p) return;
    // Every other pixel of the border, each exactly once, inverted.
    QPolygon dots;
    auto add = [&](int x, int y) {
      if ((x + y) % 2 == 0) dots << QPoint(x, y);
    };
    for (int x = r.Left; x < r.Right; ++x) {
      add(x, r.Top);
      if (r.Bottom - 1 > r.Top) add(x, r.Bottom - 1);
    }
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
      add(r.Left, y);
      if (r.Right - 1 > r.Left) add(r.Right - 1, y);
    }
    p->setCompositionMode(QPainter::RasterOp_NotDestination);
    DrawDots(*p, dots, Qt::black);
  }

  void DrawText(const TRect& r, const std::string& text, const TFontSpec& font,
                TColor color) override {
    QPainter* p = Begin(false, false);
    if (!p) return;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setFont(FontFor(font));
    p->setPen(ToQColor(color));
    p->drawText(QRect(r.Left, r.Top, r.Width(), r.Height()), Qt::AlignCenter | Qt::TextSingleLine,
                Utf8Text(text));
  }

  void CopyRect(TPoint dest, const TImage& image, const TRect& source, TCopyMode mode) override {
    const QImage* src = QtImageOf(image);
    if (!src || source.IsEmpty()) return;
    QPainter* p = Begin(false, false);
    if (!p) return;
    p->setCompositionMode(CopyComposition(mode));
    // The source rectangle in the image's own device pixels; the target in pixels. Between
    // equal ratios this copies device pixel for device pixel.
    const double ratio = src->devicePixelRatio();
    p->setRenderHint(QPainter::SmoothPixmapTransform,
                     mode == cmSrcCopy && std::lround(ratio) != DeviceRatio(*p));
    p->drawImage(QRectF(dest.x, dest.y, source.Width(), source.Height()), *src,
                 QRectF(source.Left * ratio, source.Top * ratio, source.Width() * ratio,
                        source.Height() * ratio));
  }

 protected:
  virtual QPainter* ActivePainter() = 0;

 private:
  // The painter with the pen and brush applied as asked.
  // A canvas over a printer, a PDF file or a picture draws one-pixel lines as lines, not as
  // the single pixels a screen's raster needs: the page then holds a few shapes per line.
  virtual bool Vector() const { return false; }
  // A one-pixel line up to, not including, `to`: a filled span when it runs along an axis
  // (exactly the pixels of the raster line), else a line of one device pixel.
  void VectorSegment(QPainter& p, TPoint from, TPoint to) {
    if (from.x == to.x || from.y == to.y) {
      const QRect span = QRect(QPoint(std::min(from.x, to.x), std::min(from.y, to.y)),
                               QPoint(std::max(from.x, to.x), std::max(from.y, to.y)));
      p.fillRect(span.adjusted(from.x > to.x ? 1 : 0, from.y > to.y ? 1 : 0, from.x < to.x ? -1 : 0,
                               from.y < to.y ? -1 : 0),
                 ToQColor(penColor_));
      return;
    }
    p.setPen(QPen(ToQColor(penColor_), 1, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(from.x + 0.5, from.y + 0.5), QPointF(to.x + 0.5, to.y + 0.5));
  }

  QPainter* Begin(bool usePen, bool useBrush) {
    QPainter* p = ActivePainter();
    if (!p) return nullptr;
    p->setRenderHint(QPainter::Antialiasing, false);
    if (usePen) {
      // A one-pixel pen is one device pixel at ratio 1 and a full pixel wide above it.
      QPen pen(ToQColor(penColor_), penWidth_ <= 1 && DeviceRatio(*p) == 1 ? 0 : penWidth_);
      pen.setCapStyle(Qt::FlatCap);
      pen.setJoinStyle(Qt::MiterJoin);
      p->setPen(pen);
    }
    if (useBrush) {
      if (brushStyle_ == bsSolid)
        p->setBrush(ToQColor(brushColor_));
      else
        p->setBrush(Qt::NoBrush);
    }
    p->setCompositionMode(penMode_ == pmNot ? QPainter::RasterOp_NotDestination
                                            : QPainter::CompositionMode_SourceOver);
    return p;
  }

  // Bounding box with Right and Bottom exclusive, as an outline through the border pixels;
  // above ratio 1 the outline runs through their centres, so a pen of one pixel covers them.
  static QRectF OutlineRect(const QPainter& p, const TRect& r) {
    const double w = std::max(r.Width() - 1, 0), h = std::max(r.Height() - 1, 0);
    if (DeviceRatio(p) == 1) return QRect(r.Left, r.Top, static_cast<int>(w), static_cast<int>(h));
    return QRectF(r.Left + 0.5, r.Top + 0.5, w, h);
  }

  TColor penColor_ = kColorBlack;
  int penWidth_ = 1;
  TPenMode penMode_ = pmCopy;
  TColor brushColor_ = kColorWhite;
  TBrushStyle brushStyle_ = bsSolid;
};

// An image of `ratio` device pixels per pixel: its QImage is that many times larger and
// painted through a scaled painter, so that lines, discs and letters are drawn at the device's
// resolution. Sizes and coordinates are in pixels; GetPixels and SetPixels in device pixels.
class TQtImage : public TQtCanvasImpl<TImage> {
 public:
  TQtImage(int width, int height, int ratio) : ratio_(std::max(ratio, 1)) {
    SetSize(width, height);
  }
  explicit TQtImage(QImage image)
      : image_(std::move(image)),
        ratio_(std::max(1, static_cast<int>(std::lround(image_.devicePixelRatio())))) {}
  ~TQtImage() override { End(); }

  int Width() const override { return image_.width() / ratio_; }
  int Height() const override { return image_.height() / ratio_; }

  void SetSize(int width, int height) override {
    if (width == Width() && height == Height() && !image_.isNull()) return;
    End();
    if (width <= 0 || height <= 0) {
      image_ = QImage();
      return;
    }
    image_ = QImage(width * ratio_, height * ratio_, QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio_);
    image_.fill(Qt::white);
  }

  TPixels GetPixels() const override {
    TPixels pixels(image_.width(), image_.height());
    for (int y = 0; y < image_.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
      for (int x = 0; x < image_.width(); ++x) {
        std::uint8_t* q = pixels.At(x, y);
        q[0] = static_cast<std::uint8_t>(qRed(line[x]));
        q[1] = static_cast<std::uint8_t>(qGreen(line[x]));
        q[2] = static_cast<std::uint8_t>(qBlue(line[x]));
      }
    }
    return pixels;
  }

  void SetPixels(const TPixels& pixels) override {
    End();
    if (pixels.Width <= 0 || pixels.Height <= 0) {
      image_ = QImage();
      return;
    }
    image_ = QImage(pixels.Width, pixels.Height, QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio_);
    for (int y = 0; y < image_.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
      for (int x = 0; x < image_.width(); ++x) {
        const std::uint8_t* q = pixels.At(x, y);
        line[x] = qRgb(q[0], q[1], q[2]);
      }
    }
  }

  const QImage& Image() const { return image_; }

 protected:
  QPainter* ActivePainter() override {
    if (image_.isNull()) return nullptr;
    if (!painter_) painter_ = std::make_unique<QPainter>(&image_);
    return painter_.get();
  }

 private:
  void End() {
    if (painter_) painter_->end();
    painter_.reset();
  }

  QImage image_;
  int ratio_ = 1;
  std::unique_ptr<QPainter> painter_;
};

class TQtPainterCanvas : public TQtCanvasImpl<TCanvas> {
 public:
  TQtPainterCanvas(QPainter& painter, bool vector) : painter_(painter), vector_(vector) {}

 protected:
  QPainter* ActivePainter() override { return painter_.isActive() ? &painter_ : nullptr; }
  bool Vector() const override { return vector_; }

 private:
  QPainter& painter_;
  bool vector_;
};

}  // namespace

int ScreenPixelRatio() {
  const double ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
  return std::clamp(static_cast<int>(std::ceil(ratio - 0.01)), 1, 4);
}

std::string DoubleSizePicture(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  const QString suffix = info.suffix();
  const QString name = info.completeBaseName() + "@2x" + (suffix.isEmpty() ? "" : "." + suffix);
  return info.dir().filePath(name).toStdString();
}

TQtGraphics::TQtGraphics(int pixelRatio) {
  PixelRatio = std::max(pixelRatio, 1);
}

std::unique_ptr<TImage> TQtGraphics::CreateImage(int width, int height) {
  return std::make_unique<TQtImage>(width, height, PixelRatio);
}

namespace {

// Stone and board pictures are at most a few thousand pixels a side: a file claiming more is
// refused before anything is decoded, so a damaged header cannot take memory by the gigabyte.
constexpr qint64 kMaxPicturePixels = 4096 * 4096;
constexpr int kPictureAllocationMb = 96;

QImage ReadPicture(const std::string& path) {
  QImageReader reader(QString::fromStdString(path));
  const QSize size = reader.size();
  if (size.isValid() && qint64{size.width()} * size.height() > kMaxPicturePixels) return {};
  reader.setAllocationLimit(kPictureAllocationMb);
  QImage image = reader.read();
  if (qint64{image.width()} * image.height() > kMaxPicturePixels) return {};
  return image;
}

}  // namespace

std::unique_ptr<TImage> TQtGraphics::LoadPicture(const std::string& path) {
  // Above ratio 1 a picture of twice the resolution beside the file stands in for it, at the
  // same size in pixels.
  if (PixelRatio > 1) {
    const std::string sharp = DoubleSizePicture(path);
    QImage image = ReadPicture(sharp);
    if (QFile::exists(QString::fromStdString(sharp)) && !image.isNull() && image.width() % 2 == 0 &&
        image.height() % 2 == 0) {
      image = image.convertToFormat(QImage::Format_RGB32);
      image.setDevicePixelRatio(2);
      return std::make_unique<TQtImage>(std::move(image));
    }
  }
  QImage image = ReadPicture(path);
  if (image.isNull()) return nullptr;
  image = image.convertToFormat(QImage::Format_RGB32);
  image.setDevicePixelRatio(1);
  return std::make_unique<TQtImage>(std::move(image));
}

std::unique_ptr<TCanvas> MakePainterCanvas(QPainter& painter) {
  return std::make_unique<TQtPainterCanvas>(painter, false);
}

std::unique_ptr<TCanvas> MakePrintCanvas(QPainter& painter) {
  return std::make_unique<TQtPainterCanvas>(painter, true);
}

const QImage* QtImageOf(const TImage& image) {
  const auto* qt = dynamic_cast<const TQtImage*>(&image);
  return qt ? &qt->Image() : nullptr;
}

}  // namespace kessaro
