/*
 * Holds two views. TAnnotationView places the annotation frame's labels, lists and check boxes by
 * hand from LayoutAnnotation and reports user changes to TAnnotation. TJosekiCommentView puts that
 * frame above a language list box of comment entries, builds the context menu and serves as
 * TJosekiCommentHost from its constructor to its destructor. The logic calls Changed to refill and
 * the host methods to ask questions or run the editor. When the frame lays itself out again after
 * a size-hint change, it emits Relaid, and the pane rearranges both parts with the frame's new
 * height.
 */
#include "workspace/qt/JosekiCommentView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QResizeEvent>

#include "lists/qt/LangListBox.h"
#include "platform/qt/QtText.h"
#include "strings/qt/EditCommentDialog.h"
#include "strings/qt/QtLanguage.h"

namespace kessaro {

namespace {

// Converts a layout rectangle given as left, top, width and height into a QRect.
QRect Rect(const TLayoutRect& r) {
  return {r.Left, r.Top, r.Width, r.Height};
}

}  // namespace

TAnnotationView::TAnnotationView(TAnnotation& logic, QWidget* parent)
    : QWidget(parent), logic_(logic) {
  // Registered before the Control calls below create the labelled widgets.
  Strings().RegisterDesignTexts(AnnotationDesignTexts());
  setObjectName("Annotation");
  lbPosition_ = Control<QLabel>(lbAnnotationPosition, this);
  lbMove_ = Control<QLabel>(lbAnnotationMove, this);
  cmbPosition_ = Control<QComboBox>(cmbAnnotationPosition, this);
  cmbMove_ = Control<QComboBox>(cmbAnnotationMove, this);
  cbShicho_ = Control<QCheckBox>(cbShichoDepends, this);
  cbTenuki_ = Control<QCheckBox>(cbPossibleTenuki, this);
  // Only the user's own changes count: a relabelled list (a language file) changes nothing.
  connect(cmbPosition_, &QComboBox::activated, this, [this](int index) {
    // Each handler copies the logic's whole controls state and changes only its own field.
    TAnnotationControls now = logic_.Controls;
    now.PositionIndex = index;
    Report(now);
  });
  connect(cmbMove_, &QComboBox::activated, this, [this](int index) {
    TAnnotationControls now = logic_.Controls;
    now.MoveIndex = index;
    Report(now);
  });
  connect(cbShicho_, &QCheckBox::clicked, this, [this](bool on) {
    TAnnotationControls now = logic_.Controls;
    now.ShichoDepends = on;
    Report(now);
  });
  connect(cbTenuki_, &QCheckBox::clicked, this, [this](bool on) {
    TAnnotationControls now = logic_.Controls;
    now.PossibleTenuki = on;
    Report(now);
  });
  Refresh();
}

void TAnnotationView::Refresh() {
  // Setting values in code does not emit activated or clicked, so Refresh never loops back into
  // Report.
  cbShicho_->setChecked(logic_.Controls.ShichoDepends);
  cbTenuki_->setChecked(logic_.Controls.PossibleTenuki);
  cmbMove_->setCurrentIndex(logic_.Controls.MoveIndex);
  cmbPosition_->setCurrentIndex(logic_.Controls.PositionIndex);
}

void TAnnotationView::Report(const TAnnotationControls& now) {
  // When the logic rejects the change, the widgets return to the logic's state.
  if (!logic_.ControlsChanged(now)) Refresh();  // read-only: put the controls back
}

TAnnotationMetrics TAnnotationView::Metrics() const {
  TAnnotationMetrics m;
  m.PositionLabelWidth = lbPosition_->sizeHint().width();
  m.MoveLabelWidth = lbMove_->sizeHint().width();
  // Labels take the taller of the two heights, and both lists share the wider list's width.
  m.LabelHeight = std::max(lbPosition_->sizeHint().height(), lbMove_->sizeHint().height());
  m.ListWidth = std::max(cmbPosition_->sizeHint().width(), cmbMove_->sizeHint().width());
  m.ListHeight = cmbMove_->sizeHint().height();
  m.ShichoWidth = cbShicho_->sizeHint().width();
  m.TenukiWidth = cbTenuki_->sizeHint().width();
  m.CheckHeight = cbShicho_->sizeHint().height();
  return m;
}

int TAnnotationView::HeightFor(int width) const {
  // Computes a layout for the given width without moving any widget; only its height is used.
  return LayoutAnnotation(width, Metrics()).Height;
}

bool TAnnotationView::event(QEvent* event) {
  // Children without a layout manager report a new size hint to their parent this way.
  if (event->type() == QEvent::LayoutRequest) {
    Arrange();
    emit Relaid();
    return true;
  }
  return QWidget::event(event);
}

void TAnnotationView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The base handler runs first, so Arrange sees the new width.
  Arrange();
}

