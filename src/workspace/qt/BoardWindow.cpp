/*
 * Builds the Qt board window around a logic object made by a factory and acts as that logic's
 * host. The window owns the TBoardForm, hands it the board properties, and answers its calls for
 * caption, panel texts, repaint, timers, size, close and the stone click. User input flows the
 * other way: keys, the wheel, activation, close requests and context menu picks become calls on
 * the form. Each resize is first offered to the form's CanResize, so the window snaps to the size
 * the form returns. The form is made before the menu and the board widget, and the widget is
 * destroyed before the form because it draws the form's board.
 */
#include "workspace/qt/BoardWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "display/BoardProperties.h"
#include "display/qt/BoardWidget.h"
#include "display/qt/QtTimer.h"
#include "platform/qt/QtText.h"
#include "workspace/Main.h"

namespace kessaro {

namespace {

// Object names of the status panels in TStatusPanel order: the constructor gives panels_[i] the
// name at index i, and SetPanelText indexes panels_ by the same value.
constexpr const char* kPanelNames[kStatusPanelCount] = {
    "CordPanel", "AlfaCordPanel", "NumberPanel", "CapturedPanel", "PassPanel", "RestPanel"};
// The context menu items' object names, by which the language file finds them.
const char* ItemName(TAction action) {
  // Only the inversion, rotation, symmetry and mirror items get names of their own; every other
  // action falls back to the name ActionName gives it.
  switch (action) {
    case TAction::actInvert:
      return "InvertedItem";
    case TAction::actRotate:
      return "RotateItem";
    case TAction::act90Degrees:
      return "N90DegreesItem";
    case TAction::act180Degrees:
      return "N180DegreesItem";
    case TAction::act270Degrees:
      return "N270DegreesItem";
    case TAction::actSymmetry:
      return "SymmetryItem";
    case TAction::actHorizontal:
      return "HorizontalItem";
    case TAction::actVertical:
      return "VerticalItem";
    case TAction::actDiagonal1:
      return "Diagonal1Item";
    case TAction::actDiagonal7:
      return "Diagonal7Item";
    default:
      return ActionName(action);
  }
}

// The commands of the window's own keys and menu open no dialog.
TNullCommandUi& NoDialogs() {
  // A single function-local instance, made on first use and shared by every board window, so the
  // reference handed to Execute stays valid for the program's life.
  static TNullCommandUi ui;
  return ui;
}

}  // namespace

std::optional<TAction> BoardKeyActionOf(int qtKey) {
  // The key code becomes its portable key text, and BoardKeyAction looks up the action bound to
  // that text; a key with no binding gives nullopt.
  return BoardKeyAction(QKeySequence(qtKey).toString(QKeySequence::PortableText).toStdString());
}

TBoardWindow::TBoardWindow(TGraphics& graphics, const TFormFactory& makeForm,
                           TBoardProperties* properties, QWidget* parent)
    : QWidget(parent, Qt::Window), properties_(properties) {
  setFocusPolicy(Qt::StrongFocus);
  // The status bar's height is added so that the board part starts out square.
  resize(400, 400 + kStatusBarHeight);

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName("StatusBar");
  statusBar_->setSizeGripEnabled(false);
  statusBar_->setFixedHeight(kStatusBarHeight);
  // The panels are wider than a small board: they keep their widths and are cut off at the
  // window's edge rather than widen the window (resizeEvent sizes their row).
  statusBar_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  panelRow_ = new QWidget(statusBar_);
  auto* row = new QHBoxLayout(panelRow_);
  row->setContentsMargins(0, 0, 0, 0);
  // Every panel but the last gets its fixed width from kStatusPanelWidths and centred text; the
  // last gets stretch 1 and takes whatever width the row has left.
  for (int i = 0; i < kStatusPanelCount; ++i) {
    auto* label = new QLabel(panelRow_);
    label->setObjectName(kPanelNames[i]);
    if (i < kStatusPanelCount - 1) {
      label->setFixedWidth(kStatusPanelWidths[i]);
      label->setAlignment(Qt::AlignCenter);
    }
    row->addWidget(label, i == kStatusPanelCount - 1 ? 1 : 0);
    panels_[static_cast<std::size_t>(i)] = label;
  }

  // The form is made with this window as its host before the menu, because UpdateMenuItems below
  // already asks form_ for each item's state.
  form_ = makeForm(*this, graphics);
  menu_ = new QMenu(this);
  AddMenuItems(*menu_, TBoardForm::ContextMenuActions());
  // Menu states are refreshed each time the menu is about to open, so they follow the form's
  // current state rather than the state at construction.
  connect(menu_, &QMenu::aboutToShow, this, [this] { UpdateMenuItems(); });
  UpdateMenuItems();
  form_->Board().Properties = properties_;
  // The form is told the height of the status bar, which the layout puts below the board widget.
  form_->ExtraHeight = kStatusBarHeight;

  // The widget draws the form's board, so it is made after form_ and must be destroyed before it.
  widget_ = new TBoardWidget(form_->Board(), this);
  widget_->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(widget_, 1);
  layout->addWidget(statusBar_);
}

TBoardWindow::~TBoardWindow() {
  // Auto show is switched off before the widget and the form are torn down.
  form_->SetAutoShow(false);
  // The widget refers to the form's board: it goes first.
  delete widget_;
  // Set to null so that a Repaint called during the form's destruction does nothing.
  widget_ = nullptr;
  form_.reset();
}

void TBoardWindow::SetCaption(const std::string& caption) {
  // "[*]" shows the unsaved mark while the control panel marks the window modified.
  setWindowTitle(Utf8Text(caption) + QStringLiteral("[*]"));
}

void TBoardWindow::SetPanelText(TStatusPanel panel, const std::string& text) {
  // panels_ is indexed directly by the panel value; the constructor filled every slot.
  panels_[panel]->setText(Utf8Text(text));
}

void TBoardWindow::Repaint() {
  if (widget_ != nullptr) widget_->update();
}

std::unique_ptr<TTimer> TBoardWindow::StartTimer(unsigned intervalMs, std::function<void()> tick) {
  return std::make_unique<TQtTimer>(intervalMs, std::move(tick));
}

TClientSize TBoardWindow::ClientSize() const {
  // The whole window, status bar included, counts as the client size.
  return {width(), height()};
}

void TBoardWindow::SetClientSize(TClientSize size) {
  resize(size.Width, size.Height);
}

void TBoardWindow::RequestClose() {
  // close() goes through closeEvent, so a locked form can still refuse.
  close();
}

// Recurses for each action that has a submenu definition. Only the submenu's Item entries are
// kept, and the submenu's own menuAction stands for the action. Every item, leaf or submenu, is
// recorded in items_ so that UpdateMenuItems can set its state.
void TBoardWindow::AddMenuItems(QMenu& menu, const std::vector<TAction>& actions) {
  for (const TAction a : actions) {
    const QString caption = Utf8Text(ActionCaption(a));
    QAction* item = nullptr;
    if (const TMenuDef* sub = MenuOf(a)) {
      QMenu* submenu = menu.addMenu(caption);
      std::vector<TAction> items;
      for (const TActionEntry& entry : sub->Entries)
        if (entry.Kind == TActionEntry::Item) items.push_back(entry.Action);
      AddMenuItems(*submenu, items);
      item = submenu->menuAction();
    } else {
      item = menu.addAction(caption);
      // Check actions become checkable so that UpdateMenuItems can set their check mark.
      item->setCheckable(ActionRow(a).Kind == TActionKind::Check);
      // The result of Execute is not used here; the form runs the action with no dialogs.
      connect(item, &QAction::triggered, this, [this, a] { form_->Execute(a, NoDialogs()); });
    }
    item->setObjectName(ItemName(a));
    items_.emplace_back(a, item);
  }
}

void TBoardWindow::UpdateMenuItems() {
  for (const auto& [a, item] : items_) {
    const TActionState state = form_->ContextMenuState(a);
    item->setEnabled(state.Enabled);
    // Only checkable items take Checked; submenu actions and plain commands take only Enabled.
    if (item->isCheckable()) item->setChecked(state.Checked);
  }
}

void TBoardWindow::PlayClick() {
  // A window built without properties makes no click sound.
  if (properties_ != nullptr) properties_->Click.Play();
}

// A key pressed without Ctrl, Alt or Meta first goes to the board key table. actTenuki is never
// run from here, and a key whose action Execute declines falls through. A single Latin-1 character
// then goes to KeyLetter; anything else goes to QWidget.
void TBoardWindow::keyPressEvent(QKeyEvent* event) {
  const auto commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  if (!(event->modifiers() & commands))
    if (const auto action = BoardKeyActionOf(event->key());
        action && *action != TAction::actTenuki && form_->Execute(*action, NoDialogs()))
      return;
  // A bare modifier key gives empty text and several characters give a longer array; either way
  // KeyLetter is skipped.
  const QByteArray text = event->text().toLatin1();
  if (text.size() == 1 && !(event->modifiers() & commands)) {
    form_->KeyLetter(text[0]);
    return;
  }
  QWidget::keyPressEvent(event);
}

void TBoardWindow::wheelEvent(QWheelEvent* event) {
  // Only the vertical delta is passed on, in Qt's eighths of a degree: 120 for a usual notch.
  form_->WheelScroll(event->angleDelta().y());
  event->accept();
}

void TBoardWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The panel row is never narrower than its own minimum, so in a narrow window the panels keep
  // their widths and are cut off at the edge instead of being squeezed.
  panelRow_->setGeometry(0, 0, std::max(width(), panelRow_->minimumSizeHint().width()),
                         kStatusBarHeight);
  if (form_ == nullptr) return;  // sized while the logic is being made
  // Qt cannot refuse a size: snap to whole points afterwards.
  const TClientSize size = ClientSize();
  // If CanResize answers another size, the window resizes again and this handler runs once more;
  // only a size the form accepts as it is reaches ClientResized.
  const TClientSize fitted = form_->CanResize(size);
  if (!(fitted == size)) {
    resize(fitted.Width, fitted.Height);
    return;
  }
  form_->ClientResized(size);
}

void TBoardWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Only becoming the active window is reported to the form; losing activation is not.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) form_->Activate();
}

void TBoardWindow::closeEvent(QCloseEvent* event) {
  // A locked form keeps the window open by ignoring the close event.
  if (form_->Locked()) {
    event->ignore();
    return;
  }
  // Auto show is stopped before the window closes.
  form_->SetAutoShow(false);
  QWidget::closeEvent(event);
}

void TBoardWindow::contextMenuEvent(QContextMenuEvent* event) {
  // aboutToShow refreshes the item states just before the menu opens.
  menu_->exec(event->globalPos());
}

}  // namespace kessaro
