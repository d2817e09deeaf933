// kessaro-tool drill HOME [--from MOVE...] [--band pro|strong|all|CATEGORY] [--share P]
// [--seed N] [--json]: the drill of the desktop program, headless. It collects the positions of
// the joseki sub-net's branch at --from (the whole net without it), picks the next card (due
// first, then new) and prints its question: the moves as shown, the orientation, the side to
// move. Each line of standard input is an answer ("dc"); for each it prints whether it counts,
// the good answers with their shares, the opponent's reply and, while the line goes on, the
// next question; an empty line or the end of the input stops. Answers are rated and written to the
// review log in HOME (--no-log: neither read nor written). A seed repeats the orientations, colours
// and replies exactly.
//
// drill-schedule --json < LOG: reads a review history as JSON lines ({"card", "time" in
// seconds since 1970 or "day", "rating" 1-4 or its name}) and prints for every card its
// stability, difficulty, last review day, interval and due day as the drill schedules them.
//
// Exit status 1 when the holder found no joseki sub-net, 2 on bad usage, a --from line that
// is not in the net, or an answer that is not a point.

#include <CLI/CLI.hpp>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bases/BaseHolder.h"
#include "bases/SubNety.h"
#include "tool/HomeDamage.h"
#include "tool/OpenHome.h"
#include "tool/Tool.h"
#include "workspace/Drill.h"

