// kessaro-tool walk HOME [MOVE...] [--letters | --stats] [--json]: loads the databases of a user
// home as the desktop program does, walks the joseki sub-net along the given moves and prints the
// children of the node reached with their statistics and game continuations. Moves are SGF
// points in the net's region ("dc"), colours alternating from Black unless written "B[dc]"
// or "W[dc]". With --letters the walk runs through a hidden net window in its default
// orientation (moves are points as the window shows them, a tenuki played where a colour
// repeats) and prints what the window shows: each letter with its point, rank, colour index
// and statistics, the transposition marks and the user's own moves with their letters. With
// --stats it prints the window's candidates table instead: per letter the move as the board
// shows it, the games own and summed, the share each side won, the games by player category,
// the strongest players and the games of the position by year.
// Exit status 1 when the holder found no joseki sub-net or met a damaged file (each told on
// stderr), 2 on a move that is not in the net.

#include <CLI/CLI.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bases/BaseHolder.h"
#include "display/NullGraphics.h"
#include "records/BoardFormFunc.h"
#include "tool/HomeDamage.h"
#include "tool/OpenHome.h"
#include "tool/Tool.h"
#include "workspace/CandidatesTable.h"
#include "workspace/NetyForm.h"

namespace kessaro::tool {
namespace {

using nlohmann::json;

// A parsed command-line move. x and y are 0-based indices taken from the letters. white stays
// empty for a bare point, so the caller supplies the alternating colour.
struct TWalkMove {
  int x = 0, y = 0;
  std::optional<bool> white;
};

// Accepts either a bare two-letter point or the five-character forms "B[..]" and "W[..]". For
// example, "W[dc]" gives white=true, x=3, y=2. Any other length or any character outside 'a'..'z'
// (upper case included) gives nullopt, so coordinates stay in 0..25.
std::optional<TWalkMove> ParseMove(const std::string& text) {
  TWalkMove m;
  std::string point = text;
  if (text.size() == 5 && (text[0] == 'B' || text[0] == 'W') && text[1] == '[' && text[4] == ']') {
    m.white = text[0] == 'W';
    point = text.substr(2, 2);
  }
  if (point.size() != 2 || point[0] < 'a' || point[0] > 'z' || point[1] < 'a' || point[1] > 'z')
    return std::nullopt;
  m.x = point[0] - 'a';
  m.y = point[1] - 'a';
  return m;
}

// A node without the sfBlack flag counts as White. This includes nodes that carry no move.
bool IsWhite(const TSequence* node) {
  return (node->Flags & sfBlack) == 0;
}

// A Black node at x=3, y=2 prints as "B[dc]". A node with no move prints as "B[]" or "W[]",
// keeping its colour.
std::string MoveText(const TSequence* node) {
  std::string s = IsWhite(node) ? "W[" : "B[";
  if (IsNoMove(node->Point)) return s + "]";
  s += static_cast<char>('a' + MoveX(node->Point));
  s += static_cast<char>('a' + MoveY(node->Point));
  return s + "]";
}

// Labels for the node kinds that both the text report and the JSON report name. Every other kind
// prints as "other".
const char* KindText(std::int32_t kind) {
  switch (kind) {
    case skNetNode:
      return "net";
    case skNetGameNode:
      return "game";
    case skGameMove:
      return "tail";
    default:
      return "other";
  }
}

// Writes one object per statistics category holding the three result counts, plus the two
// Strongest entries as a pair.
json StatsJson(const StatRecord& r) {
  json j = json::object();
  for (std::size_t c = 0; c < kStatCategories; ++c)
    j[kStatCategoryNames[c]] = {{"moverWins", r.Triples[c].MoverWins},
                                {"opponentWins", r.Triples[c].OpponentWins},
                                {"unknown", r.Triples[c].Unknown}};
  j["strongest"] = {r.Strongest[0], r.Strongest[1]};
  return j;
}

// A category with 3 mover wins, 1 opponent win and 0 unknown prints as "name 3/1/0". Categories
// with no games are skipped. If every category is empty, the result is "none".
std::string StatsText(const StatRecord& r) {
  std::string s;
  for (std::size_t c = 0; c < kStatCategories; ++c) {
    const StatTriple& t = r.Triples[c];
    if (t.Games() == 0) continue;
    if (!s.empty()) s += ", ";
    s += std::string(kStatCategoryNames[c]) + " " + std::to_string(t.MoverWins) + "/" +
         std::to_string(t.OpponentWins) + "/" + std::to_string(t.Unknown);
  }
  return s.empty() ? "none" : s;
}

// A pass point gives an empty string. Any other point gives its column letter then its row letter.
std::string PointText(TBoardPoint p) {
  if ((p & kPointMask) == kPassPoint) return "";
  return {static_cast<char>('a' + PointColumn(p)), static_cast<char>('a' + PointRow(p))};
}

// The letters of the node the window shows, as the window shows them.
int ReportLetters(const ToolIo& io, TNetyForm& form, const std::string& netName, const json& path,
                  bool asJson) {
  TSequence* node = form.Current();
  // The sfAlternate flag of the shown node decides which letter set TNetyForm::Letters returns.
  const bool alternate = (node->Flags & sfAlternate) != 0;
  const bool blackToPlay = BlackToPlay(node);
  TBoard& board = form.Board();
  json letters = json::array(), marks = json::array(), user = json::array();
  std::string text;
  for (const TNetyLetter& l : TNetyForm::Letters(node, alternate)) {
    // Letter points are stored in the caller's orientation. They are converted here so the report
    // matches what the window displays.
    const std::string at = PointText(board.CallerToDisplay(l.Point));
    // Transposition marks carry only their point. They get no rank or statistics and are listed
    // apart from the letters.
    if (l.Transposition) {
      marks.push_back(at);
      text += "  transposition " + at + "\n";
      continue;
    }
    json entry = {{"letter", l.Text}, {"point", at}, {"colourIndex", l.ColourIndex}};
    std::string line = "  " + l.Text + " " + at + " colour " + std::to_string(l.ColourIndex);
    // User moves go to their own list without rank or statistics, so they never appear among the
    // ranked letters.
    if (l.UserMove) {
      user.push_back(entry);
      text += line + " (user move)\n";
      continue;
    }
    entry["rank"] = l.Rank;
    text += line + " rank " + std::to_string(l.Rank) + "\n";
    // Only net and net-game nodes carry TNetNodeData, so the cast is guarded by the kind check.
    // Other children get a rank but no statistics.
    if (l.Child != nullptr && (l.Child->Kind == skNetNode || l.Child->Kind == skNetGameNode)) {
      const auto* data = static_cast<const TNetNodeData*>(l.Child->Data);
      entry["stats"] = StatsJson(data->Stats);
      entry["summed"] = StatsJson(data->SumStats);
      text += "    own: " + StatsText(data->Stats) + "\n    summed: " + StatsText(data->SumStats) +
              "\n";
    }
    letters.push_back(std::move(entry));
  }
  if (asJson) {
    const json report = {{"net", netName},
                         {"path", path},
                         {"toPlay", blackToPlay ? "B" : "W"},
                         {"letters", letters},
                         {"transpositions", marks},
                         {"userMoves", user}};
    // With the replace error handler, invalid UTF-8 in names is written as replacement characters
    // instead of making dump throw.
    io.out << report.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  } else {
    // path holds one entry per move the user gave. A tenuki pass inserted during the walk is not
    // counted.
    io.out << "net: " << netName << " (" << path.size() << " moves), "
           << (blackToPlay ? "Black" : "White") << " to play\n"
           << (text.empty() ? std::string("  no letters\n") : text);
  }
  return kExitOk;
}

// Years are keyed by their decimal text. first and last are written only when at least one year is
// known. The two marked-year keys are built from kMarkedYear.
json YearsJson(const TCandidateYears& y) {
  json perYear = json::object();
  for (const auto& [year, count] : y.PerYear) perYear[std::to_string(year)] = count;
  json j = {{"perYear", perYear}, {"unknown", y.Unknown}};
  if (!y.PerYear.empty()) {
    j["first"] = y.First();
    j["last"] = y.Last();
  }
  j["reaches" + std::to_string(kMarkedYear)] = y.ReachesMark();
  j["from" + std::to_string(kMarkedYear)] = y.FromMarkedYear;
  return j;
}

// The candidates table of the node the window shows.
int ReportStats(const ToolIo& io, TNetyForm& form, TBaseHolder& holder, TSubNety* net,
                const json& path, bool asJson) {
  // The game source is opened on this net and the holder's game base before the table is built,
  // because MakeCandidatesTable reads games through this pointer.
  TCandidateGames games;
  games.Open(net, holder.GameBase());
  const TCandidatesTable table = MakeCandidatesTable(form, &games);
  const bool blackToPlay = BlackToPlay(form.Current());
  if (!asJson) {
    io.out << "net: " << net->NetName() << " (" << path.size() << " moves), "
           << (blackToPlay ? "Black" : "White") << " to play\n";
    for (const std::string& line : CandidatesTableLines(table)) io.out << line << "\n";
    if (table.Rows.empty()) io.out << "  no candidates\n";
    return kExitOk;
  }
  json legend = json::array(), rows = json::array();
  for (const TLegendItem& item : table.Legend)
    legend.push_back({{"colourIndex", item.ColourIndex}, {"text", item.Text}});
  for (const TCandidateRow& r : table.Rows) {
    json row = {{"letter", r.Letter},
                {"colourIndex", r.ColourIndex},
                {"move", r.Move},
                {"point", PointText(form.Board().CallerToDisplay(r.Point))},
                {"colour", r.Black ? "B" : "W"},
                {"userMove", r.UserMove},
                {"moveAnnotation", r.MoveAnnotation},
                {"positionAnnotation", r.PositionAnnotation}};
    if (r.HasStats) {
      json categories = json::object();
      for (std::size_t c = 0; c < kStatCategories; ++c)
        categories[kStatCategoryNames[c]] = r.ByCategory[c];
      row["games"] = r.Games;
      row["summedGames"] = r.SummedGames;
      row["moverWins"] = r.MoverWins;
      row["opponentWins"] = r.OpponentWins;
      row["unknownResults"] = r.UnknownResults;
      // The shares are scaled down by ten before they are written, so a share of 625 appears as
      // 62.5.
      row["moverShare"] = r.MoverShare() / 10.0;
      row["opponentShare"] = r.OpponentShare() / 10.0;
      row["categories"] = categories;
      row["strongest"] = {{"mover", r.StrongestMover}, {"opponent", r.StrongestOpponent}};
    }
    if (r.YearsKnown) row["years"] = YearsJson(r.Years);
    rows.push_back(std::move(row));
  }
  json report = {{"net", net->NetName()},
                 {"path", path},
                 {"toPlay", blackToPlay ? "B" : "W"},
                 {"legend", legend},
                 {"sortOrder", table.SortOrder},
                 {"yearsKnown", table.YearsKnown},
                 {"candidates", rows}};
  // The overall year range is written only when FirstYear is nonzero.
  if (table.FirstYear != 0) report["years"] = {table.FirstYear, table.LastYear};
  io.out << report.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  return kExitOk;
}

int RunWalkLetters(const ToolIo& io, TBaseHolder& holder, TSubNety* net,
                   const std::vector<std::string>& moves, bool asJson, bool stats) {
  // The sub-net must rewind successfully before the window reads it. Otherwise the walk stops with
  // the check-failed status.
  if (!net->Rewind()) {
    io.err << "kessaro-tool walk: the joseki sub-net cannot be read\n";
    return kExitCheckFailed;
  }
  // Null host and graphics objects let the net window run with nothing shown. Initialize must run
  // before any move is played.
  TNullBoardFormHost host;
  TNullGraphics graphics;
  TNetyForm form(host, graphics, net, holder.PositionBase());
  form.Initialize();
  json path = json::array();
  for (const std::string& text : moves) {
    const auto move = ParseMove(text);
    if (!move) {
      io.err << "kessaro-tool walk: not a move: " << text << "\n";
      return kExitUsage;
    }
    // The user types points as the window displays them. DisplayToCaller maps them back to the
    // net's own orientation, and the mask keeps only the point bits.
    const TBoardPoint point =
        form.Board().DisplayToCaller(MakeBoardPoint(move->x, move->y)) & kPointMask;
    // The move number is recorded so the walk can tell afterwards whether playing actually
    // advanced the window.
    const int before = form.MoveNumber();
    // A written colour equal to BlackToPlay means the named side is not the one to move. For
    // example, "B[dc]" with White to move inserts a tenuki pass first, when the form allows one,
    // so the move goes to the named colour.
    if (move->white && *move->white == BlackToPlay(form.Current()) && form.TenukiAllowed())
      form.PlayMove(kPassPoint);
    const bool white = !BlackToPlay(form.Current());
    // The move fails if the written colour still does not match (no tenuki was allowed) or if
    // PlayMove does not return 1. The error then lists the current letters with their stored
    // points, not converted for display.
    if ((move->white && *move->white != white) || form.PlayMove(point) != 1) {
      std::string candidates;
      for (const TNetyLetter& l : TNetyForm::Letters(form.Current(), false))
        if (!l.Text.empty()) candidates += " " + l.Text + "=" + PointText(l.Point);
      io.err << "kessaro-tool walk: " << text
             << " is not in the net here; letters:" << (candidates.empty() ? " none" : candidates)
             << "\n";
      return kExitUsage;
    }
    // A play that leaves the move number unchanged also ends with the usage status, without a
    // message.
    if (form.MoveNumber() <= before) return kExitUsage;
    // The path records the node actually reached, so the colour shown is the net node's own
    // colour.
    path.push_back(MoveText(form.Current()));
  }
  if (stats) return ReportStats(io, form, holder, net, path, asJson);
  return ReportLetters(io, form, net->NetName(), path, asJson);
}

int RunWalk(const ToolIo& io, const std::string& home, const std::vector<std::string>& moves,
            bool asJson, bool letters, bool stats) {
  TBaseHolder holder;
  // The home is opened with Look access. The damage found while opening is reported later through
  // HomeDamageStatus.
  OpenHome(holder, io, "walk", home, THomeAccess::Look);
  TSubNety* net = holder.JosekiNet();
  if (net == nullptr) {
    io.err << "kessaro-tool walk: no joseki sub-net found under " << home << "\n";
    return kExitCheckFailed;
  }
  if (letters || stats) {
    const int status = RunWalkLetters(io, holder, net, moves, asJson, stats);
    // Home damage is checked only after a successful window walk. A failed walk returns its own
    // status unchanged.
    return status == kExitOk ? HomeDamageStatus(io, "walk", holder, net, status) : status;
  }
  // The plain walk builds its own node tree from a fresh root. The unique_ptr calls ReleaseTree on
  // every return path, including the usage errors below.
  TSequence* root = NewNodeUnder(nullptr);
  const auto release = std::unique_ptr<TSequence, void (*)(TSequence*)>(root, ReleaseTree);
  net->ExpandRoot(root);
  TSequence* node = root;
  json path = json::array();
  bool white = false;
  for (const std::string& text : moves) {
    const auto move = ParseMove(text);
    if (!move) {
      io.err << "kessaro-tool walk: not a move: " << text << "\n";
      return kExitUsage;
    }
    // A bare point takes the alternating colour. After each move the next colour is the opposite
    // of the one used, so "W[dc] ee" plays ee as Black.
    const bool colour = move->white.value_or(white);
    TSequence* found = nullptr;
    std::string candidates;
    // Every child is listed for a possible error message. The found == nullptr test keeps the
    // first match if several children share the same point and colour.
    for (TSequence* c = node->FirstChild; c != nullptr; c = c->NextSibling) {
      candidates += " " + MoveText(c);
      if (!IsNoMove(c->Point) && MoveX(c->Point) == move->x && MoveY(c->Point) == move->y &&
          IsWhite(c) == colour && found == nullptr)
        found = c;
    }
    if (found == nullptr) {
      io.err << "kessaro-tool walk: " << text << " is not in the net here; candidates:"
             << (candidates.empty() ? " none" : candidates) << "\n";
      return kExitUsage;
    }
    path.push_back(MoveText(found));
    node = found;
    // The matched node is expanded so its children are available for the next move or for the
    // final listing.
    net->ExpandNode(node);
    white = !colour;
  }
  if (node == root) net->ExpandRoot(root);

  json children = json::array();
  if (!asJson) {
    io.out << "net: " << net->NetName() << " (" << path.size() << " moves)\n";
  }
  for (TSequence* c = node->FirstChild; c != nullptr; c = c->NextSibling) {
    json child = {{"move", MoveText(c)},
                  {"kind", KindText(c->Kind)},
                  {"moveAnnotation", c->Annotations[2]},
                  {"positionAnnotation", c->Annotations[3]},
                  {"repeat", (c->Flags & sfRepeat) != 0}};
    std::string line = "  " + MoveText(c) + " " + KindText(c->Kind);
    if (c->Annotations[2] != 0 || c->Annotations[3] != 0)
      line += " annotation " + std::to_string(c->Annotations[2]) + "/" +
              std::to_string(c->Annotations[3]);
    if (c->Flags & sfRepeat) line += " repeat";
    std::vector<std::string> extra;
    // Only net and net-game children carry TNetNodeData. For other kinds, both the stats line and
    // the JSON keys are left out.
    if (c->Kind == skNetNode || c->Kind == skNetGameNode) {
      const auto* data = static_cast<const TNetNodeData*>(c->Data);
      child["stats"] = StatsJson(data->Stats);
      child["summed"] = StatsJson(data->SumStats);
      extra.push_back("    own: " + StatsText(data->Stats));
      extra.push_back("    summed: " + StatsText(data->SumStats));
    }
    // A game node is expanded to read its continuation. The walk follows the FirstChild chain for
    // as long as the nodes are game moves, so only the first line of play is reported.
    if (c->Kind == skNetGameNode) {
      net->ExpandNode(c);
      json tail = json::array();
      std::string tailText;
      for (const TSequence* t = c->FirstChild; t != nullptr && t->Kind == skGameMove;
           t = t->FirstChild) {
        tail.push_back(MoveText(t));
        tailText += " " + MoveText(t);
      }
      child["tail"] = tail;
      extra.push_back("    tail:" + (tailText.empty() ? std::string(" none") : tailText));
    }
    children.push_back(std::move(child));
    if (!asJson) {
      io.out << line << "\n";
      for (const std::string& e : extra) io.out << e << "\n";
    }
  }
  if (asJson) {
    const json report = {{"net", net->NetName()}, {"path", path}, {"children", children}};
    io.out << report.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  } else if (children.empty()) {
    io.out << "  no children\n";
  }
  // A successful walk can still end with status 1 if the holder met a damaged file while loading.
  return HomeDamageStatus(io, "walk", holder, net, kExitOk);
}

}  // namespace

void AddWalkCommand(CLI::App& app, ToolContext& ctx) {
  // Each option value lives in a shared_ptr that the callbacks capture, so the values outlive this
  // function. ctx is captured by reference and must outlive both parsing and the run.
  auto* cmd = app.add_subcommand("walk", "Walk the joseki sub-net of a user home along moves");
  auto home = std::make_shared<std::string>();
  auto moves = std::make_shared<std::vector<std::string>>();
  auto asJson = std::make_shared<bool>(false);
  auto letters = std::make_shared<bool>(false);
  auto stats = std::make_shared<bool>(false);
  cmd->add_option("HOME", *home, "User home with the folders Net, Sub Base, Vars Base, Index")
      ->required();
  cmd->add_option("MOVE", *moves, "Moves as SGF points (dc), or B[dc] / W[dc]");
  cmd->add_flag("--json", *asJson, "Write the report as JSON");
  cmd->add_flag("--letters", *letters,
                "Walk through the net window and report its letters, marks and user moves");
  cmd->add_flag("--stats", *stats,
                "Walk through the net window and report its candidates table: games, shares, "
                "categories, strongest players and years");
  // The parse callback only stores the runner. RunTool calls it after parsing has finished, once
  // every option value is filled in.
  cmd->callback([&ctx, home, moves, asJson, letters, stats] {
    ctx.run = [&ctx, home, moves, asJson, letters, stats] {
      return RunWalk(ctx.io, *home, *moves, *asJson, *letters, *stats);
    };
  });
}

}  // namespace kessaro::tool
