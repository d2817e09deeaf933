// The workspace: settings with their defaults and clamps, the window list, window creation,
// the panes per node kind, the history of viewed games and progress throttling.
#include <gtest/gtest.h>

#include "bases/HolderHome.h"
#include "platform/UserHome.h"
#include "records/BoardFormFunc.h"
#include "workspace/GameComment.h"
#include "workspace/NetWindowFixture.h"
#include "workspace/WorkspaceFixture.h"

namespace kessaro::test {
namespace {

// A game window outside the workspace's factory, holding the given SGF, at its root.
class TSourceWindow : public TFakeWindow {
 public:
  TSourceWindow(TGraphics& graphics, const std::string& sgf)
      : TFakeWindow(TWindowKind::wkGame, nullptr), form_(host_, graphics) {
    EXPECT_TRUE(form_.LoadText(sgf));
    form_.Initialize();
  }
  TBoardForm* Form() override { return &form_; }
  TGameForm& Game() { return form_; }

 private:
  TNullBoardFormHost host_;
  TGameForm form_;
};

// A main line of four moves with a side branch at move 2.
constexpr const char* kBranchedGame = "(;GM[1]SZ[19];B[pd];W[dp](;B[pq];W[dd])(;B[dd];W[pp]))";

TEST(WorkspaceSettings, EmptySettingsPlaceThePanelAndSizeBoardsByRegion) {
  TWorkspaceFixture f;
  f.Host.Work = {0, 24, 1920, 1064};
  f.Host.Panel = {5, 5, 300, 500};
  f.Workspace->LoadSettings();
  EXPECT_EQ(f.Host.Panel, (TPanelPlace{1620, 24 + 56, 300, 500}));
  EXPECT_TRUE(f.Host.Messages.empty());

  // A region-kind-1 window: 22-pixel points and 10-pixel margins.
  TGame game;
  game.BoardSize = 19;
  TWorkspaceWindow* window = f.Workspace->OpenGameWindow(game, 0, 0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Form()->Board().PointSize(), 22);
  EXPECT_EQ(window->Form()->Board().Margin(), 10);
}

TEST(WorkspaceSettings, PanelClamps) {
  const TScreenRect work{0, 0, 1000, 800};
  const TScreenRect lowered{0, 300, 1000, 1100};  // a monitor whose top is not 0
  struct Case {
    TScreenRect area;
    int left, width, wantLeft;
    int top, height, wantTop;
  } const cases[] = {
      {work, 900, 300, 700, 10, 500, 10},       // beyond the right edge: flush with it
      {work, -40, 300, 0, -5, 500, 0},          // before the left and top edges
      {work, 200, 300, 200, 400, 500, 100},     // reaching below the bottom: top + 100
      {lowered, 100, 300, 100, 400, 500, 400},  // fits on the lower monitor: kept
      {lowered, 100, 300, 100, 700, 500, 400},  // below its bottom: its top + 100
      {lowered, 100, 300, 100, 200, 500, 300},  // above its top
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampPanelLeft(c.left, c.width, c.area), c.wantLeft) << c.left;
    EXPECT_EQ(ClampPanelTop(c.top, c.height, c.area), c.wantTop) << c.top;
  }
}

TEST(WorkspaceSettings, WrongTypesAndSizesGiveDefaults) {
  TMemoryRegistry key;
  WriteString(key, "Left", "12");  // a string where a DWORD belongs
  std::array<std::uint8_t, 24> short24{};
  WriteBinary(key, "Board Point Size", short24.data(), short24.size());
  TRegionSizes sizes{1, 2, 3, 4, 5, 6, 7};
  WriteRegionSizes(key, "Board Size Left", sizes);
  WriteInteger(key, "Mouse Holder", 0);
  WriteBinary(key, "History", "abcdefg", 7);  // not a multiple of 4

  EXPECT_EQ(ReadRegionSizes(key, "Board Point Size", kDefaultBoardPointSize),
            kDefaultBoardPointSize);
  EXPECT_EQ(ReadRegionSizes(key, "Board Size Left", kDefaultBoardSizeLeft), sizes);
  EXPECT_TRUE(ReadHistory(key).empty());
  WriteInteger(key, "Width", 0x80000000);  // no screen is that wide
  const TPanelPlace place = ReadPanelPlace(key, {0, 0, 1000, 800}, 300, 500);
  EXPECT_EQ(place.Left, 700) << "the string \"Left\" is ignored";
  EXPECT_EQ(place.Width, 300);

  // List options: 710 bytes of "Data" reset all three records; an odd order and a foreign
  // "Count" give the default order.
  TListOptionsSet options = DefaultListOptions();
  options[1].MaxCount = 5;
  options[2].Order = {GI_Result, GI_Date};
  SaveListOptions(key, "List Options", options);
  TListOptionsSet read;
  LoadListOptions(key, "List Options", read);
  EXPECT_EQ(read, options);
  auto sub = key.OpenSubKey("List Options", false);
  ASSERT_NE(sub, nullptr);
  WriteBinary(*sub, "History List Order", "abc", 3);
  LoadListOptions(key, "List Options", read);
  EXPECT_EQ(read[1].Order, ShortElementOrder());
  EXPECT_EQ(read[2].Order, options[2].Order);
  WriteInteger(*sub, "Count", 53);
  LoadListOptions(key, "List Options", read);
  EXPECT_EQ(read[2].Order, ShortElementOrder());
  std::vector<std::uint8_t> data(710, 1);
  WriteBinary(*sub, "Data", data.data(), data.size());
  LoadListOptions(key, "List Options", read);
  EXPECT_EQ(read[1].MaxCount, 100u);
  EXPECT_EQ(read[0].ColumnWidths[20], 150u);
}

// A stored column order naming an element beyond the table, or one element twice, reads as
// the default order; a good order beside it is kept.
TEST(WorkspaceSettings, ListOrdersWithForeignOrRepeatedElementsGiveTheDefault) {
  const struct {
    std::vector<std::uint16_t> stored;
    bool kept;
  } cases[] = {
      {{GI_Result, GI_Date}, true},
      {{GI_WhiteGameType}, true},  // element 54, the last
      {{GI_Result, 55}, false},
      {{0xFFFF}, false},
      {{GI_Date, GI_Result, GI_Date}, false},
  };
  for (const auto& c : cases) {
    TMemoryRegistry key;
    SaveListOptions(key, "List Options", DefaultListOptions());
    auto sub = key.OpenSubKey("List Options", false);
    ASSERT_NE(sub, nullptr);
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t e : c.stored) {
      bytes.push_back(static_cast<std::uint8_t>(e));
      bytes.push_back(static_cast<std::uint8_t>(e >> 8));
    }
    WriteBinary(*sub, "Fuseki List Order", bytes.data(), bytes.size());
    WriteBinary(*sub, "History List Order", bytes.data(), 0);  // empty: the default
    TListOptionsSet read;
    LoadListOptions(key, "List Options", read);
    TGameInfoElementOrder want = ShortElementOrder();
    if (c.kept) {
      want.clear();
      for (std::uint16_t e : c.stored) want.push_back(static_cast<TGameInfoElement>(e));
    }
    EXPECT_EQ(read[2].Order, want) << c.stored.size();
    EXPECT_EQ(read[1].Order, ShortElementOrder());
  }
}