namespace kessaro::tool {
namespace {

using nlohmann::json;

// now 0 stands for the current time. seedGiven tells an explicit --seed 0 apart from no seed.
// share is in percent.
struct TDrillArgs {
  std::string home;
  std::vector<std::string> from;
  std::string band = "pro";
  std::string source = "branch";
  double share = 10;
  std::uint64_t minGames = 3;
  std::uint64_t seed = 0;
  bool seedGiven = false;
  int depth = 6;
  bool swapColours = false;
  bool fixedOrientation = false;
  bool noLog = false;
  bool summary = false;
  double easySeconds = 3;
  double retention = 0.9;
  std::int64_t now = 0;
  bool asJson = false;
};

// These names are also the spellings ParseRating accepts; the empty string is returned only for a
// value outside the four ratings.
const char* RatingName(TFsrsRating r) {
  switch (r) {
    case TFsrsRating::Again:
      return "Again";
    case TFsrsRating::Hard:
      return "Hard";
    case TFsrsRating::Good:
      return "Good";
    case TFsrsRating::Easy:
      return "Easy";
  }
  return "";
}

std::string MoveText(TMoveWord m) {
  return PathText({m});
}

// Per mille to percent with one decimal: 237 gives "23.7%" and 5 gives "0.5%".
std::string ShareText(int perMille) {
  return std::to_string(perMille / 10) + "." + std::to_string(perMille % 10) + "%";
}

// The offset east of UTC at the given time, so daylight saving at that moment is included;
// localtime_r and tm_gmtoff are POSIX and glibc, not standard C++.
std::int64_t LocalOffset(std::int64_t now) {
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

// The orientation's low three bits and its kSymColours flag are reported separately; JSON output
// is one compact object per line.
void PrintQuestion(const ToolIo& io, const TDrillQuestion& q, bool asJson) {
  json moves = json::array();
  for (const TMoveWord m : q.Shown) moves.push_back(MoveText(m));
  if (asJson) {
    io.out << json{{"question",
                    {{"card", q.Card},
                     {"moves", moves},
                     {"orientation", q.Orientation & 7},
                     {"coloursSwapped", (q.Orientation & kSymColours) != 0},
                     {"toPlay", q.BlackToPlay ? "B" : "W"},
                     {"due", q.Due},
                     {"new", q.New},
                     {"relearn", q.Relearn},
                     {"depth", q.Depth}}}}
                  .dump()
           << "\n";
    return;
  }
  io.out << "question: " << (q.Shown.empty() ? std::string("empty corner") : PathText(q.Shown))
         << ", " << (q.BlackToPlay ? "Black" : "White") << " to play (orientation "
         << (q.Orientation & 7) << ((q.Orientation & kSymColours) ? ", colours swapped" : "")
         << ")\n";
}

void PrintVerdict(const ToolIo& io, const std::string& answer, const TDrillVerdict& v,
                  bool asJson) {
  if (asJson) {
    json good = json::array();
    for (const TShownAnswer& g : v.Good)
      good.push_back({{"move", g.Move},
                      {"games", g.Games},
                      {"share", g.SharePerMille / 10.0},
                      {"annotated", g.Annotated}});
    json verdict = {{"move", answer},
                    {"counts", v.Counts},
                    {"rating", RatingName(v.Rating)},
                    {"good", good},
                    {"intervalDays", v.IntervalDays},
                    {"logged", v.Logged}};
    // In JSON, a missing reply or line end is written as null rather than left out.
    verdict["reply"] = v.Reply ? json(MoveText(*v.Reply)) : json(nullptr);
    verdict["end"] = v.End == TLineEnd::None ? json(nullptr) : json(LineEndName(v.End));
    io.out << json{{"verdict", verdict}}.dump() << "\n";
    return;
  }
  io.out << answer << ": " << (v.Counts ? "right" : "wrong") << " (" << RatingName(v.Rating)
         << ", next in " << v.IntervalDays << " days)\n  good answers:";
  for (const TShownAnswer& g : v.Good)
    io.out << " " << g.Move << " " << ShareText(g.SharePerMille)
           << (g.Annotated ? " (annotated)" : "");
  io.out << "\n";
  if (v.Reply) io.out << "  reply: " << MoveText(*v.Reply) << "\n";
  if (v.End != TLineEnd::None) io.out << "  line ends: " << LineEndName(v.End) << "\n";
}

// The summary of the review log: cards due today, reviewed today, the retention of the last
// 30 days and the positions answered wrong most often.
int RunSummary(const ToolIo& io, const TDrillArgs& a) {
  TReviewLog log;
  if (!log.Open(a.home + "/" + kReviewLogName)) {
    io.err << "kessaro-tool drill: the review log cannot be used: " << log.LastError() << "\n";
    return kExitCheckFailed;
  }
  if (!log.Damage().empty())
    io.err << "kessaro-tool drill: the review log was " << log.Damage() << "; set aside as "
           << log.SetAside() << "\n";
  const std::int64_t now = a.now != 0 ? a.now : static_cast<std::int64_t>(std::time(nullptr));
  const TLogSummary s = log.Summary(now, LocalOffset(now));
  if (a.asJson) {
    json missed = json::array();
    for (const TMissedCard& m : s.MostMissed)
      missed.push_back({{"card", m.Card}, {"moves", m.Moves}, {"wrong", m.Wrong}});
    json j = {{"dueToday", s.DueToday},
              {"reviewedToday", s.ReviewedToday},
              {"answered30Days", s.Answered30},
              {"mostMissed", missed}};
    // A negative retention is written as null in JSON and as "-" in text.
    j["retention30Days"] =
        s.RetentionPerMille < 0 ? json(nullptr) : json(s.RetentionPerMille / 10.0);
    io.out << j.dump(2) << "\n";
    return kExitOk;
  }
  io.out << "due today: " << s.DueToday << "\nreviewed today: " << s.ReviewedToday
         << "\nretention, 30 days: "
         << (s.RetentionPerMille < 0 ? std::string("-") : ShareText(s.RetentionPerMille)) << " of "
         << s.Answered30 << "\nmost missed:";
  for (const TMissedCard& m : s.MostMissed)
    io.out << "\n  " << m.Wrong << "x " << (m.Moves.empty() ? "empty corner" : m.Moves);
  io.out << "\n";
  return kExitOk;
}

// Band, source and --from are all checked before --summary is handled, so a summary with a bad
// --band still fails with the usage status.
int RunDrill(const ToolIo& io, const TDrillArgs& a) {
  const auto band = ParseBand(a.band);
  if (!band) {
    io.err << "kessaro-tool drill: not a band: " << a.band << "\n";
    return kExitUsage;
  }
  const std::map<std::string, TDrillSource> sources = {{"branch", TDrillSource::Branch},
                                                       {"most-played", TDrillSource::MostPlayed},
                                                       {"annotated", TDrillSource::Annotated}};
  if (sources.count(a.source) == 0) {
    io.err << "kessaro-tool drill: --source is branch, most-played or annotated\n";
    return kExitUsage;
  }
  const auto from = ParsePath(a.from);
  if (!from) {
    io.err << "kessaro-tool drill: --from takes moves as points (dc) or B[dc] / W[dc]\n";
    return kExitUsage;
  }
  // The summary needs only the review log, so it returns before the home's bases are opened.
  if (a.summary) return RunSummary(io, a);
  TBaseHolder holder;
  OpenHome(holder, io, "drill", a.home, THomeAccess::Look);
  TSubNety* net = holder.JosekiNet();
  if (net == nullptr || !net->Rewind()) {
    io.err << "kessaro-tool drill: no joseki sub-net found under " << a.home << "\n";
    return kExitCheckFailed;
  }
  TReviewLog log;
  // An unusable log is only warned about; the drill is handed the log only when it reports itself
  // active.
  if (!a.noLog) {
    if (!log.Open(a.home + "/" + kReviewLogName))
      io.err << "kessaro-tool drill: the review log cannot be used: " << log.LastError() << "\n";
    if (!log.Damage().empty())
      io.err << "kessaro-tool drill: the review log was " << log.Damage() << "; set aside as "
             << log.SetAside() << "\n";
  }
  const std::int64_t now = a.now != 0 ? a.now : static_cast<std::int64_t>(std::time(nullptr));
  TDrillOptions options;
  // Percent is rounded to per mille: 10 gives 100, and 12.34 gives 123.9, truncated to 123.
  options.Rules = {*band, static_cast<int>(a.share * 10 + 0.5), a.minGames};
  options.Source = sources.at(a.source);
  options.LineDepth = a.depth;
  options.SwapColours = a.swapColours;
  options.RandomOrientation = !a.fixedOrientation;
  options.EasySeconds = a.easySeconds;
  options.Retention = a.retention;
  options.DayOffset = LocalOffset(now);
  // Without --seed the steady clock seeds each run, so runs differ; an explicit seed, 0 included,
  // repeats orientations, colours and replies.
  const std::uint64_t seed =
      a.seedGiven
          ? a.seed
          : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  TDrill drill(*net, holder.PositionBase(), log.Active() ? &log : nullptr, options, seed);
  if (!drill.Collect(*from)) {
    io.err << "kessaro-tool drill: --from is not a line of the net: " << PathText(*from) << "\n";
    return kExitUsage;
  }
  // The first question comes from NextQuestion; each later one comes from drill.Question() after
  // an answer, and an empty optional ends the loop.
  std::optional<TDrillQuestion> q = drill.NextQuestion(now);
  if (!q) {
    if (a.asJson)
      io.out << json{{"question", nullptr}, {"positions", drill.Positions().size()}}.dump() << "\n";
    else
      io.out << "nothing to drill now (" << drill.Positions().size() << " positions)\n";
    return HomeDamageStatus(io, "drill", holder, net, kExitOk);
  }
  while (q) {
    PrintQuestion(io, *q, a.asJson);
    const auto asked = std::chrono::steady_clock::now();
    std::string line;
    if (!std::getline(io.in, line)) break;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) break;  // an empty answer stops the drill
    const auto answer = ParsePath({line});
    // Exactly one move is accepted. Anything else stops with the usage status, without the
    // home-damage check made on the normal exit.
    if (!answer || answer->size() != 1) {
      io.err << "kessaro-tool drill: not a move: " << line << "\n";
      return kExitUsage;
    }
    // Timed from just after the question is printed to the answer being read, so typing time
    // counts toward the EasySeconds limit.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    const TDrillVerdict v =
        drill.Answer(static_cast<TBoardPoint>(answer->front() & kPointMask), now, seconds);
    PrintVerdict(io, line, v, a.asJson);
    q = drill.Question();
  }
  return HomeDamageStatus(io, "drill", holder, net, kExitOk);
}

// Accepts an integer 1 to 4 or a name exactly as RatingName spells it; a float such as 3.0 is not
// an integer and is rejected.
std::optional<TFsrsRating> ParseRating(const json& j) {
  if (j.is_number_integer()) {
    const int r = j.get<int>();
    if (r >= 1 && r <= 4) return static_cast<TFsrsRating>(r);
    return std::nullopt;
  }
  if (!j.is_string()) return std::nullopt;
  for (int r = 1; r <= 4; ++r)
    if (j.get<std::string>() == RatingName(static_cast<TFsrsRating>(r)))
      return static_cast<TFsrsRating>(r);
  return std::nullopt;
}

// Lines are folded into per-card states in input order; the std::map prints the cards sorted by
// name.
int RunSchedule(const ToolIo& io, double retention, bool asJson) {
  const TFsrs fsrs(retention);
  struct TCardState {
    TFsrsState State;
    std::int64_t LastDay = 0;
    int Reviews = 0;
  };
  std::map<std::string, TCardState> cards;
  std::string line;
  int number = 0;
  while (std::getline(io.in, line)) {
    ++number;
    // Blank lines are skipped but still counted, so the line numbers in error messages match the
    // input.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // Parsing without exceptions: bad JSON comes back discarded and fails the check below as a
    // missing field.
    const json j = json::parse(line, nullptr, false);
    std::optional<TFsrsRating> rating;
    if (!j.is_discarded() && j.is_object() && j.contains("rating"))
      rating = ParseRating(j["rating"]);
    const bool hasDay =
        !j.is_discarded() && j.is_object() && j.contains("day") && j["day"].is_number_integer();
    const bool hasTime =
        !j.is_discarded() && j.is_object() && j.contains("time") && j["time"].is_number_integer();
    if (!rating || !j.contains("card") || !j["card"].is_string() || (!hasDay && !hasTime)) {
      io.err << "kessaro-tool drill-schedule: line " << number
             << ": expected {\"card\", \"time\" or \"day\", \"rating\"}\n";
      return kExitUsage;
    }
    const std::int64_t day =
        hasDay ? j["day"].get<std::int64_t>() : DrillDay(j["time"].get<std::int64_t>(), 0);
    TCardState& c = cards[j["card"].get<std::string>()];
    // A card's first review has 0 elapsed days. Reviews on days 100 and 103 give 3. A line dated
    // earlier than the last one gives 0, not a negative count.
    const int elapsed =
        c.Reviews == 0 ? 0 : static_cast<int>(std::max<std::int64_t>(day - c.LastDay, 0));
    c.State = fsrs.Next(c.State, elapsed, *rating);
    c.LastDay = day;
    ++c.Reviews;
  }
  json out = json::array();
  for (const auto& [card, c] : cards) {
    // The due day is the last review day plus the interval for the current stability.
    const int interval = fsrs.IntervalDays(c.State.Stability);
    if (asJson) {
      out.push_back({{"card", card},
                     {"stability", c.State.Stability},
                     {"difficulty", c.State.Difficulty},
                     {"reviews", c.Reviews},
                     {"lastDay", c.LastDay},
                     {"intervalDays", interval},
                     {"dueDay", c.LastDay + interval}});
    } else {
      io.out << card << ": stability " << c.State.Stability << ", difficulty " << c.State.Difficulty
             << ", due in " << interval << " days (day " << c.LastDay + interval << ")\n";
    }
  }
  // JSON goes out as one array after all cards, while text lines were printed card by card above.
  if (asJson) io.out << out.dump(2) << "\n";
  return kExitOk;
}

}  // namespace

void AddDrillCommand(CLI::App& app, ToolContext& ctx) {
  auto* cmd = app.add_subcommand("drill",
                                 "Drill the joseki sub-net of a user home: questions "
                                 "on stdout, answers from stdin");
  auto a = std::make_shared<TDrillArgs>();
  cmd->add_option("HOME", a->home, "User home with the folders Net, Sub Base, Vars Base, Index")
      ->required();
  cmd->add_option("--from", a->from, "Drill the branch at these moves (dc, or B[dc] / W[dc])");
  cmd->add_option("--source", a->source,
                  "What is drilled: branch (at --from), most-played or annotated positions");
  cmd->add_option("--band", a->band,
                  "Whose moves count and reply: pro, strong, all or a category (\"Ama Dan\")");
  cmd->add_option("--share", a->share, "Share of the band's games a move needs, in percent")
      ->check(CLI::Range(0.0, 100.0));
  cmd->add_option("--min-games", a->minGames, "Games of the band a move needs");
  // The option pointer is kept so the callback can tell whether --seed was given.
  auto* seed = cmd->add_option("--seed", a->seed, "Seed of the orientations, colours and replies");
  cmd->add_option("--depth", a->depth, "Questions in a line at most")->check(CLI::PositiveNumber);
  cmd->add_flag("--swap-colours", a->swapColours, "Questions may swap the colours");
  cmd->add_flag("--fixed-orientation", a->fixedOrientation,
                "Ask in the net window's own orientation");
  cmd->add_option("--easy-seconds", a->easySeconds,
                  "A right answer this fast is rated Easy (0: never)");
  cmd->add_option("--retention", a->retention, "Desired retention")->check(CLI::Range(0.5, 0.99));
  cmd->add_option("--now", a->now, "The time, in seconds since 1970 (default: now)");
  cmd->add_flag("--no-log", a->noLog, "Neither read nor write the review log");
  cmd->add_flag("--summary", a->summary,
                "Print the review log's summary: due today, reviewed today, retention of the "
                "last 30 days, most missed positions");
  cmd->add_flag("--json", a->asJson, "One JSON object a line");
  cmd->callback([&ctx, a, seed] {
    // Set in the callback, after parsing, when count() reports whether the option appeared.
    a->seedGiven = seed->count() > 0;
    ctx.run = [&ctx, a] { return RunDrill(ctx.io, *a); };
  });

  auto* schedule =
      app.add_subcommand("drill-schedule",
                         "Schedule a review history (JSON lines: card, time or day, rating) as "
                         "the drill does");
  // Held in shared_ptrs so the bound option storage outlives this function for the deferred run.
  auto retention = std::make_shared<double>(0.9);
  auto asJson = std::make_shared<bool>(false);
  schedule->add_option("--retention", *retention, "Desired retention")
      ->check(CLI::Range(0.5, 0.99));
  schedule->add_flag("--json", *asJson, "Write the schedules as JSON");
  schedule->callback([&ctx, retention, asJson] {
    ctx.run = [&ctx, retention, asJson] { return RunSchedule(ctx.io, *retention, *asJson); };
  });
}

}  // namespace kessaro::tool
