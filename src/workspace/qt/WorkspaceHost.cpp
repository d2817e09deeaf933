/*
 * Qt side of the workspace host. It makes board, drill and list windows, wraps each board view in
 * a TQtWorkspaceWindow, and reports screen rectangles and the control panel's frame. It also shows
 * message boxes, file and folder dialogs and progress dialogs. Each Create method hands the new
 * view to OnWindowMade before it returns the window. A close of a view goes through the wrapper's
 * event filter to OnClosing, and DisposeWindow defers the deletion until that close event has
 * returned. AskOkCancel and AskYesNo run their boxes on the UI thread through OnUiThread, so a
 * loading thread may call them.
 */
#include "workspace/qt/WorkspaceHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include "bases/SubNety.h"
#include "display/ProgLoading.h"
#include "lists/qt/PositionGamesView.h"
#include "lists/qt/SubBaseListView.h"
#include "platform/qt/QtText.h"
#include "strings/qt/QtLanguage.h"
#include "workspace/GameForm.h"
#include "workspace/NetyForm.h"
#include "workspace/qt/BoardWindow.h"
#include "workspace/qt/DrillView.h"
#include "workspace/qt/ImportVarsView.h"
#include "workspace/qt/ListWindow.h"

namespace kessaro {

namespace {

// Runs `work` on the UI thread and waits for it.
void OnUiThread(const std::function<void()>& work) {
  // Already on the UI thread, so the work runs directly. A blocking queued call from that same
  // thread would deadlock.
  if (QThread::currentThread() == qApp->thread()) {
    work();
    return;
  }
  // The calling thread blocks until the work has run, which keeps the reference captures of the
  // callers valid.
  QMetaObject::invokeMethod(qApp, work, Qt::BlockingQueuedConnection);
}

TScreenRect ToRect(const QRect& r) {
  // Right and bottom are left plus width and top plus height. Example: left 10, width 100 gives
  // right 110.
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QScreen* PanelScreen(const QWidget* panel) {
  QScreen* screen = panel != nullptr ? panel->screen() : nullptr;
  // Falls back to the primary screen when there is no panel or it has no screen.
  return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TQtWorkspaceWindow::TQtWorkspaceWindow(TWindowKind kind, TBoardWindow* view, TSubNety* net)
    : kind_(kind), view_(view), net_(net) {
  // Close events of the view reach eventFilter, where OnClosing can veto them.
  view_->installEventFilter(this);
}

TQtWorkspaceWindow::~TQtWorkspaceWindow() {
  // The wrapper owns the view and deletes it with itself.
  delete view_;
}

TBoardForm* TQtWorkspaceWindow::Form() {
  return &view_->Form();
}

bool TQtWorkspaceWindow::PositionSetting() const {
  const auto* net = dynamic_cast<const TNetyForm*>(&view_->Form());
  // Only net forms report a position setting. Every other form gives false.
  return net != nullptr && net->PositionSetting();
}

std::string TQtWorkspaceWindow::Caption() const {
  // Without the placeholder of the unsaved mark.
  return view_->windowTitle().remove(QStringLiteral("[*]")).toStdString();
}

TScreenRect TQtWorkspaceWindow::Frame() const {
  return ToRect(view_->geometry());
}

void TQtWorkspaceWindow::SetFrame(const TScreenRect& frame) {
  view_->setGeometry(frame.Left, frame.Top, frame.Width(), frame.Height());
}

void TQtWorkspaceWindow::Show() {
  view_->show();
  view_->raise();
  view_->activateWindow();
}

void TQtWorkspaceWindow::Activate() {
  view_->raise();
  view_->activateWindow();
}

void TQtWorkspaceWindow::RequestClose() {
  view_->close();
}

bool TQtWorkspaceWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::Close && OnClosing) {
    // A false answer ignores the close and consumes the event, so the window stays open. With no
    // OnClosing set, the close goes on.
    if (!OnClosing(*this)) {
      event->ignore();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------

TQtWorkspaceHost::TQtWorkspaceHost(TGraphics& graphics, QWidget* panel)
    : graphics_(graphics), panel_(panel), importVars_(std::make_unique<TImportVarsView>()) {}

TQtWorkspaceHost::~TQtWorkspaceHost() = default;

std::unique_ptr<TWorkspaceWindow> MakeNetWindow(TGraphics& graphics, TBoardProperties* properties,
                                                TSubNety* net, TPositionBase* positionBase) {
  auto* view = new TBoardWindow(
      graphics,
      [net, positionBase](TBoardFormHost& host, TGraphics& g) {
        return std::make_unique<TNetyForm>(host, g, net, positionBase);
      },
      properties);
  return std::make_unique<TQtWorkspaceWindow>(TWindowKind::wkNet, view, net);
}

std::unique_ptr<TWorkspaceWindow> TQtWorkspaceHost::CreateNetWindow(TSubNety* net,
                                                                    TPositionBase* positionBase) {
  std::unique_ptr<TWorkspaceWindow> window =
      MakeNetWindow(graphics_, properties_, net, positionBase);
  if (window != nullptr && OnWindowMade)
    OnWindowMade(&static_cast<TQtWorkspaceWindow&>(*window).View());
  return window;
}

std::unique_ptr<TWorkspaceWindow> TQtWorkspaceHost::CreateGameWindow() {
  auto* view = new TBoardWindow(
      graphics_,
      [](TBoardFormHost& host, TGraphics& g) { return std::make_unique<TGameForm>(host, g); },
      properties_);
  auto window = std::make_unique<TQtWorkspaceWindow>(TWindowKind::wkGame, view);
  if (OnWindowMade) OnWindowMade(view);
  return window;
}

std::unique_ptr<TWorkspaceWindow> TQtWorkspaceHost::CreateDrillWindow(
    TSubNety& net, TPositionBase* positionBase, std::unique_ptr<TReviewLog> log,
    const TDrillOptions& options, std::uint64_t seed) {
  auto window =
      MakeDrillWindow(graphics_, properties_, net, positionBase, std::move(log), options, seed);
  // The drill window's wrapper is a TQtWorkspaceWindow, so its view is reached through that cast.
  if (OnWindowMade) OnWindowMade(&static_cast<TQtWorkspaceWindow&>(*window).View());
  return window;
}

std::unique_ptr<TWorkspaceWindow> TQtWorkspaceHost::CreateSubBaseListWindow(
    TSubBase& subBase, const std::vector<TBaseSorting*>& indexes, const TListOptions& options) {
  std::unique_ptr<TQtListWindow> window = MakeSubBaseListWindow(subBase, indexes, options);
  if (OnWindowMade) OnWindowMade(&window->View());
  return window;
}

std::unique_ptr<TWorkspaceWindow> TQtWorkspaceHost::CreatePositionGamesWindow(
    const TBaseHolder& holder, const std::vector<TMoveWord>& stones, const TListOptions& options,
    TOpenTurnedGame open) {
  std::unique_ptr<TQtPositionGamesWindow> window =
      MakePositionGamesWindow(holder, stones, options, std::move(open));
  if (OnWindowMade) OnWindowMade(&window->View());
  return window;
}

void TQtWorkspaceHost::DisposeWindow(std::unique_ptr<TWorkspaceWindow> window) {
  // The window is still inside its close event: it goes once that has returned.
  if (auto* object = dynamic_cast<QObject*>(window.get())) {
    // Ownership leaves the unique_ptr, and deleteLater deletes the wrapper and, through its
    // destructor, the view. A window that is not a QObject is deleted by the unique_ptr when this
    // function returns.
    window.release();
    object->deleteLater();
  }
}

bool TQtWorkspaceHost::ShowGamesProgress(int total, int count) {
  // Made on first use and kept for later calls.
  if (gamesProgress_ == nullptr) gamesProgress_ = std::make_unique<TLoadGameListProgressView>();
  return gamesProgress_->Show(total, count);
}

void TQtWorkspaceHost::HideGamesProgress() {
  if (gamesProgress_ != nullptr) gamesProgress_->hide();
}

bool TQtWorkspaceHost::GamesProgressVisible() const {
  // False when the progress window was never made.
  return gamesProgress_ != nullptr && gamesProgress_->isVisible();
}

TScreenRect TQtWorkspaceHost::DesktopRect() const {
  return ToRect(PanelScreen(panel_)->virtualGeometry());
}

TScreenRect TQtWorkspaceHost::WorkArea() const {
  return ToRect(PanelScreen(panel_)->availableGeometry());
}

TPanelPlace TQtWorkspaceHost::PanelPlace() const {
  const QRect g = panel_->geometry();
  return {g.left(), g.top(), g.width(), g.height()};
}

void TQtWorkspaceHost::SetPanelPlace(const TPanelPlace& place) {
  panel_->setGeometry(place.Left, place.Top, place.Width, place.Height);
}

void TQtWorkspaceHost::ActivateControlPanel() {
  panel_->raise();
  panel_->activateWindow();
}

void TQtWorkspaceHost::ShowMessage(const std::string& text) {
  // The box has no parent window.
  QMessageBox::warning(nullptr, Utf8Text(kProgramName), Utf8Text(text));
}

bool TQtWorkspaceHost::AskOkCancel(const std::string& text) {
  bool ok = false;
  OnUiThread([&] {
    ok = QMessageBox::warning(nullptr, Utf8Text(kProgramName), Utf8Text(text),
                              QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
  });
  return ok;
}

bool TQtWorkspaceHost::AskYesNo(const std::string& text) {
  bool yes = false;
  OnUiThread([&] {
    yes =
        QMessageBox::question(nullptr, Utf8Text(kProgramName), Utf8Text(text)) == QMessageBox::Yes;
  });
  return yes;
}

void TQtWorkspaceHost::ProcessMessages() {
  QCoreApplication::processEvents();
}

std::optional<std::string> TQtWorkspaceHost::AskImportFile(const std::string& folder) {
  QFileDialog dialog(panel_, QString(), QFile::decodeName(folder.c_str()),
                     "Smart Go Format (*.sgf);;Any file (*)");
  dialog.setObjectName("OpenDialog");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("sgf");
  // One file is imported: several names (typed in quotes in the name field) ask again.
  while (dialog.exec() == QDialog::Accepted)
    if (dialog.selectedFiles().size() == 1)
      return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
  return std::nullopt;
}

TImportVarsProgress* TQtWorkspaceHost::ImportProgress() {
  return &importVars_->Logic();
}

TFirstRunChoice TQtWorkspaceHost::AskFirstRun(const std::string& text) {
  QMessageBox box(QMessageBox::Information, Utf8Text(kProgramName), Utf8Text(text),
                  QMessageBox::NoButton, panel_);
  box.setObjectName("FirstRunDialog");
  // Escape clicks "later". A box closed any other way has no clicked button and also gives
  // frLater.
  QPushButton* build = box.addButton(OutputText(outFirstRunBuild), QMessageBox::AcceptRole);
  QPushButton* home = box.addButton(OutputText(outFirstRunChooseHome), QMessageBox::ActionRole);
  QPushButton* later = box.addButton(OutputText(outFirstRunLater), QMessageBox::RejectRole);
  build->setObjectName("btnBuild");
  home->setObjectName("btnChooseHome");
  later->setObjectName("btnLater");
  box.setDefaultButton(build);
  box.setEscapeButton(later);
  box.exec();
  if (box.clickedButton() == build) return TFirstRunChoice::frBuild;
  if (box.clickedButton() == home) return TFirstRunChoice::frChooseHome;
  return TFirstRunChoice::frLater;
}

std::optional<std::string> TQtWorkspaceHost::AskFolder(const std::string& caption,
                                                       const std::string& start) {
  const QString folder = QFileDialog::getExistingDirectory(panel_, Utf8Text(caption),
                                                           QFile::decodeName(start.c_str()));
  // An empty result means the dialog was cancelled.
  if (folder.isEmpty()) return std::nullopt;
  return QFile::encodeName(folder).toStdString();
}

void TQtWorkspaceHost::ShowBuildProgress(std::uint64_t done, std::uint64_t total,
                                         std::uint64_t games) {
  // A total of 0 closes the progress window and destroys it; the next call makes a new one.
  if (total == 0) {
    buildProgress_.reset();
    return;
  }
  if (buildProgress_ == nullptr) {
    buildProgress_ = std::make_unique<QProgressDialog>(panel_);
    buildProgress_->setObjectName("BuildProgress");
    buildProgress_->setWindowTitle(Utf8Text(kProgramName));
    buildProgress_->setCancelButton(nullptr);  // a build runs to its end or fails whole
    buildProgress_->setMinimumDuration(0);
    // Application modal, so no other window takes input during the build.
    buildProgress_->setWindowModality(Qt::ApplicationModal);
  }
  // The maximum is capped at 2^30 so that it fits an int.
  buildProgress_->setMaximum(static_cast<int>(std::min<std::uint64_t>(total, 1u << 30)));
  buildProgress_->setValue(static_cast<int>(std::min(done, total)));
  // The label shows the raw counts, for example "1200 / 5000, 340".
  buildProgress_->setLabelText(OutputText(outBuildingDatabase) +
                               QStringLiteral("\n%1 / %2, %3").arg(done).arg(total).arg(games));
}

int TQtWorkspaceHost::Random(int n) {
  // Example: n = 6 gives 0..5. Zero or a negative n gives 0.
  return n > 0 ? static_cast<int>(random_() % static_cast<unsigned>(n)) : 0;
}

}  // namespace kessaro
