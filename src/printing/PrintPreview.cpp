/*
 * Handles the preview's zoom, paper placement, paging and dragging over a host window and three
 * callbacks. SetOptions and PageSetup run the same sequence: the page maker makes the pages and
 * fills the options' layout, then the clamped zoom is applied, which sizes and centres the paper
 * from that layout, then page 1 is shown. The zoom is kept in the options, and every zoom path
 * ends in SetZoom, which writes it there. The preview holds a pointer to the options, and each
 * entry point that reads them checks it for null first.
 */
#include "printing/PrintPreview.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace kessaro {

namespace {

// Anything at or below kMinZoom becomes kMinZoom, so a typed -5 or 0 ends at 20 percent.
double ClampZoom(double zoom) {
  if (zoom <= kMinZoom) return kMinZoom;
  if (zoom > kMaxZoom) return kMaxZoom;
  return zoom;
}

// The offset that centres `paper` in `client`, or 1 when it does not fit.
int CentredOffset(int client, int paper) {
  // With a client 800 wide and paper 600 wide the offset is 101; paper 900 wide gives 1.
  return paper < client ? (client - paper) / 2 + 1 : 1;
}

}  // namespace

std::optional<double> ParseZoom(const std::string& text) {
  std::string s;
  // A '%' anywhere is dropped and ',' becomes '.', so " 125,5 % " parses as 125.5.
  for (const char c : text) {
    if (c == '%') continue;
    s += c == ',' ? '.' : c;
  }
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const auto last = s.find_last_not_of(" \t");
  const char* begin = s.data() + first;
  const char* end = s.data() + last + 1;
  // from_chars accepts no leading '+', so one is skipped here. A '-' still parses, and ApplyZoom
  // later clamps the negative value to kMinZoom.
  if (*begin == '+') ++begin;
  double value = 0;
  // The fixed format stops at an exponent and ptr must reach the end, so "1e2" and "12abc" are
  // both refused.
  const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::fixed);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string ZoomText(double zoom) {
  char text[64];
  // 125.5 shows as "125.50%".
  std::snprintf(text, sizeof text, "%.2f%%", zoom);
  return text;
}

