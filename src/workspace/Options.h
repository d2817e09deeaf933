#pragma once
// The options dialog: a tree of nodes on the left chooses one of the pages on the right (the
// base folders, the board appearances for windows and the clipboard, the stones, the game
// information fields and the game lists). The dialog edits copies of the values; the workspace
// fills it from its options record and takes the values back on OK (ShowOptions), so that the
// change notice of the record decides what reloads and what repaints.
//
// The "Game" and "List" nodes are removed from the tree when the dialog is made, so only the
// folders, the boards and the stones can be chosen; their pages are built all the same.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/Board.h"
#include "display/BoardProperties.h"
#include "workspace/GameComment.h"
#include "workspace/WorkspaceOptions.h"
#include "workspace/WorkspaceSettings.h"

namespace kessaro {

// What the dialog asks of the screen: the platform's dialogs. Every call comes from the UI
// thread; texts are bytes in the interface code page, file names as the file system has them.
class TOptionsHost {
 public:
  virtual ~TOptionsHost() = default;
  // The folder-browse dialog titled `title`, opened at `start`; the chosen folder or none.
  virtual std::optional<std::string> BrowseFolder(const std::string& title,
                                                  const std::string& start) = 0;
  virtual std::optional<TColor> ChooseColor(TColor initial) = 0;
  // A dialog for an existing file, with `filter` in the form "Text|*.a|Text|*.*", opened at
  // `start`.
  virtual std::optional<std::string> ChooseFile(const std::string& filter,
                                                const std::string& start) = 0;
  virtual std::optional<TLogFont> ChooseFont(const TLogFont& initial) = 0;
};

constexpr const char* kSoundFilter = "Sound files (*.wav)|*.wav|All files (*.*)|*.*";
constexpr const char* kPictureFilter =
    "Pictures (*.bmp;*.png)|*.bmp;*.png|Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*";

// The four controls of one painter: "Non Bitmap" and "Bitmap" (exclusive), "Change Color"
// (enabled with "Non Bitmap") and "Change Bitmap" (enabled with "Bitmap").
class TPictureChoice {
 public:
  TPictureChoice(TColor& color, std::string& file, bool& useBitmap)
      : color_(color), file_(file), useBitmap_(useBitmap) {}
  bool Bitmap() const { return useBitmap_; }
  void SetBitmap(bool on) { useBitmap_ = on; }
  bool ColorEnabled() const { return !useBitmap_; }
  bool BitmapEnabled() const { return useBitmap_; }
  TColor Color() const { return color_; }
  const std::string& FileName() const { return file_; }
  // The colour dialog at the colour; true when a colour was chosen.
  bool ChangeColor(TOptionsHost& host);
  // The picture dialog at the file; true when a file was chosen.
  bool ChangeBitmap(TOptionsHost& host);

 private:
  TColor& color_;
  std::string& file_;
  bool& useBitmap_;
};

// The background group of one appearance, and its letters' font.
class TBoardOptionsFrame {
 public:
  void Bind(TAppearanceValues* values) { values_ = values; }
  TAppearanceValues* Values() const { return values_; }
  TPictureChoice Background() const;
  // The font dialog at the letters' font; true when a font was chosen.
  bool ChangeFont(TOptionsHost& host);

 private:
  TAppearanceValues* values_ = nullptr;
};

// The "Black Stone" and "White Stone" groups of one appearance.
class TStoneOptionsFrame {
 public:
  void Bind(TAppearanceValues* values) { values_ = values; }
  TAppearanceValues* Values() const { return values_; }
  TPictureChoice Black() const;
  TPictureChoice White() const;

 private:
  TAppearanceValues* values_ = nullptr;
};

// The pages, by caption.
enum TOptionsPage : int {
  opDirectories,
  opBoardWindow,
  opBoardClipboard,
  opStones,
  opGameInfo,
  opListGeneral,
  opListColumns,
  kOptionsPageCount
};
const char* PageCaption(TOptionsPage page);

// The six folder boxes, in the order the holder takes them.
enum TDirBox : int {
  dbGameBase,  // GBEdit
  dbUserBase,  // edUserBaseDir
  dbVarsBase,  // edVarsBaseDir
  dbNets,      // NetyEdit: a list separated by ";"
  dbSubBases,  // FilterEdit: a list
  dbIndexes,   // IndexEdit: a list
  kDirBoxCount
};
TControlID DirLabel(TDirBox box);
const char* DirEditName(TDirBox box);
constexpr bool IsDirList(TDirBox box) {
  return box >= dbNets;
}
// A browsed folder added to a box's text: it replaces a single folder and joins the end of a
// list after a ";" (none when the list is empty or already ends with one).
std::string AddBrowsedFolder(TDirBox box, const std::string& text, const std::string& folder);
// Where the browse dialog of a box opens: a single folder's text, a list's last item.
std::string BrowseStart(TDirBox box, const std::string& text);

struct TOptionsNode {
  std::string Text;
  int Parent = -1;
  bool Deleted = false;
};

// The list kinds: 0 sub base lists, 1 the history list, 2 fuseki and search lists.
constexpr int kMinListGames = 2, kMaxListGames = 100000;
constexpr int kMinListSide = 10, kMaxListSide = 1000;

class TOptions {
 public:
  // FormCreate: the tree without "Game" and "List", the window appearance bound everywhere,
  // the first node chosen.
  TOptions();
  void SetHost(TOptionsHost* host) { host_ = host; }
  // The texts of the dialog's controls as designed.
  static const std::vector<TDesignText>& DesignTexts();

