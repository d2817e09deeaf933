#pragma once
// The print targets of the front end: a printer, a PDF file and the page pictures of the
// preview. Each draws through a QPainter with the canvas of display/qt, so that lines, stones
// and text stay vector shapes; texts of a page font are drawn in a face that has their
// language's script.
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QSaveFile>
#include <QString>
#include <memory>
#include <vector>

#include "printing/PrintTarget.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPrinter;

namespace kessaro {

// The Qt font of a page font on a device: its pixel height is in the device's pixels (a
// negative height is the character height, a positive one the cell height), its face one
// that has the script of the font's language.
QFont PageFont(const TPageFont& font, QPaintDevice* device = nullptr);

// What the three targets share: the painter, the canvas over it and the text calls.
class TQtPrintTarget : public TPrintTarget {
 public:
  ~TQtPrintTarget() override;

  int PageWidth() const override { return width_; }
  int PageHeight() const override { return height_; }
  int DpiX() const override { return dpiX_; }
  int DpiY() const override { return dpiY_; }
  int ScreenDpiY() const override;
  int PageCount() const override { return pages_; }

  TCanvas& Canvas() override;
  TTextSize MeasureWrapped(const std::string& text, const TPageFont& font, int width) override;
  void DrawWrapped(const TRect& rect, const std::string& text, const TPageFont& font,
                   TColor color) override;
  void DrawLine(const TRect& rect, const std::string& text, const TPageFont& font, TColor color,
                TTextAlign align) override;

 protected:
  TQtPrintTarget(int width, int height, int dpiX, int dpiY);
  // Starts painting on `device` (a page); false when the device refuses.
  bool BeginPainter(QPaintDevice* device);
  void EndPainter();
  QPainter& Painter() { return painter_; }
  void CountPage() { ++pages_; }
  void ResetPageCount() { pages_ = 0; }

 private:
  QString Text(const std::string& bytes, const TPageFont& font) const;
  QPaintDevice* MeasureDevice();

  QPainter painter_;
  std::unique_ptr<TCanvas> canvas_;
  // Drawing while no page is open goes into a picture that is thrown away.
  QPicture idlePicture_;
  QPainter idlePainter_;
  std::unique_ptr<TCanvas> idle_;
  int width_ = 0, height_ = 0, dpiX_ = 0, dpiY_ = 0;
  int pages_ = 0;
};

// A printer chosen by the user (the system's printer dialog has set it up). The printer must
// outlive the target.
class TPrinterTarget : public TQtPrintTarget {
 public:
  explicit TPrinterTarget(QPrinter& printer);
  bool BeginJob() override;
  bool NewPage() override;
  bool EndJob() override;
  void AbortJob() override;

 private:
  QPrinter& printer_;
};

// A PDF file: A4 pages with no margin of the device's own (the printout keeps its margins)
// at `dpi` device pixels per inch. The file is one document: a job begun after another ended
// continues it on a new page (a PDF cannot be appended to once closed), and the file is
// closed by Finish or when the target goes. An aborted job removes the file.
class TPdfTarget : public TQtPrintTarget {
 public:
  TPdfTarget(const QString& fileName, int dpi = kDefaultDpi);
  ~TPdfTarget() override;
  bool BeginJob() override;
  bool NewPage() override;
  bool EndJob() override;
  void AbortJob() override;
  // Closes the file; true when it was written whole and put in place of any earlier file.
  bool Finish() override;

  static constexpr int kDefaultDpi = 600;

 private:
  struct TOutput {
    std::unique_ptr<QSaveFile> File;
    std::unique_ptr<QPdfWriter> Writer;
  };
  static TOutput Open(const QString& fileName, int dpi);
  explicit TPdfTarget(TOutput output);
  // The document is written beside the file and renamed over it only when whole, so a full
  // disk or an aborted job never leaves a cut file or loses an earlier one.
  std::unique_ptr<QSaveFile> file_;
  std::unique_ptr<QPdfWriter> writer_;
  bool jobOpen_ = false;
  bool failed_ = false;
};

// The preview's pages: one vector picture per page, of the page's size in the pixels of the
// page's resolution. The pictures of the last job stay until the next job begins.
class TPictureTarget : public TQtPrintTarget {
 public:
  TPictureTarget(int width, int height, int dpiX, int dpiY);
  // The size and resolution of a printer's page.
  explicit TPictureTarget(QPagedPaintDevice& device);
  bool BeginJob() override;
  bool NewPage() override;
  bool EndJob() override;
  void AbortJob() override;

  const std::vector<std::unique_ptr<QPicture>>& Pages() const { return pictures_; }
  // Takes the pictures out (the target then holds none).
  std::vector<std::unique_ptr<QPicture>> TakePages();

 private:
  bool OpenPicture();
  void ClosePicture();
  std::vector<std::unique_ptr<QPicture>> pictures_;
};

}  // namespace kessaro
