/*
 * Turns page-drawing calls into QPainter work on three kinds of device: a printer, a PDF file
 * written through a save file, and one QPicture per preview page. The shared base opens its
 * painter on a device with BeginPainter, builds a print canvas over it, and routes drawing made
 * while nothing is open into a throwaway picture. Text calls turn a page font into a QFont with
 * PageFont and measure on the open device, or on the default device when none is open. Each target
 * counts its pages as jobs begin and pages are added, and the PDF target writes its file only when
 * Finish commits it.
 */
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

// Used when there is no primary screen or it reports a non-positive logical DPI.
constexpr int kScreenDpi = 96;

// Linear search of the language table; an unknown language falls back to character set 1.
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

// With a device, the font's sizes are resolved for that device; without one, for the application's
// default. Worked case: Height 20 and a measured cell of 24 at pixel size 20 give (400 + 12) / 24
// = 17 pixels, so the cell comes out close to 20. Height -20 keeps pixel size 20 as it is.
QFont PageFont(const TPageFont& font, QPaintDevice* device) {
  QFont q = device != nullptr ? QFont(QGuiApplication::font(), device) : QGuiApplication::font();
  q.setFamilies({InterfaceFontFamily(CharsetOfLanguage(font.Language), font.Face)});
  // Qt font weights run from 1 to 1000, so out-of-range weights are pinned to the nearest end.
  q.setWeight(static_cast<QFont::Weight>(std::clamp(font.Weight, 1, 1000)));
  q.setItalic(font.Italic);
  // A zero height still yields a 1-pixel font rather than an invalid size.
  const int height = std::max(std::abs(font.Height), 1);
  q.setPixelSize(height);
  if (font.Height > 0) {
    // A positive height is the cell (ascent plus descent): the character height is smaller.
    const QFontMetrics metrics(q, device);
    const int cell = metrics.ascent() + metrics.descent();
    if (cell > 0 && cell != height)
      q.setPixelSize(std::max(1, (height * height + cell / 2) / cell));
  }
  return q;
}

TQtPrintTarget::TQtPrintTarget(int width, int height, int dpiX, int dpiY)
    : width_(width), height_(height), dpiX_(dpiX), dpiY_(dpiY) {}

// The page painter and its canvas go first; the idle canvas is dropped before its painter ends,
// since it draws through that painter.
TQtPrintTarget::~TQtPrintTarget() {
  EndPainter();
  idle_.reset();
  if (idlePainter_.isActive()) idlePainter_.end();
}

int TQtPrintTarget::ScreenDpiY() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Logical DPI is fractional in Qt and is rounded to the nearest whole value.
  const int dpi = screen != nullptr ? qRound(screen->logicalDotsPerInchY()) : 0;
  return dpi > 0 ? dpi : kScreenDpi;
}

bool TQtPrintTarget::BeginPainter(QPaintDevice* device) {
  // A QPainter cannot begin while it is active, so any earlier page's painting is ended first.
  EndPainter();
  if (!painter_.begin(device)) return false;
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  // The canvas is built only after begin succeeds, so a failed begin leaves no canvas and Canvas
  // falls back to the idle picture.
  canvas_ = MakePrintCanvas(painter_);
  return true;
}

void TQtPrintTarget::EndPainter() {
  // The canvas is released before its painter ends.
  canvas_.reset();
  if (painter_.isActive()) painter_.end();
}

TCanvas& TQtPrintTarget::Canvas() {
  if (canvas_ != nullptr) return *canvas_;
  // Nothing is open: a picture that is thrown away takes the drawing.
  if (idle_ == nullptr) {
    idlePainter_.begin(&idlePicture_);
    idle_ = MakePrintCanvas(idlePainter_);
  }
  return *idle_;
}

QString TQtPrintTarget::Text(const std::string& bytes, const TPageFont& font) const {
  return DataText(static_cast<std::uint16_t>(font.Language), bytes);
}

