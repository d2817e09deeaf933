#pragma once
// A print target without output: fixed page size and resolution, a canvas that draws nothing,
// text measured with a fixed character cell (half as wide as high), and a list of the texts
// drawn. The command-line tool prints through it to describe a printout as data; tests check
// what reached the page.
#include <string>
#include <vector>

#include "display/NullGraphics.h"
#include "printing/PrintTarget.h"

namespace kessaro {

struct TDrawnText {
  int Page = 0;
  TRect Rect;
  std::string Text;
  TPageFont Font;
  TTextAlign Align = taLeft;
  bool Wrapped = false;
};

class TRecordingPrintTarget : public TPrintTarget {
 public:
  // A4 at 600 pixels per inch, a screen of 96.
  TRecordingPrintTarget(int pageWidth = 4960, int pageHeight = 7016, int dpiX = 600, int dpiY = 600,
                        int screenDpiY = 96);

  int PageWidth() const override { return width_; }
  int PageHeight() const override { return height_; }
  int DpiX() const override { return dpiX_; }
  int DpiY() const override { return dpiY_; }
  int ScreenDpiY() const override { return screenDpiY_; }
  bool BeginJob() override;
  bool NewPage() override;
  bool EndJob() override;
  void AbortJob() override;
  int PageCount() const override { return pages_; }
  TCanvas& Canvas() override { return canvas_; }
  TTextSize MeasureWrapped(const std::string& text, const TPageFont& font, int width) override;
  void DrawWrapped(const TRect& rect, const std::string& text, const TPageFont& font,
                   TColor color) override;
  void DrawLine(const TRect& rect, const std::string& text, const TPageFont& font, TColor color,
                TTextAlign align) override;

  // What happened to the job.
  int Begun = 0, Ended = 0, Aborted = 0;
  // Fail the job from this page on (1-based); 0 never.
  int FailFromPage = 0;
  std::vector<TDrawnText> Texts;

 private:
  int width_, height_, dpiX_, dpiY_, screenDpiY_;
  int pages_ = 0;
  TNullImage canvas_;
};

}  // namespace kessaro
