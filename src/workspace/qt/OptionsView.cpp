/*
 * Builds the options dialog as a view over a TOptions logic object. The constructor fills a tree
 * from the logic's nodes, builds one widget per page index into a stack, and wires the controls so
 * that user edits go into the logic; where an edit can change other values, Refresh runs
 * afterwards. Refresh copies the logic's state back into the widgets with refreshing_ set, so that
 * handlers which check the flag ignore the signals its setters emit. The dialog is also the
 * logic's host: it runs the folder, colour, file and font dialogs and returns std::nullopt when
 * the user cancels.
 */
#include "workspace/qt/OptionsView.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "display/qt/BoardWidget.h"
#include "strings/qt/QtLanguage.h"
#include "workspace/qt/GameCommentView.h"

namespace kessaro {

namespace {

// Side in pixels of the square preview board, fixed with setFixedSize in the constructor.
constexpr int kPreviewSize = 180;
// The object names of the pages, in page order.
constexpr const char* kPageNames[kOptionsPageCount] = {
    "tsDirectories", "tsBoardWindow", "tsBoardClipboard", "tsStones",
    "tsGameInfo",    "tsListGeneral", "tsListColumns"};

// QSpinBox clamps values to low..high, so these bounds also limit what the valueChanged handlers
// can write into the logic.
QSpinBox* SpinEdit(const char* name, int low, int high, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setRange(low, high);
  return spin;
}

}  // namespace

// Reads the filter as alternating text and pattern fields split on '|'; a trailing field without a
// partner is dropped because the loop needs i + 1 in range. Any parenthesised part of the text is
// cut, because a bracketed pattern list is built from the pattern field, where ';' becomes a
// space. Example: "Pictures (*.bmp)|*.bmp;*.jpg" gives "Pictures (*.bmp *.jpg)". An empty string
// gives an empty filter.
QString QtFileFilter(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString text = parts[i];
    if (const int paren = text.indexOf('('); paren >= 0) text = text.left(paren).trimmed();
    filters << text + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
  }
  return filters.join(";;");
}

// preview_ is built on graphics_, which the header declares before it, so graphics_ is constructed
// first; reordering those two members would hand the preview an unconstructed object.
TOptionsDialog::TOptionsDialog(TOptions& logic, QWidget* parent)
    : QDialog(parent), logic_(logic), preview_(graphics_) {
  Strings().RegisterDesignTexts(TOptions::DesignTexts());
  Strings().RegisterDesignTexts(TGameCommentOptionsFrame::DesignTexts());
  setObjectName("frmOptions");
  // From here on the logic calls back into this dialog for its folder, colour, file and font
  // choices; the destructor clears the host again.
  logic_.SetHost(this);

  tree_ = new QTreeWidget(this);
  tree_->setObjectName("OptionsTree");
  tree_->setHeaderHidden(true);
  tree_->setFixedWidth(150);
  // items is indexed like Nodes(), so a child finds its parent's item through node.Parent. A
  // parent must therefore come before its children and must not be deleted, or the child is built
  // with a null parent item and does not appear in the tree.
  std::vector<QTreeWidgetItem*> items(logic_.Nodes().size(), nullptr);
  for (std::size_t i = 0; i < logic_.Nodes().size(); ++i) {
    const TOptionsNode& node = logic_.Nodes()[i];
    if (node.Deleted) continue;
    const QString text = InterfaceText(Strings().TranslateWord(node.Text));
    auto* item = node.Parent < 0 ? new QTreeWidgetItem(tree_, {text})
                                 : new QTreeWidgetItem(items[node.Parent], {text});
    // The node index kept in UserRole is how ChooseNode, Refresh and the selection handler map
    // between tree items and logic nodes.
    item->setData(0, Qt::UserRole, static_cast<int>(i));
    items[i] = item;
  }
  tree_->expandAll();
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // Refresh sets the current item itself; refreshing_ keeps that from being passed back to the
    // logic as the user's choice.
    if (refreshing_ || item == nullptr) return;
    logic_.TreeViewChange(item->data(0, Qt::UserRole).toInt());
    Refresh();
  });

  pages_ = new QStackedWidget(this);
  pages_->setObjectName("PageControl");
  // One slot per page index, so a stack index equals the logic's page index, which Refresh passes
  // to setCurrentIndex. The game info slot is null here and is filled just below, before the loop
  // names and adds each page.
  QWidget* pages[kOptionsPageCount] = {DirectoriesPage(),
                                       BoardPage(logic_.WindowFrame, true),
                                       BoardPage(logic_.ClipboardFrame, false),
                                       StonesPage(),
                                       nullptr,
                                       ListGeneralPage(),
                                       ListColumnsPage()};
  infoView_ = new TGameCommentOptionsView(logic_.GameInfoFrame, this);
  pages[opGameInfo] = infoView_;
  for (int p = 0; p < kOptionsPageCount; ++p) {
    pages[p]->setObjectName(kPageNames[p]);
    pages_->addWidget(pages[p]);
  }

  previewWidget_ = new TBoardWidget(preview_.Board(), this);
  previewWidget_->setObjectName("PreviewBoard");
  previewWidget_->setFixedSize(kPreviewSize, kPreviewSize);
  // Only the pages of an appearance show it.
  connect(pages_, &QStackedWidget::currentChanged, this, [this](int page) {
    // Within Refresh this rule runs first, from setCurrentIndex, and the later check of
    // ShownAppearance sets the final visibility.
    previewWidget_->setVisible(page == opBoardWindow || page == opBoardClipboard ||
                               page == opStones);
  });

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = Control<QPushButton>(btnOK, this);
  ok->setDefault(true);
  buttons->addButton(ok, QDialogButtonBox::AcceptRole);
  buttons->addButton(Control<QPushButton>(btnCancel, this), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* right = new QVBoxLayout;
  right->addWidget(pages_, 1);
  right->addWidget(previewWidget_, 0, Qt::AlignHCenter);
  auto* body = new QHBoxLayout;
  body->addWidget(tree_);
  body->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttons);

  // Runs once the whole widget tree exists; Refresh then fills the widgets and selects the logic's
  // page and tree node.
  ApplyLanguage(this, true);
  Refresh();
  tree_->setFocus();
  // At least 560 by 420 pixels, larger if the layout asks for more.
  resize(sizeHint().expandedTo(QSize(560, 420)));
}

