#pragma once
// A minimal control panel: the panes area and a menu with "Joseki" and "Exit". It stands in
// for the control panel with its action table; its whole interface to the program is below:
// the pane widgets it lays out, whether "Joseki" can be chosen, and two callbacks.
#include <QMainWindow>
#include <functional>

class QAction;
class QVBoxLayout;

namespace kessaro {

// The caption by which the desktop and a second start know the running program.
constexpr const char* kControlPanelCaption = "Kessaro Full Edition - Control Panel";

class TPanelShell : public QMainWindow {
 public:
  explicit TPanelShell(QWidget* parent = nullptr);

  // Puts a pane widget into the panes area, below the ones added before.
  void AddPane(QWidget* pane);
  void SetJosekiEnabled(bool enabled);
  // Brings the panel to the front (a second start of the program asks for it).
  void Raise();

  QAction* JosekiAction() const { return joseki_; }
  QAction* ExitAction() const { return exit_; }

  // "Joseki" was chosen.
  std::function<void()> OnJoseki;
  // The panel is closing (Exit, Ctrl+Q or the close box): the program ends after it.
  std::function<void()> OnClosing;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QVBoxLayout* panes_ = nullptr;
  QAction* joseki_ = nullptr;
  QAction* exit_ = nullptr;
  bool closing_ = false;
};

}  // namespace kessaro
