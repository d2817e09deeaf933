/*
 * Builds the control panel's Qt main window from the action table and carries out the window side
 * of its logic, panel_, which is made over this window and calls back through it. Construction
 * makes one QAction per table row, then the menus and toolbars from their definitions, which reuse
 * those actions, then sizes the window from the toolbar rows and the panel's wanted height.
 * Afterwards the logic drives the window: ShowActionStates pushes enabled, checked, hint and icon
 * states, and the Ask and Run methods open dialogs and return the user's choice. LoadSettings and
 * SaveSettings keep the toolbar layout in a registry subkey. Attached board windows pass Tab and
 * Escape to the panel's commands and show the same unsaved mark.
 */
#include "workspace/qt/ControlPanelWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTextEdit>
#include <QToolBar>
#include <map>

#include "display/qt/BoardPicture.h"
#include "platform/Registry.h"
#include "platform/UserHome.h"
#include "platform/qt/Clipboard.h"
#include "platform/qt/QtText.h"
#include "printing/qt/PageSetupView.h"
#include "printing/qt/PrintPreviewView.h"
#include "printing/qt/QtPrintTarget.h"
#include "strings/qt/QtLanguage.h"
#include "workspace/BoardForm.h"
#include "workspace/qt/OptionsView.h"
#include "workspace/qt/SmallDialogs.h"

