#pragma once
// Where a printout goes: a printer, a PDF file, or the page pictures of the preview. The page
// layout and the diagrams are computed and drawn in the core through this interface; the front
// end implements it over QPrinter, QPdfWriter and QPicture, tests record it.
#include <cstdint>
#include <string>

#include "display/Canvas.h"

namespace kessaro {

struct TTextSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TTextSize&, const TTextSize&) = default;
};

// A font for text on a page: the height in device pixels of the page (negative: character
// height, positive: cell height, as a logical font record has it), weight, face, and the
// language of the text so that a face that has its script is chosen.
struct TPageFont {
  int Height = 0;
  int Weight = 400;
  bool Italic = false;
  std::string Face;
  int Language = 0;  // 0: any
  friend bool operator==(const TPageFont&, const TPageFont&) = default;
};

enum TTextAlign : std::uint8_t { taLeft, taCenter, taRight };

class TPrintTarget {
 public:
  virtual ~TPrintTarget() = default;

  // The printable page and its resolution, in device pixels; fixed for the whole job.
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
  virtual int DpiX() const = 0;
  virtual int DpiY() const = 0;
  // The vertical pixels per inch of the screen, for fonts given in screen sizes.
  virtual int ScreenDpiY() const = 0;

  // The job: Begin opens the first page, NewPage the next; false when the output failed
  // (printer gone, disk full), and the caller then aborts.
  virtual bool BeginJob() = 0;
  virtual bool NewPage() = 0;
  virtual bool EndJob() = 0;
  virtual void AbortJob() = 0;
  // Completes the output after its last job (a file is then written whole, in place); false
  // when it could not be. Nothing more can be printed into it afterwards.
  virtual bool Finish() { return true; }
  virtual int PageCount() const = 0;

  // The current page's canvas, in device pixels from the page's top left.
  virtual TCanvas& Canvas() = 0;

  // Text with word wrapping inside `width` (lines broken at CR LF too).
  virtual TTextSize MeasureWrapped(const std::string& text, const TPageFont& font, int width) = 0;
  virtual void DrawWrapped(const TRect& rect, const std::string& text, const TPageFont& font,
                           TColor color) = 0;
  // One line, vertically centred in `rect`.
  virtual void DrawLine(const TRect& rect, const std::string& text, const TPageFont& font,
                        TColor color, TTextAlign align) = 0;
};

}  // namespace kessaro
