#pragma once
// The workspace's screen: the window factory over board window views, the desktop's
// rectangles, message boxes, and the four panes as widgets over their logic. Only the
// questions of the bases while they load (AskOkCancel, AskYesNo) may come from the loading
// thread; they are answered on the UI thread, which waits for them. Every other call must come
// from the UI thread.
#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "workspace/GameComment.h"
#include "workspace/JosekiComment.h"
#include "workspace/SubNetyInformation.h"
#include "workspace/wspMain.h"

class QPlainTextEdit;

namespace kessaro {

class TBoardWindow;
class TImportVarsView;

// One window of the workspace's list over its view; the view goes with it.
class TQtWorkspaceWindow : public QObject, public TWorkspaceWindow {
 public:
  TQtWorkspaceWindow(TWindowKind kind, TBoardWindow* view, TSubNety* net = nullptr);
  ~TQtWorkspaceWindow() override;

  TWindowKind Kind() const override { return kind_; }
  TBoardForm* Form() override;
  std::string Caption() const override;
  TScreenRect Frame() const override;
  void SetFrame(const TScreenRect& frame) override;
  void Show() override;
  void Activate() override;
  void RequestClose() override;
  TSubNety* Net() const override { return net_; }
  bool PositionSetting() const override;
  TBoardWindow& View() { return *view_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TWindowKind kind_;
  TBoardWindow* view_;
  TSubNety* net_;
};

class TQtWorkspaceHost : public TWorkspaceHost {
 public:
  // `panel` is the control panel's window, whose frame the settings keep.
  TQtWorkspaceHost(TGraphics& graphics, QWidget* panel);
  ~TQtWorkspaceHost() override;

  // Board windows paint with these appearances (the workspace's window appearance).
  void SetProperties(TBoardProperties* properties) { properties_ = properties; }
  // Called with each board window's view as it is made (the control panel attaches it).
  std::function<void(QWidget* view)> OnWindowMade;

  std::unique_ptr<TWorkspaceWindow> CreateNetWindow(TSubNety* net,
                                                    TPositionBase* positionBase) override;
  std::unique_ptr<TWorkspaceWindow> CreateGameWindow() override;
  void DisposeWindow(std::unique_ptr<TWorkspaceWindow> window) override;

  TScreenRect DesktopRect() const override;
  TScreenRect WorkArea() const override;
  TPanelPlace PanelPlace() const override;
  void SetPanelPlace(const TPanelPlace& place) override;
  void ActivateControlPanel() override;

  void ShowMessage(const std::string& text) override;
  bool AskOkCancel(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;
  void ProcessMessages() override;
  int Random(int n) override;

  std::optional<std::string> AskImportFile(const std::string& folder) override;
  TImportVarsProgress* ImportProgress() override;
  TImportVarsView& ImportVarsView() { return *importVars_; }

 private:
  TGraphics& graphics_;
  QWidget* panel_;
  // The import's progress window, made with the host so that its texts join the tables.
  std::unique_ptr<TImportVarsView> importVars_;
  TBoardProperties* properties_ = nullptr;
  std::minstd_rand random_{std::random_device{}()};
};

// The net window: the board window's view over the net window logic on `net`, with the user's
// own moves kept in `positionBase`.
std::unique_ptr<TWorkspaceWindow> MakeNetWindow(TGraphics& graphics, TBoardProperties* properties,
                                                TSubNety* net, TPositionBase* positionBase);

// ---------------------------------------------------------------------------------------------
// Panes.

// The joseki comment pane: its logic and the view over it.
class TQtJosekiCommentPane : public QWidget, public TJosekiCommentPane {
 public:
  explicit TQtJosekiCommentPane(QWidget* parent = nullptr);
  void SetVisible(bool visible) override;
  bool Visible() const override { return visible_; }
  void SetEditable(bool editable) override;
  void SetNode(TSequence* node) override;
  TSequence* Node() const override;
  bool Flush() override;
  void Reload() override;
  void LoadSources(TPositionBase* base) override;
  void SaveSources(TPositionBase* base) override;
  TJosekiComment& Logic() { return logic_; }

 private:
  TJosekiComment logic_;
  bool visible_ = false;
};

// The game comment pane: the game's information fields and its long comment.
class TQtGameCommentPane : public QWidget, public TGameCommentPane {
 public:
  explicit TQtGameCommentPane(QWidget* parent = nullptr);
  void SetVisible(bool visible) override;
  bool Visible() const override { return visible_; }
  void SetNode(TSequence* node) override;
  void LoadSettings(TRegistryKey& key, const std::string& name) override;
  void SaveSettings(TRegistryKey& key, const std::string& name) const override;
  TGameComment& Logic() { return logic_; }

 private:
  TGameComment logic_;
  bool visible_ = false;
};

// The sub-net information pane.
class TQtSubNetyInfoPane : public QWidget, public TSubNetyInfoPane {
 public:
  explicit TQtSubNetyInfoPane(QWidget* parent = nullptr);
  void SetVisible(bool visible) override;
  bool Visible() const override { return visible_; }
  void SetNet(const TSubNety* net) override;
  TSubNetyInformation& Logic() { return logic_; }

 private:
  TSubNetyInformation logic_;
  bool visible_ = false;
};

// The statistics comment of nets other than the joseki net, which this program never opens:
// an empty widget; its settings subkey is left as it was.
class TNetyCommentPlaceholder : public QWidget, public TNetyCommentPane {
 public:
  explicit TNetyCommentPlaceholder(QWidget* parent = nullptr);
  void SetVisible(bool visible) override;
  bool Visible() const override { return visible_; }
  void SetNode(TSequence*) override {}
  void LoadSettings(TRegistryKey&, const std::string&) override {}
  void SaveSettings(TRegistryKey&, const std::string&) const override {}

 private:
  bool visible_ = false;
};

}  // namespace kessaro