TEST(WorkspaceSettings, OlderNetPathValuesAreMergedAndDeleted) {
  auto memory = std::make_unique<TMemoryRegistry>();
  WriteString(*memory, "Net Path", "/a");
  WriteString(*memory, "Net Path 2", "/b");
  WriteString(*memory, "Sub Path", "/x;/y/z");
  WriteString(*memory, "Sub Path 0", "/y");  // already contained as a substring
  TWorkspaceFixture f(std::move(memory));
  f.Workspace->LoadSettings();
  EXPECT_EQ(f.Workspace->Holder().NetDirs(), "/a;/b");
  EXPECT_EQ(f.Workspace->Holder().SubDirs(), "/x;/y/z");
  EXPECT_FALSE(f.Settings->QueryValue("Net Path 2"));
  EXPECT_FALSE(f.Settings->QueryValue("Sub Path 0"));
}

// A key that records every value written, with its type, in order; subkeys record into the
// same list with their path.
class TRecordingKey : public TRegistryKey {
 public:
  TRecordingKey(std::vector<std::string>& log, std::string path) : log_(log), path_(path) {}
  std::optional<TRegValue> QueryValue(const std::string&) const override { return std::nullopt; }
  bool SetValue(const std::string& name, const TRegValue& value) override {
    static const char* const kTypes[] = {"dword", "sz", "expand_sz", "binary"};
    log_.push_back(path_ + name + ":" + kTypes[value.Type] +
                   (value.Type == rtBinary ? "/" + std::to_string(value.Data.size()) : ""));
    return true;
  }
  bool DeleteValue(const std::string&) override { return false; }
  std::unique_ptr<TRegistryKey> OpenSubKey(const std::string& path, bool) override {
    return std::make_unique<TRecordingKey>(log_, path_ + path + "\\");
  }

 private:
  std::vector<std::string>& log_;
  std::string path_;
};

TEST(WorkspaceSettings, SaveWritesEveryNameWithItsType) {
  std::vector<std::string> log;
  TWorkspaceFixture f(std::make_unique<TRecordingKey>(log, ""));
  TWorkspaceOptions options = f.Workspace->Options();
  options.History = {7, 1, 2};
  f.Workspace->SetOptions(options);
  f.Workspace->SaveSettings();
  std::vector<std::string> main;  // the main key's own values, in order
  std::vector<std::string> sub;
  for (const std::string& entry : log) {
    if (entry.find('\\') == std::string::npos)
      main.push_back(entry);
    else
      sub.push_back(entry.substr(0, entry.find('\\')));
  }
  const std::vector<std::string> want = {"Always On Top:dword",
                                         "Is Rest Client Used:dword",
                                         "Client Height Rest:dword",
                                         "Count:dword",
                                         "Board Point Size:binary/28",
                                         "Board Size Left:binary/28",
                                         "Auto Save Board Size:dword",
                                         "Mouse Holder:dword",
                                         "History:binary/12",
                                         "Game Base Dir:sz",
                                         "User Game Base Dir:sz",
                                         "Vars Base Dir:sz",
                                         "Net Path:sz",
                                         "Sub Path:sz",
                                         "Index Path:sz",
                                         "Left:dword",
                                         "Top:dword",
                                         "Height:dword",
                                         "Width:dword"};
  EXPECT_EQ(main, want);
  // Subkeys in their order, each once.
  sub.erase(std::unique(sub.begin(), sub.end()), sub.end());
  EXPECT_EQ(sub, (std::vector<std::string>{"Print Options", "List Options",
                                           "Window Board Properties", "Clipboard Board Properties",
                                           "Drill Options", "Nety Comment", "Game Comment"}));
  const auto printAt = std::find_if(log.begin(), log.end(), [](const std::string& entry) {
    return entry.rfind("Print Options\\", 0) == 0;
  });
  ASSERT_GE(log.end() - printAt, 3);
  const std::vector<std::string> print(printAt, printAt + 3);
  EXPECT_EQ(print, (std::vector<std::string>{"Print Options\\Data:binary/2210",
                                             "Print Options\\Count:dword",
                                             "Print Options\\Game Info Order:binary/28"}));
  EXPECT_NE(std::find(log.begin(), log.end(), "List Options\\Data:binary/711"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "List Options\\Sub Base List Order:binary/16"),
            log.end());
}

TEST(WorkspaceSettings, LoadSaveLoadRoundTrips) {
  auto memory = std::make_unique<TMemoryRegistry>();
  TMemoryRegistry* store = memory.get();
  {
    TWorkspaceFixture f(std::move(memory));
    f.Workspace->LoadSettings();
    TWorkspaceOptions options = f.Workspace->Options();
    options.BoardPointSize[3] = 31;
    options.BoardSizeLeft[2] = 4;
    options.MouseHolder = false;
    options.ListOptions[2].Height = 222;
    options.ListOptions[0].Order = {GI_Date};
    options.History = {9, 1 ^ kHistoryMask, 5};
    TPrintOptions& print = options.PrintOptions;
    print.DiagramType = dtPosition;
    print.Zoom = 250;
    print.Settings[1].MarginTop = 0.3;
    print.Settings[1].MovesPerDiagram = {25};
    print.Settings[2].NumbersFont = "DejaVu Sans";
    print.GameInfoOrder = {GI_Event, GI_Black};
    f.Workspace->SetOptions(options);
    f.Host.Panel = {100, 200, 300, 400};
    f.Workspace->SaveSettings();
    // Load again from the same store through a second workspace sharing it.
    class TShared : public TRegistryKey {
     public:
      explicit TShared(TMemoryRegistry& to) : to_(to) {}
      std::optional<TRegValue> QueryValue(const std::string& n) const override {
        return to_.QueryValue(n);
      }
      bool SetValue(const std::string& n, const TRegValue& v) override {
        return to_.SetValue(n, v);
      }
      bool DeleteValue(const std::string& n) override { return to_.DeleteValue(n); }
      std::unique_ptr<TRegistryKey> OpenSubKey(const std::string& p, bool c) override {
        return to_.OpenSubKey(p, c);
      }

     private:
      TMemoryRegistry& to_;
    };
    TWorkspaceFixture h(std::make_unique<TShared>(*store));
    h.Workspace->LoadSettings();
    const TWorkspaceOptions read = h.Workspace->Options(), written = f.Workspace->Options();
    EXPECT_EQ(read.BoardPointSize, written.BoardPointSize);
    EXPECT_EQ(read.BoardSizeLeft, written.BoardSizeLeft);
    EXPECT_FALSE(read.MouseHolder);
    EXPECT_EQ(read.ListOptions, written.ListOptions);
    EXPECT_EQ(read.History, written.History);
    EXPECT_EQ(read.PrintOptions, written.PrintOptions);
    EXPECT_EQ(h.Host.Panel, (TPanelPlace{100, 200, 300, 400}));
    EXPECT_EQ(h.Workspace->Holder().Dirs().NetDirs, f.Workspace->Holder().Dirs().NetDirs);
    EXPECT_EQ(h.Game.Loaded, "Game Comment");
  }
}

