// The drills' review log: answers and schedules kept across a reopen, the summary numbers, a
// kill in the middle of an answer losing only that answer, a damaged or foreign file set aside
// with its bytes, and a drill that asks due cards first, then a day's number of new ones.
#include "workspace/ReviewLog.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sqlite3.h>

#include "support/ByteFixtures.h"
#include "support/KillLoop.h"
#include "workspace/Drill.h"
#include "workspace/DrillNet.h"

namespace kessaro {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kToday = 20000;
constexpr std::int64_t kNow = kToday * kDay + 12 * 3600;

std::string FreshFolder(const std::string& name) {
  const std::string folder = test::TempPath(name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TCardRecord Card(const std::string& id, std::int64_t due, int rating = 3) {
  TCardRecord c;
  c.Card = id;
  c.Moves = "B[" + id + "]";
  c.State = {2.3, 5.0};
  c.FirstDay = c.LastDay = due - 2;
  c.DueDay = due;
  c.LastRating = rating;
  c.Reviews = 1;
  return c;
}

bool Answer(TReviewLog& log, const std::string& id, std::int64_t time, TFsrsRating rating,
            std::int64_t due = kToday + 3) {
  return log.Record({id, time, rating, 5, "dc"}, Card(id, due, static_cast<int>(rating)));
}

TEST(ReviewLog, KeepsAnswersAndSchedulesAndSumsThemUp) {
  const std::string file = FreshFolder("review-log") + "/" + kReviewLogName;
  {
    TReviewLog log;
    ASSERT_TRUE(log.Open(file));
    EXPECT_TRUE(log.Damage().empty());
    // Yesterday: a wrong and a right first answer; today: a, b wrong then right, c right.
    ASSERT_TRUE(Answer(log, "a", kNow - kDay, TFsrsRating::Again));
    ASSERT_TRUE(Answer(log, "d", kNow - kDay, TFsrsRating::Good, kToday + 9));
    ASSERT_TRUE(Answer(log, "a", kNow, TFsrsRating::Good, kToday));
    ASSERT_TRUE(Answer(log, "b", kNow, TFsrsRating::Again));
    ASSERT_TRUE(Answer(log, "b", kNow + 60, TFsrsRating::Hard, kToday - 1));
    ASSERT_TRUE(Answer(log, "c", kNow + 120, TFsrsRating::Easy));
    // Forty days ago: outside the retention's 30 days.
    ASSERT_TRUE(Answer(log, "e", kNow - 40 * kDay, TFsrsRating::Again, kToday + 50));
  }
  TReviewLog log;
  ASSERT_TRUE(log.Open(file));
  EXPECT_TRUE(log.Damage().empty());
  const auto cards = log.LoadCards();
  ASSERT_EQ(cards.size(), 5u);
  EXPECT_EQ(cards.at("b").DueDay, kToday - 1);
  EXPECT_EQ(cards.at("b").Moves, "B[b]");
  const auto reviews = log.Reviews();
  ASSERT_EQ(reviews.size(), 7u);
  EXPECT_EQ(reviews[4].Card, "b");
  EXPECT_EQ(reviews[4].Rating, TFsrsRating::Hard);
  EXPECT_EQ(reviews[4].Orientation, 5);
  EXPECT_EQ(reviews[4].Move, "dc");

  const TLogSummary s = log.Summary(kNow + 200, 0);
  EXPECT_EQ(s.DueToday, 2);       // a (today) and b (yesterday)
  EXPECT_EQ(s.ReviewedToday, 3);  // a, b, c
  // First answers per card and day within 30 days: a wrong, d, a, b wrong, c: 3 of 5.
  EXPECT_EQ(s.Answered30, 5);
  EXPECT_EQ(s.RetentionPerMille, 600);
  ASSERT_EQ(s.MostMissed.size(), 3u);
  EXPECT_EQ(s.MostMissed[0].Wrong, 1);
  EXPECT_EQ(s.MostMissed[0].Card, "a");
  EXPECT_EQ(s.MostMissed[0].Moves, "B[a]");

  // A day that begins earlier (a time zone east of UTC) moves the evening answers to tomorrow.
  EXPECT_EQ(DrillDay(kNow, 13 * 3600), kToday + 1);
  EXPECT_EQ(DrillDay(-1, 0), -1);
}

TEST(ReviewLog, AKillDuringAnAnswerLosesAtMostThatAnswer) {
  const std::string file = FreshFolder("review-log-kill") + "/" + kReviewLogName;
  auto prepare = [&] {
    fs::remove(file);
    fs::remove(file + "-journal");
    TReviewLog log;
    ASSERT_TRUE(log.Open(file));
    ASSERT_TRUE(Answer(log, "kept", kNow, TFsrsRating::Good));
  };
  // The child writes three answers; the hook kills it before the n-th step of writing them
  // (begin, answer, card, commit: four steps an answer), so every kill falls inside an open
  // transaction or between two.
  auto save = [&](const TFaultHook& hook) {
    TReviewLog log;
    if (!log.Open(file)) _exit(3);
    log.StepHook = [&](int) { hook(TFileOp::foWrite); };
    for (const char* id : {"x", "y", "z"})
      if (!Answer(log, id, kNow + 1, TFsrsRating::Again)) _exit(4);
  };
  int runs = 0;
  auto check = [&](int n, bool finished) {
    ++runs;
    TReviewLog log;
    ASSERT_TRUE(log.Open(file)) << log.LastError();
    EXPECT_TRUE(log.Damage().empty()) << "run " << n << ": " << log.Damage();
    const auto reviews = log.Reviews();
    const auto cards = log.LoadCards();
    // Answers complete before the killed step survive with their cards, nothing half.
    const std::size_t whole = 1 + static_cast<std::size_t>((n - 1) / 4);
    EXPECT_EQ(reviews.size(), finished ? 4u : whole) << "run " << n;
    EXPECT_EQ(cards.size(), reviews.size()) << "run " << n;
    EXPECT_EQ(reviews.front().Card, "kept");
  };
  test::KillAtEveryFileOperation(prepare, save, check);
  EXPECT_EQ(runs, 13);
}

TEST(ReviewLog, ADamagedOrForeignFileIsReportedAndSetAsideWithItsBytes) {
  const std::string folder = FreshFolder("review-log-damaged");
  const std::string file = folder + "/" + kReviewLogName;
  // A sound log with a page overwritten in its middle.
  auto damagedLog = [&] {
    {
      TReviewLog log;
      ASSERT_TRUE(log.Open(file));
      ASSERT_TRUE(Answer(log, "card", kNow, TFsrsRating::Good));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                           " WHERE i < 400) INSERT INTO reviews(card, time, rating, orientation,"
                           " move) SELECT 'card' || i, i, 3, 0, 'dc' FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::string bytes = Bytes(file);
    ASSERT_GT(bytes.size(), 3 * 4096u);
    for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  };
  struct TCase {
    const char* Name;
    std::function<void()> Make;
  };
  // A log of ours given a trigger that refuses every answer.
  auto withTrigger = [&] {
    {
      TReviewLog log;
      ASSERT_TRUE(log.Open(file));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON reviews BEGIN"
                           " SELECT RAISE(ABORT, 'no'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  };
  const std::vector<TCase> cases = {
      {"garbage", [&] { std::ofstream(file, std::ios::binary) << std::string(5000, 'x'); }},
      {"cut header", [&] { std::ofstream(file, std::ios::binary) << "SQLite format 3"; }},
      {"damaged pages", damagedLog},
      {"a trigger added", withTrigger},
      {"another program's database",
       [&] {
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
         sqlite3_exec(db, "CREATE TABLE notes(x); INSERT INTO notes VALUES(1);", nullptr, nullptr,
                      nullptr);
         sqlite3_close(db);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    c.Make();
    const std::string before = Bytes(file);
    TReviewLog log;
    ASSERT_TRUE(log.Open(file)) << log.LastError();
    EXPECT_FALSE(log.Damage().empty());
    ASSERT_FALSE(log.SetAside().empty());
    EXPECT_EQ(Bytes(log.SetAside()), before);
    // A new log begins and works.
    EXPECT_TRUE(log.Reviews().empty());
    EXPECT_TRUE(Answer(log, "new", kNow, TFsrsRating::Good));
    log.Close();
    ASSERT_TRUE(log.Open(file));
    EXPECT_TRUE(log.Damage().empty());
    EXPECT_EQ(log.Reviews().size(), 1u);
  }
}

TEST(ReviewLog, ADrillAsksDueCardsFirstThenADaysNewOnes) {
  test::TNetWindowFixture net;
  ASSERT_TRUE(test::BuildDrillNet(net, "drill-log-net"));
  const std::string file = FreshFolder("drill-log") + "/" + kReviewLogName;
  TDrillOptions options;
  options.RandomOrientation = false;
  options.NewPerDay = 2;
  std::vector<std::string> cards;
  {
    TReviewLog log;
    ASSERT_TRUE(log.Open(file));
    TDrill drill(net.Sub, &net.Base, &log, options, 9);
    ASSERT_TRUE(drill.Collect());
    for (const TDrillPosition& p : drill.Positions()) cards.push_back(p.Card);
    ASSERT_EQ(cards.size(), 3u);
    // Two new cards today, answered right at once: then nothing more today.
    for (int i = 0; i < 2; ++i) {
      const auto q = drill.NextQuestion(kNow);
      ASSERT_TRUE(q);
      EXPECT_TRUE(q->New);
      EXPECT_EQ(q->Card, cards[static_cast<std::size_t>(i)]);
      const TDrillVerdict v = drill.Answer(drill.GoodAnswersShown().front().Point, kNow, 1);
      EXPECT_TRUE(v.Logged);
      EXPECT_EQ(v.Rating, TFsrsRating::Easy);
    }
    EXPECT_FALSE(drill.NextQuestion(kNow + 60));
  }
  TReviewLog log;
  ASSERT_TRUE(log.Open(file));
  const auto logged = log.LoadCards();
  ASSERT_EQ(logged.size(), 2u);
  // Easy first: stability w3, due in 8 days.
  EXPECT_EQ(logged.at(cards[0]).DueDay, kToday + 8);
  TDrill drill(net.Sub, &net.Base, &log, options, 9);
  ASSERT_TRUE(drill.Collect());
  // Tomorrow: the third card is new; on day 8 the first card is due and comes first.
  auto q = drill.NextQuestion(kNow + kDay);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->Card, cards[2]);
  q = drill.NextQuestion(kNow + 8 * kDay);
  ASSERT_TRUE(q);
  EXPECT_TRUE(q->Due);
  EXPECT_EQ(q->Card, cards[0]);
}

}  // namespace
}  // namespace kessaro