TOptionsDialog::~TOptionsDialog() {
  // The preview's board is a member: its widget goes first.
  delete previewWidget_;
  // The logic outlives the dialog, so it must not keep a host pointer to it.
  logic_.SetHost(nullptr);
}

// Setting the current item fires currentItemChanged, whose handler passes the node to the logic
// and refreshes, as a click does. If no item carries the found index, nothing changes.
void TOptionsDialog::ChooseNode(const std::string& path) {
  const int node = logic_.FindNode(path);
  for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it)
    if ((*it)->data(0, Qt::UserRole).toInt() == node) tree_->setCurrentItem(*it);
}

// Each directory box takes two grid rows, its label above its edit and browse button: box 2 uses
// rows 4 and 5. textEdited fires only for typing, so Refresh's setText does not write back into
// logic_.Dirs.
QWidget* TOptionsDialog::DirectoriesPage() {
  auto* page = new QWidget(this);
  auto* group = Control<QGroupBox>(gbDirectories, page);
  auto* grid = new QGridLayout(group);
  for (int b = 0; b < kDirBoxCount; ++b) {
    const auto box = static_cast<TDirBox>(b);
    auto* label = Control<QLabel>(DirLabel(box), group);
    auto* edit = new QLineEdit(group);
    edit->setObjectName(DirEditName(box));
    label->setBuddy(edit);
    auto* browse = new QPushButton("...", group);
    browse->setObjectName(QString(DirEditName(box)) + "Browse");
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance("...") + 16);
    grid->addWidget(label, 2 * b, 0, 1, 2);
    grid->addWidget(edit, 2 * b + 1, 0);
    grid->addWidget(browse, 2 * b + 1, 1);
    dirEdits_[box] = edit;
    connect(edit, &QLineEdit::textEdited, this,
            [this, box](const QString& text) { logic_.Dirs[box] = text.toStdString(); });
    connect(browse, &QPushButton::clicked, this, [this, box] {
      // The edit is refreshed only when Browse returns true.
      if (logic_.Browse(box)) Refresh();
    });
  }
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(group);
  layout->addStretch();
  return page;
}