TEST(WorkspaceSettings, DamagedPrintOptionsLoadAsDefaults) {
  TPrintOptions stored = DefaultPrintOptions();
  stored.Settings[0].FromMove = 12;
  const TPrintOptionsImage sound = EncodePrintOptions(stored);
  std::vector<std::uint8_t> nanZoom(sound.begin(), sound.end());
  std::fill(nanZoom.begin() + 1780, nanZoom.begin() + 1790, 0xFF);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data, order;
    TPrintOptions want;
  } const cases[] = {
      {"a record a byte short", {sound.begin(), sound.end() - 1}, {5}, DefaultPrintOptions()},
      {"a NaN zoom", nanZoom, {37, 0}, stored},
  };
  for (const Case& c : cases) {
    auto memory = std::make_unique<TMemoryRegistry>();
    auto sub = memory->OpenSubKey("Print Options", true);
    WriteBinary(*sub, "Data", c.data.data(), c.data.size());
    WriteInteger(*sub, "Count", kSettingsCount);
    WriteBinary(*sub, "Game Info Order", c.order.data(), c.order.size());
    TWorkspaceFixture f(std::move(memory));
    TWorkspaceOptions options = f.Workspace->Options();
    options.PrintOptions.Zoom = 42;
    f.Workspace->SetOptions(options);
    f.Workspace->LoadSettings();
    TPrintOptions want = c.want;
    if (c.order.size() == 2) want.GameInfoOrder = {GI_Date};
    EXPECT_EQ(f.Workspace->Options().PrintOptions, want) << c.what;
  }
}

// A database file that fails its checks is not loaded, and the user is told which, once.
TEST(WorkspaceSettings, DamagedDatabaseFilesAreToldAfterLoading) {
  const std::string home = SampleHome("workspace-damage");
  ASSERT_FALSE(home.empty());
  {
    TWorkspaceFixture f(SampleSettings(home));
    f.Workspace->LoadSettings();
    EXPECT_TRUE(f.Host.Messages.empty()) << f.Host.Messages.front();
  }
  // The statistic's owner identity no longer names its sub-net.
  const std::string statistic = home + "/Sub Base/Joseki.stc";
  TBytes bytes = ReadFileBytes(statistic);
  bytes[0] ^= 0x01;
  WriteFileBytes(statistic, bytes);
  TWorkspaceFixture f(SampleSettings(home));
  f.Workspace->LoadSettings();
  ASSERT_EQ(f.Host.Messages.size(), 1u);
  EXPECT_EQ(f.Host.Messages[0].rfind("These database files failed their checks", 0), 0u);
  EXPECT_NE(f.Host.Messages[0].find("Joseki.stc: records contradict"), std::string::npos)
      << f.Host.Messages[0];
}

// A position base whose position file or comment base is cut short is opened read-only at
// start: the damage message names the file and the copy kept of it, the import and the save
// are off, and nothing the session does writes it.
TEST(WorkspaceSettings, ACutPositionBaseIsToldAndNeverWrittenOver) {
  for (const char* ext : {".pos", ".str"}) {
    SCOPED_TRACE(ext);
    const std::string home = SampleHome(std::string("workspace-cut") + ext);
    ASSERT_FALSE(home.empty());
    const std::string name = home + "/User Game Base/Data";
    {
      TPositionBase base;
      base.SetReadOnly(false);
      ASSERT_TRUE(base.Open(name));
      TMatrix position(19 * 19, 0);
      position[3 * 19 + 3] = kCellBlack;
      ASSERT_TRUE(base.StoreMoves(position, MakeRegion(rkWholeBoard, 19, 19),
                                  {{MakeMove(16, 16), 0, kPosMoveFromGames, 1}}));
      const TStringSet comment = [] {
        TStringSet set;
        set.SetText(kEnglish, "hoshi");
        return set;
      }();
      base.CommentBase().Write(1, &comment);
    }
    const std::string file = name + ext;
    CutFile(file, ReadFileBytes(file).size() - 1);
    const TBytes cut = ReadFileBytes(file);
    {
      TWorkspaceFixture f(SampleSettings(home));
      f.Host.ImportChoice = home + "/none.sgf";
      f.Workspace->LoadSettings();
      ASSERT_EQ(f.Host.Messages.size(), 1u);
      const std::string& told = f.Host.Messages[0];
      EXPECT_EQ(told.rfind("These database files failed their checks", 0), 0u) << told;
      EXPECT_NE(told.find(file + ": "), std::string::npos) << told;
      EXPECT_NE(told.find("opened read-only, nothing is written to it; a copy is kept as " + file +
                          ".damaged-"),
                std::string::npos)
          << told;
      TActionAnswers answers{};
      f.Workspace->AnswerStates(answers);
      for (const TAction a : {TAction::actSaveBase, TAction::actImportJoseki}) {
        ASSERT_TRUE(answers[static_cast<std::size_t>(a)].has_value());
        EXPECT_FALSE(answers[static_cast<std::size_t>(a)]->Enabled) << static_cast<int>(a);
      }
      EXPECT_FALSE(f.Workspace->SaveBase());
      EXPECT_FALSE(f.Workspace->ImportJoseki().has_value());
      EXPECT_TRUE(f.Host.ImportFolders.empty()) << "no file is asked for";
      // Its net window shows what the base holds and stays read-only.
      f.Host.RealNetForms = true;
      TWorkspaceWindow* window = f.Workspace->OpenJoseki();
      ASSERT_NE(window, nullptr);
      TActionAnswers formAnswers{};
      window->Form()->AnswerStates(formAnswers);
      const auto& readOnly = formAnswers[static_cast<std::size_t>(TAction::actReadOnly)];
      ASSERT_TRUE(readOnly.has_value());
      EXPECT_FALSE(readOnly->Enabled);
      EXPECT_TRUE(readOnly->Checked);
      f.Workspace->CloseAllWindows();
    }
    EXPECT_EQ(ReadFileBytes(file), cut);
  }
}

TEST(WorkspaceSettings, AnUnopenableStoreIsReportedOnceAndNothingIsSaved) {
  class TBroken : public TMemoryRegistry {
   public:
    bool Opened() const override { return false; }
  };
  TWorkspaceFixture f(std::make_unique<TBroken>());
  f.Workspace->LoadSettings();
  f.Workspace->SaveSettings();
  EXPECT_EQ(f.Host.Messages, std::vector<std::string>{"Cann't open registry"});
  EXPECT_EQ(f.Workspace->Options().BoardPointSize, kDefaultBoardPointSize);

  class TReadOnly : public TMemoryRegistry {
   public:
    bool Flush() override { return false; }
  };
  TWorkspaceFixture g(std::make_unique<TReadOnly>());
  g.Workspace->LoadSettings();
  g.Workspace->SaveSettings();
  g.Workspace->SaveSettings();
  EXPECT_EQ(g.Host.Messages, std::vector<std::string>{"Cann't open registry"});
}

