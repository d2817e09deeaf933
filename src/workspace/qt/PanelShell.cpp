/*
 * Builds the control panel window: a File menu with Exit, a Go Base menu whose Joseki action
 * starts disabled, and a central panes area whose vertical layout takes panes in the order AddPane
 * is called. The program reaches it through AddPane, SetJosekiEnabled, Raise and the two
 * callbacks, which may be left empty.
 */
#include "workspace/qt/PanelShell.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QVBoxLayout>

#include "strings/StringsHolder.h"

namespace kessaro {

namespace {

// The caption of an action in the interface language, its built-in text until a language
// gives one.
QString ActionText(TControlID id, const char* builtIn) {
  const std::string& text = Strings().Caption(id);
  return QString::fromUtf8(text.empty() ? builtIn : text.c_str());
}

}  // namespace

TPanelShell::TPanelShell(QWidget* parent) : QMainWindow(parent) {
  setObjectName("ControlPanel");
  setWindowTitle(kControlPanelCaption);
  resize(300, 520);

  QMenu* file = menuBar()->addMenu(ActionText(actFile, "&File"));
  exit_ = file->addAction(ActionText(actExit, "E&xit"));
  exit_->setObjectName("actExit");
  exit_->setShortcut(QKeySequence::Quit);
  connect(exit_, &QAction::triggered, this, &QWidget::close);

  QMenu* goBase = menuBar()->addMenu(ActionText(actGoBase, "&Go Base"));
  joseki_ = goBase->addAction(ActionText(actJoseki, "&Joseki"));
  joseki_->setObjectName("actJoseki");
  // Stays off until SetJosekiEnabled(true).
  joseki_->setEnabled(false);
  connect(joseki_, &QAction::triggered, this, [this] {
    if (OnJoseki) OnJoseki();
  });

  auto* area = new QWidget(this);
  area->setObjectName("PanesArea");
  panes_ = new QVBoxLayout(area);
  panes_->setContentsMargins(2, 2, 2, 2);
  setCentralWidget(area);
}

void TPanelShell::AddPane(QWidget* pane) {
  // Reparented into the central area, whose layout then sizes it.
  pane->setParent(centralWidget());
  panes_->addWidget(pane, 1);
}

void TPanelShell::SetJosekiEnabled(bool enabled) {
  joseki_->setEnabled(enabled);
}

void TPanelShell::Raise() {
  // A minimized window is restored first; show and raise alone would leave it iconified.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void TPanelShell::closeEvent(QCloseEvent* event) {
  // closing_ makes OnClosing run once even if more close events arrive; each event still goes on
  // to QMainWindow.
  if (!closing_) {
    closing_ = true;
    if (OnClosing) OnClosing();
  }
  QMainWindow::closeEvent(event);
}

}  // namespace kessaro
