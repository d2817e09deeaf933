// Print and Export PDF: the active board window printed from a private copy that shows what
// the window shows, a games list window's selected games printed as game diagrams in one job,
// and the actions grey where there is nothing to print.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "printing/RecordingTarget.h"
#include "records/GameFunc.h"
#include "strings/StringsHolder.h"
#include "workspace/WorkspaceFixture.h"

namespace kessaro::test {
namespace {

// A game with a variation at move 3 and a capture (Black takes White's a2 stone at move 6).
constexpr const char* kGameSgf =
    "(;GM[1]SZ[19]PB[Kuroda Black]PW[Shiroyama White]"
    ";B[dd];W[pd];B[ab](;W[aa];B[ba];W[dp];B[qp])(;W[pp];B[dp]))";

// A game record as a game base holds it: players and a list of moves (Black first).
struct TRecordGame {
  TRecordGame(const char* black, const std::vector<TMoveWord>& moves) {
    InitGame(game);
    game.GameNo = 1;
    game.BoardSize = 19;
    game.Flags = kGameHasMoves;
    game.NumberOfMoves = static_cast<std::uint16_t>(moves.size());
    game.Moves.resize(moves.size() + 1);
    for (std::size_t i = 0; i < moves.size(); ++i) game.Moves[i + 1].Point = moves[i];
    game.Info.BlackPlayer = std::make_unique<TStringSet>();
    game.Info.BlackPlayer->SetText(kEnglish, black);
  }
  ~TRecordGame() { FreeGame(game); }
  TGame game;
};

// Answers the print dialogs with a target it keeps, and records how it was asked.
struct TPrintUi : TNullCommandUi {
  std::unique_ptr<TPrintTarget> AskPrinter(bool dialog) override {
    Asked.push_back(dialog ? "printer dialog" : "default printer");
    return Give();
  }
  std::unique_ptr<TPrintTarget> AskPdfFile() override {
    Asked.push_back("pdf");
    return Give();
  }
  std::unique_ptr<TPrintTarget> Give() {
    if (Cancel) return nullptr;
    auto target = std::make_unique<TRecordingPrintTarget>();
    target->FailFromPage = FailFromPage;
    Last = target.get();
    return target;
  }
  bool Cancel = false;
  int FailFromPage = 0;
  std::vector<std::string> Asked;
  TRecordingPrintTarget* Last = nullptr;  // valid only inside Execute
};

bool Drew(const TRecordingPrintTarget& target, const std::string& text) {
  return std::ranges::any_of(
      target.Texts, [&](const TDrawnText& t) { return t.Text.find(text) != std::string::npos; });
}

TEST(PrintAction, TheCopyShowsWhatTheWindowShowsAndPrintingLeavesTheWindowAlone) {
  TWorkspaceFixture f;
  std::unique_ptr<TWorkspaceWindow> made = f.Host.CreateGameWindow();
  TWorkspaceWindow* window = made.get();
  auto& game = dynamic_cast<TGameForm&>(*window->Form());
  ASSERT_TRUE(game.LoadText(kGameSgf));
  game.Initialize();
  f.Workspace->AddWindow(std::move(made));
  f.Workspace->ActivateWindow(*window);
  TBoardForm& form = *window->Form();
  // Into the second variation (W[pp] B[dp]), turned and inverted.
  TSequence* third = form.Root().FirstChild->FirstChild->FirstChild;
  form.FollowLine(third->FirstChild->NextSibling->FirstChild);
  ASSERT_EQ(form.MoveNumber(), 5);
  ASSERT_EQ(form.Current()->ParentNode->ParentNode->FirstChild->NextSibling,
            form.Current()->ParentNode);
  form.ApplySymmetryCode(3);
  form.InvertColours();
  const TSequence* node = form.Current();
  const int moveNumber = form.MoveNumber();
  const std::vector<TMoveWord> shown = form.ShownStones();

  const std::unique_ptr<TBoardForm> copy = f.Workspace->PrintCopy(*window);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->MoveNumber(), moveNumber);
  EXPECT_EQ(copy->ShownStones(), shown);
  EXPECT_EQ(copy->Board().Symmetry(), form.Board().Symmetry());
  EXPECT_TRUE(copy->Inverted());