// The message names the settings file and says what happens to it; a store whose unreadable
// file was set aside starts empty and is written at exit.
TEST(WorkspaceSettings, TheSettingsMessageNamesTheFile) {
  class TFileStore : public TMemoryRegistry {
   public:
    std::string Aside, Failing;
    std::string Location() const override { return "/cfg/Kessaro.ini"; }
    std::string SetAside() const override { return Aside; }
    bool Writable() const override { return Failing.empty(); }
    bool Flush() override { return Failing.empty(); }
  };
  {
    auto store = std::make_unique<TFileStore>();
    store->Aside = "/cfg/Kessaro.ini.unreadable-20261213-173000";
    TFileStore& kept = *store;
    TWorkspaceFixture f(std::move(store));
    f.Workspace->LoadSettings();
    TWorkspaceOptions options = f.Workspace->Options();
    options.PrintOptions.Zoom = 42;
    f.Workspace->SetOptions(options);
    f.Workspace->SaveSettings();
    ASSERT_EQ(f.Host.Messages.size(), 1u);
    EXPECT_EQ(f.Host.Messages[0], "Cann't open registry\r\n/cfg/Kessaro.ini\r\n" +
                                      Strings().Output(errSettingsMovedAside) + "\r\n" +
                                      "/cfg/Kessaro.ini.unreadable-20261213-173000");
    TWorkspaceOptions saved;
    saved.Load(kept);
    EXPECT_EQ(saved.PrintOptions.Zoom, 42);
  }
  auto store = std::make_unique<TFileStore>();
  store->Failing = "read-only";
  TWorkspaceFixture f(std::move(store));
  f.Workspace->LoadSettings();
  f.Workspace->SaveSettings();
  EXPECT_EQ(f.Host.Messages, std::vector<std::string>{"Cann't open registry\r\n" +
                                                      Strings().Output(errSettingsNotSaved) +
                                                      "\r\n/cfg/Kessaro.ini"});
}

// A home chosen for the run wins over the stored folders and is not written back; folders
// chosen in the run are.
TEST(WorkspaceSettings, ARunHomeWinsOverStoredFoldersForThatRunOnly) {
  const std::string runHome = UserHomePath("run-home");
  auto memory = std::make_unique<TMemoryRegistry>();
  WriteString(*memory, "Game Base Dir", "/stored/Game Base");
  TMemoryRegistry& key = *memory;
  TWorkspaceFixture f(std::move(memory));
  f.Workspace->SetRunHome(runHome);
  f.Workspace->LoadSettings();
  EXPECT_EQ(f.Workspace->Options().Dirs, DefaultHolderDirs(runHome));
  f.Workspace->SaveSettings();
  EXPECT_EQ(ReadString(key, "Game Base Dir", ""), "/stored/Game Base");

  TWorkspaceOptions options = f.Workspace->Options();
  options.Dirs.GameBaseDir = "/chosen/Game Base";
  f.Workspace->SetOptions(options);
  f.Workspace->SaveSettings();
  EXPECT_EQ(ReadString(key, "Game Base Dir", ""), "/chosen/Game Base");
}

// ---------------------------------------------------------------------------------------------

struct TListFixture : TWorkspaceFixture {
  TFakeWindow* Add(const std::string& caption, TWindowKind kind = TWindowKind::wkGame) {
    std::unique_ptr<TWorkspaceWindow> made = kind == TWindowKind::wkGame
                                                 ? Host.CreateGameWindow()
                                                 : std::make_unique<TFakeWindow>(kind, nullptr);
    auto* window = static_cast<TFakeWindow*>(made.get());
    window->CaptionText = caption;
    Workspace->AddWindow(std::move(made));
    window->OnClosing = [this](TWorkspaceWindow& w) { return Workspace->WindowClosing(w); };
    if (window->Form())
      window->Form()->OnActivateHook = [this, window](TBoardForm&) {
        Workspace->ActivateWindow(*window);
      };
    return window;
  }
  std::string Order() const {
    std::string s;
    for (TWorkspaceWindow* w : Workspace->WindowList()) s += w->Caption();
    return s;
  }
};

TEST(WorkspaceWindows, MostRecentlyActivatedFirstWithCyclingAndLocks) {
  TListFixture f;
  TFakeWindow* a = f.Add("a");
  f.Add("b");
  TFakeWindow* c = f.Add("c");
  EXPECT_EQ(f.Order(), "cba");
  f.Workspace->ActivateWindow(*a);
  EXPECT_EQ(f.Order(), "acb");
  // "Next Window" takes the least recently activated one: repeated use visits every window.
  std::string visited;
  for (int i = 0; i < 3; ++i) {
    f.Workspace->SwitchWindow();
    visited += f.Order().front();
  }
  EXPECT_EQ(visited, "bca");

  c->Form()->SetLocked(true);
  f.Workspace->ChooseWindow(c);
  f.Workspace->CloseActiveWindow();
  EXPECT_FALSE(c->Closed);
  EXPECT_EQ(f.Order(), "cab");
  // Closing a window that is not the active one removes that window.
  a->RequestClose();
  EXPECT_TRUE(a->Closed);
  EXPECT_EQ(f.Order(), "cb");
  EXPECT_EQ(f.Host.Disposed, 1);
  f.Workspace->CloseAllWindows();
  EXPECT_EQ(f.Workspace->WindowCount(), 0u);
}

TEST(WorkspaceWindows, ClosingRemembersSizesInTheRightRecord) {
  TListFixture f;
  TFakeWindow* board = f.Add("board");
  board->Form()->SizeBoard(30, 7);
  f.Workspace->RemoveActiveWindow(true);
  EXPECT_EQ(f.Workspace->Options().BoardPointSize[rkWholeBoard], 30u);
  EXPECT_EQ(f.Workspace->Options().BoardSizeLeft[rkWholeBoard], 7u);

  // A sub base list is a game list too; only its own record takes its size.
  f.Add("Base", TWindowKind::wkSubBaseList);
  f.Workspace->RemoveActiveWindow(true);
  EXPECT_EQ(f.Workspace->Options().ListOptions[0].Width, 777u);
  EXPECT_EQ(f.Workspace->Options().ListOptions[2].Width, 630u);
  f.Add("Game History", TWindowKind::wkGameList)->History = true;
  f.Workspace->RemoveActiveWindow(true);
  EXPECT_EQ(f.Workspace->Options().ListOptions[1].Width, 777u);
  EXPECT_EQ(f.Workspace->Options().ListOptions[2].Width, 630u);
}

