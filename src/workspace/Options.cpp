/*
 * Holds the state of the options dialog without any window code. It builds the page tree, maps a
 * selected node to a page and a translated caption, and moves folders, appearances and list
 * settings between a workspace options record and the dialog's own copies. The frames point into
 * those copies, so editing through a frame changes the copy and Result later copies them back over
 * a base record. The list pages keep one record per list kind, while the controls show only the
 * current kind. StoreListControls must run before the kind changes or the options are read, and
 * the constructor's bindings must exist before any frame is used. A small preview board draws one
 * appearance.
 */
#include "workspace/Options.h"

#include <algorithm>

#include "records/GameFunc.h"
#include "strings/StringsHolder.h"

namespace kessaro {

namespace {

constexpr const char* kPageCaptions[kOptionsPageCount] = {
    "Directories", "Board - Window", "Board - Clipboard", "Stones",
    "Game - Info", "List - General", "List - Columns"};

constexpr const char* kPathSeparator = " - ";

// Clamps in unsigned arithmetic, which gives the right result only because every bound passed here
// is positive; for example, a stored count of 0 becomes 2 and 200000 becomes 100000.
int Clamp(std::uint32_t value, int low, int high) {
  return static_cast<int>(std::clamp<std::uint32_t>(value, static_cast<std::uint32_t>(low),
                                                    static_cast<std::uint32_t>(high)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Frames

bool TPictureChoice::ChangeColor(TOptionsHost& host) {
  // The chosen colour is written through the reference into the bound appearance copy; a cancelled
  // dialog leaves it unchanged.
  const auto color = host.ChooseColor(color_);
  if (!color) return false;
  color_ = *color;
  return true;
}

bool TPictureChoice::ChangeBitmap(TOptionsHost& host) {
  const auto file = host.ChooseFile(kPictureFilter, file_);
  if (!file) return false;
  file_ = *file;
  return true;
}

TPictureChoice TBoardOptionsFrame::Background() const {
  // The choice refers to fields of the bound record, so the frame must be bound (non-null) first.
  return {values_->BoardColor, values_->BoardBitmap, values_->UseBoardBitmap};
}

bool TBoardOptionsFrame::ChangeFont(TOptionsHost& host) {
  // When no letters font is stored yet, the dialog opens at a default-constructed font.
  const auto font = host.ChooseFont(values_->Letters.value_or(TLogFont{}));
  if (!font) return false;
  values_->Letters = *font;
  return true;
}

TPictureChoice TStoneOptionsFrame::Black() const {
  return {values_->BlackColor, values_->BlackBitmap, values_->UseBlackBitmap};
}

TPictureChoice TStoneOptionsFrame::White() const {
  return {values_->WhiteColor, values_->WhiteBitmap, values_->UseWhiteBitmap};
}

// ---------------------------------------------------------------------------------------------
// Directories

const char* PageCaption(TOptionsPage page) {
  // There is no range check: the page must be below kOptionsPageCount.
  return kPageCaptions[page];
}

TControlID DirLabel(TDirBox box) {
  // Indexed by TDirBox, so this order must follow the enum's order.
  static constexpr TControlID labels[kDirBoxCount] = {
      lbGameBaseDirectory,    lbUserGameBaseDirectory, lbVarsBaseDirectory,
      lbPathToFusekiDatabase, lbPathToFusekiSubbase,   lbPathToIndex};
  return labels[box];
}

const char* DirEditName(TDirBox box) {
  static constexpr const char* names[kDirBoxCount] = {"GBEdit",   "edUserBaseDir", "edVarsBaseDir",
                                                      "NetyEdit", "FilterEdit",    "IndexEdit"};
  return names[box];
}

std::string BrowseStart(TDirBox box, const std::string& text) {
  if (!IsDirList(box)) return text;
  const std::size_t last = text.rfind(';');
  // A list opens at its last item: "one;two" starts at "two", and "one;" starts at an empty text.
  return last == std::string::npos ? text : text.substr(last + 1);
}

std::string AddBrowsedFolder(TDirBox box, const std::string& text, const std::string& folder) {
  if (!IsDirList(box)) return folder;
  // For example, adding "two" to "one" gives "one;two", to "" or "one;" it gives "two" or
  // "one;two"; a single-folder box is simply replaced.
  if (text.empty() || text.back() == ';') return text + folder;
  return text + ";" + folder;
}

// ---------------------------------------------------------------------------------------------
// The dialog

const std::vector<TDesignText>& TOptions::DesignTexts() {
  // Built once on first use; the games list entry holds its three item lines separated by CR LF.
  static const std::vector<TDesignText> texts = {
      {frmOptions, "Options"},
      {btnOK, "OK"},
      {btnCancel, "Cancel"},
      {gbDirectories, "Directories"},
      {lbGameBaseDirectory, "&Game base directory:"},
      {lbUserGameBaseDirectory, "&User base directory:"},
      {lbVarsBaseDirectory, "&Vars base directory:"},
      {lbPathToFusekiDatabase, "Path to &Fuseki Database:"},
      {lbPathToFusekiSubbase, "Path to F&useki Subbase:"},
      {lbPathToIndex, "Path to Index:"},
      {gbBackground, "Background"},
      {gbBlackStone, "Black Stone"},
      {gbWhiteStone, "White Stone"},
      {rbtnNonBitmap, "Non Bitmap"},
      {rbtnBitmapFile, "Bitmap"},
      {rbtnNonBitmap2, "Non Bitmap"},
      {rbtnBitmapFile2, "Bitmap"},
      {btnChangeColor, "Change Color"},
      {btnChangeBitmap, "Change Bitmap"},
      {btnChangeColor2, "Change Color"},
      {btnChangeBitmap2, "Change Bitmap"},
      {btnFont, "Font..."},
      {cbPlaySound, "Play Sound"},
      {cbShowCoordinates, "Show coordinates"},
      {cbShowCoordinates2, "Show coordinates"},
      {btnChangeSound, "Change Sound"},
      {cbMouseHolder, "Use discrete mouse move "},
      {cbAutoSaveBoardSize, "Auto save window preferences"},
      {lbGameListPreferenceType, "Games list type (for preferences):"},
      {cbGamesListType, "Base/Subbase\r\nHistory\r\nNety/Search"},
      {lbMaxGameNumber, "Maximum number\r\nof games for loading:"},
      {gbDefaultGameListSize, "Default window size"},
      {lbWidth, "Width:"},
      {lbHeight, "Height:"},
      {cbAutoSaveWindowPreferences, "Auto save window preferences"},
      {lbColumnSize, "Column size: "},
  };
  return texts;
}

TOptions::TOptions() {
  Strings().RegisterDesignTexts(DesignTexts());
  // The tree as designed; "Game" and "List" are then removed with their children.
  const auto add = [this](const char* text, int parent) {
    // Nodes are only flagged as deleted, never erased, so the indexes stored as parents stay
    // valid.
    nodes_.push_back({text, parent, false});
    return static_cast<int>(nodes_.size()) - 1;
  };
  add("Directories", -1);
  const int board = add("Board", -1);
  add("Window", board);
  add("Clipboard", board);
  const int stones = add("Stones", -1);
  add("Window", stones);
  add("Clipboard", stones);
  const int game = add("Game", -1);
  add("Info", game);
  const int list = add("List", -1);
  add("General", list);
  add("Columns", list);
  // Only direct children are checked, which covers the whole subtree because "Info", "General" and
  // "Columns" have no children.
  for (const int removed : {game, list})
    for (TOptionsNode& node : nodes_)
      if (&node == &nodes_[static_cast<std::size_t>(removed)] || node.Parent == removed)
        node.Deleted = true;

  // All frames start on the window copy; TreeViewChange later moves the stone frame between the
  // two copies.
  WindowFrame.Bind(&window_);
  ClipboardFrame.Bind(&clipboard_);
  StoneFrame.Bind(&window_);
  GameInfoFrame.SetOrder(DefaultInfoOrder());
  ColumnFrame.DefaultOrder = ShortElementOrder();
  // Self-assignment followed by a fill, so the controls show kind 0 of the defaults.
  SetListOptions(lists_);
  // Selects "Directories", which sets the first page and the caption.
  TreeViewChange(0);
}

void TOptions::Load(const TWorkspaceOptions& options, const TGameInfoElementOrder& infoOrder) {
  const THolderDirs& d = options.Dirs;
  // The folders are taken in the TDirBox order that Result uses to write them back.
  Dirs = {d.GameBaseDir, d.PositionDir, d.VarsDir, d.NetDirs, d.SubDirs, d.IndexDirs};
  SetWindowProperties(options.WindowAppearance);
  SetClipboardProperties(options.ClipboardAppearance);
  GameInfoFrame.SetOrder(infoOrder);
  MouseHolder = options.MouseHolder;
  AutoSaveBoardSize = options.AutoSaveBoardSize;
  SetListOptions(options.ListOptions);
}

// Not const because GetListOptions first stores the shown list controls. The info order is not
// part of the record and is read through InfoOrder instead.
TWorkspaceOptions TOptions::Result(const TWorkspaceOptions& base) {
  TWorkspaceOptions result = base;
  THolderDirs& d = result.Dirs;
  d.GameBaseDir = Dirs[dbGameBase];
  d.PositionDir = Dirs[dbUserBase];
  d.VarsDir = Dirs[dbVarsBase];
  d.NetDirs = Dirs[dbNets];
  d.SubDirs = Dirs[dbSubBases];
  d.IndexDirs = Dirs[dbIndexes];
  result.WindowAppearance = window_;
  result.ClipboardAppearance = clipboard_;
  result.MouseHolder = MouseHolder;
  result.AutoSaveBoardSize = AutoSaveBoardSize;
  GetListOptions(result.ListOptions);
  return result;
}

int TOptions::FindNode(const std::string& path) const {
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (!nodes_[i].Deleted && NodePath(static_cast<int>(i)) == path) return static_cast<int>(i);
  return -1;
}

std::string TOptions::NodePath(int node) const {
  std::string path;
  // Each ancestor's text is prefixed while walking up, so node 2 gives "Board - Window".
  for (int n = node; n >= 0; n = nodes_[static_cast<std::size_t>(n)].Parent)
    path = path.empty() ? nodes_[static_cast<std::size_t>(n)].Text
                        : nodes_[static_cast<std::size_t>(n)].Text + kPathSeparator + path;
  return path;
}

void TOptions::TreeViewChange(int node) {
  // An index out of range changes nothing, including the selection.
  if (node < 0 || node >= static_cast<int>(nodes_.size())) return;
  selected_ = node;
  const std::string path = NodePath(node);
  const TOptionsNode& n = nodes_[static_cast<std::size_t>(node)];
  const int stones = FindNode("Stones");
  // Checking for a non-negative parent keeps root nodes from matching if "Stones" were not found
  // (-1).
  if (node == stones || (n.Parent >= 0 && n.Parent == stones)) {
    StoneFrame.Bind(n.Text == "Clipboard" ? &clipboard_ : &window_);
    page_ = opStones;
  } else {
    StoneFrame.Bind(&window_);
    // The page of the path, else the first whose caption up to " - " is the path.
    std::optional<TOptionsPage> found;
    for (int p = 0; p < kOptionsPageCount && !found; ++p)
      if (path == kPageCaptions[p]) found = static_cast<TOptionsPage>(p);
    // A parent node with no page of its own falls back to its first child's page: "Board" matches
    // "Board - Window" by the caption's text before " - ". When nothing matches, the previous page
    // stays.
    for (int p = 0; p < kOptionsPageCount && !found; ++p) {
      const std::string caption = kPageCaptions[p];
      if (caption.substr(0, caption.find(kPathSeparator)) == path)
        found = static_cast<TOptionsPage>(p);
    }
    if (found) page_ = *found;
  }
  // The caption in the interface language: each word of the path through the dictionary.
  std::string shown;
  for (int a = node; a >= 0; a = nodes_[static_cast<std::size_t>(a)].Parent) {
    const std::string word = Strings().TranslateWord(nodes_[static_cast<std::size_t>(a)].Text);
    shown = shown.empty() ? word : word + kPathSeparator + shown;
  }
  // For example, "Options - Board - Window" in English, where each part passes through the
  // interface strings.
  caption_ = Strings().Caption(frmOptions) + kPathSeparator + shown;
}

bool TOptions::Browse(TDirBox box) {
  if (host_ == nullptr) return false;
  std::string title = Strings().Caption(DirLabel(box));
  // Only the first '&' is removed from the label, so "&Game base directory:" becomes "Game base
  // directory:".
  if (const std::size_t amp = title.find('&'); amp != std::string::npos) title.erase(amp, 1);
  const auto folder = host_->BrowseFolder(title, BrowseStart(box, Dirs[box]));
  if (!folder) return false;
  Dirs[box] = AddBrowsedFolder(box, Dirs[box], *folder);
  return true;
}

void TOptions::SetWindowProperties(const TAppearanceValues& values) {
  window_ = values;
  // Marking the copy as loaded happens on every set, whatever the incoming values say.
  window_.Loaded = true;
  WindowFrame.Bind(&window_);
}

void TOptions::SetClipboardProperties(const TAppearanceValues& values) {
  clipboard_ = values;
  clipboard_.Loaded = true;
  ClipboardFrame.Bind(&clipboard_);
}

const TAppearanceValues* TOptions::ShownAppearance() const {
  switch (page_) {
    case opBoardWindow:
      return &window_;
    case opBoardClipboard:
      return &clipboard_;
    case opStones:
      // The stones page edits whichever copy TreeViewChange bound, window or clipboard.
      return StoneFrame.Values();
    default:
      return nullptr;
  }
}

TBoardOptionsFrame* TOptions::ShownBoardFrame() {
  if (page_ == opBoardWindow) return &WindowFrame;
  if (page_ == opBoardClipboard) return &ClipboardFrame;
  return nullptr;
}

bool TOptions::btnChangeSoundClick() {
  if (host_ == nullptr) return false;
  // The sound belongs to the window appearance only; the dialog opens at the current file.
  const auto file = host_->ChooseFile(kSoundFilter, window_.ClickSound);
  if (!file) return false;
  window_.ClickSound = *file;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The list pages

void TOptions::SetListOptions(const TListOptionsSet& options) {
  lists_ = options;
  listKind_ = 0;
  FillListControls();
}

void TOptions::GetListOptions(TListOptionsSet& options) {
  StoreListControls();
  options = lists_;
}

void TOptions::cbGamesListTypeSelect(int kind) {
  if (kind < 0 || kind >= kListKinds) return;
  // The shown controls go back into the old kind's record before the new kind's values overwrite
  // them.
  StoreListControls();
  listKind_ = kind;
  FillListControls();
}

void TOptions::StoreListControls() {
  TListOptions& o = lists_[static_cast<std::size_t>(listKind_)];
  // The controls are clamped into their ranges as they are stored, so out-of-range edits never
  // reach the record.
  o.MaxCount = static_cast<std::uint32_t>(std::clamp(List.MaxCount, kMinListGames, kMaxListGames));
  o.Width = static_cast<std::uint32_t>(std::clamp(List.Width, kMinListSide, kMaxListSide));
  o.Height = static_cast<std::uint32_t>(std::clamp(List.Height, kMinListSide, kMaxListSide));
  o.Remember = List.Remember;
  o.Order = ColumnFrame.GetOrder();
}

void TOptions::FillListControls() {
  // While set, seColumnSizeChange ignores the change notices that filling the controls triggers.
  filling_ = true;
  const TListOptions& o = lists_[static_cast<std::size_t>(listKind_)];
  // The spin edits hold their values within their ranges.
  List.MaxCount = Clamp(o.MaxCount, kMinListGames, kMaxListGames);
  List.Width = Clamp(o.Width, kMinListSide, kMaxListSide);
  List.Height = Clamp(o.Height, kMinListSide, kMaxListSide);
  List.Remember = o.Remember;
  // An empty stored order shows the short default order.
  ColumnFrame.SetOrder(o.Order.empty() ? ShortElementOrder() : o.Order);
  filling_ = false;
}

std::optional<TGameInfoElement> TOptions::ColumnSizeElement() const {
  std::optional<TGameInfoElement> element;
  for (const TGameCommentOptionsFrame::Line& line : ColumnFrame.Dst) {
    if (!line.Selected) continue;
    // A second selected line disables the editor, as does no selection or a single selection of
    // GI_Empty.
    if (element) return std::nullopt;
    element = line.Element;
  }
  if (element && *element == GI_Empty) return std::nullopt;
  return element;
}

int TOptions::ColumnSize() const {
  const auto element = ColumnSizeElement();
  if (!element) return 0;
  // Stored widths outside the range are shown clamped; 0 is returned when no element is chosen.
  return Clamp(lists_[static_cast<std::size_t>(listKind_)].ColumnWidths[*element], kMinListSide,
               kMaxListSide);
}

void TOptions::seColumnSizeChange(int size) {
  const auto element = ColumnSizeElement();
  if (filling_ || !element) return;
  lists_[static_cast<std::size_t>(listKind_)].ColumnWidths[*element] =
      static_cast<std::uint32_t>(std::clamp(size, kMinListSide, kMaxListSide));
}

// ---------------------------------------------------------------------------------------------
// The preview

namespace {

constexpr int kPreviewSide = 7;

}  // namespace

TAppearancePreview::TAppearancePreview(TGraphics& graphics, TSoundPlayer* player)
    : properties_(std::make_unique<TBoardProperties>(graphics, player)), board_(graphics) {
  // The board keeps only a raw pointer; properties_ is declared before board_, so it is destroyed
  // after the board.
  board_.Properties = properties_.get();
  board_.ShowNumbers = true;
  board_.SetMouseHolder(false);  // the cursor is never moved over the preview
  board_.SetBoardSize(19);
  // A 7×7 corner of a full 19-line board, enough for the few sample stones below.
  board_.SetRegion(MakeRegion(rkCorner, kPreviewSide, kPreviewSide));
  // A small corner: a few stones, a numbered stone, a label and a marked stone.
  board_.SetValue(2, 3, kColourBlack);
  board_.SetValue(3, 2, kColourWhite);
  board_.SetValue(3, 3, SetMoveNumber(kColourBlack, 5));
  board_.SetValue(4, 2, SetMoveNumber(kColourWhite, 12));
  board_.SetValue(2, 5, kColourCovered | TextLabel("a"));
  board_.SetValue(5, 4, kColourWhite | (3u << kMarkShift));
  board_.SetValue(4, 5, kColourCovered | TextLabel("B"));
}

bool TAppearancePreview::Show(const TAppearanceValues& values) {
  values.ApplyTo(*properties_);
  const bool changed = properties_->Update();
  // The background is rebuilt and redrawn even when Update reports no change.
  board_.RebuildBackground();
  board_.RedrawAll();
  return changed;
}

}  // namespace kessaro
