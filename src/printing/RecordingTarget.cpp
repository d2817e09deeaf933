/*
 * Keeps the recording target's books instead of printing. Job calls only count and number pages,
 * and FailFromPage makes BeginJob or NewPage report failure once the page count reaches it. Text
 * is measured with a fixed cell and stored with its page index.
 */
#include "printing/RecordingTarget.h"

#include <algorithm>
#include <cstdlib>

namespace kessaro {

namespace {

// One character is half as wide as the font is high (a negative height counts as positive).
int CharWidth(const TPageFont& font) {
  return std::max(1, std::abs(font.Height) / 2);
}

}  // namespace

TRecordingPrintTarget::TRecordingPrintTarget(int pageWidth, int pageHeight, int dpiX, int dpiY,
                                             int screenDpiY)
    : width_(pageWidth),
      height_(pageHeight),
      dpiX_(dpiX),
      dpiY_(dpiY),
      screenDpiY_(screenDpiY),
      canvas_(pageWidth, pageHeight) {}

bool TRecordingPrintTarget::BeginJob() {
  ++Begun;
  pages_ = 1;
  // With FailFromPage 1, BeginJob already fails; with 3, the first two pages succeed and the
  // NewPage that makes page 3 fails.
  return FailFromPage == 0 || FailFromPage > 1;
}

bool TRecordingPrintTarget::NewPage() {
  ++pages_;
  return FailFromPage == 0 || FailFromPage > pages_;
}

bool TRecordingPrintTarget::EndJob() {
  ++Ended;
  return true;
}

void TRecordingPrintTarget::AbortJob() {
  ++Aborted;
}

TTextSize TRecordingPrintTarget::MeasureWrapped(const std::string& text, const TPageFont& font,
                                                int width) {
  // Example: height -40 gives a cell 20 wide and 40 high. A width of 100 holds 5 characters per
  // line, so "abcdefghijkl" takes 3 rows, giving 100 wide and 120 high.
  const int cw = CharWidth(font), lineHeight = std::max(1, std::abs(font.Height));
  const int perLine = std::max(1, width / cw);
  int lines = 0, widest = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const int length = static_cast<int>(end - start);
    // An empty text or an empty line between CR LFs still counts one row. A width narrower than a
    // cell still allows one character per row.
    const int rows = std::max(1, (length + perLine - 1) / perLine);
    lines += rows;
    widest = std::max(widest, std::min(length, perLine) * cw);
    if (end == text.size()) break;
    start = end + 2;
  }
  return {widest, lines * lineHeight};
}

void TRecordingPrintTarget::DrawWrapped(const TRect& rect, const std::string& text,
                                        const TPageFont& font, TColor) {
  // The index is 0-based; before BeginJob it is -1.
  Texts.push_back({pages_ - 1, rect, text, font, taLeft, true});
}

void TRecordingPrintTarget::DrawLine(const TRect& rect, const std::string& text,
                                     const TPageFont& font, TColor, TTextAlign align) {
  Texts.push_back({pages_ - 1, rect, text, font, align, false});
}

}  // namespace kessaro
