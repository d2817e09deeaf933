// The "Import Joseki" action of the workspace on a database built from the sample games: a
// chosen file is imported with the progress window and the open joseki window shows the new
// own moves; a cancelled dialog, a loading game list or missing bases do nothing; a file that
// cannot be read or holds no game closes the progress window at once and changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bases/SubNety.h"
#include "platform/UserHome.h"
#include "workspace/NetyForm.h"
#include "workspace/RecordingVarsHost.h"
#include "workspace/SampleHome.h"
#include "workspace/WorkspaceFixture.h"

namespace kessaro::test {
namespace {

namespace fs = std::filesystem;

// The sample net from the empty board: B dd, then W fc (only B cf follows). Files play in the
// lower-right corner: pp is dd, nq is fc, pn is df.
const TBoardPoint dd = MakeMove(3, 3), fc = MakeMove(5, 2), df = MakeMove(3, 5);
constexpr const char* kNewMove = "(;GM[1];B[pp];W[nq];B[pn]C[new])";

class ImportJosekiAction : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = SampleHome("import-action-home");
    ASSERT_FALSE(home_.empty());
    f_ = std::make_unique<TWorkspaceFixture>(SampleSettings(home_));
    f_->Workspace->LoadSettings();
    net_ = f_->Workspace->Holder().JosekiNet();
    ASSERT_NE(net_, nullptr);
    ASSERT_NE(f_->Workspace->Holder().PositionBase(), nullptr);
    f_->Host.ImportWindow = &progress_;
    // The user presses "OK" as soon as the window waits for it.
    vars_.onWait = [this] { progress_.btnOKClick(); };
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = home_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // A joseki window in the workspace, at B dd, W fc.
  TNetyForm& OpenJosekiWindow() {
    EXPECT_TRUE(net_->Rewind());
    auto form = std::make_unique<TNetyForm>(formHost_, f_->Graphics, net_,
                                            f_->Workspace->Holder().PositionBase());
    form->Initialize();
    TNetyForm& nety = *form;
    auto window = std::make_unique<TFakeWindow>(TWindowKind::wkNet, std::move(form), net_);
    TWorkspaceWindow& added = *window;
    f_->Workspace->AddWindow(std::move(window));
    f_->Workspace->ActivateWindow(added);
    EXPECT_EQ(nety.PlayMove(dd), 1);
    EXPECT_EQ(nety.PlayMove(fc), 1);
    return nety;
  }

  static std::vector<TBoardPoint> UserLetters(const TNetyForm& form) {
    std::vector<TBoardPoint> points;
    for (const TNetyLetter& l : TNetyForm::Letters(form.Current()))
      if (l.UserMove) points.push_back(l.Point);
    return points;
  }

  std::string home_;
  TNullBoardFormHost formHost_;  // outlives the windows of the workspace below
  TRecordingVarsHost vars_;
  TImportVarsProgress progress_{vars_};
  std::unique_ptr<TWorkspaceFixture> f_;
  TSubNety* net_ = nullptr;
};

TEST_F(ImportJosekiAction, ChosenFileIsImportedAndTheJosekiWindowShowsTheNewMoves) {
  TNetyForm& window = OpenJosekiWindow();
  EXPECT_TRUE(UserLetters(window).empty());
  f_->Host.ImportChoice = Write("new.sgf", kNewMove);
  const int updates = f_->ActionUpdates;
  TNullCommandUi ui;
  EXPECT_TRUE(f_->Workspace->Execute(TAction::actImportJoseki, ui));

  ASSERT_EQ(f_->Host.ImportFolders.size(), 1u);
  EXPECT_EQ(f_->Host.ImportFolders[0], UserHomeDir()) << "no folder was used yet";
  EXPECT_EQ(vars_.shows, 1);
  EXPECT_EQ(vars_.waits, 1);
  EXPECT_FALSE(vars_.visible);
  EXPECT_EQ(vars_.numbers[ivVarsLoaded], "1");
  EXPECT_EQ(vars_.numbers[ivVarsAdded], "1");
  EXPECT_EQ(vars_.numbers[ivMovesAdded], "1");
  EXPECT_EQ(vars_.numbers[ivCommentsAdded], "1");
  EXPECT_EQ(UserLetters(window), std::vector<TBoardPoint>{df});
  EXPECT_GT(f_->ActionUpdates, updates);

  // Again from the folder of the first file: nothing more is added.
  const std::optional<TImportResult> again = f_->Workspace->ImportJoseki();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Counters, (TImportCounters{1, 0, 0, 0, 0}));
  ASSERT_EQ(f_->Host.ImportFolders.size(), 2u);
  EXPECT_EQ(fs::path(f_->Host.ImportFolders[1]), fs::path(home_));
  EXPECT_EQ(vars_.numbers[ivMovesAdded], "0");
  EXPECT_EQ(UserLetters(window), std::vector<TBoardPoint>{df});
}

TEST_F(ImportJosekiAction, NothingHappensWithoutAFileOrWhileTheGameListLoads) {
  f_->Host.ImportChoice = std::nullopt;  // the user cancels the dialog
  EXPECT_FALSE(f_->Workspace->ImportJoseki());
  EXPECT_EQ(f_->Host.ImportFolders.size(), 1u);

  f_->Host.ImportChoice = Write("new.sgf", kNewMove);
  f_->Host.GamesProgressUp = true;
  EXPECT_FALSE(f_->Workspace->ImportJoseki());
  EXPECT_EQ(f_->Host.ImportFolders.size(), 1u) << "no dialog while the game list loads";
  EXPECT_EQ(vars_.shows, 0);

  // A workspace without bases asks for nothing.
  TWorkspaceFixture bare;
  bare.Host.ImportChoice = f_->Host.ImportChoice;
  EXPECT_FALSE(bare.Workspace->ImportJoseki());
  EXPECT_TRUE(bare.Host.ImportFolders.empty());
}

TEST_F(ImportJosekiAction, AFileThatCannotBeReadOrHoldsNoGameChangesNothing) {
  TNetyForm& window = OpenJosekiWindow();
  fs::create_directories(home_ + "/folder.sgf");
  const struct {
    const char* what;
    std::string path;
    TImportOutcome outcome;
  } cases[] = {
      {"a missing file", home_ + "/missing.sgf", TImportOutcome::Unreadable},
      {"a folder", home_ + "/folder.sgf", TImportOutcome::Unreadable},
      {"text without a game", Write("text.sgf", "B[pp] W[nq] B[pn] is no game"),
       TImportOutcome::NoGame},
  };
  for (const auto& c : cases) {
    vars_ = {};
    f_->Host.ImportChoice = c.path;
    const std::optional<TImportResult> r = f_->Workspace->ImportJoseki();
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->Outcome, c.outcome) << c.what;
    EXPECT_EQ(vars_.shows, 1) << c.what;
    EXPECT_FALSE(vars_.visible) << c.what << ": hidden again at once";
    EXPECT_EQ(vars_.waits, 0) << c.what;
    EXPECT_TRUE(vars_.okEnabled) << c.what;
  }
  window.ReloadUserMoves();
  EXPECT_TRUE(UserLetters(window).empty());
}

}  // namespace
}  // namespace kessaro::test
