// The joseki import into a database built from the sample games: what each kind of variation
// adds, a second import adding nothing, tenukis, comments by language, the throttled updates,
// the result after reopening the base, and bad input.
#include "workspace/JosekiImport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bases/BaseHolder.h"
#include "display/NullGraphics.h"
#include "records/CommentParsing.h"
#include "workspace/NetyForm.h"
#include "workspace/RecordingBoardHost.h"
#include "workspace/SampleHome.h"

namespace kessaro {
namespace {

// The sample net from the empty board: B dd, then W fc (only B cf follows, no tenuki), or
// B fc (a tenuki), or B jj. Files play in the lower-right corner: pp is dd, nq is fc, qq is cc.
class JosekiImport : public ::testing::Test {
 protected:
  // Runs once from gtest and again for each case of the table test, so each call has to release
  // the holder of the previous case before a new sample home is built and opened.
  void SetUp() override {
    holder_.reset();  // saves into the home of the case before
    home_ = test::SampleHome("import-home");
    // An empty path means no home was made, and the test stops here.
    ASSERT_FALSE(home_.empty());
    Open();
  }

  // Every Import and Walk hands the holder's joseki net and position base straight to the importer
  // or the window, so both must exist before any case runs.
  void Open() {
    holder_ = std::make_unique<TBaseHolder>();
    holder_->ApplyStartDirs(DefaultHolderDirs(home_));
    ASSERT_NE(holder_->JosekiNet(), nullptr);
    ASSERT_NE(holder_->PositionBase(), nullptr);
  }
  // The old holder is destroyed before the new one opens, so the new holder reads what the old one
  // left in home_; this is how the tests check that an import persists.
  void Reopen() {
    holder_.reset();
    Open();
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = home_ + "/" + name;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  TImportResult Import(const std::string& sgf) {
    // A new importer is built for each call, so a second import of the same text learns only from
    // what the first one stored in the net and the base.
    TJosekiImport import(holder_->JosekiNet(), holder_->PositionBase());
    return import.ImportBytes(reinterpret_cast<const std::uint8_t*>(sgf.data()), sgf.size());
  }

  // A net window that has played the given points (tree coordinates, colours alternating
  // unless the move repeats a colour: then a tenuki first).
  std::unique_ptr<TNetyForm> Walk(const std::vector<std::pair<TBoardPoint, bool>>& moves) {
    // The net is rewound to its start so that the walk begins from the empty board whatever an
    // earlier walk left.
    EXPECT_TRUE(holder_->JosekiNet()->Rewind());
    auto form = std::make_unique<TNetyForm>(host_, graphics_, holder_->JosekiNet(),
                                            holder_->PositionBase());
    form->Initialize();
    for (const auto& [point, black] : moves) {
      // A move whose colour is not the side to play gets a pass first; for example, after B dd and
      // W fc it is Black's turn, so W cc is preceded by kPassPoint.
      if (black != BlackToPlay(form->Current())) form->PlayMove(kPassPoint);
      // PlayMove answers 1 when the move is played; on failure the message gives the point's two
      // coordinates.
      EXPECT_EQ(form->PlayMove(point), 1) << MoveX(point) << "," << MoveY(point);
    }
    return form;
  }

  std::string home_;
  std::unique_ptr<TBaseHolder> holder_;
  // Each window made by Walk keeps the fixture's host and graphics, so no window may outlive the
  // fixture.
  test::TRecordingBoardHost host_;
  TNullGraphics graphics_;
};

// Zero-based column and row, so MakeMove(3, 3) is the point written dd in SGF letters and
// MakeMove(5, 2) is fc.
const TBoardPoint dd = MakeMove(3, 3), fc = MakeMove(5, 2), cc = MakeMove(2, 2),
                  df = MakeMove(3, 5);

}  // namespace

// Declared in kessaro beside TImportCounters, so gtest finds it by argument lookup and prints
// readable counters when an EXPECT_EQ on them fails.
void PrintTo(const TImportCounters& c, std::ostream* os);
void PrintTo(const TImportCounters& c, std::ostream* os) {
  *os << "{loaded " << c.VarsLoaded << ", vars added " << c.VarsAdded << ", moves added "
      << c.MovesAdded << ", comments added " << c.CommentsAdded << ", skipped " << c.VarsSkipped
      << "}";
}

namespace {

TImportCounters Counts(std::size_t loaded, std::size_t varsAdded, std::size_t moves,
                       std::size_t comments, std::size_t skipped) {
  // The braced list relies on TImportCounters declaring its fields in the same order as the
  // parameters: loaded, variations added, moves added, comments added, skipped.
  return {loaded, varsAdded, moves, comments, skipped};
}

TEST_F(JosekiImport, CountsWhatEachKindOfVariationAdds) {
  struct Case {
    const char* what;
    std::string sgf;
    TImportCounters first;
  };
  // Setup stones, removing a stone, a move outside the region, a centre first move and a pass
  // first move each make a variation skipped. Emptying a point that holds nothing does not. The
  // problem diagram yields two variations, and both are skipped.
  const Case cases[] = {
      {"net moves only", "(;GM[1];B[pp];W[nq];B[qn])", Counts(1, 0, 0, 0, 0)},
      {"a new move, mirrored", "(;GM[1];B[pp];W[nq];B[pn])", Counts(1, 1, 1, 0, 0)},
      {"the first move in the upper right", "(;GM[1];B[pd];W[nc];B[pf])", Counts(1, 1, 1, 0, 0)},
      {"a tenuki the net knows", "(;GM[1];B[pp];B[nq])", Counts(1, 0, 0, 0, 0)},
      {"White after White where the net has no tenuki", "(;GM[1];B[pp];W[nq];W[qq])",
       Counts(1, 1, 1, 0, 0)},
      {"stones set up", "(;GM[1];B[pp];W[nq]AB[aa])", Counts(1, 0, 0, 0, 1)},
      {"a stone removed", "(;GM[1];B[pp];W[nq]AE[pp])", Counts(1, 0, 0, 0, 1)},
      {"a point emptied that holds nothing", "(;GM[1];B[pp];W[nq]AE[aa])", Counts(1, 0, 0, 0, 0)},
      {"a move outside the region", "(;GM[1];B[pp];W[ep])", Counts(1, 0, 0, 0, 1)},
      {"the centre first", "(;GM[1];B[jj];W[pp])", Counts(1, 0, 0, 0, 1)},
      {"a pass first", "(;GM[1];B[];W[pp])", Counts(1, 0, 0, 0, 1)},
      {"a refused move, then the walk goes on", "(;GM[1];B[pp];W[pp];W[qq])",
       Counts(1, 1, 1, 0, 0)},
      {"a problem's diagram before its variations", "(;GM[1];AB[qq]AW[pq](;B[pp];W[nq])(;B[nq]))",
       Counts(2, 0, 0, 0, 2)},
      {"stones set up in the root", "(;GM[1]AB[qq];B[pp];W[nq];B[pn])", Counts(1, 0, 0, 0, 1)},
      {"a handicap stone in another corner", "(;GM[1]AB[dd];B[pp];W[nq];B[pn])",
       Counts(1, 1, 1, 0, 0)},
      {"the first move in the root node", "(;GM[1]B[pp];W[nq];B[pn])", Counts(1, 1, 1, 0, 0)},
      {"three variations of two games", "(;GM[1];B[pp](;W[nq])(;W[qq]))(;GM[1];B[dd];W[cc])",
       Counts(3, 1, 1, 0, 0)},
  };
  for (const Case& c : cases) {
    // Each case starts again from the sample net, so nothing added by an earlier case changes the
    // counts of a later one.
    SetUp();
    const TImportResult r = Import(c.sgf);
    EXPECT_EQ(r.Outcome, TImportOutcome::Imported) << c.what;
    EXPECT_EQ(r.Counters, c.first) << c.what;
    const TImportResult again = Import(c.sgf);
    // A repeated import loads and skips the same variations but adds nothing; for example, "a new
    // move, mirrored" gives 1,1,1,0,0 the first time and 1,0,0,0,0 the second.
    EXPECT_EQ(again.Counters, Counts(c.first.VarsLoaded, 0, 0, 0, c.first.VarsSkipped)) << c.what;
  }
}

TEST_F(JosekiImport, NewMovesSurviveReopeningAndShowInANetWindow) {
  // B pp, W nq, B pn becomes B dd, W fc, B df; W qq after W nq becomes W cc after a tenuki.
  const TImportResult r = Import("(;GM[1];B[pp]BM[1]C[star];W[nq](;B[pn]C[new]GB[2])(;W[qq]))");
  // Two variations, each adding one variation and one move, and two comments ("star" and "new");
  // the BM and GB annotations add nothing to the counters.
  EXPECT_EQ(r.Counters, Counts(2, 2, 2, 2, 0));
  Reopen();
  auto form = Walk({{dd, true}, {fc, false}});
  std::vector<TNetyLetter> user;
  for (const TNetyLetter& l : TNetyForm::Letters(form->Current()))
    if (l.UserMove) user.push_back(l);
  ASSERT_EQ(user.size(), 1u);
  // B pn in the lower right lands on df once the net's dd and fc are in place.
  EXPECT_EQ(user[0].Point, df);
  ASSERT_EQ(form->PlayMove(df), 1);
  EXPECT_EQ(form->Current()->Kind, skUserMove);
  TSComments comments;
  // The parsed comments are released by FreeComments at the end of this block.
  ParseComments(form->Current()->CommentSet.get(), comments);
  ASSERT_EQ(comments.size(), 1u);
  EXPECT_EQ(comments[0].Texts->GetText(1033), "new");
  FreeComments(comments);

  // The comment of the net's own first move is stored as the user's.
  auto first = Walk({{dd, true}});
  const TSequence* twin = nullptr;
  for (const TSequence* c = first->Root().FirstChild; c != nullptr; c = c->NextSibling)
    if (c->Kind == skUserMove && (c->Point & kPointMask) == dd) twin = c;
  ASSERT_NE(twin, nullptr);
  ASSERT_NE(twin->CommentSet, nullptr);
  EXPECT_NE(twin->CommentSet->GetText(1033).find("star"), std::string::npos);

  auto tenuki = Walk({{dd, true}, {fc, false}, {cc, false}});
  // W cc after W fc can only be reached through the pass that Walk inserts, and it is a user move.
  EXPECT_EQ(tenuki->Current()->Kind, skUserMove);
}

TEST_F(JosekiImport, CommentsAreAddedOncePerLanguage) {
  // Shift-JIS bytes are stored as Japanese; the same bytes without a charset as English.
  const std::string japanese = "(;GM[1]CA[SHIFTJIS_CHARSET];B[pp]C[\x93\xfa\x96\x7b])";
  const std::string english = "(;GM[1];B[pp]C[\x93\xfa\x96\x7b])";
  // Each language gets its comment once: the second identical import adds no comment, and the
  // plain import still adds one in its own language.
  EXPECT_EQ(Import(japanese).Counters.CommentsAdded, 1u);
  EXPECT_EQ(Import(japanese).Counters.CommentsAdded, 0u);
  EXPECT_EQ(Import(english).Counters.CommentsAdded, 1u);
  EXPECT_EQ(Import(english).Counters.CommentsAdded, 0u);
  Reopen();
  // An empty walk only rewinds the net and opens a window at the root.
  auto form = Walk({});
  const TSequence* twin = nullptr;
  for (const TSequence* c = form->Root().FirstChild; c != nullptr; c = c->NextSibling)
    if (c->Kind == skUserMove && (c->Point & kPointMask) == dd) twin = c;
  ASSERT_NE(twin, nullptr);
  TSComments comments;
  ParseComments(twin->CommentSet.get(), comments);
  // The Japanese comment comes first and the one from the plain import second.
  ASSERT_EQ(comments.size(), 2u);
  EXPECT_EQ(comments[0].Texts->GetText(kJapanese), "\x93\xfa\x96\x7b");
  EXPECT_EQ(comments[1].Texts->GetText(1033), "\x93\xfa\x96\x7b");
  FreeComments(comments);
}

// Records each shown set of counters together with the fake clock's time at that moment.
struct TRecordingProgress : TImportProgressHost {
  void ShowCounters(const TImportCounters& c) override {
    shown.push_back(c);
    times.push_back(now);
  }
  std::vector<TImportCounters> shown;
  std::vector<std::chrono::steady_clock::time_point> times;
  // Starts at the clock's epoch and moves forward only through the importer's Clock below.
  std::chrono::steady_clock::time_point now{};
};

TEST_F(JosekiImport, CountersChangeAtMostTenTimesASecond) {
  std::string sgf = "(;GM[1];B[pp]";
  for (int i = 0; i < 200; ++i) sgf += "(;W[nq])";
  sgf += ")";
  TRecordingProgress progress;
  // Each clock read advances 7 ms, so two shows at least 100 ms apart need at least 15 reads
  // between them (15 × 7 = 105, while 14 × 7 = 98).
  TJosekiImport import(holder_->JosekiNet(), holder_->PositionBase(), &progress);
  import.Clock = [&progress] { return progress.now += std::chrono::milliseconds(7);
};
const TImportResult r =
    import.ImportBytes(reinterpret_cast<const std::uint8_t*>(sgf.data()), sgf.size());
EXPECT_EQ(r.Counters.VarsLoaded, 200u);
ASSERT_GE(progress.shown.size(), 3u);
// The last interval is left out, because the final counters are shown whatever time has passed
// since the show before.
for (std::size_t i = 1; i + 1 < progress.times.size(); ++i)
  EXPECT_GE(progress.times[i] - progress.times[i - 1], std::chrono::milliseconds(100));
EXPECT_EQ(progress.shown.back(), r.Counters) << "the final counters are shown";
}  // namespace

TEST_F(JosekiImport, BadInputAddsNothingAndNeverCrashes) {
  TJosekiImport import(holder_->JosekiNet(), holder_->PositionBase());
  EXPECT_EQ(import.ImportFile(home_ + "/missing.sgf").Outcome, TImportOutcome::Unreadable);
  EXPECT_EQ(import.ImportFile(home_).Outcome, TImportOutcome::Unreadable) << "a folder";
  EXPECT_EQ(import.ImportFile(Write("text.sgf", "not an SGF file at all")).Outcome,
            TImportOutcome::NoGame);
  EXPECT_EQ(import.ImportFile(Write("empty.sgf", "(;GM[1]C[no moves])")).Outcome,
            TImportOutcome::NoGame);
  // Truncated, unbalanced and empty-node inputs: the import only has to return, adding at most one
  // move.
  const char* broken[] = {"(;GM[1];B[pp",     "(;GM[1];B[pp]C[open",  "(;B[pp];W[zz])",
                          "((((;B[pp]))))",   "(;GM[1];B[pp](;W[nq]", ")(;",
                          "(;GM[1];B[pp];;;)"};
  for (const char* sgf : broken) {
    const TImportResult r = Import(sgf);
    EXPECT_LE(r.Counters.MovesAdded, 1u) << sgf;
  }
  // One variation 1,000 moves long, and 10,000 variations.
  std::string longVar = "(;GM[1]";
  for (int i = 0; i < 1000; ++i)
    longVar +=
        std::string(i % 2 ? ";W[" : ";B[") + char('a' + i % 19) + char('a' + i / 19 % 19) + "]";
  longVar += ")";
  EXPECT_EQ(Import(longVar).Counters.VarsLoaded, 1u);
  std::string many = "(;GM[1];B[pp]";
  for (int i = 0; i < 10000; ++i) many += "(;W[nq])";
  many += ")";
  // Each of the 10,000 child variations is loaded, even though all of them are the same W nq.
  EXPECT_EQ(Import(many).Counters.VarsLoaded, 10000u);
}

}  // namespace kessaro
}  // namespace kessaro
