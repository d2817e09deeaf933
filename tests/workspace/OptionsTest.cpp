// The options dialog's logic with a recording host, and the "Options..." action of the
// workspace: what OK reloads and what it only repaints.
#include <gtest/gtest.h>

#include "display/NullGraphics.h"
#include "platform/Registry.h"
#include "records/GameFunc.h"
#include "workspace/Options.h"
#include "workspace/WorkspaceFixture.h"

namespace kessaro::test {
namespace {

// Answers every dialog with the value set for it (none: Cancel) and records what it was asked.
class TRecordingOptionsHost : public TOptionsHost {
 public:
  // The "folder <title> @<start>" form lets one string check both the title made from the box's
  // label and the folder the dialog opened at.
  std::optional<std::string> BrowseFolder(const std::string& title,
                                          const std::string& start) override {
    Calls.push_back("folder " + title + " @" + start);
    return Folder;
  }
  std::optional<TColor> ChooseColor(TColor initial) override {
    Calls.push_back("color " + std::to_string(initial));
    return Color;
  }
  // Calls keeps the order of the host calls, and FramesEditTheAppearanceTheyAreBoundTo reads
  // entries by position, so the order in which pickers are used there is part of what it checks.
  std::optional<std::string> ChooseFile(const std::string& filter,
                                        const std::string& start) override {
    Calls.push_back("file " + filter + " @" + start);
    return File;
  }
  std::optional<TLogFont> ChooseFont(const TLogFont& initial) override {
    Calls.push_back(std::string("font ") + initial.Face());
    return Font;
  }
  // The answers are public so a test can set each one just before the call that uses it, and reset
  // it to make the next call a Cancel.
  std::optional<std::string> Folder, File;
  std::optional<TColor> Color;
  std::optional<TLogFont> Font;
  std::vector<std::string> Calls;
};

// Only nodes not marked Deleted count as shown, so the expected list is exactly the tree the user
// sees. Each path is then selected in turn, and the page, the caption and the appearance the stone
// frame edits are checked.
TEST(Options, OnlyFoldersBoardsAndStonesCanBeChosenAndEachNodeShowsItsPage) {
  TOptions dialog;
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < dialog.Nodes().size(); ++i)
    if (!dialog.Nodes()[i].Deleted) shown.push_back(dialog.NodePath(static_cast<int>(i)));
  EXPECT_EQ(shown,
            (std::vector<std::string>{"Directories", "Board", "Board - Window", "Board - Clipboard",
                                      "Stones", "Stones - Window", "Stones - Clipboard"}));
  EXPECT_EQ(dialog.Page(), opDirectories);
  EXPECT_EQ(dialog.Caption(), "Options - Directories");