TEST(WorkspaceWindows, DuplicateFollowsTheDefaultLineWithTheSourceView) {
  TWorkspaceFixture f;
  auto made = std::make_unique<TSourceWindow>(f.Graphics, kBranchedGame);
  TSourceWindow* source = made.get();
  source->FrameRect = {100, 100, 500, 540};
  TGameForm& from = source->Game();
  from.Forward(2);
  // Into the side branch: B[dd] at move 3, then W[pp].
  from.PlayMove(MakeBoardPoint(3, 3));
  from.Forward(1);
  ASSERT_EQ(from.MoveNumber(), 4);
  from.ApplySymmetryCode(5);
  from.InvertColours();
  f.Workspace->AddWindow(std::move(made));

  TWorkspaceWindow* copy = f.Workspace->DuplicateBoard();
  ASSERT_NE(copy, nullptr);
  TBoardForm& form = *copy->Form();
  EXPECT_EQ(form.MoveNumber(), 4);
  // The default line's fourth move, W[dd], not the source's W[pp].
  EXPECT_EQ(form.Current()->Point, MakeBoardPoint(3, 3));
  EXPECT_NE(form.Current()->Point, from.Current()->Point);
  EXPECT_EQ(form.Board().Symmetry(), from.Board().Symmetry());
  EXPECT_TRUE(form.Inverted());
  EXPECT_EQ(copy->Frame(), (TScreenRect{120, 120, 520, 560}));
  EXPECT_TRUE(static_cast<TFakeWindow*>(copy)->Shown);
  EXPECT_EQ(f.Workspace->ActiveWindow(), copy);
  // The whole tree is copied: both branches at move 3.
  const TSequence* move2 = form.Root().FirstChild->FirstChild;
  ASSERT_NE(move2->FirstChild, nullptr);
  EXPECT_NE(move2->FirstChild->NextSibling, nullptr);
}

TEST(WorkspaceWindows, CopiesOfAGameWithATenukiShowTheSameNode) {
  // Black plays twice: a tenuki by White after B[pd].
  constexpr const char* kTenukiGame = "(;GM[1]SZ[19];B[pd];B[dp];W[dd])";
  for (const bool testBoard : {false, true}) {
    SCOPED_TRACE(testBoard ? "test board" : "duplicate");
    TWorkspaceFixture f;
    auto made = std::make_unique<TSourceWindow>(f.Graphics, kTenukiGame);
    TGameForm& from = made->Game();
    from.Forward(3);  // B[pd], the tenuki, B[dp]
    ASSERT_EQ(from.Current()->Point, MakeBoardPoint(3, 15));
    const int number = from.MoveNumber();
    f.Workspace->AddWindow(std::move(made));
    TWorkspaceWindow* copy = testBoard ? f.Workspace->CreateTestBoard(TTestBoardSender::tbTestBoard)
                                       : f.Workspace->DuplicateBoard();
    ASSERT_NE(copy, nullptr);
    TBoardForm& form = *copy->Form();
    EXPECT_EQ(form.MoveNumber(), number);
    EXPECT_EQ(form.Current()->Point, from.Current()->Point);
    EXPECT_EQ(ColourCode(form.Board().GetValueAt(MakeBoardPoint(15, 3))), kColourBlack)
        << "the stone played before the tenuki";
    EXPECT_EQ(ColourCode(form.Board().GetValueAt(MakeBoardPoint(3, 15))), kColourBlack);
  }
}

// Everything a net window shows: its letters and marks, and the value of every point as the
// screen shows it (turned and with colours inverted).
struct TNetView {
  std::vector<std::string> Letters;
  std::vector<std::uint32_t> Points;
  friend bool operator==(const TNetView&, const TNetView&) = default;
};
void PrintTo(const TNetView& view, std::ostream* os) {
  for (const std::string& l : view.Letters) *os << l << " ";
  for (std::size_t i = 0; i < view.Points.size(); ++i)
    if (view.Points[i] != 0)
      *os << "[" << i % 19 << "," << i / 19 << "]=" << std::hex << view.Points[i] << std::dec
          << " ";
}
TNetView ViewOf(TBoardForm& form) {
  TNetView view;
  for (const TNetyLetter& l : TNetyForm::Letters(form.Current()))
    view.Letters.push_back(l.Text + "@" + std::to_string(l.Point) + "/" + std::to_string(l.Rank) +
                           "/" + std::to_string(l.ColourIndex) + (l.UserMove ? "u" : "") +
                           (l.Transposition ? "t" : ""));
  const TBoard& board = form.Board();
  for (int y = 0; y < board.BoardSize(); ++y)
    for (int x = 0; x < board.BoardSize(); ++x)
      view.Points.push_back(board.DisplayValue(MakeBoardPoint(x, y)));
  return view;
}

// The moves from the root to node, with their kinds.
std::vector<std::pair<TBoardPoint, std::int32_t>> PathTo(const TSequence* node) {
  std::vector<std::pair<TBoardPoint, std::int32_t>> path;
  for (; node != nullptr && node->ParentNode != nullptr; node = node->ParentNode)
    path.insert(path.begin(), {node->Point, node->Kind});
  return path;
}

TEST(WorkspaceWindows, DuplicateOfANetWindowShowsTheSameNodeAndWalksOnItsOwn) {
  TNetWindowFixture files;  // outlives the workspace and its windows
  ASSERT_TRUE(files.Build("workspace-duplicate-net", TranspositionNet(),
                          {{1, Stat(5)}, {5, Stat(3)}, {6, Stat(1)}, {8, Stat(2)}, {9, Stat(4)}}));
  // B dc and B gg after White's tenuki, or White first at ee after a tenuki, then B cc.
  TNetSpec tenukiShape;
  tenukiShape.Width = tenukiShape.Height = 10;
  tenukiShape.Items = {Node(1, 0, 2, 4, MakeMove(3, 2)), Node(2, 0, 0, 3, MakeMove(4, 4, true)),
                       Node(3, 2, 0, 0, MakeMove(2, 2)), Node(4, 1, 0, 0, MakeMove(6, 6))};
  TNetWindowFixture tenukiFiles;
  ASSERT_TRUE(tenukiFiles.Build("workspace-duplicate-tenuki", tenukiShape, {{1, Stat(2)}}));
  // A user move at the position the ring reaches: its letter follows the net's.
  const std::vector<TMoveWord> ring = {MakeMove(3, 2), MakeMove(2, 4, true), MakeMove(5, 3)};
  ASSERT_TRUE(files.Base.StoreMoves(files.Position(ring), files.Net.Header().RegionWord(),
                                    {{MakeMove(7, 7, true), 0, kPosMoveFromVars, 0}}));
  const TBoardPoint gg = MakeBoardPoint(6, 6), userMove = MakeBoardPoint(7, 7);
  std::vector<TBoardPoint> ring3;
  for (const TMoveWord m : ring) ring3.push_back(static_cast<TBoardPoint>(m & kPointMask));
  auto Add = [](std::vector<TBoardPoint> moves, TBoardPoint p) {
    moves.push_back(p);
    return moves;
  };
  struct Case {
    const char* what;
    TNetWindowFixture& net;
    std::vector<TBoardPoint> moves;
    int symmetry;
    bool inverted;
  } const cases[] = {
      {"the ring's node", files, ring3, 3, true},
      {"a last move that is not the first candidate", files, Add(ring3, gg), 5, false},
      {"the user's own move", files, Add(ring3, userMove), 0, true},
      {"a tenuki as the last step", tenukiFiles, {MakeBoardPoint(3, 2), kPassPoint}, 0, false},
      {"a move after a tenuki inside the line",
       tenukiFiles,
       {MakeBoardPoint(3, 2), kPassPoint, MakeBoardPoint(6, 6)},
       2,
       false},
      {"a move after a tenuki",
       tenukiFiles,
       {kPassPoint, MakeBoardPoint(4, 4), MakeBoardPoint(2, 2)},
       1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TWorkspaceFixture f;
    f.Host.RealNetForms = true;
    f.Host.NetPositionBase = &c.net.Base;
    TWorkspaceWindow* source = f.Workspace->OpenNetWindow(&c.net.Sub);
    ASSERT_NE(source, nullptr);
    TBoardForm& from = *source->Form();
    for (const TBoardPoint p : c.moves) ASSERT_NE(from.PlayMove(p), -1);
    from.ApplySymmetryCode(c.symmetry);
    if (c.inverted) from.InvertColours();
    const TSequence* sourceNode = from.Current();
    const auto sourcePath = PathTo(sourceNode);
    const TNetView sourceView = ViewOf(from);

    TWorkspaceWindow* copy = f.Workspace->DuplicateBoard();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, source);
    EXPECT_EQ(copy->Kind(), TWindowKind::wkNet);
    EXPECT_EQ(copy->Net(), source->Net());
    EXPECT_EQ(f.Workspace->ActiveWindow(), copy);
    TBoardForm& form = *copy->Form();
    EXPECT_EQ(form.MoveNumber(), from.MoveNumber());
    EXPECT_EQ(PathTo(form.Current()), sourcePath);
    EXPECT_EQ(form.Board().Symmetry(), from.Board().Symmetry());
    EXPECT_EQ(form.Inverted(), c.inverted);
    EXPECT_EQ(ViewOf(form), sourceView);

    // Each walks on its own: stepping in the copy leaves the source where it was.
    form.Back(form.MoveNumber());
    ASSERT_EQ(form.PlayMove(MakeBoardPoint(3, 2)), 1);  // B dc
    EXPECT_EQ(from.Current(), sourceNode);
    EXPECT_EQ(PathTo(from.Current()), sourcePath);
    EXPECT_EQ(ViewOf(from), sourceView);
    // Closing the copy leaves the source whole.
    f.Workspace->RemoveActiveWindow(true);
    EXPECT_EQ(f.Workspace->ActiveWindow(), source);
    EXPECT_EQ(ViewOf(from), sourceView);
    from.Back(from.MoveNumber());
    EXPECT_EQ(from.MoveNumber(), 0);
  }
}