// The ids are, in order, the no-picture radio, the picture radio, the colour button and the file
// button; the controls are stored in c for Refresh. The choice getter is called anew on each
// signal, so each click works on the TPictureChoice the frame returns at that moment.
QGroupBox* TOptionsDialog::ChoiceGroup(TControlID group, const std::array<TControlID, 4>& ids,
                                       std::function<TPictureChoice()> choice, TChoiceControls& c) {
  auto* box = Control<QGroupBox>(group, this);
  c.NonBitmap = Control<QRadioButton>(ids[0], box);
  c.Bitmap = Control<QRadioButton>(ids[1], box);
  c.Color = Control<QPushButton>(ids[2], box);
  c.File = Control<QPushButton>(ids[3], box);
  auto* grid = new QGridLayout(box);
  grid->addWidget(c.NonBitmap, 0, 0);
  grid->addWidget(c.Color, 0, 1);
  grid->addWidget(c.Bitmap, 1, 0);
  grid->addWidget(c.File, 1, 1);
  // Only the picture radio is connected: the two radios share the box and are auto-exclusive, so
  // checking either one toggles it.
  connect(c.Bitmap, &QRadioButton::toggled, this, [this, choice](bool on) {
    if (refreshing_) return;
    choice().SetBitmap(on);
    Refresh();
  });
  connect(c.Color, &QPushButton::clicked, this, [this, choice] {
    if (choice().ChangeColor(*this)) Refresh();
  });
  connect(c.File, &QPushButton::clicked, this, [this, choice] {
    if (choice().ChangeBitmap(*this)) Refresh();
  });
  return box;
}

// window picks the stored controls and the coordinates checkbox ID, and only the window page gets
// the sound, mouse holder and auto-save controls. The frame is captured by reference in the
// handlers, so it must live as long as the dialog.
QWidget* TOptionsDialog::BoardPage(TBoardOptionsFrame& frame, bool window) {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ChoiceGroup(
      gbBackground, {rbtnNonBitmap, rbtnBitmapFile, btnChangeColor, btnChangeBitmap},
      [&frame] { return frame.Background(); }, window ? windowBackground_ : clipboardBackground_));
  auto* font = Control<QPushButton>(btnFont, page);
  connect(font, &QPushButton::clicked, this, [this, &frame] {
    if (frame.ChangeFont(*this)) Refresh();
  });
  layout->addWidget(font, 0, Qt::AlignLeft);
  // A reference to the member pointer, so the assignment below stores the checkbox in the window's
  // or the clipboard's slot.
  QCheckBox*& coordinates = window ? windowCoordinates_ : clipboardCoordinates_;
  coordinates = Control<QCheckBox>(window ? cbShowCoordinates : cbShowCoordinates2, page);
  layout->addWidget(coordinates);
  connect(coordinates, &QCheckBox::toggled, this, [this, window](bool on) {
    if (refreshing_) return;
    logic_.SetShowCoordinates(window, on);
    Refresh();
  });
  if (window) {
    playSound_ = Control<QCheckBox>(cbPlaySound, page);
    auto* sound = Control<QPushButton>(btnChangeSound, page);
    mouseHolder_ = Control<QCheckBox>(cbMouseHolder, page);
    autoSave_ = Control<QCheckBox>(cbAutoSaveBoardSize, page);
    auto* row = new QHBoxLayout;
    row->addWidget(playSound_);
    row->addWidget(sound);
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(mouseHolder_);
    layout->addWidget(autoSave_);
    // These handlers do not check refreshing_; toggled fires only when the state changes, so when
    // Refresh sets a box the handler writes the logic's own value back into it.
    connect(playSound_, &QCheckBox::toggled, this, [this](bool on) { logic_.SetPlaySound(on); });
    connect(sound, &QPushButton::clicked, this, [this] { logic_.btnChangeSoundClick(); });
    connect(mouseHolder_, &QCheckBox::toggled, this, [this](bool on) { logic_.MouseHolder = on; });
    connect(autoSave_, &QCheckBox::toggled, this,
            [this](bool on) { logic_.AutoSaveBoardSize = on; });
  }
  layout->addStretch();
  return page;
}

// White uses the second set of IDs, so each group's widgets carry their own names.
QWidget* TOptionsDialog::StonesPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  TStoneOptionsFrame& frame = logic_.StoneFrame;
  layout->addWidget(ChoiceGroup(
      gbBlackStone, {rbtnNonBitmap, rbtnBitmapFile, btnChangeColor, btnChangeBitmap},
      [&frame] { return frame.Black(); }, black_));
  layout->addWidget(ChoiceGroup(
      gbWhiteStone, {rbtnNonBitmap2, rbtnBitmapFile2, btnChangeColor2, btnChangeBitmap2},
      [&frame] { return frame.White(); }, white_));
  layout->addStretch();
  return page;
}

