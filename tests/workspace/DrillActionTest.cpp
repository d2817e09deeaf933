// The "Drill" action opens a drill window over the most played positions of the joseki net,
// "Drill from Here" one over the net window's node and below; the review log is kept in the
// home, and a most missed position opens in a net window at its moves.
#include <gtest/gtest.h>

#include <filesystem>

#include "workspace/DrillForm.h"
#include "workspace/NetyForm.h"
#include "workspace/SampleHome.h"
#include "workspace/WorkspaceFixture.h"

namespace kessaro {
namespace {

using test::SampleHome;
using test::SampleSettings;
using test::TWorkspaceFixture;

TEST(DrillAction, OpensDrillsOfTheNetAndOfABranchAndOpensMissedPositions) {
  const std::string home = SampleHome("drill-action");
  ASSERT_FALSE(home.empty());
  TWorkspaceFixture f(SampleSettings(home));
  f.Host.RealNetForms = true;
  f.Workspace->LoadSettings();
  ASSERT_TRUE(f.Workspace->State(TAction::actDrill)->Enabled);

  TNullCommandUi ui;
  ASSERT_TRUE(f.Workspace->Execute(TAction::actDrill, ui));
  TWorkspaceWindow* window = f.Workspace->ActiveWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Kind(), TWindowKind::wkDrill);
  EXPECT_EQ(f.Host.DrillMadeWith.Source, TDrillSource::MostPlayed);
  auto& drill = dynamic_cast<TDrillForm&>(*window->Form());
  ASSERT_TRUE(drill.Drill().Question());
  EXPECT_TRUE(drill.Log() != nullptr && drill.Log()->Active());
  EXPECT_TRUE(std::filesystem::exists(home + "/" + kReviewLogName));
  // The board window's own actions that would step through the question are refused.
  EXPECT_FALSE(drill.State(TAction::actEnd)->Enabled);

  // "Drill from Here" on a net window one move in: every drilled position lies below it.
  TWorkspaceWindow* netWindow = f.Workspace->OpenJoseki();
  ASSERT_NE(netWindow, nullptr);
  auto& net = dynamic_cast<TNetyForm&>(*netWindow->Form());
  net.Forward(1);
  EXPECT_TRUE(net.State(TAction::actDrillFromHere)->Enabled);
  ASSERT_TRUE(net.Execute(TAction::actDrillFromHere, ui));
  auto& branch = dynamic_cast<TDrillForm&>(*f.Workspace->ActiveWindow()->Form());
  EXPECT_EQ(f.Host.DrillMadeWith.Source, TDrillSource::Branch);
  const TDrillPath start = branch.PathOf(net);
  ASSERT_EQ(start.size(), 1u);
  // The line is one of the net's (the small sample may leave nothing to drill below it).
  EXPECT_TRUE(branch.Drill().Collect(start));
  for (const TDrillPosition& p : branch.Drill().Positions())
    EXPECT_TRUE(std::equal(start.begin(), start.end(), p.Path.begin())) << PathText(p.Path);

  // A missed position opens in a net window showing the same stones as the net window.
  ASSERT_TRUE(branch.OnOpenPosition);
  const std::size_t before = f.Workspace->WindowCount();
  branch.OnOpenPosition(PathText(start));
  ASSERT_EQ(f.Workspace->WindowCount(), before + 1);
  TWorkspaceWindow* opened = f.Workspace->ActiveWindow();
  ASSERT_EQ(opened->Kind(), TWindowKind::wkNet);
  EXPECT_EQ(opened->Form()->ShownStones(), net.ShownStones());
}

}  // namespace
}  // namespace kessaro
