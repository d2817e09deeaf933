#include "printing/qt/QtPrintTarget.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QScreen>
#include <algorithm>

#include "display/qt/QtCanvas.h"
#include "platform/qt/QtText.h"
#include "strings/StringSet.h"
#include "strings/qt/QtLanguage.h"

namespace kessaro {

namespace {

constexpr int kScreenDpi = 96;

std::uint8_t CharsetOfLanguage(int language) {
  for (const TLangInfo& info : LanguageTable())
    if (info.LangID == language) return info.Charset;
  return 1;  // the default character set
}

QColor ToQColor(TColor c) {
  return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

// Word-wrapped text breaks at blanks and at CR LF; Qt breaks at '\n' alone.
QString WithLineBreaks(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

QFont PageFont(const TPageFont& font, QPaintDevice* device) {
  QFont q = device != nullptr ? QFont(QGuiApplication::font(), device) : QGuiApplication::font();
  q.setFamilies({InterfaceFontFamily(CharsetOfLanguage(font.Language), font.Face)});
  q.setWeight(static_cast<QFont::Weight>(std::clamp(font.Weight, 1, 1000)));
  q.setItalic(font.Italic);
  const int height = std::max(std::abs(font.Height), 1);
  q.setPixelSize(height);
  if (font.Height > 0) {
    // A positive height is the cell (ascent plus descent): the character height is smaller.
    const QFontMetrics metrics(q, device);
    const int cell = metrics.ascent() + metrics.descent();
    if (cell > 0 && cell != height) q.setPixelSize(std::max(1, (height * height + cell / 2) / cell));
  }
  return q;
}

TQtPrintTarget::TQtPrintTarget(int width, int height, int dpiX, int dpiY)
    : width_(width), height_(height), dpiX_(dpiX), dpiY_(dpiY) {}

TQtPrintTarget::~TQtPrintTarget() {
  EndPainter();
  idle_.reset();
  if (idlePainter_.isActive()) idlePainter_.end();
}

int TQtPrintTarget::ScreenDpiY() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int dpi = screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : 0;
  return dpi > 0 ? dpi : kScreenDpi;
}

bool TQtPrintTarget::BeginPainter(QPaintDevice* device) {
  EndPainter();
  if (!painter_.begin(device)) return false;
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  canvas_ = MakePainterCanvas(painter_);
  return true;
}

void TQtPrintTarget::EndPainter() {
  canvas_.reset();
  if (painter_.isActive()) painter_.end();
}

TCanvas& TQtPrintTarget::Canvas() {
  if (canvas_ != nullptr) return *canvas_;
  // Nothing is open: a picture that is thrown away takes the drawing.
  if (idle_ == nullptr) {
    idlePainter_.begin(&idlePicture_);
    idle_ = MakePainterCanvas(idlePainter_);
  }
  return *idle_;
}

QString TQtPrintTarget::Text(const std::string& bytes, const TPageFont& font) const {
  return DataText(static_cast<std::uint16_t>(font.Language), bytes);
}

QPaintDevice* TQtPrintTarget::MeasureDevice() {
  return painter_.isActive() ? painter_.device() : nullptr;
}

TTextSize TQtPrintTarget::MeasureWrapped(const std::string& text, const TPageFont& font,
                                         int width) {
  QPaintDevice* device = MeasureDevice();
  const QFontMetrics metrics(PageFont(font, device), device);
  const QRect bounds = metrics.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 24),
                                            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                            WithLineBreaks(Text(text, font)));
  return {bounds.width(), bounds.height()};
}

void TQtPrintTarget::DrawWrapped(const TRect& rect, const std::string& text,
                                 const TPageFont& font, TColor color) {
  if (!painter_.isActive()) return;
  painter_.save();
  painter_.setFont(PageFont(font, painter_.device()));
  painter_.setPen(ToQColor(color));
  painter_.drawText(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    WithLineBreaks(Text(text, font)));
  painter_.restore();
}

void TQtPrintTarget::DrawLine(const TRect& rect, const std::string& text, const TPageFont& font,
                              TColor color, TTextAlign align) {
  if (!painter_.isActive()) return;
  const Qt::Alignment horizontal = align == taCenter  ? Qt::AlignHCenter
                                   : align == taRight ? Qt::AlignRight
                                                      : Qt::AlignLeft;
  painter_.save();
  painter_.setFont(PageFont(font, painter_.device()));
  painter_.setPen(ToQColor(color));
  painter_.drawText(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()),
                    horizontal | Qt::AlignVCenter | Qt::TextSingleLine, Text(text, font));
  painter_.restore();
}