QWidget* TOptionsDialog::ListGeneralPage() {
  auto* page = new QWidget(this);
  listType_ = Control<QComboBox>(cbGamesListType, page);
  maxGames_ = SpinEdit("seMaxGameNumber", kMinListGames, kMaxListGames, page);
  listWidth_ = SpinEdit("seWidth", kMinListSide, kMaxListSide, page);
  listHeight_ = SpinEdit("seHeight", kMinListSide, kMaxListSide, page);
  listRemember_ = Control<QCheckBox>(cbAutoSaveWindowPreferences, page);
  auto* size = Control<QGroupBox>(gbDefaultGameListSize, page);
  auto* sizeGrid = new QGridLayout(size);
  sizeGrid->addWidget(Control<QLabel>(lbWidth, size), 0, 0);
  sizeGrid->addWidget(listWidth_, 0, 1);
  sizeGrid->addWidget(Control<QLabel>(lbHeight, size), 1, 0);
  sizeGrid->addWidget(listHeight_, 1, 1);
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(Control<QLabel>(lbGameListPreferenceType, page), 0, 0);
  grid->addWidget(listType_, 0, 1);
  grid->addWidget(Control<QLabel>(lbMaxGameNumber, page), 1, 0);
  grid->addWidget(maxGames_, 1, 1);
  grid->addWidget(size, 2, 0, 1, 2);
  grid->addWidget(listRemember_, 3, 0, 1, 2);
  grid->setRowStretch(4, 1);

  // activated fires only for a user's choice, not for Refresh's setCurrentIndex. A new list kind
  // can change the column frame, so the columns view is refreshed before the dialog; columnsView_
  // comes from ListColumnsPage, which the constructor builds after this page and before any event
  // can arrive.
  connect(listType_, &QComboBox::activated, this, [this](int kind) {
    logic_.cbGamesListTypeSelect(kind);
    columnsView_->Refresh();
    Refresh();
  });
  // Takes a pointer to an int member of TListControls, so one helper wires three spin boxes; for
  // example, the first spin box writes logic_.List.MaxCount. valueChanged also fires from
  // Refresh's setValue and then writes back the logic's own value.
  const auto bind = [this](QSpinBox* spin, int TOptions::TListControls::*field) {
    connect(spin, &QSpinBox::valueChanged, this, [this, field](int v) { logic_.List.*field = v; });
  };
  bind(maxGames_, &TOptions::TListControls::MaxCount);
  bind(listWidth_, &TOptions::TListControls::Width);
  bind(listHeight_, &TOptions::TListControls::Height);
  connect(listRemember_, &QCheckBox::toggled, this, [this](bool on) { logic_.List.Remember = on; });
  return page;
}

QWidget* TOptionsDialog::ListColumnsPage() {
  auto* page = new QWidget(this);
  columnsView_ = new TGameCommentOptionsView(logic_.ColumnFrame, page);
  columnSize_ = SpinEdit("seColumnSize", kMinListSide, kMaxListSide, page);
  auto* row = new QHBoxLayout;
  row->addWidget(Control<QLabel>(lbColumnSize, page));
  row->addWidget(columnSize_);
  row->addStretch();
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(columnsView_, 1);
  layout->addLayout(row);
  // The shown fields' selection decides which column width the editor edits.
  auto* shown = columnsView_->findChild<QListWidget*>("DstList");
  connect(shown, &QListWidget::itemSelectionChanged, this, [this, shown] {
    if (refreshing_) return;
    auto& lines = logic_.ColumnFrame.Dst;
    for (std::size_t i = 0; i < lines.size(); ++i)
      lines[i].Selected = i < static_cast<std::size_t>(shown->count()) &&
                          shown->item(static_cast<int>(i))->isSelected();
    Refresh();
  });
  // Refresh's setValue is screened by refreshing_, so only user changes reach seColumnSizeChange.
  connect(columnSize_, &QSpinBox::valueChanged, this, [this](int size) {
    if (!refreshing_) logic_.seColumnSizeChange(size);
  });
  return page;
}