void TAnnotationView::Arrange() {
  TAnnotationLayout l = LayoutAnnotation(width(), Metrics());
  lbPosition_->setGeometry(Rect(l.PositionLabel));
  cmbPosition_->setGeometry(Rect(l.PositionList));
  lbMove_->setGeometry(Rect(l.MoveLabel));
  cmbMove_->setGeometry(Rect(l.MoveList));
  cbShicho_->setGeometry(Rect(l.Shicho));
  cbTenuki_->setGeometry(Rect(l.Tenuki));
}

TJosekiCommentView::TJosekiCommentView(TJosekiComment& logic, QWidget* parent)
    : QWidget(parent), logic_(logic) {
  setObjectName("JosekiComment");
  mainPanel_ = new QWidget(this);
  mainPanel_->setObjectName("MainPanel");
  annotation_ = new TAnnotationView(logic_.Annotation, mainPanel_);
  list_ = new TLangListBox(mainPanel_);
  list_->setObjectName("vlbComment");
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  menu_ = new QMenu(this);
  menu_->setObjectName("pmnComment");
  connect(list_, &QWidget::customContextMenuRequested, this, &TJosekiCommentView::Popup);
  connect(list_, &QListWidget::itemDoubleClicked, this,
          [this] { logic_.EditComment(list_->currentRow()); });
  connect(annotation_, &TAnnotationView::Relaid, this, &TJosekiCommentView::Arrange);
  logic_.SetHost(this);
  Changed();
}

TJosekiCommentView::~TJosekiCommentView() {
  logic_.SetHost(nullptr);
}

void TJosekiCommentView::Popup(const QPoint& at) {
  // The menu is rebuilt on each popup, so enabled states and texts match the current line.
  menu_->clear();
  // The row is captured when the menu opens, and the actions use it even if the selection changes
  // later. It is -1 with no selection, and the logic's Enabled checks decide what that allows.
  const int line = list_->currentRow();
  QAction* edit =
      menu_->addAction(OutputText(outEditComment), [this, line] { logic_.EditComment(line); });
  edit->setObjectName("pmniEditComment");
  edit->setEnabled(logic_.EditEnabled(line));
  menu_->setDefaultAction(edit);
  menu_->addSeparator();
  QAction* add = menu_->addAction(OutputText(outAddComment), [this] { logic_.AddComment(); });
  add->setObjectName("pmniAddComment");
  add->setEnabled(logic_.AddEnabled());
  QAction* del =
      menu_->addAction(OutputText(outDeleteComment), [this, line] { logic_.DeleteComment(line); });
  del->setObjectName("pmniDeleteComment");
  del->setEnabled(logic_.DeleteEnabled(line));
  // popup does not block; the click position is mapped from list to screen coordinates.
  menu_->popup(list_->mapToGlobal(at));
}

bool TJosekiCommentView::ConfirmDelete(const std::string& question) {
  // True only when the user picks OK.
  return QMessageBox::question(this, windowTitle(), InterfaceText(question),
                               QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool TJosekiCommentView::RunCommentEditor(TEditComment& editor) {
  TEditCommentDialog dialog(editor, this);
  return dialog.exec() == QDialog::Accepted;
}

void TJosekiCommentView::ShowMessage(const std::string& text) {
  QMessageBox::information(this, windowTitle(), InterfaceText(text));
}

void TJosekiCommentView::Changed() {
  annotation_->Refresh();
  // The current row is saved before clearing and restored only if it still exists. Row 4, after a
  // refill to 3 entries, is left unselected.
  const int current = list_->currentRow();
  list_->ClearLines();
  for (const TCommentLineParts& line : logic_.LineParts) {
    // Each entry has two lines. The first is the comment in its own language. The second joins the
    // interface source label, the source name in its language and the page. The whole entry is
    // tagged with the text's language.
    list_->AddLine(DataText(line.TextLanguage, line.Text) + "\r\n" +
                       InterfaceText(line.SourceLabel) +
                       DataText(line.SourceLanguage, line.SourceName) +
                       QString::fromStdString(line.SourcePage),
                   line.TextLanguage, 0);
  }
  if (current >= 0 && current < list_->Count()) list_->setCurrentRow(current);
}

void TJosekiCommentView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Arrange();
}

void TJosekiCommentView::Arrange() {
  // The main panel has no layout, so it is set to cover the whole pane.
  mainPanel_->setGeometry(rect());
  // The frame's height for the current width. The list starts 2 pixels below it and leaves 4 at
  // the bottom. The max keeps the list's height at 0 when the pane is shorter than the frame plus
  // 6.
  const int frame = annotation_->HeightFor(width());
  annotation_->setGeometry(0, 0, width(), frame);
  list_->setGeometry(0, frame + 2, width(), std::max(0, height() - frame - 2 - 4));
}

}  // namespace kessaro