QPaintDevice* TQtPrintTarget::MeasureDevice() {
  // Measuring on the open page's device keeps measured sizes in the same pixels as the drawing.
  return painter_.isActive() ? painter_.device() : nullptr;
}

TTextSize TQtPrintTarget::MeasureWrapped(const std::string& text, const TPageFont& font,
                                         int width) {
  QPaintDevice* device = MeasureDevice();
  const QFontMetrics metrics(PageFont(font, device), device);
  // A height of 2^24 pixels leaves the box effectively unbounded, so only the width limits the
  // text; a width of 0 or less is treated as 1.
  const QRect bounds = metrics.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 24),
                                            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                            WithLineBreaks(Text(text, font)));
  return {bounds.width(), bounds.height()};
}

void TQtPrintTarget::DrawWrapped(const TRect& rect, const std::string& text, const TPageFont& font,
                                 TColor color) {
  if (!painter_.isActive()) return;
  painter_.save();
  painter_.setFont(PageFont(font, painter_.device()));
  painter_.setPen(ToQColor(color));
  painter_.drawText(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                    WithLineBreaks(Text(text, font)));
  painter_.restore();
}

// A line wider than its rectangle is drawn whole rather than cut off.
void TQtPrintTarget::DrawLine(const TRect& rect, const std::string& text, const TPageFont& font,
                              TColor color, TTextAlign align) {
  if (!painter_.isActive()) return;
  // Any alignment other than centre or right draws left-aligned.
  const Qt::Alignment horizontal = align == taCenter  ? Qt::AlignHCenter
                                   : align == taRight ? Qt::AlignRight
                                                      : Qt::AlignLeft;
  painter_.save();
  painter_.setFont(PageFont(font, painter_.device()));
  painter_.setPen(ToQColor(color));
  painter_.drawText(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()),
                    horizontal | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                    Text(text, font));
  painter_.restore();
}

// ---------------------------------------------------------------------------------------------

TPrinterTarget::TPrinterTarget(QPrinter& printer)
    : TQtPrintTarget(printer.width(), printer.height(), printer.logicalDpiX(),
                     printer.logicalDpiY()),
      printer_(printer) {}

bool TPrinterTarget::BeginJob() {
  ResetPageCount();
  // QPainter::begin on a printer opens its first page, which is counted here; later pages are
  // counted in NewPage.
  if (!BeginPainter(&printer_)) return false;
  CountPage();
  return true;
}

bool TPrinterTarget::NewPage() {
  // newPage is only asked for while a job is painting; without an open job no page is added or
  // counted.
  if (!Painter().isActive() || !printer_.newPage()) return false;
  CountPage();
  return true;
}

bool TPrinterTarget::EndJob() {
  const bool open = Painter().isActive();
  EndPainter();
  // Ending a job that never opened reports failure even when the printer shows no error.
  return open && printer_.printerState() != QPrinter::Error;
}

void TPrinterTarget::AbortJob() {
  // The printer is aborted while its painter is still active, before the painter is ended.
  printer_.abort();
  EndPainter();
}

// ---------------------------------------------------------------------------------------------

namespace {

std::unique_ptr<QPdfWriter> MakePdfWriter(QIODevice* device, int dpi) {
  auto writer = std::make_unique<QPdfWriter>(device);
  writer->setResolution(dpi);
  // Zero margins in inches let the page's pixel size equal the whole A4 sheet at the chosen
  // resolution.
  writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(0, 0, 0, 0), QPageLayout::Inch));
  writer->setCreator(QStringLiteral("Kessaro"));
  return writer;
}

}  // namespace

TPdfTarget::TOutput TPdfTarget::Open(const QString& fileName, int dpi) {
  TOutput output;
  output.File = std::make_unique<QSaveFile>(fileName);
  output.Writer = MakePdfWriter(output.File.get(), dpi);
  return output;
}