TEST(WorkspaceWindows, TestBoardCopiesOnlyTheLine) {
  for (TTestBoardSender sender : {TTestBoardSender::tbTestBoard, TTestBoardSender::tbGameBoard}) {
    TWorkspaceFixture f;
    auto made = std::make_unique<TSourceWindow>(f.Graphics, kBranchedGame);
    TGameForm& from = made->Game();
    from.Forward(2);
    from.PlayMove(MakeBoardPoint(3, 3));
    f.Workspace->AddWindow(std::move(made));
    TWorkspaceWindow* board = f.Workspace->CreateTestBoard(sender);
    ASSERT_NE(board, nullptr);
    auto& game = *static_cast<TGameForm*>(board->Form());
    EXPECT_EQ(game.MoveNumber(), 3);
    EXPECT_EQ(game.Current()->Point, MakeBoardPoint(3, 3));
    int depth = 0;
    for (const TSequence* n = game.Root().FirstChild; n != nullptr; n = n->FirstChild) {
      EXPECT_EQ(n->NextSibling, nullptr) << "no side branches";
      ++depth;
    }
    EXPECT_EQ(depth, 3);
    EXPECT_EQ(game.TestBoard, sender == TTestBoardSender::tbTestBoard);
    EXPECT_TRUE(game.Editable());
  }
}

// A test or game board made from a net window has a game record of its own, empty until the
// board describes itself in it: the game information pane shows the board's size and its
// number of moves, not zeros.
TEST(WorkspaceWindows, TestBoardFromANetShowsItsSizeAndMoves) {
  TNetWindowFixture files;  // outlives the workspace and its windows
  ASSERT_TRUE(files.Build("workspace-test-board-info", TranspositionNet(), {{1, Stat(5)}}));
  for (TTestBoardSender sender : {TTestBoardSender::tbTestBoard, TTestBoardSender::tbGameBoard}) {
    TWorkspaceFixture f;
    f.Host.RealNetForms = true;
    f.Host.NetPositionBase = &files.Base;
    TWorkspaceWindow* source = f.Workspace->OpenNetWindow(&files.Sub);
    ASSERT_NE(source, nullptr);
    for (const TBoardPoint p :
         {MakeBoardPoint(3, 2), MakeBoardPoint(2, 4), MakeBoardPoint(5, 3)})  // B dc, W ce, B fd
      ASSERT_NE(source->Form()->PlayMove(p), -1);
    TWorkspaceWindow* board = f.Workspace->CreateTestBoard(sender);
    ASSERT_NE(board, nullptr);
    auto& game = *static_cast<TGameForm*>(board->Form());
    auto fields = [&game] {
      TGameComment pane;
      pane.SetNode(game.Current());
      std::map<TGameInfoElement, std::string> texts;
      for (const TGameCommentLine& line : pane.Lines) texts[line.Element] = line.Text;
      return "size " + texts[GI_BoardSize] + ", moves " + texts[GI_NumberOfMoves];
    };
    EXPECT_EQ(fields(), "size 19, moves 3");
    // A move added at the end of the line counts.
    game.GameEditClick(MakeBoardPoint(6, 6));
    ASSERT_EQ(game.MoveNumber(), 4);
    EXPECT_EQ(fields(), "size 19, moves 4");
  }
}

TEST(WorkspaceWindows, NewWindowsOffTheDesktopArePlacedAgain) {
  TWorkspaceFixture f;
  TWorkspaceOptions options = f.Workspace->Options();
  options.MouseHolder = false;
  f.Workspace->SetOptions(options);
  TGame game;
  game.BoardSize = 19;
  TWorkspaceWindow* window = f.Workspace->OpenGameWindow(game, 0, 0);
  ASSERT_NE(window, nullptr);
  // 19 points of 22 pixels and margins of 10: the default for region kind 1.
  EXPECT_EQ(window->Form()->Board().PointSize(), 22);
  EXPECT_FALSE(window->Form()->Board().MouseHolder());
  EXPECT_FALSE(window->Form()->Editable());
  static_cast<TFakeWindow*>(window)->FrameRect = {1800, 900, 2200, 1340};
  f.Workspace->PlaceNewWindow(*window);
  EXPECT_EQ(window->Frame(), (TScreenRect{149, 123, 549, 563}));
}