// ---------------------------------------------------------------------------------------------

TPrinterTarget::TPrinterTarget(QPrinter& printer)
    : TQtPrintTarget(printer.width(), printer.height(), printer.logicalDpiX(),
                     printer.logicalDpiY()),
      printer_(printer) {}

bool TPrinterTarget::BeginJob() {
  ResetPageCount();
  if (!BeginPainter(&printer_)) return false;
  CountPage();
  return true;
}

bool TPrinterTarget::NewPage() {
  if (!Painter().isActive() || !printer_.newPage()) return false;
  CountPage();
  return true;
}

bool TPrinterTarget::EndJob() {
  const bool open = Painter().isActive();
  EndPainter();
  return open && printer_.printerState() != QPrinter::Error;
}

void TPrinterTarget::AbortJob() {
  printer_.abort();
  EndPainter();
}

// ---------------------------------------------------------------------------------------------

namespace {

std::unique_ptr<QPdfWriter> MakePdfWriter(const QString& fileName, int dpi) {
  auto writer = std::make_unique<QPdfWriter>(fileName);
  writer->setResolution(dpi);
  writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(0, 0, 0, 0), QPageLayout::Inch));
  writer->setCreator(QStringLiteral("Kessaro"));
  return writer;
}


}  // namespace

TPdfTarget::TPdfTarget(const QString& fileName, int dpi)
    : TPdfTarget(fileName, MakePdfWriter(fileName, dpi)) {}

TPdfTarget::TPdfTarget(const QString& fileName, std::unique_ptr<QPdfWriter> writer)
    : TQtPrintTarget(writer->width(), writer->height(), writer->resolution(),
                     writer->resolution()),
      fileName_(fileName),
      writer_(std::move(writer)) {}

TPdfTarget::~TPdfTarget() {
  EndPainter();
}

bool TPdfTarget::BeginJob() {
  ResetPageCount();
  if (writer_ == nullptr) writer_ = MakePdfWriter(fileName_, DpiX());
  if (!BeginPainter(writer_.get())) {
    writer_.reset();
    return false;
  }
  CountPage();
  return true;
}

bool TPdfTarget::NewPage() {
  if (!Painter().isActive() || !writer_->newPage()) return false;
  CountPage();
  return true;
}

bool TPdfTarget::EndJob() {
  if (!Painter().isActive()) return false;
  EndPainter();
  writer_.reset();  // the file is complete once the writer is gone
  // A file that cannot be written shows only here: the painter draws into its buffer.
  return QFile::exists(fileName_) && QFile(fileName_).size() > 0;
}

void TPdfTarget::AbortJob() {
  EndPainter();
  writer_.reset();
  QFile::remove(fileName_);
}

// ---------------------------------------------------------------------------------------------

TPictureTarget::TPictureTarget(int width, int height, int dpiX, int dpiY)
    : TQtPrintTarget(width, height, dpiX, dpiY) {}

TPictureTarget::TPictureTarget(QPagedPaintDevice& device)
    : TQtPrintTarget(device.width(), device.height(), device.logicalDpiX(),
                     device.logicalDpiY()) {}

bool TPictureTarget::OpenPicture() {
  auto picture = std::make_unique<QPicture>();
  if (!BeginPainter(picture.get())) return false;
  // Pictures are played back stretched over the page: their frame is the whole page, not
  // the bounds of what was drawn.
  pictures_.push_back(std::move(picture));
  Painter().fillRect(QRect(0, 0, PageWidth(), PageHeight()), Qt::white);
  CountPage();
  return true;
}

void TPictureTarget::ClosePicture() {
  EndPainter();
  if (!pictures_.empty()) pictures_.back()->setBoundingRect(QRect(0, 0, PageWidth(), PageHeight()));
}

bool TPictureTarget::BeginJob() {
  ResetPageCount();
  ClosePicture();
  pictures_.clear();
  return OpenPicture();
}

bool TPictureTarget::NewPage() {
  ClosePicture();
  return OpenPicture();
}

bool TPictureTarget::EndJob() {
  ClosePicture();
  return true;
}

void TPictureTarget::AbortJob() {
  ClosePicture();
}

std::vector<std::unique_ptr<QPicture>> TPictureTarget::TakePages() {
  ClosePicture();
  return std::move(pictures_);
}

}  // namespace kessaro