namespace kessaro {

namespace {

// The subkey and value that hold the toolbar layout as base64 of QMainWindow::saveState.
constexpr const char* kToolbarKey = "Toolbar";
constexpr const char* kToolbarState = "State";
// The narrowest width DockWidth returns.
constexpr int kDesignWidth = 292;

// A control that takes typed characters itself.
bool TakesText(const QWidget* w) {
  // keyPressEvent leaves typed characters to these controls instead of sending them to the board.
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QComboBox*>(w);
}

}  // namespace

// Icons are cached per index in a function-local map for the program's life. A missing or invalid
// file gives a null icon, which is cached too, so each file is read at most once. kNoImage gives
// an empty icon without a lookup.
QIcon ActionIcon(int index) {
  static std::map<int, QIcon> icons;
  if (index == kNoImage) return {};
  if (const auto it = icons.find(index); it != icons.end()) return it->second;
  QIcon icon;
  QSvgRenderer renderer(Utf8Text(ProgramDir() + "/actions/" + std::to_string(index) + ".svg"));
  if (renderer.isValid()) {
    // The icon is rendered at 1x and 2x with the matching device pixel ratio, so screens of either
    // density get a pixmap of their own size.
    for (int scale : {1, 2}) {
      QPixmap pixmap(kToolbarIconSize * scale, kToolbarIconSize * scale);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      renderer.render(&painter);
      painter.end();
      pixmap.setDevicePixelRatio(scale);
      icon.addPixmap(pixmap);
    }
  }
  return icons[index] = icon;
}

TControlPanelWindow::TControlPanelWindow(QWidget* parent) : QMainWindow(parent), panel_(*this) {
  setObjectName("ControlPanel");
  // "[*]" shows the unsaved mark while the window is marked modified.
  setWindowTitle(QString::fromUtf8(kControlPanelCaption) + QStringLiteral("[*]"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setIconSize(QSize(kToolbarIconSize, kToolbarIconSize));
  setMinimumSize(250, 100);

  // The actions must exist before the menus and toolbars, which fetch them through Action(id).
  BuildActions();
  BuildMenus();
  BuildToolbars();

  panes_ = new QWidget(this);
  panes_->setObjectName("PanesArea");
  setCentralWidget(panes_);
  statusBar()->setObjectName("StatusBar");
  statusBar()->setSizeGripEnabled(false);

  // Texts are applied before the window is sized from its toolbars.
  ApplyLanguage(this, true);
  resize(DockWidth(), panel_.WantedClientHeight(Heights()));
  // The logic then sets the first action states.
  panel_.UpdateActions();
}

TControlPanelWindow::~TControlPanelWindow() = default;

// Sums the toolbar size hints on each row and takes the widest row, never less than 292; rows of
// 180 and 310 pixels give 310.
int TControlPanelWindow::DockWidth() const {
  // The panel is narrow, but every toolbar row shows whole in the interface font.
  std::map<int, int> rows;
  for (const TToolbarDef& def : Toolbars()) rows[def.Row] += Toolbar(def.Name)->sizeHint().width();
  int width = kDesignWidth;
  for (const auto& [row, sum] : rows) width = std::max(width, sum);
  return width;
}

void TControlPanelWindow::BuildActions() {
  for (const TActionRow& row : ActionTable()) {
    auto* action = new QAction(Utf8Text(row.Caption), this);
    action->setObjectName(ActionName(row.Action));
    // kessaroWhy keeps the reason last written into the hints, so ShowActionStates rewrites them
    // only when the reason changes.
    action->setProperty("kessaroWhy", kNoReason);
    const std::string hint = row.Hint;
    if (!hint.empty()) {
      action->setToolTip(Utf8Text(ShortHint(hint)));
      action->setStatusTip(Utf8Text(LongHint(hint)));
    }
    if (*row.Shortcut != '\0') {
      action->setShortcut(QKeySequence(QString::fromLatin1(row.Shortcut)));
      // Command keys work from every window of the program; the plain keys are shown in the
      // menus but left to the focused control (the board windows answer them themselves).
      action->setShortcutContext(row.BoardKey ? Qt::WidgetShortcut : Qt::ApplicationShortcut);
    }
    action->setCheckable(row.Kind == TActionKind::Check);
    action->setIcon(ActionIcon(row.Image));
    const TAction id = row.Action;
    connect(action, &QAction::triggered, this, [this, id] { panel_.Execute(id); });
    // actions_ is indexed by the action's value. ShowActionStates pairs actions_[i] with
    // ActionTable()[i], so the table's rows must be in action order.
    actions_[static_cast<std::size_t>(row.Action)] = action;
    addAction(action);  // keyboard shortcuts of actions in no menu
  }
}

QMenu* TControlPanelWindow::Menu(TAction submenu) const {
  const auto it = menus_.find(submenu);
  // nullptr when no menu was built for that action.
  return it == menus_.end() ? nullptr : it->second;
}

QToolBar* TControlPanelWindow::Toolbar(TControlID name) const {
  const auto it = toolbars_.find(name);
  // nullptr when no toolbar has that name.
  return it == toolbars_.end() ? nullptr : it->second;
}

// Separators and window group markers are added as they are. An action with a menu definition
// becomes a submenu opened through its own action; any other action is added as a plain item.
// windowGroupEnd_ keeps the last WindowGroup marker seen, and FillWindowGroup inserts the window
// items before it.
void TControlPanelWindow::FillMenu(QMenu* menu, const TMenuDef& def) {
  for (const TActionEntry& entry : def.Entries) {
    if (entry.Kind == TActionEntry::Separator) {
      menu->addSeparator();
    } else if (entry.Kind == TActionEntry::WindowGroup) {
      windowGroupEnd_ = menu->addSeparator();
      windowGroupEnd_->setVisible(false);  // marks where the window items go
    } else if (const TMenuDef* sub = MenuOf(entry.Action)) {
      QMenu* submenu = new QMenu(menu);
      submenu->setObjectName(QString(ActionName(entry.Action)) + "Menu");
      menus_[entry.Action] = submenu;
      FillMenu(submenu, *sub);
      // The submenu opens through the action's own item: same text, state and hint.
      QAction* action = Action(entry.Action);
      submenu->setTitle(action->text());
      action->setMenu(submenu);
      menu->addAction(action);
    } else {
      menu->addAction(Action(entry.Action));
    }
  }
}

// The menu bar is not native because BuildToolbars places it inside the fixed toolbar rather than
// at the top of the window.
void TControlPanelWindow::BuildMenus() {
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName("MainMenu");
  menuBar_->setNativeMenuBar(false);
  for (TAction a : MainMenu()) {
    QMenu* menu = new QMenu(menuBar_);
    menu->setObjectName(QString(ActionName(a)) + "Menu");
    menus_[a] = menu;
    // Every action that MainMenu lists must have a menu definition, as MenuOf's result is
    // dereferenced.
    FillMenu(menu, *MenuOf(a));
    Action(a)->setMenu(menu);
    menuBar_->addAction(Action(a));
  }
  // The Window menu's window items are rebuilt on every opening.
  connect(Menu(TAction::actWindow), &QMenu::aboutToShow, this,
          &TControlPanelWindow::FillWindowGroup);
  // actToolbars runs on the panel just before the Toolbars submenu shows, as createPopupMenu also
  // does.
  connect(Menu(TAction::actToolbars), &QMenu::aboutToShow, this,
          [this] { panel_.Execute(TAction::actToolbars); });
}

// A toolbar break goes between consecutive definitions whose Row differs, so rows 0, 0, 1 give two
// lines of toolbars.
void TControlPanelWindow::BuildToolbars() {
  int row = -1;
  for (const TToolbarDef& def : Toolbars()) {
    if (row >= 0 && def.Row != row) addToolBarBreak(Qt::TopToolBarArea);
    row = def.Row;
    auto* bar = new QToolBar(Utf8Text(def.Caption), this);
    bar->setObjectName(ControlName(def.Name));
    bar->setIconSize(QSize(kToolbarIconSize, kToolbarIconSize));
    // The fixed toolbar carries the menu bar; it can't be moved, floated or hidden from the
    // toolbar menu.
    if (def.Fixed) {
      bar->setMovable(false);
      bar->setFloatable(false);
      bar->setAllowedAreas(Qt::TopToolBarArea);
      menuBar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
      bar->addWidget(menuBar_);
      bar->toggleViewAction()->setEnabled(false);
    }
    for (const TActionEntry& entry : def.Entries) {
      if (entry.Kind == TActionEntry::Separator)
        bar->addSeparator();
      else
        bar->addAction(Action(entry.Action));
    }
    addToolBar(Qt::TopToolBarArea, bar);
    toolbars_[def.Name] = bar;
  }
}

// The old window items are taken out of the menu at once but deleted only when control returns to
// the event loop. The new items are inserted before windowGroupEnd_, which shows as a separator
// only while there are items.
void TControlPanelWindow::FillWindowGroup() {
  QMenu* menu = Menu(TAction::actWindow);
  for (QAction* item : windowItems_) {
    menu->removeAction(item);
    item->deleteLater();
  }
  windowItems_.clear();
  const std::vector<TWindowItem> items = panel_.WindowMenuItems();
  for (const TWindowItem& item : items) {
    auto* action = new QAction(Utf8Text(item.Caption), menu);
    // The pointer comes from the panel and is only handed back to ChooseWindow.
    const void* window = item.Window;
    connect(action, &QAction::triggered, this, [this, window] { panel_.ChooseWindow(window); });
    menu->insertAction(windowGroupEnd_, action);
    windowItems_.push_back(action);
  }
  windowGroupEnd_->setVisible(!items.empty());
}

QMenu* TControlPanelWindow::createPopupMenu() {
  // The dock's context menu shows the Toolbars submenu's items.
  auto* menu = new QMenu(this);
  // The popup shows the Toolbars submenu's own QAction objects, so toggling one here acts just as
  // it does in the submenu.
  panel_.Execute(TAction::actToolbars);
  menu->addActions(Menu(TAction::actToolbars)->actions());
  return menu;
}

void TControlPanelWindow::AttachBoardWindow(QWidget* window) {
  // The filter sends Tab and Escape from the board window to the panel's commands.
  window->installEventFilter(this);
  // Deleted windows are dropped first, since a QPointer turns null when its window is deleted; the
  // new window then starts with the current unsaved mark.
  std::erase_if(boardWindows_, [](const QPointer<QWidget>& w) { return w.isNull(); });
  boardWindows_.emplace_back(window);
  window->setWindowModified(unsaved_);
}

void TControlPanelWindow::MarkUnsaved(bool unsaved) {
  unsaved_ = unsaved;
  setWindowModified(unsaved);
  // Board windows that are still alive get the same mark as the panel, so every "[*]" agrees.
  for (const QPointer<QWidget>& w : boardWindows_)
    if (!w.isNull()) w->setWindowModified(unsaved);
}

void TControlPanelWindow::Raise() {
  // A minimized panel is restored before it is raised and activated.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void TControlPanelWindow::closeEvent(QCloseEvent* event) {
  // closing_ makes OnClosing run only on the first close request; later close events go straight
  // to QMainWindow.
  if (!closing_) {
    closing_ = true;
    if (OnClosing) OnClosing();
  }
  QMainWindow::closeEvent(event);
}

bool TControlPanelWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Without Ctrl, Alt or Meta, Tab runs actSwitchWindow and Escape runs actClose. The key is
    // consumed even when the action is disabled, so the board window never sees it.
    if (!(key->modifiers() & commands)) {
      QAction* action = key->key() == Qt::Key_Tab      ? Action(TAction::actSwitchWindow)
                        : key->key() == Qt::Key_Escape ? Action(TAction::actClose)
                                                       : nullptr;
      if (action != nullptr) {
        if (action->isEnabled()) action->trigger();
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TControlPanelWindow::keyPressEvent(QKeyEvent* event) {
  // A character typed while no text control has the focus plays that letter on the board.
  const QByteArray text = event->text().toLatin1();
  const auto commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  // Only bytes above the space character count: space and control characters fall through to
  // QMainWindow.
  if (text.size() == 1 && text[0] > ' ' && !(event->modifiers() & commands) &&
      !TakesText(QApplication::focusWidget())) {
    panel_.KeyPress(text[0]);
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TControlPanelWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The logic is told after Qt has applied the new size.
  panel_.ClientResized();
}

// Walks every action once. Enabled and checked always follow the state; the hints are rebuilt only
// when the reason changes, and the icon only when it differs from the one shown.
void TControlPanelWindow::ShowActionStates(const TActionStates& states) {
  for (int i = 0; i < kActionCount; ++i) {
    QAction* action = actions_[static_cast<std::size_t>(i)];
    const TActionState& st = states[static_cast<std::size_t>(i)];
    action->setEnabled(st.Enabled);
    if (action->isCheckable()) action->setChecked(st.Checked);
    // A grey command says why in its hints: "Joseki: no joseki net was loaded".
    if (st.Why != action->property("kessaroWhy").toInt()) {
      action->setProperty("kessaroWhy", st.Why);
      const std::string hint = ActionTable()[static_cast<std::size_t>(i)].Hint;
      QString tip = Utf8Text(LongHint(hint));
      // With a reason, the status tip becomes the action's text with "&" and "..." removed, then
      // ": " and the reason's output text; without one, the long hint returns.
      if (st.Why != kNoReason)
        tip = action->text().remove('&').remove(QStringLiteral("...")) + QStringLiteral(": ") +
              OutputText(static_cast<TOutputID>(st.Why));
      action->setStatusTip(tip);
      // With neither a hint nor a reason the tooltip is left as it is; with a reason it takes the
      // same text as the status tip.
      if (!hint.empty() || st.Why != kNoReason)
        action->setToolTip(st.Why != kNoReason ? tip : Utf8Text(ShortHint(hint)));
    }
    // kessaroImage is set only after an icon change, so until then the table's image counts as the
    // one shown.
    const int shown = action->property("kessaroImage").isValid()
                          ? action->property("kessaroImage").toInt()
                          : ActionTable()[static_cast<std::size_t>(i)].Image;
    if (st.Image != shown) {
      action->setIcon(ActionIcon(st.Image));
      action->setProperty("kessaroImage", st.Image);
    }
  }
}

std::optional<unsigned> TControlPanelWindow::AskAutoShowInterval(unsigned currentMs) {
  // The current interval is capped at 2,000,000,000 ms so that it fits in an int: 3,000,000,000 is
  // passed as 2,000,000,000.
  TAutoShowDialog dialog(static_cast<int>(std::min(currentMs, 2'000'000'000u)), this);
  // A cancelled dialog gives nullopt.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice().IntervalMs();
}

std::optional<int> TControlPanelWindow::AskMoveNumber(int maximum, int current) {
  TGoToMoveNumberDialog dialog(maximum, current, this);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice().Value();
}

void TControlPanelWindow::ShowAbout() {
  TAboutDialog dialog(this);
  dialog.exec();
}

void TControlPanelWindow::CopyBoardPicture(TBoardForm& form, TBoardProperties& appearance) {
  CopyBoardToClipboard(form.Board(), appearance);
}

void TControlPanelWindow::CopyText(const std::string& text) {
  PutTextOnClipboard(text);
}

bool TControlPanelWindow::RunOptions(TOptions& dialog) {
  TOptionsDialog view(dialog, this);
  // Centred on the screen, not over the panel at the screen's edge.
  if (const QScreen* screen = this->screen())
    view.move(screen->availableGeometry().center() - view.rect().center());
  return view.exec() == QDialog::Accepted;
}

QPrinter& TControlPanelWindow::Printer() {
  // The printer is made on first use and then kept, so page setup, the print dialog and the
  // preview share one printer and its settings.
  if (printer_ == nullptr) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

bool TControlPanelWindow::RunPageSetup(TPrintOptions& options) {
  return EditPageSetup(options, this, &Printer());
}

std::unique_ptr<TPrintTarget> TControlPanelWindow::AskPrinter(bool dialog) {
  // Without the dialog the printer is used with its current settings; a cancelled dialog gives
  // nullptr.
  if (dialog) {
    QPrintDialog ask(&Printer(), this);
    if (ask.exec() != QDialog::Accepted) return nullptr;
  }
  return std::make_unique<TPrinterTarget>(Printer());
}

std::unique_ptr<TPrintTarget> TControlPanelWindow::AskPdfFile() {
  QString file = QFileDialog::getSaveFileName(this, CaptionText(actExportPdf), pdfFolder_,
                                              QStringLiteral("PDF (*.pdf)"));
  if (file.isEmpty()) return nullptr;
  // ".pdf" is added when missing, ignoring case: "game" becomes "game.pdf" and "game.PDF" stays as
  // it is.
  if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
  // The folder is kept as the starting point of the next export.
  pdfFolder_ = QFileInfo(file).absolutePath();
  return std::make_unique<TPdfTarget>(file);
}

void TControlPanelWindow::RunPrintPreview(TPrintPreviewJob& job) {
  // The preview makes its pages through a picture target over the shared printer. Its page setup
  // goes through RunPageSetup on the options it passes, and printing uses job.Print.
  TPrintPreviewView view(
      [this, &job](TPrintOptions& options) {
        // The pages of the printer that Print uses by default, at its resolution.
        TPictureTarget target(Printer());
        job.MakePages(options, target);
        return target.TakePages();
      },
      [this](TPrintOptions& copy) { return RunPageSetup(copy); }, job.Print, this);
  // The preview starts from the job's options.
  view.SetOptions(*job.Options);
  view.exec();
}

void TControlPanelWindow::CloseProgram() {
  close();
}

void TControlPanelWindow::SetAlwaysOnTop(bool on) {
  // Visibility is read before the flag changes, so only a window that was shown is shown again.
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (shown) show();  // changing the flags hides the window
}

bool TControlPanelWindow::ToolbarVisible(TControlID toolbar) const {
  const QToolBar* bar = Toolbar(toolbar);
  // An unknown toolbar counts as hidden.
  return bar != nullptr && !bar->isHidden();
}

void TControlPanelWindow::SetToolbarVisible(TControlID toolbar, bool visible) {
  if (QToolBar* bar = Toolbar(toolbar)) bar->setVisible(visible);
  // The panel is told of the dock change even when no such toolbar exists.
  panel_.DockResized();
}

void TControlPanelWindow::SetStatusBarVisible(bool visible) {
  statusBar()->setVisible(visible);
}

TPanelHeights TControlPanelWindow::Heights() const {
  // The layout places the toolbars when it runs; ask it now so that the dock is current.
  const_cast<TControlPanelWindow*>(this)->layout()->activate();
  int dock = 0;
  // The dock height is the lowest bottom edge of any shown toolbar, so stacked rows count in full:
  // a second row at y 27 with height 27 has its bottom at 53, which gives 54.
  for (const auto& [name, bar] : toolbars_)
    if (!bar->isHidden()) dock = std::max(dock, bar->geometry().bottom() + 1);
  // The status bar's height is reported together with whether it is shown.
  return {dock, statusBar()->sizeHint().height(), !statusBar()->isHidden()};
}

int TControlPanelWindow::ClientHeight() const {
  return height();
}

void TControlPanelWindow::SetClientHeight(int height) {
  resize(width(), height);
}

void TControlPanelWindow::SaveInterfaceLanguage() {
  // Every dialog that carries identifiers registers its texts once before the file is written.
  { TAutoShowDialog dialog(0, this); }
  { TGoToMoveNumberDialog dialog(1, 0, this); }
  { TAboutDialog dialog(this); }
  Strings().SaveLanguageFile(LanguageFilePath());
}

void TControlPanelWindow::LoadInterfaceLanguage() {
  Strings().LoadLanguageFile(LanguageFilePath());
  // The loaded texts are applied to every open window, not only to this one.
  ApplyLanguageToAllWindows();
}

void TControlPanelWindow::LoadSettings(const TPanelOptions& values, TRegistryKey& key) {
  // The rest height is set before the toolbars move, as the panel keeps it while they do.
  panel_.RestUsed = values.RestUsed;
  panel_.RestHeight = values.RestHeight;
  if (auto sub = OpenKeyForRead(key, kToolbarKey)) {
    std::string state = ReadString(*sub, kToolbarState, "");
    // An empty or missing state leaves the toolbars where construction put them.
    if (!state.empty()) restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
  }
  panel_.SetAlwaysOnTop(values.AlwaysOnTop);
  // The panel lays itself out again with the rest height and toolbars it now has, then refreshes
  // the action states.
  panel_.Relayout(false);
  panel_.UpdateActions();
}

// Does what LoadSettings does, but leaves the toolbar layout untouched.
void TControlPanelWindow::ApplyPanelOptions(const TPanelOptions& values) {
  panel_.RestUsed = values.RestUsed;
  panel_.RestHeight = values.RestHeight;
  panel_.SetAlwaysOnTop(values.AlwaysOnTop);
  panel_.Relayout(false);
  panel_.UpdateActions();
}

TPanelOptions TControlPanelWindow::SaveSettings(TRegistryKey& key) const {
  // Only the toolbar layout is written here; the rest height and the always-on-top state are
  // returned to the caller.
  if (auto sub = OpenKeyForWrite(key, kToolbarKey))
    WriteString(*sub, kToolbarState, saveState().toBase64().toStdString());
  return {panel_.RestHeight, true, panel_.AlwaysOnTop()};
}

}  // namespace kessaro