  // The whole record in (ShowOptions' filling) and back out over `base` (on OK).
  void Load(const TWorkspaceOptions& options, const TGameInfoElementOrder& infoOrder);
  TWorkspaceOptions Result(const TWorkspaceOptions& base);
  TGameInfoElementOrder InfoOrder() const { return GameInfoFrame.GetOrder(); }

  // The tree: every node built, with those removed marked.
  const std::vector<TOptionsNode>& Nodes() const { return nodes_; }
  int FindNode(const std::string& path) const;
  // The node's text after its ancestors', joined by " - ".
  std::string NodePath(int node) const;
  // TreeViewChange: binds the stone frame, shows the node's page and sets the caption.
  void TreeViewChange(int node);
  int SelectedNode() const { return selected_; }
  TOptionsPage Page() const { return page_; }
  // "Options - " and the path (the first word from the interface strings).
  const std::string& Caption() const { return caption_; }

  // Directories.
  std::array<std::string, kDirBoxCount> Dirs;
  // The browse button of a box: true when a folder was chosen.
  bool Browse(TDirBox box);

  // Appearances: the dialog's own copies and the frames over them.
  void SetWindowProperties(const TAppearanceValues& values);
  void SetClipboardProperties(const TAppearanceValues& values);
  const TAppearanceValues& WindowValues() const { return window_; }
  const TAppearanceValues& ClipboardValues() const { return clipboard_; }
  TBoardOptionsFrame WindowFrame, ClipboardFrame;
  TStoneOptionsFrame StoneFrame;
  // The appearance the shown page edits; null on pages without one.
  const TAppearanceValues* ShownAppearance() const;
  TBoardOptionsFrame* ShownBoardFrame();

  // "Play Sound" (the window appearance's switch), "Use discrete mouse move ", "Auto save
  // window preferences".
  bool PlaySound() const { return window_.SoundOn; }
  void SetPlaySound(bool on) { window_.SoundOn = on; }
  // "Show coordinates" of the window or the clipboard appearance.
  bool ShowCoordinates(bool window) const {
    return window ? window_.Coordinates : clipboard_.Coordinates;
  }
  void SetShowCoordinates(bool window, bool on) {
    (window ? window_ : clipboard_).Coordinates = on;
  }
  bool MouseHolder = true;
  bool AutoSaveBoardSize = true;
  // The sound file dialog at the window appearance's click; true when one was chosen.
  bool btnChangeSoundClick();

  // "Game - Info".
  TGameCommentOptionsFrame GameInfoFrame;

  // The list pages: the controls of the kind shown.
  struct TListControls {
    int MaxCount = 100;
    int Width = 630, Height = 400;
    bool Remember = true;
  };
  void SetListOptions(const TListOptionsSet& options);
  // Stores the shown controls into their record first.
  void GetListOptions(TListOptionsSet& options);
  int ListKind() const { return listKind_; }
  void cbGamesListTypeSelect(int kind);
  TListControls List;
  TGameCommentOptionsFrame ColumnFrame;
  // The element whose width the column size editor edits: exactly one shown field other than
  // element 0 selected; none disables the editor.
  std::optional<TGameInfoElement> ColumnSizeElement() const;
  int ColumnSize() const;
  void seColumnSizeChange(int size);

 private:
  void StoreListControls();
  void FillListControls();

  TOptionsHost* host_ = nullptr;
  std::vector<TOptionsNode> nodes_;
  int selected_ = -1;
  TOptionsPage page_ = opDirectories;
  std::string caption_;
  TAppearanceValues window_, clipboard_;
  TListOptionsSet lists_ = DefaultListOptions();
  int listKind_ = 0;
  bool filling_ = false;  // the list controls are being filled from a record
};

// A small board drawn with one appearance: stones of both colours, a label, a move number and
// a mark, redrawn whenever the appearance shown changes. The board and the appearance belong
// to the preview; a view shows Board() and repaints it on Show.
class TAppearancePreview {
 public:
  explicit TAppearancePreview(TGraphics& graphics, TSoundPlayer* player = nullptr);
  TBoard& Board() { return board_; }
  const TBoardProperties& Properties() const { return *properties_; }
  // Takes the values; true (and the board redrawn) when the look changed.
  bool Show(const TAppearanceValues& values);

 private:
  std::unique_ptr<TBoardProperties> properties_;
  TBoard board_;
};

}  // namespace kessaro
