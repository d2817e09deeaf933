#pragma once
// The print preview window: a modal, maximised dialog over TPrintPreview. The grey scroll box
// holds the white paper, and the paper the page, painted from the page's vector picture scaled
// by the painter, so that it is sharp at any zoom and pixel ratio. The page is dragged with the
// mouse; Page Up/Down and Home/End page, Ctrl+wheel zooms. The view holds the page pictures and
// no rule.
#include <QDialog>
#include <QPicture>
#include <functional>
#include <memory>
#include <vector>

#include "printing/PrintPreview.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QStatusBar;

namespace kessaro {

class TPreviewPageBox;

class TPrintPreviewView : public QDialog, public TPrintPreviewHost {
 public:
  using TPages = std::vector<std::unique_ptr<QPicture>>;
  // Frees nothing itself: makes the page pictures for the options (computing their layout),
  // each of the layout's page size in printer pixels.
  using TPictureMaker = std::function<TPages(TPrintOptions& options)>;

  TPrintPreviewView(TPictureMaker makePages, TPrintPreview::TPageSetupRunner pageSetup,
                    TPrintPreview::TPrintRunner print, QWidget* parent = nullptr);
  ~TPrintPreviewView() override;

  // Makes the pages for the options (which must outlive the view) and shows page 1.
  void SetOptions(TPrintOptions& options) { logic_.SetOptions(options); }
  TPrintPreview& Logic() { return logic_; }
  // The current page's picture; null when there is none.
  const QPicture* CurrentPicture() const;
  // How many times the pages were made.
  int PagesMade() const { return pagesMade_; }

  TPreviewSize ClientSize() const override;
  int ScreenDpiX() const override;
  int ScreenDpiY() const override;
  void PlacePaper(const TRect& paper) override;
  TPreviewSize ScrollBy(int dx, int dy) override;
  void ShowZoom(const std::string& text) override;
  void EnablePaging(bool prev, bool next) override;
  void ShowStatus(const std::string& text) override;
  void RepaintPage() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int MakePages(TPrintOptions& options);

  TPictureMaker makePages_;
  TPages pages_;
  int pagesMade_ = 0;
  TPrintPreview logic_;
  QScrollArea* scrollBox_ = nullptr;
  QWidget* sheet_ = nullptr;  // the scroll box's scrolled area
  QFrame* paper_ = nullptr;
  TPreviewPageBox* image_ = nullptr;
  QComboBox* zoom_ = nullptr;
  QPushButton *prev_ = nullptr, *next_ = nullptr;
  QLabel* status_ = nullptr;
  int wheelRest_ = 0;  // wheel movement not yet a whole notch
};

}  // namespace kessaro
