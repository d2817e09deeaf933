#pragma once
// The print preview's logic: the pages a printout would produce, generated once and only
// stretched when shown, the zoom (kept in the print options, so the last zoom comes back),
// the paper placed and centred in the scroll box, paging, dragging the page, and the page
// setup that regenerates the pages. The pages themselves are pictures of the front end: the
// logic asks a page maker to (re)generate them and knows only their count; the page size and
// resolution come from the layout the maker computes into the options.
#include <functional>
#include <optional>
#include <string>

#include "display/Canvas.h"
#include "printing/PrintOptions.h"

namespace kessaro {

// The zoom box's items in order ("500%" ... "25%", "Page Width", "Whole Page"); the last two
// are computed from the scroll box.
constexpr int kZoomItemCount = 9;
constexpr int kZoomPageWidthItem = 7;
constexpr int kZoomWholePageItem = 8;
// The zoom shown at first, before the options give theirs.
constexpr const char* kInitialZoomText = "100%";
// Ctrl+wheel: one notch multiplies or divides the zoom by this.
constexpr double kZoomWheelFactor = 1.25;

// A typed zoom: "%" signs removed, "." or "," as the decimal separator, blanks around it
// allowed; nullopt when the rest is not a finite number.
std::optional<double> ParseZoom(const std::string& text);
// The zoom as the zoom box shows it: fixed notation with two decimals and "%".
std::string ZoomText(double zoom);
// The status text " Page %d (%d)" from `format` with the two numbers put in for its first two
// "%d"; any other "%" sequence of a translated format is shown as it stands.
std::string PageStatusText(const std::string& format, int page, int count);

struct TPreviewSize {
  int Width = 0;
  int Height = 0;
};

// What the preview needs of its window. Every call comes from the UI thread.
class TPrintPreviewHost {
 public:
  virtual ~TPrintPreviewHost() = default;
  // The scroll box's client area (without scroll bars), in screen pixels.
  virtual TPreviewSize ClientSize() const = 0;
  // The screen's pixels per inch.
  virtual int ScreenDpiX() const = 0;
  virtual int ScreenDpiY() const = 0;
  // Scrolls both scroll bars to 0 and places the paper at `paper` in the scroll box.
  virtual void PlacePaper(const TRect& paper) = 0;
  // Scrolls by (dx, dy) as far as the scroll bars go; returns how far they went.
  virtual TPreviewSize ScrollBy(int dx, int dy) = 0;
  virtual void ShowZoom(const std::string& text) = 0;
  virtual void EnablePaging(bool prev, bool next) = 0;
  virtual void ShowStatus(const std::string& text) = 0;
  // The page (CurrentPage) is to be painted again.
  virtual void RepaintPage() = 0;
};

class TPrintPreview {
 public:
  // Frees the pages and makes them afresh for `options` (computing its layout); returns how
  // many there are.
  using TPageMaker = std::function<int(TPrintOptions& options)>;
  // The page setup dialog over a copy of the options; true for OK.
  using TPageSetupRunner = std::function<bool(TPrintOptions& copy)>;
  // The workspace's print action.
  using TPrintRunner = std::function<void()>;

  // `statusFormat`: the status text's format (" Page %d (%d)" in English).
  TPrintPreview(TPrintPreviewHost& host, TPageMaker makePages, TPageSetupRunner pageSetup,
                TPrintRunner print, std::string statusFormat);

  // Takes the options (which must outlive the preview), shows page 1 of freshly made pages at
  // the options' zoom.
  void SetOptions(TPrintOptions& options);

  int CurrentPage() const { return currentPage_; }
  int PageCount() const { return pageCount_; }
  double Zoom() const { return options_ != nullptr ? options_->Zoom : 100; }
  // Where the paper lies in the scroll box, and the page size it shows (printer pixels).
  const TRect& Paper() const { return paper_; }
  int PageWidth() const;
  int PageHeight() const;

  // The zoom box: an item chosen (by its index, with its text) or a text entered.
  void ZoomItemChosen(int index, const std::string& text);
  void ZoomEntered(const std::string& text);
  // Ctrl+wheel: `notches` up (positive) zooms in.
  void ZoomWheel(int notches);

  // Paging: 1-based; a number out of range shows page 1.
  void ShowPage(int page);
  void PrevPage() { ShowPage(currentPage_ - 1); }
  void NextPage() { ShowPage(currentPage_ + 1); }
  void FirstPage() { ShowPage(1); }
  void LastPage() { ShowPage(pageCount_); }

  // Dragging, in the page's coordinates.
  void Press(int x, int y);
  void Drag(int x, int y);

  // The scroll box was resized: the paper is centred again.
  void Resized();

  // "Page Setup...": on OK the edited options replace the options, and page 1 of the new
  // pages is shown.
  void PageSetup();
  void Print();

 private:
  void Regenerate();
  // Stores a new zoom (clamped) and applies it when it differs.
  void SetZoom(double zoom);
  void ApplyZoom();
  void PlacePaper();

  TPrintPreviewHost& host_;
  TPageMaker makePages_;
  TPageSetupRunner pageSetup_;
  TPrintRunner print_;
  std::string statusFormat_;
  TPrintOptions* options_ = nullptr;
  int pageCount_ = 0;
  int currentPage_ = 1;
  TRect paper_;
  int lastX_ = 0, lastY_ = 0;
};

}  // namespace kessaro
