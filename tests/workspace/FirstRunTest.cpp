// A start on a home without a joseki net says what is missing and offers the two ways out:
// a database built from a folder of SGF files into the home, or another home.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestSupport.h"
#include "workspace/SampleHome.h"
#include "workspace/WorkspaceFixture.h"

namespace kessaro::test {
namespace {

namespace fs = std::filesystem;

// A workspace whose settings point at the (missing) folders of `home`.
std::unique_ptr<TWorkspaceFixture> StartOn(const std::string& home) {
  auto key = SampleSettings(home);
  WriteString(*key, "User Game Base Dir", home + "/User Game Base");
  auto f = std::make_unique<TWorkspaceFixture>(std::move(key));
  f->Workspace->LoadSettings();
  return f;
}

TEST(FirstRun, BuildsADatabaseFromAFolderOfSgfFilesIntoTheHome) {
  const std::string home = TempPath("first-run-build");
  const std::string empty = TempPath("first-run-no-sgf");
  fs::remove_all(home);
  fs::remove_all(empty);
  fs::create_directories(empty);
  auto f = StartOn(home);
  ASSERT_EQ(f->Workspace->Holder().JosekiNet(), nullptr);
  EXPECT_FALSE(f->Workspace->State(TAction::actJoseki)->Enabled);

  // First a folder without SGF files: told so, and asked again; then the sample games.
  f->Host.FirstRunAnswers = {TFirstRunChoice::frBuild, TFirstRunChoice::frBuild};
  f->Host.FolderAnswers = {empty, SourceDir() + "/data/sample/games"};
  EXPECT_TRUE(f->Workspace->OfferFirstRun());

  ASSERT_EQ(f->Host.FirstRunTexts.size(), 2u);
  EXPECT_NE(f->Host.FirstRunTexts[0].find(home + "/Net"), std::string::npos)
      << "the text names where the net was looked for: " << f->Host.FirstRunTexts[0];
  ASSERT_EQ(f->Host.Messages.size(), 1u);
  EXPECT_NE(f->Host.Messages[0].find(empty), std::string::npos) << f->Host.Messages[0];
  ASSERT_FALSE(f->Host.BuildProgress.empty());
  EXPECT_EQ(f->Host.BuildProgress.back(), -1) << "the progress window is hidden at the end";
  EXPECT_NE(f->Workspace->Holder().JosekiNet(), nullptr);
  EXPECT_TRUE(fs::exists(home + "/Net"));
  EXPECT_TRUE(f->Workspace->State(TAction::actJoseki)->Enabled);
  EXPECT_NE(f->Workspace->OpenJoseki(), nullptr);
  EXPECT_EQ(f->Workspace->Options().Dirs, DefaultHolderDirs(home));
}

TEST(FirstRun, ChoosingAHomeWithoutANetAsksAgainAndAHomeWithOneLoadsIt) {
  const std::string missing = TempPath("first-run-missing");
  const std::string other = TempPath("first-run-other-empty");
  fs::remove_all(missing);
  fs::remove_all(other);
  fs::create_directories(other);
  const std::string sample = SampleHome("first-run-sample");
  ASSERT_FALSE(sample.empty());
  auto f = StartOn(missing);
  f->Host.FirstRunAnswers = {TFirstRunChoice::frChooseHome, TFirstRunChoice::frChooseHome,
                             TFirstRunChoice::frChooseHome};
  // A cancelled dialog, a home without a net, then the sample home.
  f->Host.FolderAnswers = {std::nullopt, other, sample};
  EXPECT_TRUE(f->Workspace->OfferFirstRun());
  EXPECT_EQ(f->Host.FirstRunTexts.size(), 3u);
  EXPECT_NE(f->Workspace->Holder().JosekiNet(), nullptr);
  EXPECT_EQ(f->Workspace->Options().Dirs, DefaultHolderDirs(sample));
  EXPECT_FALSE(fs::exists(missing + "/Net")) << "nothing was built into the first home";

  // Going on without a net ends the offer.
  auto g = StartOn(missing);
  EXPECT_FALSE(g->Workspace->OfferFirstRun());
  EXPECT_EQ(g->Host.FirstRunTexts.size(), 1u);
  // A home with a net offers nothing.
  auto h = StartOn(sample);
  EXPECT_TRUE(h->Workspace->OfferFirstRun());
  EXPECT_TRUE(h->Host.FirstRunTexts.empty());
}

}  // namespace
}  // namespace kessaro::test