  // Board colours 1 and 2 only tell the two appearances apart when the loop reads which one the
  // stone frame is bound to.
  TAppearanceValues window, clipboard;
  window.BoardColor = 1;
  clipboard.BoardColor = 2;
  dialog.SetWindowProperties(window);
  dialog.SetClipboardProperties(clipboard);
  const struct {
    const char* path;
    TOptionsPage page;
    TColor stonesBoundTo;  // the board colour of the appearance the stone frame edits
  } cases[] = {
      {"Board", opBoardWindow, 1},  // no page is called "Board": the first "Board - ..." one
      {"Board - Window", opBoardWindow, 1},
      {"Board - Clipboard", opBoardClipboard, 1},
      {"Stones", opStones, 1},
      {"Stones - Window", opStones, 1},
      {"Stones - Clipboard", opStones, 2},
      {"Directories", opDirectories, 1},
  };
  // The cases run in order on one dialog. "Directories" comes after "Stones - Clipboard" and
  // expects 1, so choosing a page other than the clipboard's stones rebinds the stone frame to the
  // window appearance.
  for (const auto& c : cases) {
    const int node = dialog.FindNode(c.path);
    // ASSERT stops the case, so a negative index from FindNode never reaches TreeViewChange.
    ASSERT_GE(node, 0) << c.path;
    dialog.TreeViewChange(node);
    EXPECT_EQ(dialog.Page(), c.page) << c.path;
    EXPECT_EQ(dialog.StoneFrame.Values()->BoardColor, c.stonesBoundTo) << c.path;
    // The caption repeats the chosen path, even for "Board", which has no page of its own.
    EXPECT_EQ(dialog.Caption(), std::string("Options - ") + c.path);
  }
}

TEST(Options, BrowseReplacesAFolderAndAppendsToAList) {
  TRecordingOptionsHost host;
  TOptions dialog;
  dialog.SetHost(&host);
  dialog.Dirs[dbGameBase] = "/old/games";
  dialog.Dirs[dbNets] = "/a/net;/b/net";
  dialog.Dirs[dbSubBases] = "";
  dialog.Dirs[dbIndexes] = "/i;";
  host.Folder = "/new";
  // All four boxes get the same answer. The game base holds one folder and is replaced; the other
  // three are ';'-separated lists and are appended to: "/a/net;/b/net" becomes
  // "/a/net;/b/net;/new".
  for (TDirBox box : {dbGameBase, dbNets, dbSubBases, dbIndexes}) EXPECT_TRUE(dialog.Browse(box));
  EXPECT_EQ(dialog.Dirs[dbGameBase], "/new");
  EXPECT_EQ(dialog.Dirs[dbNets], "/a/net;/b/net;/new");
  EXPECT_EQ(dialog.Dirs[dbSubBases], "/new") << "an empty list takes no separator";
  EXPECT_EQ(dialog.Dirs[dbIndexes], "/i;/new") << "nor one that ends with it";
  // Titled with the label less its first "&", opened at the folder or at the list's last item.
  EXPECT_EQ(host.Calls, (std::vector<std::string>{
                            "folder Game base directory: @/old/games",
                            "folder Path to Fuseki Database: @/b/net",
                            "folder Path to Fuseki Subbase: @",
                            "folder Path to Index: @",
                        }));
  // With no folder set the host answers Cancel, so Browse returns false.
  host.Folder.reset();
  EXPECT_FALSE(dialog.Browse(dbNets));
  EXPECT_EQ(dialog.Dirs[dbNets], "/a/net;/b/net;/new") << "Cancel keeps the text";
}

// Edits are made through the frames and the host's pickers, then read back from WindowValues and
// ClipboardValues to see which appearance each one reached.
TEST(Options, FramesEditTheAppearanceTheyAreBoundTo) {
  TRecordingOptionsHost host;
  TOptions dialog;
  dialog.SetHost(&host);
  TAppearanceValues window;
  window.UseBoardBitmap = true;
  window.BoardBitmap = "/p/goboard.bmp";
  window.ClickSound = "/p/click.wav";
  dialog.SetWindowProperties(window);
  dialog.SetClipboardProperties(TAppearanceValues{});

  // Edits made through this local choice must reach the frame: after SetBitmap(false), a fresh
  // Background() reports the colour picker enabled.
  TPictureChoice background = dialog.WindowFrame.Background();
  // While UseBoardBitmap is set, the bitmap picker is on and the colour picker is off; turning the
  // bitmap off swaps them.
  EXPECT_TRUE(background.BitmapEnabled());
  EXPECT_FALSE(background.ColorEnabled());
  background.SetBitmap(false);
  EXPECT_TRUE(dialog.WindowFrame.Background().ColorEnabled());
  host.Color = MakeColor(1, 2, 3);
  EXPECT_TRUE(background.ChangeColor(host));
  host.File = "/q/maple.png";
  EXPECT_TRUE(background.ChangeBitmap(host));
  TLogFont font;
  font.Height = 20;
  host.Font = font;
  EXPECT_TRUE(dialog.WindowFrame.ChangeFont(host));

  // The stones of the clipboard, then the sound of the window appearance.
  dialog.TreeViewChange(dialog.FindNode("Stones - Clipboard"));
  host.Color = MakeColor(9, 9, 9);
  EXPECT_TRUE(dialog.StoneFrame.White().ChangeColor(host));
  host.File = "/s/ding.wav";
  // The sound button edits the window appearance even while the clipboard's stones page is shown.
  EXPECT_TRUE(dialog.btnChangeSoundClick());
  dialog.SetPlaySound(false);

  const TAppearanceValues& w = dialog.WindowValues();
  // A newly chosen bitmap keeps its path but does not switch the bitmap back on.
  EXPECT_FALSE(w.UseBoardBitmap);
  EXPECT_EQ(w.BoardColor, MakeColor(1, 2, 3));
  EXPECT_EQ(w.BoardBitmap, "/q/maple.png");
  EXPECT_EQ(w.Letters, font);
  EXPECT_EQ(w.ClickSound, "/s/ding.wav");
  EXPECT_FALSE(w.SoundOn);
  EXPECT_EQ(w.WhiteColor, TAppearanceValues{}.WhiteColor) << "the window's stones are untouched";
  EXPECT_EQ(dialog.ClipboardValues().WhiteColor, MakeColor(9, 9, 9));
  // The host calls were colour, bitmap file, font, white stone colour and sound file, so the
  // second one is the bitmap dialog. It opened with the picture filter at the window's old bitmap.
  EXPECT_EQ(host.Calls[1], std::string("file ") + kPictureFilter + " @/p/goboard.bmp");
  EXPECT_EQ(host.Calls.back(), "file Sound files (*.wav)|*.wav|All files (*.*)|*.* @/p/click.wav");

  host.Color.reset();
  // With no colour answered, ChangeColor returns false and the clipboard's black stones keep their
  // default.
  EXPECT_FALSE(dialog.StoneFrame.Black().ChangeColor(host));
  EXPECT_EQ(dialog.ClipboardValues().BlackColor, TAppearanceValues{}.BlackColor);
}

// Each of the three list kinds keeps its own options. Selecting another kind stores the fields
// shown in List under the current kind before loading the next one.
TEST(Options, ListPagesKeepEachKindAndEditOneColumnWidth) {
  TOptions dialog;
  TListOptionsSet lists = DefaultListOptions();
  lists[1].MaxCount = 7;
  lists[2].Order = {GI_Result, GI_Date};
  lists[0].Width = 5000;  // beyond the spin edit: shown as its maximum
  dialog.SetListOptions(lists);
  EXPECT_EQ(dialog.ListKind(), 0);
  // The width is clamped on load, and GetListOptions later returns that clamped value for kind 0.
  EXPECT_EQ(dialog.List.Width, kMaxListSide);

  // This height is set while kind 0 is shown; out[0].Height being 321 proves the switch to kind 1
  // stored it.
  dialog.List.Height = 321;
  dialog.cbGamesListTypeSelect(1);  // stores kind 0 first
  EXPECT_EQ(dialog.List.MaxCount, 7);
  dialog.List.MaxCount = 900;
  dialog.cbGamesListTypeSelect(2);
  // Kind 2's order was set to GI_Result then GI_Date, so those are the two shown fields, in that
  // order.
  ASSERT_EQ(dialog.ColumnFrame.Dst.size(), 2u);

  // The column size editor: exactly one shown field selected.
  EXPECT_FALSE(dialog.ColumnSizeElement());
  dialog.ColumnFrame.Dst[1].Selected = true;
  ASSERT_EQ(dialog.ColumnSizeElement(), GI_Date);
  EXPECT_EQ(dialog.ColumnSize(), 70);
  dialog.seColumnSizeChange(99);
  dialog.ColumnFrame.Dst[0].Selected = true;
  EXPECT_FALSE(dialog.ColumnSizeElement()) << "two fields selected";
  // With two fields selected the change is dropped: GI_Date keeps 99 and GI_Result keeps its input
  // width.
  dialog.seColumnSizeChange(11);

  // Showing no field at all gives the lists' default order, not the info pane's.
  dialog.ColumnFrame.MoveAllLeft();
  TListOptionsSet out;
  dialog.GetListOptions(out);
  EXPECT_EQ(out[0].Height, 321u);
  EXPECT_EQ(out[0].Width, static_cast<std::uint32_t>(kMaxListSide));
  EXPECT_EQ(out[1].MaxCount, 900u);
  EXPECT_EQ(out[2].ColumnWidths[GI_Date], 99u);
  EXPECT_EQ(out[2].ColumnWidths[GI_Result], lists[2].ColumnWidths[GI_Result]);
  EXPECT_EQ(out[2].Order, ShortElementOrder());
}

// Show returns whether the preview must be redrawn: false for values equal to the last shown ones,
// true after the board colour changes. With every bitmap off, the background shows that colour.
TEST(Options, PreviewRedrawsWhenTheLookChanges) {
  TNullGraphics graphics;
  TAppearancePreview preview(graphics);
  TAppearanceValues values;
  values.Loaded = true;
  values.UseBoardBitmap = values.UseBlackBitmap = values.UseWhiteBitmap = false;
  preview.Show(values);
  EXPECT_FALSE(preview.Show(values)) << "nothing changed";
  values.BoardColor = MakeColor(10, 20, 30);
  EXPECT_TRUE(preview.Show(values));
  EXPECT_EQ(preview.Properties().Background.Color(), MakeColor(10, 20, 30));
}

// ---------------------------------------------------------------------------------------------
// The "Options..." action

// Runs the dialog as a user would: `edit` changes it, then OK (or Cancel).
class TOptionsUi : public TNullCommandUi {
 public:
  // The caption and the joseki source save count are taken as the dialog runs, so the test can see
  // the sources were saved before it opened. Edit plays the user's changes, and Ok picks OK or
  // Cancel.
  bool RunOptions(TOptions& dialog) override {
    Shown = dialog.Caption();
    SourcesSavedBefore = *Saves;
    if (Edit) Edit(dialog);
    return Ok;
  }
  std::function<void(TOptions&)> Edit;
  bool Ok = true;
  std::string Shown;
  // This must point at a counter before Execute runs, because RunOptions reads it without
  // checking.
  const int* Saves = nullptr;
  int SourcesSavedBefore = -1;
};

// Three runs share one workspace: Cancel, an OK that changes only the board colour, and an OK that
// changes the net and sub base folders.
TEST(OptionsAction, BoardColourRepaintsOnlyAndNewNetsCloseEveryWindowAndReload) {
  const std::string home = SampleHome("options-action-home");
  ASSERT_FALSE(home.empty());
  TWorkspaceFixture f(SampleSettings(home));
  f.Workspace->LoadSettings();
  ASSERT_NE(f.Workspace->Holder().PositionBase(), nullptr);
  ASSERT_TRUE(f.Host.Messages.empty());
  ASSERT_TRUE(f.Workspace->State(TAction::actOptions)->Enabled);
  TGame game;
  game.BoardSize = 19;
  ASSERT_NE(f.Workspace->OpenGameWindow(game, 0, 0), nullptr);
  int repaints = 0;
  // The workspace's own repaint handler is moved out and wrapped, so each repaint is counted and
  // still happens.
  auto repaint = std::move(f.Workspace->WindowProperties().OnChange);
  f.Workspace->WindowProperties().OnChange = [&](TBoardProperties& p) {
    ++repaints;
    repaint(p);
  };
  const THolderDirs dirs = f.Workspace->Holder().Dirs();
  std::vector<TOptionsChanges> told;
  f.Workspace->OnOptionsChanged = [&](TOptionsChanges c) { told.push_back(c); };

  TOptionsUi ui;
  ui.Saves = &f.Joseki.SourceSaves;
  const int savesBefore = f.Joseki.SourceSaves;
  ui.Edit = [](TOptions& d) {
    d.WindowFrame.Background().SetBitmap(false);
    d.Dirs[dbGameBase] = d.Dirs[dbGameBase];  // typed again, unchanged
  };
  // Cancel changes nothing, but the joseki pane's sources were written before the dialog.
  ui.Ok = false;
  // Execute reports true even when the dialog is cancelled; no change is announced.
  EXPECT_TRUE(f.Workspace->Execute(TAction::actOptions, ui));
  EXPECT_EQ(ui.Shown, "Options - Directories");
  EXPECT_EQ(ui.SourcesSavedBefore, savesBefore + 1);
  EXPECT_TRUE(told.empty());

  ui.Ok = true;
  ui.Edit = [](TOptions& d) {
    TRecordingOptionsHost host;
    host.Color = MakeColor(200, 100, 50);
    d.WindowFrame.Background().SetBitmap(false);
    d.WindowFrame.Background().ChangeColor(host);
  };
  f.Workspace->Execute(TAction::actOptions, ui);
  // A colour-only change announces just ocWindowAppearance and repaints once, without closing
  // windows or touching the holder's folders.
  EXPECT_EQ(told, std::vector<TOptionsChanges>{ocWindowAppearance});
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(f.Workspace->WindowProperties().Background.Color(), MakeColor(200, 100, 50));
  EXPECT_EQ(f.Workspace->WindowCount(), 1u) << "no base reloaded, the window stays";
  EXPECT_EQ(f.Workspace->Holder().Dirs(), dirs);

  // A second home's nets and sub bases, one of its files damaged: every window closes, the
  // bases reload from the new folders and the damage is told.
  const std::string second = SampleHome("options-action-second");
  // Flipping one bit of the file's first byte damages it, so loading it from the new folder must
  // report an error naming the file.
  TBytes bytes = ReadFileBytes(second + "/Sub Base/Joseki.stc");
  bytes[0] ^= 0x01;
  WriteFileBytes(second + "/Sub Base/Joseki.stc", bytes);
  ui.Edit = [&second](TOptions& d) {
    d.Dirs[dbNets] = second + "/Net";
    d.Dirs[dbSubBases] = second + "/Sub Base";
  };
  f.Workspace->Execute(TAction::actOptions, ui);
  EXPECT_EQ(told.back(), ocDirs);
  // New folders close every window and reload. The repaint count stays 1, so a directory change
  // does not repaint.
  EXPECT_EQ(f.Workspace->WindowCount(), 0u);
  EXPECT_EQ(f.Workspace->Holder().Dirs().NetDirs, second + "/Net");
  EXPECT_NE(f.Workspace->Holder().JosekiNet(), nullptr);
  EXPECT_EQ(repaints, 1);
  ASSERT_EQ(f.Host.Messages.size(), 1u);
  EXPECT_NE(f.Host.Messages[0].find("Joseki.stc"), std::string::npos) << f.Host.Messages[0];
}

// Values of the wrong type are written before LoadSettings, and the dialog must open with the
// defaults for them.
TEST(OptionsAction, TheDialogStartsFromTheStoredValuesAndGivesTheInfoFieldsBack) {
  auto memory = std::make_unique<TMemoryRegistry>();
  // Values of the wrong type read as their defaults.
  WriteString(*memory, "Mouse Holder", "0");
  auto window = memory->OpenSubKey("Window Board Properties", true);
  WriteString(*window, "Board Color", "red");
  WriteInteger(*window, "Sound Click Sound On", 0);
  WriteInteger(*memory, "Auto Save Board Size", 0);
  TWorkspaceFixture f(std::move(memory));
  f.Workspace->LoadSettings();

  TOptionsUi ui;
  ui.Saves = &f.Joseki.SourceSaves;
  // Edit checks the dialog's starting values while it runs, then moves the first info field out of
  // the shown list and clears MouseHolder.
  ui.Edit = [&](TOptions& d) {
    EXPECT_TRUE(d.MouseHolder);
    EXPECT_FALSE(d.AutoSaveBoardSize);
    EXPECT_FALSE(d.PlaySound());
    EXPECT_EQ(d.WindowValues().BoardColor, MakeColor(255, 255, 0));
    EXPECT_EQ(d.Dirs[dbNets], f.Workspace->Holder().Dirs().NetDirs);
    EXPECT_EQ(d.InfoOrder(), f.Game.Order);
    d.GameInfoFrame.Dst[0].Selected = true;
    d.GameInfoFrame.MoveLeft();
    d.MouseHolder = false;
  };
  f.Workspace->Execute(TAction::actOptions, ui);
  // On OK the info pane gets back the order left in the frame, and MouseHolder reaches the
  // workspace options.
  EXPECT_EQ(f.Game.Order, TGameInfoElementOrder{GI_WhitePlayer});
  EXPECT_FALSE(f.Workspace->Options().MouseHolder);
}

// ---------------------------------------------------------------------------------------------
// The "Page Setup..." action

TEST(PageSetupAction, OkReplacesThePrintOptionsAndTheyAreSavedCancelKeepsThem) {
  // The page setup UI edits the options it is handed on every run, whatever it answers, so the
  // cancelled run shows that those edits do not reach the workspace.
  struct TPageSetupUi : TNullCommandUi {
    bool RunPageSetup(TPrintOptions& options) override {
      ++Runs;
      options.DiagramType = dtPosition;
      options.Settings[dtPosition].MaxDiagrams = 7;
      return Ok;
    }
    bool Ok = false;
    int Runs = 0;
  } ui;
  TWorkspaceFixture f;
  ASSERT_TRUE(f.Workspace->State(TAction::actPageSetup)->Enabled);
  const TPrintOptions before = f.Workspace->Options().PrintOptions;
  ASSERT_TRUE(f.Workspace->Execute(TAction::actPageSetup, ui));
  EXPECT_EQ(f.Workspace->Options().PrintOptions, before) << "cancelled";

  ui.Ok = true;
  f.Workspace->Execute(TAction::actPageSetup, ui);
  EXPECT_EQ(ui.Runs, 2);
  EXPECT_EQ(f.Workspace->Options().PrintOptions.DiagramType, dtPosition);
  // Saving writes the print options under "Print Options", where LoadPrintOptions reads back the
  // type and diagram count chosen in the dialog.
  f.Workspace->SaveSettings();
  TPrintOptions stored;
  LoadPrintOptions(*f.Settings, "Print Options", stored);
  EXPECT_EQ(stored.DiagramType, dtPosition);
  EXPECT_EQ(stored.Settings[dtPosition].MaxDiagrams, 7);
}

}  // namespace
}  // namespace kessaro::test
