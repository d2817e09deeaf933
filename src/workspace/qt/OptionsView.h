#pragma once
// The options dialog on screen over its logic (TOptions): the tree on the left, the pages in a
// stack without tabs, a preview of the appearance the page edits, OK and Cancel. The view copies
// values between its widgets and the logic, and runs the platform's folder, colour, file and
// font dialogs for it. The logic must outlive the view.
#include <QDialog>
#include <array>
#include <functional>
#include <memory>

#include "display/qt/QtCanvas.h"
#include "workspace/Options.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

namespace kessaro {

class TBoardWidget;
class TGameCommentOptionsView;

class TOptionsDialog : public QDialog, public TOptionsHost {
  Q_OBJECT
 public:
  explicit TOptionsDialog(TOptions& logic, QWidget* parent = nullptr);
  ~TOptionsDialog() override;

  TOptions& Logic() { return logic_; }
  QTreeWidget* Tree() const { return tree_; }
  QStackedWidget* Pages() const { return pages_; }
  TBoardWidget* Preview() const { return previewWidget_; }
  // Chooses the tree node of the path ("Board - Window"), as a click on it does.
  void ChooseNode(const std::string& path);

  // The host: the platform's dialogs.
  std::optional<std::string> BrowseFolder(const std::string& title,
                                          const std::string& start) override;
  std::optional<TColor> ChooseColor(TColor initial) override;
  std::optional<std::string> ChooseFile(const std::string& filter,
                                        const std::string& start) override;
  std::optional<TLogFont> ChooseFont(const TLogFont& initial) override;

 private:
  // The four controls of one painter.
  struct TChoiceControls {
    QRadioButton *NonBitmap, *Bitmap;
    QPushButton *Color, *File;
  };
  QWidget* DirectoriesPage();
  QWidget* BoardPage(TBoardOptionsFrame& frame, bool window);
  QWidget* StonesPage();
  QWidget* ListGeneralPage();
  QWidget* ListColumnsPage();
  QGroupBox* ChoiceGroup(TControlID group, const std::array<TControlID, 4>& ids,
                         std::function<TPictureChoice()> choice, TChoiceControls& controls);
  // Shows every value of the logic, the page and the caption, and redraws the preview.
  void Refresh();

  TOptions& logic_;
  TQtGraphics graphics_;
  TAppearancePreview preview_;
  bool refreshing_ = false;
  QTreeWidget* tree_;
  QStackedWidget* pages_;
  TBoardWidget* previewWidget_;
  std::array<QLineEdit*, kDirBoxCount> dirEdits_{};
  TChoiceControls windowBackground_{}, clipboardBackground_{}, black_{}, white_{};
  QCheckBox *playSound_ = nullptr, *mouseHolder_ = nullptr, *autoSave_ = nullptr;
  QCheckBox *windowCoordinates_ = nullptr, *clipboardCoordinates_ = nullptr;
  QComboBox* listType_ = nullptr;
  QSpinBox *maxGames_ = nullptr, *listWidth_ = nullptr, *listHeight_ = nullptr;
  QSpinBox* columnSize_ = nullptr;
  QCheckBox* listRemember_ = nullptr;
  TGameCommentOptionsView *infoView_ = nullptr, *columnsView_ = nullptr;
};

// "Text|*.a;*.b|Text|*.*" as a Qt file dialog filter ("Text (*.a *.b);;Text (*.*)").
QString QtFileFilter(const std::string& filter);

}  // namespace kessaro