// A place off every screen (a monitor since unplugged) is moved into the work area; one on
// the screens is kept.
TEST(WorkspaceWindows, WindowsOffEveryScreenAreMovedIntoTheWorkArea) {
  TWorkspaceFixture f;
  TGame game;
  game.BoardSize = 19;
  TWorkspaceWindow* window = f.Workspace->OpenGameWindow(game, 0, 0);
  ASSERT_NE(window, nullptr);
  struct Case {
    TScreenRect frame, want;
  } const cases[] = {
      {{-1500, 100, -1100, 540}, {149, 123, 549, 563}},    // left of the screens
      {{300, -900, 700, -460}, {149, 123, 549, 563}},      // above them
      {{2500, 100, 2900, 540}, {149, 123, 549, 563}},      // right of them
      {{-100, 200, 300, 640}, {149, 123, 549, 563}},       // partly off the left edge
      {{100, 100, 500, 1200}, {149, 24, 549, 1124}},       // taller than the work area
      {{1500, 600, 1900, 1040}, {1500, 600, 1900, 1040}},  // on the screen: kept
  };
  for (const Case& c : cases) {
    static_cast<TFakeWindow*>(window)->FrameRect = c.frame;
    f.Workspace->PlaceNewWindow(*window);
    EXPECT_EQ(window->Frame(), c.want) << c.frame.Left << "," << c.frame.Top;
  }
}

// A panel saved on a monitor left of the screens (a negative coordinate kept as a DWORD) comes
// back inside the work area.
TEST(WorkspaceSettings, APanelPlaceOffTheScreensIsClamped) {
  const TScreenRect work{0, 24, 1920, 1064};
  TStoredPanelPlace stored;
  stored.Left = static_cast<std::uint32_t>(-1600);
  stored.Top = static_cast<std::uint32_t>(-300);
  stored.Width = 300;
  stored.Height = 700;
  EXPECT_EQ(PlacePanel(stored, work, 250, 600), (TPanelPlace{0, 24, 300, 700}));
  stored.Left = 2500;
  stored.Top = 1500;
  EXPECT_EQ(PlacePanel(stored, work, 250, 600), (TPanelPlace{1620, 124, 300, 700}));
}

// ---------------------------------------------------------------------------------------------

TEST(WorkspaceNodes, NodeKindTable) {
  struct Case {
    std::int32_t kind;
    TNodeClass cls;
  } const cases[] = {
      {skPlain, TNodeClass::ncOther},      {skBoardRoot, TNodeClass::ncOther},
      {skGameRoot, TNodeClass::ncGame},    {skNetRoot, TNodeClass::ncOther},
      {skPathNode, TNodeClass::ncGame},    {skNetNode, TNodeClass::ncNetMove},
      {skGameMove, TNodeClass::ncGame},    {skNetGameNode, TNodeClass::ncGame},
      {skUserMove, TNodeClass::ncNetMove},
  };
  for (const Case& c : cases) EXPECT_EQ(NodeClassOf(c.kind), c.cls) << c.kind;
}

// The panes each node kind shows, at each place: N(ety comment), G(ame comment), I(nfo of the
// sub-net), J(oseki comment), C(andidates table), or none. On the joseki net the net's own
// nodes show their statistics beside the comments, and the candidates table from the root on.
TEST(WorkspaceNodes, PaneTableByNodeKindAndPlace) {
  struct Case {
    std::int32_t kind;
    const char* josekiNet;
    const char* netWindow;
    const char* gameWindow;
  } const cases[] = {
      {skPlain, "", "", ""},
      {skBoardRoot, "", "", ""},
      {skNetRoot, "NIC", "I", ""},
      {skGameRoot, "JC", "G", "G"},
      {skPathNode, "JC", "G", "G"},
      {skGameMove, "JC", "G", "G"},
      {skNetGameNode, "NJC", "G", "G"},
      {skNetNode, "NJC", "N", "N"},
      {skUserMove, "JC", "N", "N"},
  };
  auto letter = [](std::int32_t kind, TNodePlace place) {
    const TPaneSet panes = PaneFor(kind, place);
    std::string s;
    for (std::size_t slot = 0; slot < kPaneSlotCount; ++slot)
      if (PaneIn(panes, slot)) s += "NGIJC"[slot];
    return s;
  };
  for (const Case& c : cases) {
    EXPECT_EQ(letter(c.kind, TNodePlace::npJosekiNet), c.josekiNet) << c.kind;
    EXPECT_EQ(letter(c.kind, TNodePlace::npNetWindow), c.netWindow) << c.kind;
    EXPECT_EQ(letter(c.kind, TNodePlace::npGameWindow), c.gameWindow) << c.kind;
  }
}

TEST(WorkspaceNodes, PanesFollowTheNodeOfTheActiveWindow) {
  const THolderHome home = BuildHolderHome("workspace-panes");
  TWorkspaceFixture f(HolderHomeSettings(home.Home));
  f.Workspace->LoadSettings();
  TSubNety* joseki = f.Workspace->Holder().JosekiNet();
  ASSERT_NE(joseki, nullptr);
  EXPECT_EQ(f.Joseki.SourceLoads, 1);

  TWorkspaceWindow* net = f.Workspace->OpenJoseki();
  ASSERT_NE(net, nullptr);
  TBoardForm& form = *net->Form();
  form.CommentsEditable = true;
  // The net root: the sub-net information.
  form.UpdateStatus();
  EXPECT_EQ(f.ShownPanes(), "NI");
  EXPECT_EQ(f.Info.Net, joseki);

  TSequence netMove;
  netMove.Kind = skNetNode;
  f.Workspace->NodeChanged(&form, &netMove);
  EXPECT_EQ(f.ShownPanes(), "NJ") << "the statistics beside the comments";
  EXPECT_EQ(f.Joseki.Node_, &netMove);
  EXPECT_EQ(f.Nety.Node, &netMove);
  EXPECT_TRUE(f.Joseki.Editable);
  EXPECT_EQ(form.Caption(), joseki->NetName());
  f.Workspace->JosekiCommentChanged(&form, &netMove);
  EXPECT_EQ(f.Joseki.Reloads, 1);

  // A game move of the joseki net shows the joseki pane as well.
  TSequence carried;
  carried.Kind = skNetGameNode;
  f.Workspace->NodeChanged(&form, &carried);
  EXPECT_EQ(f.ShownPanes(), "NJ");
  // A user's own move has no statistics.
  TSequence own;
  own.Kind = skUserMove;
  f.Workspace->NodeChanged(&form, &own);
  EXPECT_EQ(f.ShownPanes(), "J");

  // Another net: the net comment pane.
  f.Host.NetRegion = MakeRegion(rkCorner, 10, 10);
  TWorkspaceWindow* other = f.Workspace->OpenNetWindow(f.Workspace->Holder().FusekiNet());
  if (other != nullptr && f.Workspace->Holder().FusekiNet() != joseki) {
    f.Workspace->NodeChanged(other->Form(), &netMove);
    EXPECT_EQ(f.ShownPanes(), "N");
    EXPECT_EQ(f.Nety.Node, &netMove);
    // A window that is not the active one changes nothing.
    f.Workspace->NodeChanged(&form, &carried);
    EXPECT_EQ(f.ShownPanes(), "N");
  }

  // A game board: the game comment pane and the players in the caption.
  TGame game;
  game.BoardSize = 19;
  game.Flags = kGameHasMoves;
  game.Moves.resize(1);
  game.Info.WhitePlayer = std::make_unique<TStringSet>();
  game.Info.WhitePlayer->SetText(kEnglish, "Shusaku");
  game.Info.BlackPlayer = std::make_unique<TStringSet>();
  game.Info.BlackPlayer->SetText(kEnglish, "Gennan");
  game.WhiteGameRank = game.BlackGameRank = 0;
  TWorkspaceWindow* board = f.Workspace->OpenGameWindow(game, 0, 0);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(f.ShownPanes(), "G");
  EXPECT_EQ(board->Form()->Caption().rfind("Shusaku", 0), 0u) << board->Form()->Caption();
  EXPECT_NE(board->Form()->Caption().find(" - Gennan"), std::string::npos);

  // A test board from the joseki window carries no players: "Game".
  f.Workspace->ChooseWindow(net);
  TWorkspaceWindow* test = f.Workspace->CreateTestBoard(TTestBoardSender::tbTestBoard);
  ASSERT_NE(test, nullptr);
  test->Form()->UpdateStatus();
  EXPECT_EQ(test->Form()->Caption(), "Game");

  // Closing everything empties and hides every pane.
  f.Workspace->CloseAllWindows();
  EXPECT_EQ(f.ShownPanes(), "");
  EXPECT_EQ(f.Joseki.Node_, nullptr);
  f.Workspace.reset();
  EXPECT_EQ(f.Joseki.SourceSaves, 1);
}

