#include "display/qt/BoardPicture.h"

#include <QBuffer>
#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <QSvgGenerator>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "display/Board.h"
#include "display/BoardProperties.h"
#include "display/qt/QtCanvas.h"
#include "platform/qt/Clipboard.h"

namespace kessaro {

namespace {

QColor ToQColor(TColor c) {
  return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

// Draws every call on a raster image and as vectors. Calls that depend on the pixels below
// them are drawn on the raster only, and the cells they touched are handed to the vector side
// as images before the next vector call (and at the end). Vector shapes run through pixel
// centres, so that a one-pixel line covers the same pixels as on the raster.
class TPictureCanvas : public TCanvas {
 public:
  TPictureCanvas(TImage& raster, QPainter& vector)
      : raster_(raster), vector_(vector), text_(MakePainterCanvas(vector)) {}

  void SetPen(TColor color, int width, TPenMode mode) override {
    penColor_ = color;
    penWidth_ = std::max(width, 1);
    penMode_ = mode;
    raster_.SetPen(color, width, mode);
  }
  void SetBrush(TColor color, TBrushStyle style) override {
    brushColor_ = color;
    brushStyle_ = style;
    raster_.SetBrush(color, style);
  }
  void Line(TPoint from, TPoint to) override {
    raster_.Line(from, to);
    if (from == to) return;
    PenDrawn(Bounds({from, to}), [&] {
      // The last pixel is not painted: the line ends half a pixel before the end point's
      // centre, and starts half a pixel before the start point's.
      QLineF line(Centre(from), Centre(to));
      const QPointF half = (line.p2() - line.p1()) / line.length() * 0.5;
      Pen(false);
      vector_.drawLine(QLineF(line.p1() - half, line.p2() - half));
    });
  }
  void Ellipse(const TRect& r) override {
    raster_.Ellipse(r);
    if (r.IsEmpty()) return;
    PenDrawn(r, [&] {
      Pen(true);
      vector_.drawEllipse(Outline(r));
    });
  }
  void Rectangle(const TRect& r) override {
    raster_.Rectangle(r);
    if (r.IsEmpty()) return;
    PenDrawn(r, [&] {
      if (brushStyle_ == bsSolid && penColor_ == brushColor_) {
        vector_.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ToQColor(brushColor_));
        return;
      }
      Pen(true);
      vector_.drawRect(Outline(r));
    });
  }
  void Polyline(const std::vector<TPoint>& points) override {
    raster_.Polyline(points);
    if (points.size() < 2) return;
    PenDrawn(Bounds(points), [&] {
      QPolygonF line;
      for (const TPoint& p : points) line << Centre(p);
      Pen(false);
      vector_.drawPolyline(line);
    });
  }
  void SetPixel(int x, int y, TColor color) override {
    raster_.SetPixel(x, y, color);
    Vector([&] { vector_.fillRect(QRect(x, y, 1, 1), ToQColor(color)); });
  }
  void DrawFocusRect(const TRect& r) override {
    raster_.DrawFocusRect(r);
    Touched(r);
  }
  void DrawText(const TRect& r, const std::string& text, const TFontSpec& font,
                TColor color) override {
    raster_.DrawText(r, text, font, color);
    Vector([&] { text_->DrawText(r, text, font, color); });
  }
  void CopyRect(TPoint dest, const TImage& image, const TRect& source, TCopyMode mode) override {
    raster_.CopyRect(dest, image, source, mode);
    if (mode == cmSrcCopy && !drawn_ && dest == TPoint{} && source.Width() == raster_.Width() &&
        source.Height() == raster_.Height()) {
      // The picture's background: kept aside, written compressed as a photograph.
      if (const QImage* pixels = QtImageOf(image)) background_ = PartOf(*pixels, source);
      drawn_ = true;
      return;
    }
    if (mode == cmSrcCopy)
      Vector([&] { DrawPart(dest, image, source); });
    else
      Touched({dest.x, dest.y, dest.x + source.Width(), dest.y + source.Height()});
  }

  // A background that covers the whole picture and comes first, or a null image.
  const QImage& Background() const { return background_; }

  // Hands the cells that raster operations changed to the vector side.
  void Flush() {
    for (const QRect& r : touched_)
      DrawPart({r.left(), r.top()}, raster_, {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    touched_.clear();
  }

 private:
  static QPointF Centre(TPoint p) { return {p.x + 0.5, p.y + 0.5}; }
  // A part of an image given in pixels, cut from its device pixels, at one pixel per pixel
  // (appearance images may come at the screen's density).
  static QImage PartOf(const QImage& image, const TRect& r) {
    const double ratio = image.devicePixelRatio();
    QImage part = image.copy(
        QRectF(r.Left * ratio, r.Top * ratio, r.Width() * ratio, r.Height() * ratio).toRect());
    part.setDevicePixelRatio(1);
    if (ratio != 1)
      part = part.scaled(r.Width(), r.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return part;
  }
  // The outline through the border pixels of a box whose right and bottom are exclusive.
  static QRectF Outline(const TRect& r) {
    return {r.Left + 0.5, r.Top + 0.5, std::max(r.Width() - 1, 0) * 1.0,
            std::max(r.Height() - 1, 0) * 1.0};
  }
  void Pen(bool fill) {
    QPen pen(ToQColor(penColor_), penWidth_);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    vector_.setPen(pen);
    vector_.setBrush(fill && brushStyle_ == bsSolid ? QBrush(ToQColor(brushColor_))
                                                    : QBrush(Qt::NoBrush));
  }
  template <class F>
  void Vector(F draw) {
    Flush();
    drawn_ = true;
    draw();
  }
  template <class F>
  void PenDrawn(const TRect& bounds, F draw) {
    if (penMode_ == pmNot)
      Touched(bounds);
    else
      Vector(draw);
  }
  // The vector engine embeds the whole image it is given: cut the part out first.
  void DrawPart(TPoint dest, const TImage& image, const TRect& source) {
    const QImage* pixels = QtImageOf(image);
    if (pixels == nullptr) return;
    vector_.drawImage(QRectF(dest.x, dest.y, source.Width(), source.Height()),
                      PartOf(*pixels, source));
  }
  TRect Bounds(const std::vector<TPoint>& points) const {
    TRect r{points.front().x, points.front().y, points.front().x, points.front().y};
    for (const TPoint& p : points) {
      r.Left = std::min(r.Left, p.x);
      r.Top = std::min(r.Top, p.y);
      r.Right = std::max(r.Right, p.x);
      r.Bottom = std::max(r.Bottom, p.y);
    }
    return {r.Left - penWidth_, r.Top - penWidth_, r.Right + penWidth_ + 1,
            r.Bottom + penWidth_ + 1};
  }
  void Touched(const TRect& r) {
    drawn_ = true;
    const QRect rect = QRect(r.Left, r.Top, r.Width(), r.Height())
                           .intersected(QRect(0, 0, raster_.Width(), raster_.Height()));
    if (rect.isEmpty()) return;
    // A stone is drawn as its mask and then its image over the same cell: one image is enough.
    if (std::find(touched_.begin(), touched_.end(), rect) == touched_.end())
      touched_.push_back(rect);
  }

  TImage& raster_;
  QPainter& vector_;
  std::unique_ptr<TCanvas> text_;
  std::vector<QRect> touched_;
  QImage background_;
  bool drawn_ = false;
  TColor penColor_ = kColorBlack;
  int penWidth_ = 1;
  TPenMode penMode_ = pmCopy;
  TColor brushColor_ = kColorWhite;
  TBrushStyle brushStyle_ = bsSolid;
};

// Shows the moves as numbers and paints with the given appearance while it lives.
class TPictureState {
 public:
  TPictureState(TBoard& board, TBoardProperties& appearance)
      : board_(board), numbers_(board.ShowNumbers), properties_(board.Properties) {
    board_.ShowNumbers = true;
    board_.Properties = &appearance;
  }
  ~TPictureState() {
    board_.ShowNumbers = numbers_;
    board_.Properties = properties_;
  }
  TPictureState(const TPictureState&) = delete;
  TPictureState& operator=(const TPictureState&) = delete;

 private:
  TBoard& board_;
  bool numbers_;
  TBoardProperties* properties_;
};

// The generator gives the picture's size in millimetres at its resolution, which readers turn
// back into pixels at resolutions of their own; the size is written in pixels instead.
QByteArray PixelSized(QByteArray svg, int width, int height) {
  const qsizetype start = svg.indexOf("<svg");
  const qsizetype end = start < 0 ? -1 : svg.indexOf('>', start);
  if (end < 0) return svg;
  QByteArray tag = svg.mid(start, end - start);
  for (const auto& [name, value] :
       {std::pair{QByteArray(" width=\""), width}, std::pair{QByteArray(" height=\""), height}}) {
    const qsizetype at = tag.indexOf(name);
    if (at < 0) continue;
    const qsizetype close = tag.indexOf('"', at + name.size());
    tag.replace(at, close + 1 - at, name + QByteArray::number(value) + '"');
  }
  return svg.replace(start, end - start, tag);
}

// Puts the background under everything the generator wrote. The vector engine embeds images as
// PNG, which is slow to make and large for a wood texture; JPEG suits it.
QByteArray WithBackground(QByteArray svg, const QImage& background) {
  if (background.isNull()) return svg;
  const qsizetype top = svg.indexOf("<svg");
  const qsizetype first = top < 0 ? -1 : svg.indexOf("<g", top);
  if (first < 0) return svg;
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QByteArray type = "jpeg";
  if (!background.save(&buffer, "JPEG", 90)) {  // no JPEG writer installed
    encoded.clear();
    buffer.seek(0);
    background.save(&buffer, "PNG");
    type = "png";
  }
  const QByteArray element = "<image x=\"0\" y=\"0\" width=\"" +
                             QByteArray::number(background.width()) + "\" height=\"" +
                             QByteArray::number(background.height()) +
                             "\" preserveAspectRatio=\"none\" xlink:href=\"data:image/" + type +
                             ";base64," + encoded.toBase64() + "\"/>\n";
  return svg.insert(first, element);
}

}  // namespace

TBoardPictures DrawBoardPictures(TBoard& board, TBoardProperties& appearance) {
  const int width = board.Width(), height = board.Height();
  if (width <= 0 || height <= 0) return {};
  // The picture is in pixels, whatever the screen's density.
  TQtGraphics graphics(1);
  const std::unique_ptr<TImage> raster = graphics.CreateImage(width, height);

  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(QSize(width, height));
  generator.setViewBox(QRect(0, 0, width, height));
  QImage background;
  {
    QPainter painter(&generator);
    TPictureCanvas canvas(*raster, painter);
    const TPictureState state(board, appearance);
    board.DrawTo(canvas, {0, 0, width, height});
    canvas.Flush();
    background = canvas.Background();
  }
  return {WithBackground(PixelSized(buffer.data(), width, height), background),
          QtImageOf(*raster)->copy()};
}

void CopyBoardToClipboard(TBoard& board, TBoardProperties& appearance) {
  const TBoardPictures pictures = DrawBoardPictures(board, appearance);
  if (pictures.Image.isNull()) return;
  PutPictureOnClipboard(pictures.Svg, pictures.Image);
}

}  // namespace kessaro
