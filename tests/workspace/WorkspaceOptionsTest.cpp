// The options record: what it reads saves and reads back the same, the appearances are stored
// as the board appearances store themselves, a change notice names exactly the part that
// changed and reaches its owner, and start-up reads the settings and loads the bases on a
// worker thread while every call to the screen stays on the thread that made the workspace.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "display/NullGraphics.h"
#include "support/ByteFixtures.h"
#include "workspace/WorkspaceFixture.h"
#include "workspace/WorkspaceOptions.h"

namespace kessaro::test {
namespace {

// A store as a hand-edited or older program may leave it: every part away from its default.
std::unique_ptr<TMemoryRegistry> EditedStore() {
  // Every value here is read back in the first test. The two net paths check merging, the
  // retention of 150 checks clamping, and the drill's missing "Min Games" checks that a default is
  // kept.
  auto key = std::make_unique<TMemoryRegistry>();
  WriteString(*key, "Net Path", "/n1");
  WriteString(*key, "Net Path 1", "/n2");
  WriteString(*key, "Index Path", "/i");
  WriteBool(*key, "Mouse Holder", false);
  WriteBool(*key, "Auto Save Board Size", false);
  // Seven sizes, one per region kind. Only entry 1 is checked, where it reads back as 30.
  WriteRegionSizes(*key, "Board Point Size", {0, 30, 30, 30, 30, 30, 30});
  // The history holds a leading identifier followed by pairs, each a game number XOR kHistoryMask
  // and then a position word. A length of three is therefore one pair, for game 1.
  WriteHistory(*key, {5, 1 ^ kHistoryMask, 7});
  WriteInteger(*key, "Client Height Rest", 250);
  WriteBool(*key, "Always On Top", true);
  // Only "Left" and "Width" are written. The missing "Top" and "Height" let the test check that an
  // absent part of the panel place stays unset.
  WriteInteger(*key, "Left", 40);
  WriteInteger(*key, "Width", 320);
  auto board = key->OpenSubKey("Window Board Properties", true);
  WriteInteger(*board, "Board Color", MakeColor(10, 20, 30));
  WriteBool(*board, "Sound Click Sound On", false);
  TLogFont font;
  font.Height = 21;
  const auto bytes = font.ToBytes();
  // The font is stored as raw bytes under "Letters" in the window appearance subkey. Its height of
  // 21 comes back through WindowAppearance.Letters.
  WriteBinary(*board, "Letters", bytes.data(), bytes.size());
  TListOptionsSet lists = DefaultListOptions();
  lists[1].MaxCount = 12;
  SaveListOptions(*key, "List Options", lists);
  TPrintOptions print = DefaultPrintOptions();
  print.Zoom = 150;
  SavePrintOptions(*key, "Print Options", print);
  // The drill subkey stores the band by name. "Share" is in range and kept. "Retention" is 150,
  // above the range, and reads back as 99.
  auto drill = key->OpenSubKey("Drill Options", true);
  WriteString(*drill, "Band", "Ama Dan");
  WriteInteger(*drill, "Share", 25);
  WriteInteger(*drill, "Retention", 150);
  return key;
}

TEST(WorkspaceOptions, WhatIsReadSavesAndReadsBackTheSame) {
  auto store = EditedStore();
  TWorkspaceOptions read;
  read.Load(*store);
  // The older "Net Path 1" value is joined onto "Net Path" with a semicolon, so "/n1" and "/n2"
  // become "/n1;/n2".
  EXPECT_EQ(read.Dirs.NetDirs, "/n1;/n2");
  EXPECT_FALSE(store->QueryValue("Net Path 1")) << "older values are merged and deleted";
  EXPECT_FALSE(read.MouseHolder);
  EXPECT_EQ(read.BoardPointSize[1], 30u);
  EXPECT_EQ(read.Panel, (TPanelOptions{250, true, true}));
  EXPECT_EQ(read.PanelPlace.Left, 40u);
  EXPECT_FALSE(read.PanelPlace.Top) << "a missing place is left to the screen";
  EXPECT_EQ(read.WindowAppearance.BoardColor, MakeColor(10, 20, 30));
  EXPECT_EQ(read.WindowAppearance.Letters->Height, 21);
  EXPECT_FALSE(read.ClipboardAppearance.Letters);
  EXPECT_TRUE(read.WindowAppearance.Coordinates) << "a store without the switch: windows show";
  EXPECT_FALSE(read.ClipboardAppearance.Coordinates) << "and copies do not";
  EXPECT_EQ(read.ListOptions[1].MaxCount, 12u);
  EXPECT_EQ(read.PrintOptions.Zoom, 150);
  EXPECT_EQ(BandName(read.Drill.Band), "Ama Dan");
  EXPECT_EQ(read.Drill.SharePercent, 25);
  EXPECT_EQ(read.Drill.MinGames, 3) << "a missing drill value keeps its default";
  EXPECT_EQ(read.Drill.RetentionPercent, 99) << "a stored value out of range is brought in";

  // Saved as the owners hold it (the panel's frame is always there by then), and read back.
  read.PanelPlace = TStoredPanelPlace::Of({40, 80, 320, 500});
  // The clipboard letters are filled in and both coordinate switches are flipped. The saved store
  // then holds values that differ from what a store without them gives, so a save that dropped any
  // of them would fail the comparison below.
  read.ClipboardAppearance.Letters = TLogFont{};
  read.WindowAppearance.Coordinates = false;
  read.ClipboardAppearance.Coordinates = true;
  TMemoryRegistry saved;
  // The record is saved into a fresh store and loaded into a default record. The equality then
  // covers every field that the record's comparison includes.
  read.Save(saved);
  TWorkspaceOptions again;
  again.Load(saved);
  EXPECT_EQ(again, read);
}

// The record stores an appearance under the names and in the formats the appearance itself
// uses, so that settings written by either read the same.
TEST(WorkspaceOptions, AppearancesAreStoredAsTheBoardAppearanceStoresThem) {
  TNullGraphics graphics;
  TBoardProperties properties(graphics);
  properties.Background.SetColor(MakeColor(1, 2, 3));
  properties.Click.SetSoundOn(true);
  TMemoryRegistry byProperties, byRecord;
  properties.SaveToRegistry(byProperties, "Window Board Properties");
  // Both writers use the same subkey name, so the raw values under it can be compared name by
  // name.
  TAppearanceValues::Of(properties).Save(byRecord, "Window Board Properties");
  auto a = byProperties.OpenSubKey("Window Board Properties", false);
  auto b = byRecord.OpenSubKey("Window Board Properties", false);
  ASSERT_TRUE(a && b);
  for (const char* name : {"Board Color", "Board Bitmap", "Use Board Bitmap", "Black Stone Color",
                           "Black Stone Bitmap", "Use Black Stone Bitmap", "White Stone Color",
                           "White Stone Bitmap", "Use White Stone Bitmap", "Stone Click Sound",
                           "Sound Click Sound On", "Letters", "Show Coordinates"}) {
    // Each name is first asserted to exist in the appearance's own output. The stored values, type
    // and bytes, must then be equal, not just the decoded fields.
    ASSERT_TRUE(a->QueryValue(name)) << name;
    EXPECT_EQ(a->QueryValue(name), b->QueryValue(name)) << name;
  }

  // Read back by the appearance, the record's values are what it holds.
  TAppearanceValues values;
  // The record reads the store that the record wrote. Its values are applied to one fresh board
  // appearance, and another fresh appearance loads that same store itself. The two must end up the
  // same.
  values.Load(byRecord, "Window Board Properties");
  TBoardProperties loaded(graphics);
  loaded.LoadFromRegistry(byRecord, "Window Board Properties");
  TBoardProperties applied(graphics);
  values.ApplyTo(applied);
  EXPECT_EQ(TAppearanceValues::Of(applied), TAppearanceValues::Of(loaded));
}

// Each case edits a copy of one loaded record and expects CompareOptions to give exactly one flag.
// The click sound lives in WindowAppearance but reports ocSound, not ocWindowAppearance. The last
// case checks that two changed parts give the bitwise or of their flags.
TEST(WorkspaceOptions, EachPartChangedFlipsItsOwnFlag) {
  const struct {
    const char* what;
    std::function<void(TWorkspaceOptions&)> edit;
    TOptionsChanges want;
  } cases[] = {
      {"nothing", [](TWorkspaceOptions&) {}, ocNone},
      {"a folder", [](TWorkspaceOptions& o) { o.Dirs.SubDirs += ";/more"; }, ocDirs},
      {"the board colour", [](TWorkspaceOptions& o) { o.WindowAppearance.BoardColor = 7; },
       ocWindowAppearance},
      {"the letters", [](TWorkspaceOptions& o) { o.WindowAppearance.Letters = TLogFont{}; },
       ocWindowAppearance},
      {"the coordinates",
       [](TWorkspaceOptions& o) {
         o.WindowAppearance.Coordinates = !o.WindowAppearance.Coordinates;
       },
       ocWindowAppearance},
      {"the click sound",
       [](TWorkspaceOptions& o) { o.WindowAppearance.SoundOn = !o.WindowAppearance.SoundOn; },
       ocSound},
      {"the clipboard's stones",
       [](TWorkspaceOptions& o) { o.ClipboardAppearance.UseBlackBitmap = false; },
       ocClipboardAppearance},
      {"the mouse holder", [](TWorkspaceOptions& o) { o.MouseHolder = !o.MouseHolder; }, ocMouse},
      {"a board size", [](TWorkspaceOptions& o) { o.BoardSizeLeft[3] = 2; }, ocBoardSizes},
      {"remembering sizes",
       [](TWorkspaceOptions& o) { o.AutoSaveBoardSize = !o.AutoSaveBoardSize; }, ocBoardSizes},
      {"the history", [](TWorkspaceOptions& o) { o.History = {1}; }, ocHistory},
      {"a list option", [](TWorkspaceOptions& o) { o.ListOptions[2].Remember = false; },
       ocListOptions},
      {"the print zoom", [](TWorkspaceOptions& o) { o.PrintOptions.Zoom = 99; }, ocPrintOptions},
      {"always on top", [](TWorkspaceOptions& o) { o.Panel.AlwaysOnTop = !o.Panel.AlwaysOnTop; },
       ocPanel},
      {"the rest height", [](TWorkspaceOptions& o) { o.Panel.RestHeight = 9; }, ocPanel},
      {"the panel's frame", [](TWorkspaceOptions& o) { o.PanelPlace.Top = 3; }, ocPanelPlace},
      {"the drill's share", [](TWorkspaceOptions& o) { o.Drill.SharePercent = 30; }, ocDrill},
      {"colour and folder",
       [](TWorkspaceOptions& o) {
         o.WindowAppearance.WhiteColor = 1;
         o.Dirs.NetDirs = "/x";
       },
       ocWindowAppearance | ocDirs},
  };
  TWorkspaceOptions before;
  // Starting from the edited store rather than defaults means the toggles move away from
  // non-default values. For example, MouseHolder goes from false to true.
  before.Load(*EditedStore());
  for (const auto& c : cases) {
    // Each case gets its own copy, so the edits never pile up from one case to the next.
    TWorkspaceOptions after = before;
    c.edit(after);
    EXPECT_EQ(CompareOptions(before, after), c.want) << c.what;
  }
}

// The workspace gives each changed part to its owner and tells the listener what changed.
TEST(WorkspaceOptions, SetOptionsReachesTheOwnersOfWhatChanged) {
  TWorkspaceFixture f;
  f.Workspace->LoadSettings();
  TGame game;
  game.BoardSize = 19;
  TWorkspaceWindow* window = f.Workspace->OpenGameWindow(game, 0, 0);
  ASSERT_NE(window, nullptr);
  int repaints = 0;
  // The existing change handler is moved out and called from the new one. Repaints are counted
  // while the board properties still update as before.
  auto repaint = std::move(f.Workspace->WindowProperties().OnChange);
  f.Workspace->WindowProperties().OnChange = [&](TBoardProperties& p) {
    ++repaints;
    repaint(p);
  };
  std::vector<TOptionsChanges> told;
  f.Workspace->OnOptionsChanged = [&](TOptionsChanges c) { told.push_back(c); };

  TWorkspaceOptions options = f.Workspace->Options();
  options.WindowAppearance.BoardColor = MakeColor(9, 9, 9);
  options.MouseHolder = false;
  // The return value combines the flags of every changed part, here the board colour and the mouse
  // holder.
  EXPECT_EQ(f.Workspace->SetOptions(options), ocWindowAppearance | ocMouse);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(f.Workspace->WindowProperties().Background.Color(), MakeColor(9, 9, 9));
  // The mouse holder reaches the board of the already open window, not only the stored record.
  EXPECT_FALSE(window->Form()->Board().MouseHolder());
  EXPECT_EQ(f.Workspace->WindowCount(), 1u) << "no folder changed: the windows stay";

  // Setting an unchanged record gives ocNone. The final check of the told list shows that the
  // listener is not called then.
  EXPECT_EQ(f.Workspace->SetOptions(options), ocNone);
  options.Dirs.NetDirs = TempPath("options-nets");
  // A folder change gives the new directories to the holder, and the open window is removed. The
  // repaint count stays at 1 because no appearance changed.
  EXPECT_EQ(f.Workspace->SetOptions(options), ocDirs);
  EXPECT_EQ(f.Workspace->Holder().Dirs().NetDirs, options.Dirs.NetDirs);
  EXPECT_EQ(f.Workspace->WindowCount(), 0u) << "the windows showed the bases replaced";
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(told, (std::vector<TOptionsChanges>{ocWindowAppearance | ocMouse, ocDirs}));
}

// ---------------------------------------------------------------------------------------------
// Start-up threads

// Fails every call that must come from the UI thread (the one that made the host) when it
// comes from another; the two questions of the bases may come from anywhere.
class TThreadCheckingHost : public TFakeWorkspaceHost {
 public:
  // The current thread is compared with the thread that built the host. ADD_FAILURE records a
  // failure without stopping, so every call made off the UI thread is reported, not just the
  // first.
  void Ui(const char* call) const {
    if (std::this_thread::get_id() != ui_) ADD_FAILURE() << call << " off the UI thread";
  }
  std::unique_ptr<TWorkspaceWindow> CreateNetWindow(TSubNety* n, TPositionBase* b) override {
    Ui("CreateNetWindow");
    return TFakeWorkspaceHost::CreateNetWindow(n, b);
  }
  std::unique_ptr<TWorkspaceWindow> CreateGameWindow() override {
    Ui("CreateGameWindow");
    return TFakeWorkspaceHost::CreateGameWindow();
  }
  void DisposeWindow(std::unique_ptr<TWorkspaceWindow> w) override {
    Ui("DisposeWindow");
    TFakeWorkspaceHost::DisposeWindow(std::move(w));
  }
  TScreenRect DesktopRect() const override {
    Ui("DesktopRect");
    return TFakeWorkspaceHost::DesktopRect();
  }
  TScreenRect WorkArea() const override {
    Ui("WorkArea");
    return TFakeWorkspaceHost::WorkArea();
  }
  TPanelPlace PanelPlace() const override {
    Ui("PanelPlace");
    return TFakeWorkspaceHost::PanelPlace();
  }
  void SetPanelPlace(const TPanelPlace& p) override {
    Ui("SetPanelPlace");
    TFakeWorkspaceHost::SetPanelPlace(p);
  }
  // Activating the control panel only checks the thread and does not forward to the fake.
  void ActivateControlPanel() override { Ui("ActivateControlPanel"); }
  void ShowMessage(const std::string& text) override {
    Ui("ShowMessage");
    TFakeWorkspaceHost::ShowMessage(text);
  }
  void ProcessMessages() override { Ui("ProcessMessages"); }
  int Random(int n) override {
    Ui("Random");
    return TFakeWorkspaceHost::Random(n);
  }
  bool ShowGamesProgress(int total, int count) override {
    Ui("ShowGamesProgress");
    return TFakeWorkspaceHost::ShowGamesProgress(total, count);
  }
  // This answers false without asking the fake, so a progress window never counts as visible in
  // this test.
  bool GamesProgressVisible() const override {
    Ui("GamesProgressVisible");
    return false;
  }
  std::optional<std::string> AskImportFile(const std::string& folder) override {
    Ui("AskImportFile");
    return TFakeWorkspaceHost::AskImportFile(folder);
  }
  // No import progress object is given. Callers receive nullptr.
  TImportVarsProgress* ImportProgress() override {
    Ui("ImportProgress");
    return nullptr;
  }