std::string PageStatusText(const std::string& format, int page, int count) {
  std::string out;
  int filled = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Only the first two "%d" are filled in: " Page %d (%d)" with page 3 and count 7 gives " Page
    // 3 (7)", and a third "%d" stays as written.
    if (filled < 2 && format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd') {
      out += std::to_string(filled == 0 ? page : count);
      ++filled;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

TPrintPreview::TPrintPreview(TPrintPreviewHost& host, TPageMaker makePages,
                             TPageSetupRunner pageSetup, TPrintRunner print,
                             std::string statusFormat)
    : host_(host),
      makePages_(std::move(makePages)),
      pageSetup_(std::move(pageSetup)),
      print_(std::move(print)),
      statusFormat_(std::move(statusFormat)) {}

int TPrintPreview::PageWidth() const {
  return options_ != nullptr ? options_->Layout.PageWidth : 0;
}

int TPrintPreview::PageHeight() const {
  return options_ != nullptr ? options_->Layout.PageHeight : 0;
}

void TPrintPreview::SetOptions(TPrintOptions& options) {
  options_ = &options;
  currentPage_ = 1;
  // Pages are made before ApplyZoom because the maker computes the layout that PlacePaper sizes
  // the paper from.
  Regenerate();
  ApplyZoom();
  ShowPage(1);
}

void TPrintPreview::Regenerate() {
  // A negative count from the maker counts as no pages. options_ must already be set before this
  // is called.
  pageCount_ = makePages_ ? std::max(0, makePages_(*options_)) : 0;
}

void TPrintPreview::ApplyZoom() {
  if (options_ == nullptr) return;
  options_->Zoom = ClampZoom(options_->Zoom);
  PlacePaper();
  // New pages may be fewer than before, so a current page beyond the new count falls back to 1.
  if (currentPage_ < 1 || currentPage_ > pageCount_) currentPage_ = 1;
  host_.RepaintPage();
  host_.ShowZoom(ZoomText(options_->Zoom));
}

void TPrintPreview::PlacePaper() {
  const TPageLayout& layout = options_->Layout;
  // No layout (no page could be made): no paper rather than a division by zero.
  const auto extent = [this](int screenDpi, int page, int dpi) {
    if (dpi <= 0 || page <= 0) return 0;
    // Screen pixels = screen dpi * printer pixels * zoom / 100 / printer dpi. At 96 dpi, a
    // 4960-pixel page at 600 dpi and 100 percent gives 793.6, rounded to 794.
    return static_cast<int>(
        std::lround(static_cast<double>(screenDpi) * page * options_->Zoom / 100.0 / dpi));
  };
  const int width = extent(host_.ScreenDpiX(), layout.PageWidth, layout.DpiX);
  const int height = extent(host_.ScreenDpiY(), layout.PageHeight, layout.DpiY);
  const TPreviewSize client = host_.ClientSize();
  const int left = CentredOffset(client.Width, width);
  const int top = CentredOffset(client.Height, height);
  paper_ = {left, top, left + width, top + height};
  host_.PlacePaper(paper_);
}

void TPrintPreview::SetZoom(double zoom) {
  if (options_ == nullptr) return;
  // An unchanged zoom only puts its text back in the box; nothing is placed or repainted.
  if (zoom != options_->Zoom) {
    options_->Zoom = zoom;
    ApplyZoom();
  } else {
    // The box may hold a text that was not taken: it shows the zoom in force again.
    host_.ShowZoom(ZoomText(options_->Zoom));
  }
}

void TPrintPreview::ZoomEntered(const std::string& text) {
  if (options_ == nullptr) return;
  const std::optional<double> zoom = ParseZoom(text);
  // Text that does not parse keeps the current zoom, which takes SetZoom's path that rewrites the
  // box.
  SetZoom(zoom ? *zoom : options_->Zoom);
}

void TPrintPreview::ZoomItemChosen(int index, const std::string& text) {
  if (options_ == nullptr) return;
  // The percentage items are parsed from their text, like typed entries.
  if (index != kZoomPageWidthItem && index != kZoomWholePageItem) return ZoomEntered(text);
  const TPageLayout& layout = options_->Layout;
  if (layout.PageWidth <= 0 || layout.DpiX <= 0 || host_.ScreenDpiX() <= 0)
    return SetZoom(options_->Zoom);
  const TPreviewSize client = host_.ClientSize();
  const double pageInchesX = static_cast<double>(layout.PageWidth) / layout.DpiX;
  // Page Width leaves room for the vertical scroll bar that a taller page brings.
  const int margin = index == kZoomPageWidthItem ? 18 : 10;
  // Example: a client 818 wide at 96 dpi and a 4960-pixel page at 600 dpi (about 8.27 inches) give
  // (818 - 18) / 96 / 8.27 * 100, about 100.8 percent.
  double zoom =
      (client.Width - margin) / static_cast<double>(host_.ScreenDpiX()) / pageInchesX * 100;
  if (index == kZoomWholePageItem && layout.PageHeight > 0 && layout.DpiY > 0 &&
      host_.ScreenDpiY() > 0) {
    const double pageInchesY = static_cast<double>(layout.PageHeight) / layout.DpiY;
    // Whole Page takes the smaller of the width fit and the height fit, so the whole page shows.
    zoom = std::min(
        zoom, (client.Height - 10) / static_cast<double>(host_.ScreenDpiY()) / pageInchesY * 100);
  }
  SetZoom(ClampZoom(zoom));
}

void TPrintPreview::ZoomWheel(int notches) {
  if (options_ == nullptr || notches == 0) return;
  // Two notches up from 100 give 156.25; one notch down gives 80.
  SetZoom(ClampZoom(options_->Zoom * std::pow(kZoomWheelFactor, notches)));
}

void TPrintPreview::ShowPage(int page) {
  // With no pages, any request, including LastPage's 0, shows page 1.
  currentPage_ = page < 1 || page > pageCount_ ? 1 : page;
  host_.EnablePaging(currentPage_ != 1, currentPage_ < pageCount_);
  host_.ShowStatus(PageStatusText(statusFormat_, currentPage_, pageCount_));
  host_.RepaintPage();
}

void TPrintPreview::Press(int x, int y) {
  lastX_ = x;
  lastY_ = y;
}

void TPrintPreview::Drag(int x, int y) {
  // Pressing at 100 and dragging to 90 scrolls by 10. If the bar stops after 4, lastX_ becomes 94,
  // and the next drag scrolls only by the pointer's movement from there.
  const TPreviewSize moved = host_.ScrollBy(lastX_ - x, lastY_ - y);
  // The page moved under the pointer by what was scrolled: the pointer's place in it now.
  lastX_ = x + moved.Width;
  lastY_ = y + moved.Height;
}

void TPrintPreview::Resized() {
  // Before SetOptions there is no layout to centre.
  if (options_ != nullptr) PlacePaper();
}

void TPrintPreview::PageSetup() {
  if (options_ == nullptr || !pageSetup_) return;
  // The dialog edits a copy, so Cancel leaves the options and the pages untouched.
  TPrintOptions copy = *options_;
  if (!pageSetup_(copy)) return;
  *options_ = copy;
  Regenerate();
  ApplyZoom();
  ShowPage(1);
}

void TPrintPreview::Print() {
  // Does nothing when no print runner was given.
  if (print_) print_();
}

}  // namespace kessaro