// A net window saving a node whose comments changed: the joseki pane's pending edit goes into
// the node before the save, and the pane shows the node again only when the edit went in.
TEST(WorkspaceNodes, CommentChangeFlushesThePaneBeforeTheNodeIsSaved) {
  const THolderHome home = BuildHolderHome("workspace-comment-change");
  TWorkspaceFixture f(HolderHomeSettings(home.Home));
  f.Workspace->LoadSettings();
  TWorkspaceWindow* net = f.Workspace->OpenJoseki();
  ASSERT_NE(net, nullptr);
  TBoardForm& form = *net->Form();
  TSequence* node = form.Current();
  ASSERT_NE(node, nullptr);
  TSequence elsewhere;
  struct Case {
    const char* name;
    TSequence* paneNode;
    bool shown, flushes;
    std::vector<std::string> calls;
  } const cases[] = {
      {"the pane shows the node", node, true, true, {"flush", "reload", "save"}},
      {"a hidden pane", node, false, true, {"flush", "save"}},
      {"a refused flush keeps the edit", node, true, false, {"flush", "save"}},
      {"the pane shows another node", &elsewhere, true, true, {"save"}},
  };
  for (const Case& c : cases) {
    f.Joseki.Node_ = c.paneNode;
    f.Joseki.Shown = c.shown;
    f.Joseki.FlushResult = c.flushes;
    f.Host.Calls.clear();
    node->Flags |= sfModified;
    form.CommitNode();
    EXPECT_EQ(f.Host.Calls, c.calls) << c.name;
  }
  f.Joseki.Node_ = nullptr;
}

TEST(WorkspaceNodes, WithoutANetWindowJosekiOpensNothing) {
  TWorkspaceFixture f;
  f.Host.NetWindows = false;
  f.Workspace->LoadSettings();
  EXPECT_EQ(f.Workspace->OpenJoseki(), nullptr);
  EXPECT_EQ(f.Workspace->WindowCount(), 0u);
}

// ---------------------------------------------------------------------------------------------

TEST(WorkspaceHistory, Cases) {
  const std::uint32_t id = 0xABCD;
  auto pairs = [](const THistory& h) {
    std::vector<std::uint32_t> games;
    for (std::size_t i = 1; i + 1 < h.size(); i += 2) games.push_back(h[i] ^ kHistoryMask);
    return games;
  };
  THistory h;
  RecordHistory(h, id, 0, 0, 0, 10);
  EXPECT_TRUE(h.empty()) << "game 0 is never recorded";
  for (std::uint32_t g = 1; g <= 7; ++g) RecordHistory(h, id, g, 0, 0, 10);
  EXPECT_EQ(pairs(h), (std::vector<std::uint32_t>{7, 6, 5, 4, 3, 2, 1}));
  const THistory before = h;
  RecordHistory(h, id, 7, 0, 0, 10);
  EXPECT_EQ(h, before) << "the same game twice in a row";

  // The game at pair 5 moves to pair 0 and keeps its stored position word.
  h[2 + 2 * 5] = 0x30012;
  RecordHistory(h, id, 2, 0, 0, 10);
  EXPECT_EQ(pairs(h), (std::vector<std::uint32_t>{2, 7, 6, 5, 4, 3, 1}));
  EXPECT_EQ(h[2], 0x30012u);
  RecordHistory(h, id, 3, 40, 5, 10);
  EXPECT_EQ(h[2], 40u | 5u << 16) << "a new move number replaces the stored word";

  // The limit: the last pair falls off, and a smaller limit cuts first.
  RecordHistory(h, id, 8, 0, 0, 7);
  EXPECT_EQ(pairs(h), (std::vector<std::uint32_t>{8, 3, 2, 7, 6, 5, 4}));
  RecordHistory(h, id, 9, 0, 0, 3);
  EXPECT_EQ(pairs(h), (std::vector<std::uint32_t>{9, 8, 3}));
  // Another sub base, or a damaged even length, starts again.
  RecordHistory(h, id + 1, 4, 0, 0, 3);
  EXPECT_EQ(h[0], id + 1);
  EXPECT_EQ(pairs(h), (std::vector<std::uint32_t>{4}));
  h.push_back(0);
  RecordHistory(h, id + 1, 5, 0, 0, 3);
  EXPECT_EQ(pairs(h), (std::vector<std::uint32_t>{5}));
  // A limit of 0 keeps no history (nothing is written past the end).
  RecordHistory(h, id + 1, 6, 0, 0, 0);
  EXPECT_TRUE(h.empty());
}

TEST(WorkspaceProgress, AtMostTenTimesASecond) {
  TWorkspaceFixture f;  // 1000 counter ticks per second
  f.Counter = 1000;
  EXPECT_FALSE(f.Workspace->GamesLoadingProgress(50, 1)) << "not stopped";
  EXPECT_EQ(f.Host.Progress.size(), 1u);
  f.Counter += 99;
  EXPECT_FALSE(f.Workspace->ProgressDue());
  f.Counter += 1;
  EXPECT_TRUE(f.Workspace->ProgressDue());
  f.Counter += 100;
  f.Workspace->GamesLoadingProgress(50, 7);
  ASSERT_EQ(f.Host.Progress.size(), 2u);
  EXPECT_EQ(f.Host.Progress[0], std::make_pair(10, 1));
  EXPECT_EQ(f.Host.Progress[1], std::make_pair(70, 7));
}

TEST(WorkspaceHooks, DiskFullAndRestoreAskTheUser) {
  TWorkspaceFixture f;
  f.Host.Answer = false;
  EXPECT_FALSE(f.Workspace->Holder().DiskFullHandler("/home/u/Data.str"));
  ASSERT_EQ(f.Host.Questions.size(), 1u);
  EXPECT_EQ(f.Host.Questions[0], "Please free some disk space \r\nto save: /home/u/Data.str");
}

}  // namespace
}  // namespace kessaro::test