TPdfTarget::TPdfTarget(const QString& fileName, int dpi) : TPdfTarget(Open(fileName, dpi)) {}

TPdfTarget::TPdfTarget(TOutput output)
    : TQtPrintTarget(output.Writer->width(), output.Writer->height(), output.Writer->resolution(),
                     output.Writer->resolution()),
      file_(std::move(output.File)),
      writer_(std::move(output.Writer)) {
  // An unopened file marks the target failed, so BeginJob refuses and Finish discards.
  failed_ = !file_->open(QIODevice::WriteOnly);
}

TPdfTarget::~TPdfTarget() {
  Finish();
}

bool TPdfTarget::BeginJob() {
  if (failed_ || writer_ == nullptr) return false;
  // EndJob leaves the painter running, so an active painter here means an earlier job of this same
  // document.
  if (Painter().isActive()) {
    // A further job of the same document: a new page.
    if (!NewPage()) return false;
    jobOpen_ = true;
    return true;
  }
  ResetPageCount();
  if (!BeginPainter(writer_.get())) {
    failed_ = true;
    return false;
  }
  CountPage();
  jobOpen_ = true;
  return true;
}

bool TPdfTarget::NewPage() {
  if (!Painter().isActive() || !writer_->newPage()) return false;
  CountPage();
  return true;
}

bool TPdfTarget::EndJob() {
  // The painter is deliberately left open so that a later BeginJob can continue the document on a
  // new page.
  const bool open = jobOpen_ && Painter().isActive();
  jobOpen_ = false;
  return open;
}

void TPdfTarget::AbortJob() {
  EndPainter();
  writer_.reset();
  jobOpen_ = false;
  // Marking the target failed makes any later Finish return false without writing.
  failed_ = true;
  if (file_ != nullptr) file_->cancelWriting();
}

bool TPdfTarget::Finish() {
  // After the first Finish the file is gone, so repeat calls only report the stored result.
  if (file_ == nullptr) return !failed_;
  const bool painted = Painter().isActive();
  EndPainter();
  writer_.reset();  // the document is complete once the writer is gone
  // A target on which no job ever painted fails here too, so an empty document never replaces an
  // existing file.
  failed_ = failed_ || !painted || file_->error() != QFileDevice::NoError;
  if (failed_) {
    file_->cancelWriting();
    // After cancelWriting, commit discards the temporary file and returns false, leaving any
    // earlier file untouched.
    file_->commit();  // removes what was written beside the file
  } else {
    failed_ = !file_->commit();
  }
  file_.reset();
  return !failed_;
}

// ---------------------------------------------------------------------------------------------

TPictureTarget::TPictureTarget(int width, int height, int dpiX, int dpiY)
    : TQtPrintTarget(width, height, dpiX, dpiY) {}

TPictureTarget::TPictureTarget(QPagedPaintDevice& device)
    : TQtPrintTarget(device.width(), device.height(), device.logicalDpiX(), device.logicalDpiY()) {}

bool TPictureTarget::OpenPicture() {
  auto picture = std::make_unique<QPicture>();
  if (!BeginPainter(picture.get())) return false;
  // Pictures are played back stretched over the page: their frame is the whole page, not
  // the bounds of what was drawn.
  pictures_.push_back(std::move(picture));
  // The white fill makes the picture record the whole page, not just the strokes drawn on it.
  Painter().fillRect(QRect(0, 0, PageWidth(), PageHeight()), Qt::white);
  CountPage();
  return true;
}

void TPictureTarget::ClosePicture() {
  EndPainter();
  // Each picture is closed this way before the next one opens, so every picture's bounding
  // rectangle is the full page.
  if (!pictures_.empty()) pictures_.back()->setBoundingRect(QRect(0, 0, PageWidth(), PageHeight()));
}

bool TPictureTarget::BeginJob() {
  ResetPageCount();
  // The painter is ended before the vector frees the picture it may still be drawing on.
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