void TOptionsDialog::Refresh() {
  // Held for the whole run; handlers that check it ignore the signals each setter below may emit.
  refreshing_ = true;
  setWindowTitle(InterfaceText(logic_.Caption()));
  pages_->setCurrentIndex(logic_.Page());
  for (int b = 0; b < kDirBoxCount; ++b) {
    const QString text = QString::fromStdString(logic_.Dirs[b]);
    // Only changed text is set, so an edit the user is typing in keeps its caret.
    if (dirEdits_[b]->text() != text) dirEdits_[b]->setText(text);
  }
  // Both radios are set explicitly; the picture radio's toggle handler sees refreshing_ and does
  // nothing.
  const auto show = [](const TChoiceControls& c, const TPictureChoice& choice) {
    c.NonBitmap->setChecked(!choice.Bitmap());
    c.Bitmap->setChecked(choice.Bitmap());
    c.Color->setEnabled(choice.ColorEnabled());
    c.File->setEnabled(choice.BitmapEnabled());
  };
  show(windowBackground_, logic_.WindowFrame.Background());
  show(clipboardBackground_, logic_.ClipboardFrame.Background());
  show(black_, logic_.StoneFrame.Black());
  show(white_, logic_.StoneFrame.White());
  playSound_->setChecked(logic_.PlaySound());
  windowCoordinates_->setChecked(logic_.ShowCoordinates(true));
  clipboardCoordinates_->setChecked(logic_.ShowCoordinates(false));
  mouseHolder_->setChecked(logic_.MouseHolder);
  autoSave_->setChecked(logic_.AutoSaveBoardSize);
  listType_->setCurrentIndex(logic_.ListKind());
  maxGames_->setValue(logic_.List.MaxCount);
  listWidth_->setValue(logic_.List.Width);
  listHeight_->setValue(logic_.List.Height);
  listRemember_->setChecked(logic_.List.Remember);
  // With no element to size, the spin box is disabled and keeps its last value.
  columnSize_->setEnabled(logic_.ColumnSizeElement().has_value());
  if (logic_.ColumnSizeElement()) columnSize_->setValue(logic_.ColumnSize());
  // The tree follows the logic's node (the first node when the dialog opens).
  for (QTreeWidgetItemIterator it(tree_); *it != nullptr; ++it)
    if ((*it)->data(0, Qt::UserRole).toInt() == logic_.SelectedNode()) tree_->setCurrentItem(*it);
  // The preview is shown only when the logic names an appearance, and then it is redrawn from it.
  const TAppearanceValues* shown = logic_.ShownAppearance();
  previewWidget_->setVisible(shown != nullptr);
  if (shown != nullptr) {
    preview_.Show(*shown);
    previewWidget_->update();
  }
  refreshing_ = false;
}

std::optional<std::string> TOptionsDialog::BrowseFolder(const std::string& title,
                                                        const std::string& start) {
  const QString folder =
      QFileDialog::getExistingDirectory(this, InterfaceText(title), QString::fromStdString(start));
  // An empty path from the dialog means it was cancelled.
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

// Only red, green and blue pass through; getColor returns an invalid colour on cancel, which
// becomes nullopt.
std::optional<TColor> TOptionsDialog::ChooseColor(TColor initial) {
  const QColor color = QColorDialog::getColor(
      QColor(ColorRed(initial), ColorGreen(initial), ColorBlue(initial)), this);
  if (!color.isValid()) return std::nullopt;
  return MakeColor(color.red(), color.green(), color.blue());
}

std::optional<std::string> TOptionsDialog::ChooseFile(const std::string& filter,
                                                      const std::string& start) {
  const QString file = QFileDialog::getOpenFileName(this, QString(), QString::fromStdString(start),
                                                    QtFileFilter(filter));
  if (file.isEmpty()) return std::nullopt;
  return file.toStdString();
}

// The absolute log-font height becomes a pixel size of at least 1 (Height -13 gives 13 px, 0 gives
// 1), and the weight is clamped to 100..900 before the cast. The result starts from initial, so
// only face, weight and italic take the dialog's values.
std::optional<TLogFont> TOptionsDialog::ChooseFont(const TLogFont& initial) {
  QFont font(QString::fromStdString(initial.Face()));
  font.setPixelSize(std::max(1, std::abs(initial.Height)));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(initial.Weight, 100, 900)));
  font.setItalic(initial.Italic != 0);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font, this);
  if (!ok) return std::nullopt;
  TLogFont result = initial;
  const std::string face = chosen.family().toStdString();
  // The face stays zero-terminated: the array is cleared and at most size - 1 bytes copied, so
  // with a 32-byte array a longer family name is cut to 31 characters.
  result.FaceName.fill('\0');
  std::memcpy(result.FaceName.data(), face.data(),
              std::min(face.size(), result.FaceName.size() - 1));
  result.Weight = chosen.weight();
  result.Italic = chosen.italic() ? 1 : 0;
  return result;
}

}  // namespace kessaro