 private:
  // This is captured during construction, so the host must be built on the thread that is to count
  // as the UI thread, here the test's own thread.
  std::thread::id ui_ = std::this_thread::get_id();
};

// The panes are views: only the UI thread may reach them.
template <class TPaneBase>
class TThreadCheckingPane : public TPaneBase {
 public:
  // The pane keeps a reference to the host, so the host must outlive it. In the test it is
  // declared before the panes and so is destroyed after them.
  explicit TThreadCheckingPane(const TThreadCheckingHost& host) : host_(host) {}
  void SetVisible(bool visible) override {
    host_.Ui("pane SetVisible");
    TPaneBase::SetVisible(visible);
  }
  void SetNode(TSequence* node) override {
    host_.Ui("pane SetNode");
    TPaneBase::SetNode(node);
  }

 protected:
  const TThreadCheckingHost& host_;
};

// The joseki pane also checks LoadSources, which runs only after loading and must stay on the UI
// thread.
class TCheckingJosekiPane : public TThreadCheckingPane<TFakeJosekiPane> {
 public:
  using TThreadCheckingPane::TThreadCheckingPane;
  void LoadSources(TPositionBase* base) override {
    host_.Ui("LoadSources");
    TFakeJosekiPane::LoadSources(base);
  }
};

class TCheckingGamePane : public TThreadCheckingPane<TFakeGamePane> {
 public:
  using TThreadCheckingPane::TThreadCheckingPane;
  // The game pane's settings are read into the view, so this call must come from the UI thread as
  // well.
  void LoadSettings(TRegistryKey& key, const std::string& name) override {
    host_.Ui("LoadSettings");
    TFakeGamePane::LoadSettings(key, name);
  }
};

TEST(WorkspaceStart, TheWorkerReadsAndLoadsWhileTheScreenStaysOnTheUiThread) {
  const std::string home = SampleHome("workspace-start-threads");
  ASSERT_FALSE(home.empty());
  // A damaged statistic: the user is told after loading, from the UI thread.
  const std::string statistic = home + "/Sub Base/Joseki.stc";
  TBytes bytes = ReadFileBytes(statistic);
  // Flipping the lowest bit of the first byte makes the statistic fail its checks during loading.
  // The damage must then be reported from FinishStart, not from the worker.
  bytes[0] ^= 0x01;
  WriteFileBytes(statistic, bytes);

  TThreadCheckingHost host;
  TNullGraphics graphics;
  TFakeNetyPane nety;
  TCheckingGamePane game(host);
  TFakeInfoPane info;
  TCheckingJosekiPane joseki(host);
  TMainWorkSpace workspace(host, graphics, nullptr, SampleSettings(home),
                           {&nety, &game, &info, &joseki}, nullptr, 1000);
  // OnUpdateActions touches the screen as well, so it must also be called only on the UI thread.
  workspace.OnUpdateActions = [&host] { host.Ui("OnUpdateActions"); };
  int steps = 0;
  workspace.OnProgress = [&steps](const std::string&) { ++steps; };

  // ReadSettings runs on a second thread and is joined before any check. Every host and pane call
  // it makes is therefore tested against the thread check, and the later FinishStart runs on the
  // UI thread.
  std::thread worker([&workspace] { workspace.ReadSettings(); });
  worker.join();
  EXPECT_GT(steps, 0);
  EXPECT_NE(workspace.Holder().JosekiNet(), nullptr);
  // After the worker has finished, no message has been shown and the panel is still where the host
  // began. Both belong to FinishStart.
  EXPECT_TRUE(host.Messages.empty()) << "told only by the UI part";
  EXPECT_EQ(host.Panel, (TPanelPlace{0, 0, 300, 500})) << "placed only by the UI part";

  // FinishStart does the screen part of start-up. It reports the damaged file once, places the
  // panel, loads the joseki sources once and gives the game pane its "Game Comment" settings.
  workspace.FinishStart();
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_NE(host.Messages[0].find("Joseki.stc"), std::string::npos);
  EXPECT_EQ(host.Panel, (TPanelPlace{1620, 24 + 56, 300, 500}));
  EXPECT_EQ(joseki.SourceLoads, 1);
  EXPECT_EQ(game.Loaded, "Game Comment");
  // The joseki net loaded by the worker can now be opened in a window from the UI thread.
  EXPECT_NE(workspace.OpenJoseki(), nullptr);
}

}  // namespace
}  // namespace kessaro::test