  for (const TDiagramType type : {dtGame, dtVariationsTree, dtPosition}) {
    f.Workspace->PrintOptions().DiagramType = type;
    TRecordingPrintTarget target;
    EXPECT_TRUE(f.Workspace->PrintActiveWindow(target)) << int(type);
    EXPECT_EQ(target.Begun, 1);
    EXPECT_EQ(target.Ended, 1);
    EXPECT_EQ(form.Current(), node) << int(type);
    EXPECT_EQ(form.MoveNumber(), moveNumber);
    EXPECT_EQ(form.ShownStones(), shown);
    EXPECT_EQ(f.Workspace->WindowCount(), 1u);
  }
}

TEST(PrintAction, AGamesListPrintsItsSelectedGamesAsGameDiagramsInOneJob) {
  TWorkspaceFixture f;
  TRecordGame first("First Black", {MakeMove(4, 4), MakeMove(16, 4), MakeMove(4, 16)});
  TRecordGame second("Second Black", {MakeMove(17, 17), MakeMove(4, 4)});
  TRecordGame third("Kuroda Black", {MakeMove(3, 3), MakeMove(16, 16), MakeMove(16, 3)});
  auto made = std::make_unique<TFakeWindow>(TWindowKind::wkSubBaseList, nullptr);
  TFakeWindow& list = *made;
  list.Selected = {&first.game, &second.game, &third.game};
  f.Workspace->AddWindow(std::move(made));
  f.Workspace->ActivateWindow(list);
  ASSERT_EQ(f.Workspace->ActiveWindow(), &list);
  EXPECT_TRUE(f.Workspace->State(TAction::actPrint)->Enabled);

  // The options hold the position type; the list still prints games, and keeps the type.
  f.Workspace->PrintOptions().DiagramType = dtPosition;
  TRecordingPrintTarget target;
  ASSERT_TRUE(f.Workspace->PrintActiveWindow(target));
  EXPECT_EQ(target.Begun, 1);
  EXPECT_EQ(target.Ended, 1);
  EXPECT_EQ(target.Aborted, 0);
  for (const char* name : {"First Black", "Second Black", "Kuroda Black"})
    EXPECT_TRUE(Drew(target, name)) << name;
  EXPECT_TRUE(Drew(target, "1 - 3")) << "a game diagram's header";
  EXPECT_EQ(f.Workspace->PrintOptions().DiagramType, dtPosition);

  // A new page per game makes each game a job of its own; nothing is ended twice.
  f.Workspace->PrintOptions().Settings[dtGame].NewPagePerGame = true;
  TRecordingPrintTarget separate;
  ASSERT_TRUE(f.Workspace->PrintActiveWindow(separate));
  EXPECT_EQ(separate.Begun, 3);
  EXPECT_EQ(separate.Ended, 3);

  // Nothing selected: nothing printed.
  list.Selected.clear();
  TRecordingPrintTarget none;
  EXPECT_FALSE(f.Workspace->PrintActiveWindow(none));
  EXPECT_EQ(none.Begun, 0);
}

TEST(PrintAction, TheActionsAskForTheOutputAndAreGreyWhereNothingCanBePrinted) {
  const std::string home = SampleHome("print-action");
  ASSERT_FALSE(home.empty());
  TWorkspaceFixture f(SampleSettings(home));
  f.Host.RealNetForms = true;
  f.Workspace->LoadSettings();
  const auto grey = [&f](TAction action) {
    const auto state = f.Workspace->State(action);
    return state && !state->Enabled && state->Why == whyNothingToPrint;
  };
  for (const TAction action : {TAction::actPrint, TAction::actPrintSilent, TAction::actExportPdf})
    EXPECT_TRUE(grey(action)) << "no window";

  TWorkspaceWindow* net = f.Workspace->OpenJoseki();
  ASSERT_NE(net, nullptr);
  net->Form()->Forward(2);
  EXPECT_TRUE(f.Workspace->State(TAction::actPrint)->Enabled);
  TPrintUi ui;
  ASSERT_TRUE(f.Workspace->Execute(TAction::actPrint, ui));
  ASSERT_TRUE(f.Workspace->Execute(TAction::actPrintSilent, ui));
  ASSERT_TRUE(f.Workspace->Execute(TAction::actExportPdf, ui));
  EXPECT_EQ(ui.Asked, (std::vector<std::string>{"printer dialog", "default printer", "pdf"}));
  EXPECT_TRUE(f.Host.Messages.empty());

  // A PDF that cannot be written is said so; a cancelled dialog prints nothing.
  ui.FailFromPage = 1;
  f.Workspace->Execute(TAction::actExportPdf, ui);
  ASSERT_EQ(f.Host.Messages.size(), 1u);
  EXPECT_EQ(f.Host.Messages.front(), Strings().Output(errCannotWritePdf));
  ui.Cancel = true;
  f.Workspace->Execute(TAction::actExportPdf, ui);
  EXPECT_EQ(f.Host.Messages.size(), 1u);

  // The net window's copy walks the same line; shaded for a search, the window prints nothing.
  const std::unique_ptr<TBoardForm> copy = f.Workspace->PrintCopy(*net);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ShownStones(), net->Form()->ShownStones());
  net->Form()->ShadowAllowed = true;
  net->Form()->Board().ShadowBoard = true;
  for (const TAction action : {TAction::actPrint, TAction::actPrintSilent, TAction::actExportPdf})
    EXPECT_TRUE(grey(action)) << "shaded";
  EXPECT_EQ(f.Workspace->PrintCopy(*net), nullptr);
  f.Workspace->CloseAllWindows();
}

}  // namespace
}  // namespace kessaro::test
