#pragma once
// The control panel on screen: the program's main window with the dock of toolbars (the menu
// bar in a fixed full-width toolbar, then the toolbars in their rows), the panes area that the
// workspace fills, and the status bar that shows the long hints. Menus and toolbars are built
// from the action table, one QAction per action; the rules live in TControlPanel.
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "workspace/Main.h"
#include "workspace/WorkspaceOptions.h"

class QAction;
class QMenu;
class QMenuBar;
class QPrinter;
class QToolBar;

namespace kessaro {

class TRegistryKey;

// The image of an action image index at the toolbar size and at twice that (empty when the
// index has no picture).
QIcon ActionIcon(int index);
constexpr int kToolbarIconSize = 16;

// The caption by which the desktop and a second start know the running program.
constexpr const char* kControlPanelCaption = "Kessaro Full Edition - Control Panel";

class TControlPanelWindow : public QMainWindow, public TControlPanelHost {
  Q_OBJECT
 public:
  explicit TControlPanelWindow(QWidget* parent = nullptr);
  ~TControlPanelWindow() override;

  TControlPanel& Panel() { return panel_; }
  QAction* Action(TAction action) { return actions_[static_cast<std::size_t>(action)]; }
  QMenu* Menu(TAction submenu) const;
  QToolBar* Toolbar(TControlID name) const;
  // The container of the information panes; the workspace places its panes in it.
  QWidget* PanesArea() const { return panes_; }

  // A board window answers the keys the panel leaves to it: Tab switches windows and Esc
  // closes the active one through the panel's actions (arrows, Space and letters it handles
  // itself), and the panel's command shortcuts reach it too.
  void AttachBoardWindow(QWidget* window);
  // Marks the captions of the panel and of every board window (those made later too) while
  // the user's edits are not yet on disk.
  void MarkUnsaved(bool unsaved);
  // Brings the panel to the front (a second start of the program asks for it).
  void Raise();
  // The panel is closing (Exit, Ctrl+Q or the close box): the program ends after it.
  std::function<void()> OnClosing;

  // The panel's values come from the options record; the toolbars' places and visibility
  // (a form of the toolkit's own) are kept under "Toolbar" of the program's key.
  void LoadSettings(const TPanelOptions& values, TRegistryKey& key);
  // Writes the toolbars' state and returns the panel's values for the options record.
  TPanelOptions SaveSettings(TRegistryKey& key) const;
  // The rest height and always-on-top of the options record.
  void ApplyPanelOptions(const TPanelOptions& values);

  // The host.
  void ShowActionStates(const TActionStates& states) override;
  std::optional<unsigned> AskAutoShowInterval(unsigned currentMs) override;
  std::optional<int> AskMoveNumber(int maximum, int current) override;
  void ShowAbout() override;
  void CopyBoardPicture(TBoardForm& form, TBoardProperties& appearance) override;
  void CopyText(const std::string& text) override;
  bool RunOptions(TOptions& dialog) override;
  bool RunPageSetup(TPrintOptions& options) override;
  std::unique_ptr<TPrintTarget> AskPrinter(bool dialog) override;
  std::unique_ptr<TPrintTarget> AskPdfFile() override;
  void RunPrintPreview(TPrintPreviewJob& job) override;
  void CloseProgram() override;
  void SetAlwaysOnTop(bool on) override;
  bool ToolbarVisible(TControlID toolbar) const override;
  void SetToolbarVisible(TControlID toolbar, bool visible) override;
  void SetStatusBarVisible(bool visible) override;
  TPanelHeights Heights() const override;
  int ClientHeight() const override;
  void SetClientHeight(int height) override;
  void SaveInterfaceLanguage() override;
  void LoadInterfaceLanguage() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  QMenu* createPopupMenu() override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildToolbars();
  void FillMenu(QMenu* menu, const TMenuDef& def);
  void FillWindowGroup();
  int DockWidth() const;

  TControlPanel panel_;
  std::array<QAction*, kActionCount> actions_{};
  std::map<TAction, QMenu*> menus_;
  std::map<TControlID, QToolBar*> toolbars_;
  QAction* windowGroupEnd_ = nullptr;
  std::vector<QAction*> windowItems_;
  QWidget* panes_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  bool closing_ = false;
  bool unsaved_ = false;
  std::vector<QPointer<QWidget>> boardWindows_;
  // The printer chosen last (kept for the next Print) and the folder of the last PDF.
  // The printer of Print, Page Setup and the preview, made on first use.
  QPrinter& Printer();
  std::unique_ptr<QPrinter> printer_;
  QString pdfFolder_;
};

}  // namespace kessaro
