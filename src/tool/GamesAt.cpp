// The games reaching a position (lists/GamesQuery.h) in the order of a sort index of the game
// base (the date index unless one is named). Moves are SGF points of the board ("pd"), in any
// corner, orientation and order, colours alternating from Black unless written "B[pd]".

#include "tool/GamesAt.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

#include "bases/BaseHolder.h"
#include "lists/GamesQuery.h"
#include "platform/CodePage.h"
#include "tool/HomeDamage.h"
#include "tool/OpenHome.h"

namespace kessaro::tool {
namespace {

using nlohmann::json;

// Accepts a bare SGF point such as "pd" or one with a colour such as "W[pd]". `white` is both
// input and output: the bracketed form overwrites it, and the bare form uses the colour the caller
// passed in. For example, "W[cd]" sets white to true and gives the move at x 2, y 3.
std::optional<TMoveWord> ParseBoardMove(const std::string& text, bool& white) {
  std::string point = text;
  if (text.size() == 5 && (text[0] == 'B' || text[0] == 'W') && text[1] == '[' && text[4] == ']') {
    white = text[0] == 'W';
    point = text.substr(2, 2);
  }
  // Both letters must lie in a to s, which gives coordinates 0 to 18. So "tt", a three-letter
  // text, or a bracketed text of any other length (which fails the bracket test and keeps the full
  // text) gives nullopt.
  if (point.size() != 2 || point[0] < 'a' || point[0] > 's' || point[1] < 'a' || point[1] > 's')
    return std::nullopt;
  return MakeMove(point[0] - 'a', point[1] - 'a', white);
}

// Returns `status` so that each caller can report and exit in one statement.
int Fail(const ToolIo& io, int status, const std::string& text) {
  io.err << "kessaro-tool games: " << text << "\n";
  return status;
}

}  // namespace

// Parses the moves, opens the home for looking only, and runs the position query. Each failed
// status becomes an exit code. The rows are printed as text or JSON, and the damage checks run
// only after all rows are out.
int RunGamesAt(const ToolIo& io, const TGamesAtArgs& a) {
  std::vector<TMoveWord> moves;
  bool white = false;
  // A bare move takes the colour opposite to the move before it, while a bracketed move sets its
  // own colour. For example, "pd", "B[dp]", "dd" gives Black, Black, White.
  for (const std::string& m : a.Moves) {
    const auto move = ParseBoardMove(m, white);
    if (!move) return Fail(io, kExitUsage, "not a move: " + m);
    moves.push_back(*move);
    // The next colour comes from the colour bit of the move just parsed, not from toggling
    // `white`. This is what lets an explicit colour restart the alternation.
    white = !(*move & kWhiteBit);
  }
  // This check comes after parsing, so a bad move is reported before an empty list, and the base
  // is never opened for either.
  if (moves.empty()) return Fail(io, kExitUsage, "--at needs at least one move");

  TBaseHolder holder;
  OpenHome(holder, io, "games", a.Home, THomeAccess::Look);
  const TPositionGamesList found =
      GamesReachingPosition(holder, {moves, a.IndexName, a.Find, a.Limit});
  // Only Ok falls through. Bad arguments (unknown index, --find without an index, bad moves) exit
  // with kExitUsage, and unreadable or mismatched files exit with kExitCheckFailed.
  switch (found.Status) {
    case TPositionGamesStatus::Ok:
      break;
    case TPositionGamesStatus::NoGameBase:
      return Fail(io, kExitCheckFailed, "no joseki net with a game base found under " + a.Home);
    case TPositionGamesStatus::ListsUnreadable:
      return Fail(io, kExitCheckFailed,
                  "cannot read the game lists " + found.ListsFile +
                      (found.Error.empty() ? "" : ": " + found.Error));
    case TPositionGamesStatus::ListsMismatch:
      return Fail(io, kExitCheckFailed,
                  "the game lists " + found.ListsFile + " belong to another net or game base");
    case TPositionGamesStatus::UnknownIndex:
      return Fail(io, kExitUsage, "no index " + a.IndexName + " for the game base");
    case TPositionGamesStatus::FindNeedsIndex:
      return Fail(io, kExitUsage, "--find needs a sort index; the game base has none");
    case TPositionGamesStatus::BadMoves:
      return Fail(io, kExitUsage, found.Error);
  }
  // A null index means the rows come in game order, as the header line says.
  const TBaseSorting* index = found.Index;

  json rows = json::array();
  if (!a.Json) {
    io.out
        << found.Total << " games (" << found.Corners << " corners) reached the position after "
        << moves.size() << (moves.size() == 1 ? " move" : " moves") << ", "
        << (index == nullptr ? std::string("in game order") : "index " + index->Name())
        << "\n#\tgame\tmove\tcorners\tBlack\tBlack rank\tWhite\tWhite rank\tDate\tEvent\tResult\n";
  }
  for (const TPositionGameRow& row : found.Rows) {
    std::vector<std::string> fields;
    // Each field is converted to UTF-8 by the code page of its own language. The JSON branch reads
    // fields[0] to fields[6], so it relies on every row carrying the seven columns of the text
    // header.
    for (const TLangText& t : row.Fields) fields.push_back(ToUtf8(t.Language, t.Text));
    if (a.Json) {
      rows.push_back({{"number", row.Number},
                      {"game", row.Entry.Game},
                      {"move", row.Entry.MoveNumber},
                      {"corners", row.Corners},
                      {"loaded", row.Loaded},
                      {"unreadable", !row.Loaded},
                      {"black", fields[0]},
                      {"blackRank", fields[1]},
                      {"white", fields[2]},
                      {"whiteRank", fields[3]},
                      {"date", fields[4]},
                      {"event", fields[5]},
                      {"result", fields[6]},
                      {"file", row.Origin.FileName},
                      {"gameInFile", row.Origin.GameInFile}});
    } else {
      io.out << row.Number << "\t" << row.Entry.Game << "\t" << row.Entry.MoveNumber << "\t"
             << row.Corners;
      // A row whose record did not load shows one placeholder in place of all seven fields.
      if (!row.Loaded)
        io.out << "\t" << kUnreadableRecord;
      else
        for (const std::string& f : fields) io.out << "\t" << f;
      io.out << "\n";
    }
  }
  if (a.Json) {
    json movesJson = json::array();
    for (const std::string& m : a.Moves) movesJson.push_back(m);
    const json report = {{"at", movesJson},
                         {"records", found.Records},
                         {"total", found.Total},
                         {"corners", found.Corners},
                         {"index", index == nullptr ? json() : json(index->Name())},
                         {"find", a.Find ? json(*a.Find) : json()},
                         {"damaged", found.Damaged},
                         {"listsDamaged", found.ListsDamaged},
                         {"games", rows}};
    // With the replace handler, bytes that are not valid UTF-8 are replaced instead of making dump
    // throw.
    io.out << report.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  }
  // These checks come after the output, so the rows found are still printed while the exit status
  // says they may be incomplete. Damaged lists are tested first, so their more specific message
  // wins. Otherwise HomeDamageStatus can still turn kExitOk into a failure.
  if (found.ListsDamaged) {
    io.err << "kessaro-tool games: damaged: " << found.ListsFile
           << ": a list or position entry fails its check; the games listed may be incomplete\n";
    return kExitCheckFailed;
  }
  if (found.Damaged) {
    io.err << "kessaro-tool games: some games or lists could not be read whole\n";
    return kExitCheckFailed;
  }
  return HomeDamageStatus(io, "games", holder, holder.JosekiNet(), kExitOk);
}

}  // namespace kessaro::tool
