// The desktop program: one instance per user; the loading window while the bases load; then
// the control panel with its panes until the user exits, when every setting is written and
// the position base is saved.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/ProgLoading.h"
#include "display/qt/AlsaSound.h"
#include "display/qt/ProgLoadingView.h"
#include "display/qt/QtCanvas.h"
#include "platform/UserHome.h"
#include "platform/qt/QtRegistry.h"
#include "platform/qt/SingleInstance.h"
#include "workspace/CommandLine.h"
#include "workspace/PaneLogics.h"
#include "workspace/qt/ControlPanelWindow.h"
#include "workspace/qt/HeadlessPrint.h"
#include "workspace/qt/PaneViews.h"
#include "workspace/qt/WorkspaceHost.h"
#include "workspace/wspMain.h"

namespace {

std::int64_t CounterTicks() {
  return std::chrono::steady_clock::now().time_since_epoch().count();
}

constexpr std::int64_t kCounterFrequency =
    std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;

}  // namespace

int main(int argc, char** argv) {
  // The headless printout: a PDF written without any window, settings or instance lock.
  if (kessaro::AsksForPrintPdf(argc, argv)) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.front().starts_with("--print-pdf="))
      args.front().erase(0, std::string_view("--print-pdf=").size());
    else
      args.erase(args.begin());
    kessaro::PreferOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    return kessaro::RunPrintPdf(args, std::cout, std::cerr);
  }
  // --help, --version and unknown options end the program here, before any display is opened.
  if (const auto status = kessaro::ReadProgramCommandLine(argc, argv)) return *status;
  using namespace kessaro;
  QElapsedTimer launch;
  launch.start();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Kessaro");
  QApplication::setDesktopFileName("kessaro");
  // Board windows outlive a closed panel for a moment; the program ends with the panel.
  QApplication::setQuitOnLastWindowClosed(false);

  // A second start brings the running program's panel to the front and ends here, before
  // reading any setting or base.
  TSingleInstance instance("kessaro");
  if (!instance.Claim()) return 0;

  TProgLoading loading;
  TProgLoadingView splash(loading);
  int keptUpMs = 0;
  splash.SetWaiter([&keptUpMs](int ms) {
    keptUpMs = ms;
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
  });

  TQtGraphics graphics;
  TAlsaSoundPlayer player;
  // Before the panel: the pane logics outlive their views in it, and the workspace.
  TPaneLogics paneLogics;
  TControlPanelWindow panel;
  instance.OnRaise = [&panel] { panel.Raise(); };

  // The panes' views share the panes area; the workspace shows at most one of them at a time.
  PlacePaneViews(paneLogics, panel.PanesArea());

  TQtWorkspaceHost host(graphics, &panel);
  TMainWorkSpace workspace(host, graphics, &player, std::make_unique<TQtRegistry>(),
                           paneLogics.Panes(), CounterTicks, kCounterFrequency);
  host.SetProperties(&workspace.WindowProperties());
  host.OnWindowMade = [&panel](QWidget* view) { panel.AttachBoardWindow(view); };
  const bool timing = std::getenv("KESSARO_TIMING") != nullptr;
  workspace.OnProgress = [&](const std::string& text) {
    loading.SetLoadingText(text);
    if (timing)
      std::fprintf(stderr, "kessaro: %lld ms %s\n", static_cast<long long>(launch.elapsed()),
                   text.c_str());
  };

  // The settings are read and the bases load on a thread of their own while the loading window
  // shows each step; the screen's part of the start follows on this thread.
  workspace.SetRunHome(EnvironmentHome());
  splash.Run([&workspace] { workspace.ReadSettings(); });
  workspace.OnProgress = nullptr;
  workspace.FinishStart();

  if (TRegistryKey* key = workspace.RegKey()) panel.LoadSettings(workspace.Options().Panel, *key);
  workspace.OnOptionsChanged = [&](TOptionsChanges changes) {
    if (changes & ocPanel) panel.ApplyPanelOptions(workspace.Options().Panel);
  };
  panel.Panel().SetTarget(&workspace);
  workspace.OnUpdateActions = [&panel] { panel.Panel().UpdateActions(); };
  workspace.UpdateActions();
  // The user's committed edits reach the disk a few seconds after the last one; meanwhile the
  // captions carry the unsaved mark.
  workspace.OnUnsaved = [&panel](bool unsaved) { panel.MarkUnsaved(unsaved); };
  QTimer autoSave;
  QObject::connect(&autoSave, &QTimer::timeout, [&workspace] { workspace.AutoSaveTick(); });
  autoSave.start(1000);
  panel.OnClosing = [&] {
    autoSave.stop();
    // The panel's values join the options, which the workspace writes and flushes.
    workspace.OnOptionsChanged = nullptr;
    if (TRegistryKey* key = workspace.RegKey()) {
      TWorkspaceOptions options = workspace.Options();
      options.Panel = panel.SaveSettings(*key);
      workspace.SetOptions(options);
    }
    workspace.SaveSettings();
    QCoreApplication::quit();
  };
  panel.show();
  // A home without a joseki net: once the panel is up, say so and offer to build one or to
  // choose another home.
  QTimer::singleShot(0, &panel, [&workspace] { workspace.OfferFirstRun(); });

  if (timing) {
    QTimer::singleShot(0, [&] {
      std::fprintf(stderr,
                   "kessaro: control panel ready after %lld ms (loading window kept up "
                   "%d ms of it)\n",
                   static_cast<long long>(launch.elapsed()), keptUpMs);
      // Start-up benchmarks measure memory with the joseki window open too.
      if (std::getenv("KESSARO_TIMING_JOSEKI") == nullptr) return;
      const bool opened = workspace.OpenJoseki() != nullptr;
      QTimer::singleShot(0, [&launch, opened] {
        std::fprintf(stderr, "kessaro: joseki window %s after %lld ms\n",
                     opened ? "open" : "not opened", static_cast<long long>(launch.elapsed()));
      });
    });
  }
  const int result = QApplication::exec();
  // The panel no longer asks the workspace, which closes its windows as it goes.
  panel.Panel().SetTarget(nullptr);
  // The workspace goes first: it closes every window, writes the comment sources and saves
  // the position base while the panes still exist.
  return result;
}
